// The game screen at 960x540 on the software rasteriser: a whole frame (components, the interface
// layer, the board scene and the interface drawn) while idle and while a checker flies, and the time
// from a tap on a destination of the precision panel to the frame that draws the drafted move. The
// CPU column is the process's (every thread: the rasteriser draws on several), not the main
// thread's alone.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "app/velmo_screens.h"
#include "board/board_shaders.h"
#include "board/board_view.h"
#include "common/preference_store.h"
#include "game/game_hud.h"
#include "game_screen/game_screen.h"
#include "game_screen/precision_input.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "platform/device/device.h"
#include "platform/fonts/font_library.h"
#include "platform/gfx/scene.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_event.h"
#include "platform/input/input_frame.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "platform/window/desktop_window.h"
#include "sessions/local_match_controller.h"
#include "shell/app_handle.h"
#include "ui/game_preferences.h"

namespace {

using namespace velmo;
using platform::ui2d::Node;

// Runs the app on in-memory stores, a fake device and a fake clock, and draws it into one hidden
// window. GameScreenRig brings a two-player match to rest with the precision panel open. The
// benchmarks then loop over its steps: Reset takes back the draft, SelectFirstSource picks a
// checker and names a destination button, Tap presses that button and Frame advances the app and
// may draw it. Reset has to come before the next selection, and the setup steps run undrawn.
constexpr int Width = 960;
constexpr int Height = 540;

// Created on first use and kept for the whole process, so every rig draws in the same window,
// however often the library calls a benchmark function to size its run. It aborts on failure, as
// there is no benchmark state here to report to.
platform::DesktopWindow& Window() {
    static std::unique_ptr<platform::DesktopWindow> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        auto made = platform::DesktopWindow::Create(
            {.Title = "bench", .Width = Width, .Height = Height, .Hidden = true}, error);
        if (!made) std::abort();
        return made;
    }();
    return *window;
}

// Depth first, parent before children, so the first active match in child order wins. An inactive
// node with the right name is passed over. Null when nothing matches.
Node* FindNamed(Node& root, const std::string& name) {
    if (root.Name() == name && root.ActiveInHierarchy()) return &root;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (Node* found = FindNamed(root.Child(i), name)) return found;
    return nullptr;
}

