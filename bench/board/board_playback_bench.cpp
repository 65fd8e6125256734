// What presentation playback costs on the CPU: one frame while a checker flies (the routine, the arc,
// the sliding stacks) and the intake of a published snapshot whose presentation has fifteen steps
// (the motion check, the queue and the start of the first flight). The scene is the tests' fake, so
// no GL work is measured.

#include <benchmark/benchmark.h>

#include "board/board_shaders.h"
#include "board/board_playback.h"
#include "board/board_test_snapshots.h"
#include "board/board_view.h"
#include "board/fake_board_stage.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/scene.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

using testing::Publish;
using testing::PublishedMove;

struct Rig {
    Rig() {
        GameLocale::Initialize(UiLanguage::English, {}, false);
        GamePreferences::UseStore(&preferences);
        stage.Playback = &playback;
        PublishedMove reset;
        reset.Kind = BoardPresentationKind::Reset;
        position = Publish(BoardSnapshot::Initial(), reset);
        playback.SetSnapshot(position);
    }
    ~Rig() { GamePreferences::UseStore(nullptr); }

    // Fifteen steps: the whole head spread over the first six points, or gathered back.
    BoardSnapshotPtr Next() {
        PublishedMove move;
        move.Revision = ++revision;
        for (int k = 0; k < 15; ++k) {
            const int point = 1 + k % 6;
            move.Steps.push_back(gathered ? BoardMoveStep{1, 0, point, point}
                                          : BoardMoveStep{1, point, 0, point});
        }
        gathered = !gathered;
        position = Publish(*position, move);
        return position;
    }

    platform::FakeClock clock{1.0 / 60.0};
    MemoryPreferenceStore preferences;
    testing::FakeBoardStage stage;
    BoardPlayback playback{stage, clock};
    BoardSnapshotPtr position;
    std::int64_t revision = 1;
    bool gathered = true;
};

void BM_FrameDuringCheckerFlight(benchmark::State& state) {
    Rig rig;
    rig.playback.SetSnapshot(rig.Next());
    for (auto _ : state) {
        if (!rig.playback.IsAnimating()) {
            state.PauseTiming();
            rig.playback.SetSnapshot(rig.Next());
            state.ResumeTiming();
        }
        rig.clock.BeginFrame();
        rig.playback.Tick();
    }
}
BENCHMARK(BM_FrameDuringCheckerFlight);

void BM_IntakeOfFifteenStepPresentation(benchmark::State& state) {
    Rig rig;
    for (auto _ : state) {
        state.PauseTiming();
        rig.playback.CancelPresentation(true);
        auto next = rig.Next();
        state.ResumeTiming();
        rig.playback.SetSnapshot(next);
        if (!rig.playback.IsAnimating()) {
            state.SkipWithError("the presentation was not animated");
            break;
        }
    }
}
BENCHMARK(BM_IntakeOfFifteenStepPresentation);

// The same frame on the real board view: the routine, the scene's checker transforms and the stacks,
// without drawing.
void BM_BoardViewFrameDuringCheckerFlight(benchmark::State& state) {
    Rig rig;  // for its snapshots and the preference store
    platform::gfx::Scene scene{MakeBoardShaderLibrary()};
    platform::ComponentHost host(rig.clock);
    BoardView* view = host.AddComponent(std::make_unique<BoardView>(
                                            BoardViewPlatform{.Scene = &scene, .Clock = &rig.clock}))
                          .Get();
    view->Initialize();
    view->ViewCamera()->SetPixelSize(1280, 720);
    view->SetGameView(true, false, 72, 32);
    view->SetSnapshot(rig.position);
    view->SetSnapshot(rig.Next());
    for (auto _ : state) {
        if (!view->IsAnimating()) {
            state.PauseTiming();
            view->SetSnapshot(rig.Next());
            state.ResumeTiming();
        }
        host.Step();
    }
}
BENCHMARK(BM_BoardViewFrameDuringCheckerFlight);

}  // namespace
}  // namespace velmo
