// What the player gets while something moves on the board: a checker flight (a short one, and one along
// the whole row that leaves its stack far behind), a roll of the dice and a computer's move of four
// checkers, played by the board view at 60 frames a second of game time and each frame drawn at
// 1280x720 on the software rasteriser. Reported per drawn frame: the process CPU (every thread, the
// rasteriser's included) and the wall time, with the frames a second that the wall time allows; and
// a still frame drawn whole after a resize or a change of look (also the first change to a look, with
// the programs compiled as the game has them), and drawn again unchanged. The first
// argument is the look (0 Prism, 1 Solstice, 2 High Contrast, 3 Obsidian, 4 Celadon); the second 1 for
// the renderer as the game has it, 0 for every frame drawn whole with the separate tone-mapping pass
// (the renderer as it was), 2 for a look's first change after the look picker readied its
// programs. The motion cases also report the screen's share shaded again over the still image and blended
// again over the still picture (Prism's glass) per frame, and the rectangles each makes.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "board/board_shaders.h"
#include "board/board_test_snapshots.h"
#include "board/board_view.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/window/desktop_window.h"
#include "platform/window/rasteriser_threads.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"
#include "ui/game_preferences.h"

namespace {

using namespace velmo;
using namespace velmo::platform;
using namespace velmo::platform::gfx;
using velmo::testing::Publish;
using velmo::testing::PublishedMove;

constexpr int Width = 1280;
constexpr int Height = 720;

// The game's own thread count for the software rasteriser (the window's start chooses it the same way,
// before any context; a count set in the environment stands), chosen before anything draws and named
// in the report's context.
[[maybe_unused]] const bool RasteriserThreadsNamed = [] {
    platform::ChooseSoftwareRasteriserThreads();
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("rasteriser_threads", threads ? threads : "");
    return true;
}();

DesktopWindow& Window() {
    static std::unique_ptr<DesktopWindow> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        auto made = DesktopWindow::Create(
            {.Title = "bench", .Width = Width, .Height = Height, .Hidden = true}, error);
        if (!made) std::abort();
        return made;
    }();
    return *window;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}
double WallSeconds() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

enum class Motion { Flight, Roll, ComputerMove, LongFlight };

struct Rig {
    explicit Rig(BoardSkin skin) {
        GameLocale::Initialize(UiLanguage::English, {}, false);
        GamePreferences::UseStore(&preferences);
        view = host->AddComponent(
                       std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene, .Clock = &clock}))
                   .Get();
        view->Initialize();
        view->ViewCamera()->SetPixelSize(Width, Height);
        view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
        view->SetPerspective(0, false);
        view->SetGameView(true, false, 72, 32);
        PublishedMove reset;
        reset.Kind = BoardPresentationKind::Reset;
        position = Publish(BoardSnapshot::Initial(), reset);
        view->SetSnapshot(position);
        for (int i = 0; i < 30; ++i) host->Step();
    }
    ~Rig() {
        host.reset();
        GamePreferences::UseStore(nullptr);
    }

    // Starts the next presentation: moves go out of the head and come back on the next one.
    void Start(Motion motion) {
        PublishedMove move;
        move.Revision = ++revision;
        if (motion == Motion::Roll) {
            move.Kind = BoardPresentationKind::Dice;
            move.RollDice = true;
            move.FirstDie = 1 + static_cast<int>(revision % 6);
            move.SecondDie = 1 + static_cast<int>((revision + 2) % 6);
        } else {
            const bool one = motion == Motion::Flight || motion == Motion::LongFlight;
            const int count = one ? 1 : 4;
            for (int k = 0; k < count; ++k) {
                const int sign = one ? 1 : -1;
                const int head = sign > 0 ? 0 : 12;
                const int point = head + (motion == Motion::LongFlight ? 11 : 3 + k % 2);
                move.Steps.push_back(out ? BoardMoveStep{sign, head, point, point - head}
                                         : BoardMoveStep{sign, point, head, point - head});
            }
            out = !out;
        }
        position = Publish(*position, move);
        view->SetSnapshot(position);
    }

    platform::FakeClock clock{1.0 / 60.0};
    MemoryPreferenceStore preferences;
    std::unique_ptr<ComponentHost> host = std::make_unique<ComponentHost>(clock);
    Scene scene{MakeBoardShaderLibrary()};
    BoardView* view = nullptr;
    BoardSnapshotPtr position;
    std::int64_t revision = 1;
    bool out = true;
};

// Draws a frame of the rig's view and waits for it: reading one pixel waits for the frame to finish
// drawing.
void DrawFrame(SceneRenderer& renderer, Rig& rig, int width, int height) {
    std::uint8_t pixel[4];
    renderer.Render(rig.scene, *rig.view->ViewCamera(), width, height);
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

// The same at the bench's size, its CPU and wall seconds added to `cpu` and `wall`.
void DrawTimedFrame(SceneRenderer& renderer, Rig& rig, double& cpu, double& wall) {
    const double cpu0 = ProcessCpuSeconds(), wall0 = WallSeconds();
    DrawFrame(renderer, rig, Width, Height);
    cpu += ProcessCpuSeconds() - cpu0;
    wall += WallSeconds() - wall0;
}

// The renderer of a case: the second argument 0 draws every frame whole, as the renderer did before
// it kept a still image; false (the case skipped with the reason) when the programs do not build.
bool StartRenderer(benchmark::State& state, SceneRenderer& renderer, Rig& rig) {
    if (state.range(1) == 0) {
        renderer.SetStillImageReuse(false);
        renderer.SetToneMapInPass(false);
    }
    std::string error;
    if (renderer.Initialize(rig.scene.Shaders(), error)) return true;
    state.SkipWithError(error.c_str());
    return false;
}

void MotionFrames(benchmark::State& state, Motion motion) {
    Window();
    const BoardSkin skin = static_cast<BoardSkin>(state.range(0));
    Rig rig(skin);
    SceneRenderer renderer;
    if (!StartRenderer(state, renderer, rig)) return;
    // The still board is drawn once before the motion starts, as the game has it on screen.
    DrawFrame(renderer, rig, Width, Height);
    double cpu = 0, wall = 0;
    std::int64_t frames = 0;
    long long reblended = 0, reshaded = 0;
    int reshadedRects = 0, reblendedRects = 0;
    for (auto _ : state) {
        rig.Start(motion);
        rig.host->Step();
        while (rig.view->IsAnimating()) {
            DrawTimedFrame(renderer, rig, cpu, wall);
            ++frames;
            reblended += renderer.LastStats().ReblendedPixels;
            reshaded += renderer.LastStats().ReshadedPixels;
            reshadedRects += renderer.LastStats().ReshadedRects;
            reblendedRects += renderer.LastStats().ReblendedRects;
            rig.host->Step();
        }
    }
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["cpu_ms_per_frame"] = frames ? cpu * 1000 / static_cast<double>(frames) : 0;
    state.counters["wall_ms_per_frame"] = frames ? wall * 1000 / static_cast<double>(frames) : 0;
    state.counters["frames_per_second"] = wall > 0 ? static_cast<double>(frames) / wall : 0;
    state.counters["reblended_share"] =
        frames ? static_cast<double>(reblended) / static_cast<double>(frames) / (Width * Height) : 0;
    state.counters["reshaded_share"] =
        frames ? static_cast<double>(reshaded) / static_cast<double>(frames) / (Width * Height) : 0;
    state.counters["reshaded_rects"] = frames ? reshadedRects / static_cast<double>(frames) : 0;
    state.counters["reblended_rects"] = frames ? reblendedRects / static_cast<double>(frames) : 0;
}

void BM_CheckerFlightFrames(benchmark::State& state) {
    MotionFrames(state, Motion::Flight);
}
// Along the whole row: the checker soon flies far from the stack that closes up behind it.
void BM_LongFlightFrames(benchmark::State& state) {
    MotionFrames(state, Motion::LongFlight);
}
void BM_DiceRollFrames(benchmark::State& state) {
    MotionFrames(state, Motion::Roll);
}
void BM_ComputerMoveFrames(benchmark::State& state) {
    MotionFrames(state, Motion::ComputerMove);
}
BENCHMARK(BM_CheckerFlightFrames)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_LongFlightFrames)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_DiceRollFrames)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_ComputerMoveFrames)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A still frame that must be drawn whole: the window was exposed or resized, so nothing of the last
// frame can be kept. Each iteration draws at 1280x720 after a frame at another size.
void BM_StillFrameRedrawn(benchmark::State& state) {
    Window();
    const BoardSkin skin = static_cast<BoardSkin>(state.range(0));
    Rig rig(skin);
    SceneRenderer renderer;
    if (!StartRenderer(state, renderer, rig)) return;
    double cpu = 0, wall = 0, shadowMaps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DrawFrame(renderer, rig, Width / 2, Height / 2);
        state.ResumeTiming();
        DrawTimedFrame(renderer, rig, cpu, wall);
        shadowMaps += renderer.LastStats().ShadowMapRendered;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / n;
    state.counters["shadow_maps_drawn"] = shadowMaps / n;
    state.counters["tone_mapped_in_pass"] = renderer.LastStats().ToneMappedInPass;
    state.counters["top_lights_drawn"] = renderer.LastStats().TopLightsDrawn;
    // The renderer's own colour and depth targets (and shadow maps) held for the still board.
    state.counters["target_mib"] = static_cast<double>(renderer.TargetBytes()) / (1024.0 * 1024.0);
    state.counters["wall_ms_per_frame"] = wall * 1000 / n;
}
BENCHMARK(BM_StillFrameRedrawn)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