// The app object on a two-player game, drawn with both renderers.
struct GameScreenRig {
    GameScreenRig() {
        // Called for its side effect: the window has to exist before the two renderers are
        // initialised below.
        Window();
        std::string error;
        if (!ui.Initialize(error) || !sceneRenderer.Initialize(scene.Shaders(), error)) std::abort();
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        device.DensityQuery = [] { return 1.0f; };
        canvas.SetScreenSize(Width, Height);
        canvas.SetClock(&clock);
        // The preferences go through a global store, so this rig's store must be in place before
        // the next line writes the setting. The destructor takes it out again.
        GamePreferences::UseStore(&preferences);
        GamePreferences::SetPrecisionInput(true);
        VelmoAppPlatform platform;
        platform.Host = &host;
        platform.Canvas = &canvas;
        platform.Device = &device;
        platform.Input = &input;
        platform.Pacer = &pacer;
        platform.Scene = &scene;
        platform.Preferences = &preferences;
        platform.Clock = &clock;
        platform.SecureStorage = &secure;
        platform.DataFolder = data.Path();
        platform.TextEntryActive = [] { return false; };
        platform.Screens = VelmoScreens::Make;
        made.emplace(testing::AddApp(std::move(platform)));
        // Points into the optional held by this same rig, so a rig must stay where it was built: a
        // copied or moved one would still point at the old handle.
        app = &*made;
        Frame(false);
        Frame(false);
        app->Match().Training()->Configure(BotDifficulty::Intermediate, true);
        app->Match().Training()->StartNew();
        app->Match().BindTraining();
        app->Nav().ShowGame();
        // Runs at least 30 frames, since the board may not have begun to animate at the first
        // check, then goes on until it is still and the panel has its session. It gives up quietly
        // after 400.
        for (int i = 0;
             i < 400 && (i < 30 || app->Services().Board()->IsAnimating() || !Precision().precisionSession);
             ++i)
            Frame(false);
    }
    ~GameScreenRig() {
        // The app goes first, while the host, canvas and stores it was given still exist. Only
        // then is the global store cleared, which would otherwise point at a destroyed member.
        host.DestroyComponent(*app);
        GamePreferences::UseStore(nullptr);
    }
    // Without draw, only the app and the canvas move on by one step. With it, the board scene is
    // rendered first and the interface over it.
    void Frame(bool draw) {
        host.Step();
        canvas.Update(1.0f / 60);
        if (!draw) return;
        sceneRenderer.Render(scene, *app->Services().Board()->ViewCamera(), Width, Height);
        ui.Render(canvas.BuildDrawList(), canvas.Atlas());
        std::uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);  // waits for the frame
    }
    bool Tap(const std::string& name) {
        // Brings the layout up to date, so that the rectangle read below is the node's current
        // place.
        canvas.ForceLayout();
        Node* node = FindNamed(canvas.Root(), name);
        if (!node) return false;
        const auto rect = node->ScreenRect();
        platform::InputEvent event;
        event.Kind = platform::InputKind::FingerDown;
        event.Finger = 1;
        // The centre of the node: with X 100 and a width of 40 the finger lands at 120. Down and
        // up share this point, with no frame between them. True means that the node was found, not
        // that the press did anything.
        event.X = rect.X + rect.Width / 2;
        event.Y = rect.Y + rect.Height / 2;
        canvas.HandleInput(event);
        event.Kind = platform::InputKind::FingerUp;
        canvas.HandleInput(event);
        return true;
    }
    // Selects the first movable checker through the panel and answers its first destination's button.
    std::string SelectFirstSource() {
        const BoardSnapshotPtr snapshot = app->Match().ActiveMatch()->Snapshot();
        if (!snapshot || snapshot->Sources.empty()) return {};
        app->Match().ActiveMatch()->SelectSource(snapshot->Sources.front());
        // Gives the panel a few frames to show the buttons for this selection before Tap looks for
        // one by name.
        for (int i = 0; i < 5; ++i) Frame(false);
        const BoardSnapshotPtr selected = app->Match().ActiveMatch()->Snapshot();
        if (!selected || selected->Destinations.empty()) return {};
        // Must match the node's name exactly: destination 12 gives "Choose point 12". An empty
        // string means that there was no source or no destination.
        return "Choose point " + std::to_string(selected->Destinations.front());
    }
    void Reset() {
        app->Match().ActiveMatch()->UndoAll();
        app->Match().ActiveMatch()->CancelSelection();
        // Waits for the checkers to come back to rest, at most 300 frames. There is no minimum
        // here: a board that is already still, with its session open, runs none.
        for (int i = 0; i < 300 && (app->Services().Board()->IsAnimating() || !Precision().precisionSession);
             ++i)
            Frame(false);
    }

    // Declared ahead of the host, which is constructed from it. Members are destroyed in reverse
    // order, so the clock outlives the host.
    platform::FakeClock clock{1.0 / 60};
    platform::ui2d::Canvas canvas{Fonts()};
    platform::gfx::Scene scene{MakeBoardShaderLibrary()};
    platform::FakeDevice device;
    platform::InputFrame input;
    platform::FramePacer pacer{60};
    MemoryPreferenceStore preferences;
    platform::MemorySecureStorage secure;
    platform::TempFolder data{"velmo-game-bench"};
    platform::ComponentHost host{clock};
    platform::gfx::SceneRenderer sceneRenderer;
    platform::UiRenderer ui;
    std::optional<testing::AppHandle> made;  // the app object, which app points at
    testing::AppHandle* app = nullptr;
    PrecisionInput& Precision() { return VelmoScreens::Of(*app).Game().Precision(); }

    static platform::FontLibrary& Fonts() {
        // Shared by all rigs, so the fonts are opened once per process.
        static platform::FontLibrary fonts(platform::FontLibrary::DefaultFolder());
        return fonts;
    }
};

void IdleFrame(benchmark::State& state) {
    GameScreenRig screen;
    for (auto _ : state) screen.Frame(true);
    // Reads 1 if the board was still moving after the last frame, in which case the figures are
    // not purely those of an idle screen.
    state.counters["animating"] = screen.app->Services().Board()->IsAnimating() ? 1 : 0;
}
// Real time decides how long the run lasts. CPU time summed over several threads can pass faster
// than the clock and would end it sooner.
BENCHMARK(IdleFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();

void FlightFrame(benchmark::State& state) {
    GameScreenRig screen;
    std::int64_t flying = 0;
    for (auto _ : state) {
        // A new flight starts only once the last one has landed. Undoing, selecting and tapping
        // are all done with the timer paused, so just the frames count.
        if (!screen.app->Services().Board()->IsAnimating()) {
            state.PauseTiming();
            screen.Reset();
            const std::string button = screen.SelectFirstSource();
            if (button.empty() || !screen.Tap(button)) {
                state.SkipWithError("no move to draft");
                break;
            }
            state.ResumeTiming();
        }
        screen.Frame(true);
        // Checked after the frame, so the one that lands the checker does not count. With flights
        // of 20 frames, 19 of each 20 would, a share of 0.95.
        if (screen.app->Services().Board()->IsAnimating()) ++flying;
    }
    state.counters["flying_share"] =
        benchmark::Counter(static_cast<double>(flying) / static_cast<double>(state.iterations()));
}
BENCHMARK(FlightFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->MeasureProcessCPUTime()->UseRealTime();

void TapToDraftedMoveDrawn(benchmark::State& state) {
    GameScreenRig screen;
    for (auto _ : state) {
        state.PauseTiming();
        screen.Reset();
        const std::string button = screen.SelectFirstSource();
        // Timing resumes before the tap, so the layout, the search for the button and the input
        // handling are measured together with the frame that follows.
        state.ResumeTiming();
        if (button.empty() || !screen.Tap(button)) {
            state.SkipWithError("no move to draft");
            break;
        }
        screen.Frame(true);
    }
}
BENCHMARK(TapToDraftedMoveDrawn)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace
