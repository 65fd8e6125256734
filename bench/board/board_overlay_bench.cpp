// What the board overlay and an idle board frame cost on the CPU: the overlay's layout after a new
// snapshot (counts, ghosts, crossed dice, the confirm capsule), and one whole frame of a still board
// in the side-panel game view with nothing changed, which must lay out nothing and rebuild no mesh.

#include <benchmark/benchmark.h>

#include <memory>

#include "board/board_home_backdrop.h"
#include "board/board_overlay.h"
#include "board/board_shaders.h"
#include "board/board_view.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/fonts/font_library.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/shader.h"
#include "platform/ui2d/canvas.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

std::shared_ptr<platform::gfx::ShaderLibrary> Shaders() {
    auto library = std::make_shared<platform::gfx::ShaderLibrary>();
    AddBoardShaders(*library);
    AddHomeBackdropShader(*library);
    return library;
}

// Members are destroyed in reverse order of declaration, so the host, and the view it holds, goes
// before the scene, clock, canvas and preference store they were set up with.
struct Rig {
    Rig() {
        GameLocale::Initialize(UiLanguage::English, {}, false);
        GamePreferences::UseStore(&preferences);
        canvas.SetScreenSize(1280, 720);
        canvas.SetClock(&clock);
        view = host.AddComponent(
                       std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene, .Clock = &clock}))
                   .Get();
        view->Initialize();
        view->ViewCamera()->SetPixelSize(1280, 720);
        view->SetGameView(true, true, 72, 32);
        view->AttachOverlay(canvas.Root(), false);
        BoardSnapshot s = *view->CurrentSnapshot();
        s.FirstDie = 3;
        s.SecondDie = 5;
        s.CurrentPlayerIndex = 0;
        s.InputEnabled = true;
        s.SelectedPoint = 0;
        // From selected point 0 with dice 3 and 5: point 3 is reached with the 3 alone, point 8
        // with both (0 + 3 + 5).
        s.MoveTargets = {{3, {3}}, {8, {3, 5}}};
        s.DieStates = {BoardDieState::Fresh, BoardDieState::Fresh};
        s.CanConfirm = true;
        // The copied snapshot may carry a presentation; without one there is no move to play, and
        // the board can come to rest.
        s.Presentation = nullptr;
        // Copied here, so the edits below reach only the second snapshot. The two differ in the
        // selection and its targets; the dice and the confirm state stay the same.
        first = std::make_shared<const BoardSnapshot>(s);
        s.SelectedPoint = -1;
        s.MoveTargets.clear();
        second = std::make_shared<const BoardSnapshot>(s);
        view->SetSnapshot(first);
        // Sixty frames of 1/60 s make one second of game time.
        for (int i = 0; i < 60; ++i) Frame();  // past the glide into the game view
    }
    // Runs before any member is destroyed, so the preferences never point at a store that is gone.
    ~Rig() { GamePreferences::UseStore(nullptr); }
    // The host steps first, so what the components change in a frame is there when the canvas
    // updates. The canvas takes its step as a number, which has to match the clock's 1/60.
    void Frame() {
        host.Step();
        canvas.Update(1.0f / 60);
    }
    // One number for all the generated meshes, meant only for comparing before and after: a
    // version that moves on changes the sum.
    std::uint64_t MeshVersions() const {
        std::uint64_t sum = 0;
        for (const auto& mesh : view->GeneratedMeshes()) sum += mesh->Version();
        return sum;
    }

    MemoryPreferenceStore preferences;
    platform::FontLibrary fonts{platform::FontLibrary::DefaultFolder()};
    platform::ui2d::Canvas canvas{fonts};
    platform::FakeClock clock{1.0 / 60.0};
    platform::gfx::Scene scene{Shaders()};
    platform::ComponentHost host{clock};
    // Not owned: the host holds the component.
    BoardView* view = nullptr;
    BoardSnapshotPtr first, second;
};

void BM_OverlayRelayoutAfterSnapshot(benchmark::State& state) {
    Rig rig;
    BoardOverlay& overlay = *rig.view->Overlay();
    bool flip = false;
    for (auto _ : state) {
        state.PauseTiming();
        // The rig ends on the first snapshot, so the second goes in first and each iteration
        // brings a different one from the last. The handover is untimed; only the layout it causes
        // is measured.
        rig.view->SetSnapshot(flip ? rig.first : rig.second);
        flip = !flip;
        state.ResumeTiming();
        if (!overlay.Layout()) state.SkipWithError("a new snapshot did not lay the overlay out");
    }
}
BENCHMARK(BM_OverlayRelayoutAfterSnapshot);

void BM_IdleBoardFrame(benchmark::State& state) {
    Rig rig;
    // Both baselines are read after the rig's settling frames, so layouts and mesh builds from the
    // setup do not count.
    const int layouts = rig.view->Overlay()->LayoutCount();
    const std::uint64_t versions = rig.MeshVersions();
    for (auto _ : state) {
        rig.Frame();
        // This count is of the latest update, so it is checked every frame; the running totals can
        // wait until after the loop, where one change in any frame still shows.
        if (rig.canvas.LastRebuildCount() != 0)
            state.SkipWithError("an idle frame rebuilt an interface mesh");
    }
    if (rig.view->Overlay()->LayoutCount() != layouts)
        state.SkipWithError("an idle frame laid the overlay out");
    if (rig.MeshVersions() != versions) state.SkipWithError("an idle frame rebuilt a board mesh");
    if (rig.view->RequiresContinuousRendering())
        state.SkipWithError("an idle board asked for full-rate drawing");
}
BENCHMARK(BM_IdleBoardFrame);

}  // namespace
}  // namespace velmo