// A still frame drawn whole because the look was applied: each iteration draws the board in another
// look first (not timed), then in this one. Only the renderer's frame is timed, not the view's change.
void BM_StillFrameLookApplied(benchmark::State& state) {
    Window();
    const BoardSkin skin = static_cast<BoardSkin>(state.range(0));
    const BoardSkin other = skin == BoardSkin::Solstice ? BoardSkin::Obsidian : BoardSkin::Solstice;
    Rig rig(skin);
    SceneRenderer renderer;
    if (!StartRenderer(state, renderer, rig)) return;
    auto apply = [&rig](BoardSkin look) {
        rig.view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(look)));
        for (int i = 0; i < 30; ++i) rig.host->Step();
    };
    double cpu = 0, wall = 0, compiled = 0, shadowMaps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        apply(other);
        DrawFrame(renderer, rig, Width, Height);
        apply(skin);
        compiled -= renderer.CompiledPrograms();
        state.ResumeTiming();
        DrawTimedFrame(renderer, rig, cpu, wall);
        compiled += renderer.CompiledPrograms();
        shadowMaps += renderer.LastStats().ShadowMapRendered;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / n;
    state.counters["top_lights_drawn"] = renderer.LastStats().TopLightsDrawn;
    // What else the frame did because the look changed: shadow maps drawn and programs compiled.
    state.counters["shadow_maps_drawn"] = shadowMaps / n;
    state.counters["programs_compiled"] = compiled / n;
    // The renderer's own targets, the shadow map and the top's light kept from the other look included.
    state.counters["target_mib"] = static_cast<double>(renderer.TargetBytes()) / (1024.0 * 1024.0);
    state.counters["wall_ms_per_frame"] = wall * 1000 / n;
}
BENCHMARK(BM_StillFrameLookApplied)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

// The frame that first puts a look on, with the programs compiled as the game has them: each when a
// frame first draws with it, the rest of the shaders in use in the idle time after it. The board
// shows Solstice (Obsidian for Solstice) and its idle compile is done before the look changes; the
// frame then compiles what the look draws with and no earlier frame did. Mesa's shader cache, when it
// is filled, makes those compiles cheaper, as in the game.
// With the second argument 2 the player picked the look on the look picker, whose idle compile
// readied every board shader's programs before the look went on (as the game has it there).
void BM_StillFrameLookFirstApplied(benchmark::State& state) {
    Window();
    const bool picked = state.range(1) == 2;
    const BoardSkin skin = static_cast<BoardSkin>(state.range(0));
    const BoardSkin other = skin == BoardSkin::Solstice ? BoardSkin::Obsidian : BoardSkin::Solstice;
    double cpu = 0, wall = 0, compiled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            Rig rig(other);
            SceneRenderer renderer;
            renderer.SetCompileOnFirstUse(true);
            if (!StartRenderer(state, renderer, rig)) return;
            // As the game: the idle compile after each drawn frame.
            for (int frame = 0; frame < 2; ++frame) {
                DrawFrame(renderer, rig, Width, Height);
                renderer.CompileDeferredProgramsInUse();
            }
            if (picked) {
                for (const std::string_view name : BoardShaderNames()) renderer.NoteShaderInUse(name);
                renderer.CompileDeferredProgramsInUse();
            }
            rig.view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
            for (int i = 0; i < 30; ++i) rig.host->Step();
            const int before = renderer.CompiledPrograms();
            state.ResumeTiming();
            DrawTimedFrame(renderer, rig, cpu, wall);
            state.PauseTiming();
            compiled += renderer.CompiledPrograms() - before;
        }
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / n;
    state.counters["programs_compiled"] = compiled / n;
    state.counters["wall_ms_per_frame"] = wall * 1000 / n;
}
BENCHMARK(BM_StillFrameLookFirstApplied)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The same still frame drawn again at the same size (the window exposed, nothing changed).
void BM_StillFrameExposed(benchmark::State& state) {
    Window();
    const BoardSkin skin = static_cast<BoardSkin>(state.range(0));
    Rig rig(skin);
    SceneRenderer renderer;
    if (!StartRenderer(state, renderer, rig)) return;
    DrawFrame(renderer, rig, Width, Height);
    double cpu = 0, wall = 0;
    for (auto _ : state) {
        DrawTimedFrame(renderer, rig, cpu, wall);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["cpu_ms_per_frame"] = cpu * 1000 / n;
    state.counters["wall_ms_per_frame"] = wall * 1000 / n;
}
BENCHMARK(BM_StillFrameExposed)->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})->Unit(benchmark::kMillisecond)->Iterations(5);

// Compiling and linking every program of the game's library (each keyword variant, at the Economy
// level each opaque shader's in-pass twin too) and the renderer's own passes.
void BM_RendererInitialize(benchmark::State& state) {
    Window();
    const auto library = MakeBoardShaderLibrary();
    for (auto _ : state) {
        SceneRenderer renderer;
        renderer.SetQuality(state.range(0) == 0 ? RenderQuality::Economy : RenderQuality::Full);
        std::string error;
        if (!renderer.Initialize(*library, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        glFinish();
    }
}
BENCHMARK(BM_RendererInitialize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
