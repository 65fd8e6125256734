// What the main thread pays for the offline save: a drafted step (and its undo) and a confirmed
// turn of a two-player game, each followed by a save, against the synchronous write of the same
// record that every change paid before. The save goes through the session's write seam to the real
// atomic write in a temporary folder; the counters say on which thread each write (two fsyncs: the
// file and the folder) ran. "main_thread_fsyncs" must stay 0.

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <thread>

#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"

namespace velmo {
namespace {

// Counts the writes that reach the disk, by the thread that ran them.
struct WriteCounts {
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<std::int64_t> onMain{0};
    std::atomic<std::int64_t> elsewhere{0};

    TrainingSaveWriter::WriteFunction Seam() {
        return [this](const std::filesystem::path& path, std::string_view bytes) {
            (std::this_thread::get_id() == mainThread ? onMain : elsewhere).fetch_add(1);
            return platform::AtomicFile::TryWrite(path, bytes);
        };
    }
};

struct Game {
    platform::FakeClock clock{1.0 / 60.0, 100.0};
    platform::TempFolder folder{"velmo-save-bench"};
    MemoryPreferenceStore preferences;
    WriteCounts counts;
    std::unique_ptr<LocalMatchController> session;

    Game() {
        GameLocale::Initialize(UiLanguage::English, {}, true);
        LocalMatchController::Services services;
        services.Clock = &clock;
        services.Preferences = &preferences;
        services.DataFolder = folder.Path();
        services.Bot = [](const GameStatePtr& state, Dice dice, BotDifficulty, std::stop_token token) {
            return (*RulesEngine::GetLegalTurns(state, dice, token))[0];
        };
        services.SaveWrite = counts.Seam();
        session = std::make_unique<LocalMatchController>(std::move(services));
        session->Configure(BotDifficulty::Beginner, true);
        session->StartNew();
        session->FlushSave();
    }

    // The first step of the first legal turn from the current position and roll.
    CheckerMove FirstStep() const {
        const auto turns = RulesEngine::GetLegalTurns(session->State(), session->Dice());
        return (*turns)[0].Steps().front();
    }

    void Report(benchmark::State& run) {
        session->FlushSave();
        const double fsyncsPerWrite = 2;  // the file, then the folder
        run.counters["main_thread_fsyncs"] = fsyncsPerWrite * static_cast<double>(counts.onMain.load());
        run.counters["writer_thread_fsyncs"] = fsyncsPerWrite * static_cast<double>(counts.elsewhere.load());
    }
};

void BM_DraftedStepAndUndo(benchmark::State& run) {
    Game game;
    const CheckerMove step = game.FirstStep();
    for (auto _ : run) {
        benchmark::DoNotOptimize(game.session->MoveFromTo(step.From(), step.To()));
        game.session->Undo();
        game.session->Update();
    }
    game.Report(run);
}
BENCHMARK(BM_DraftedStepAndUndo)->Unit(benchmark::kMicrosecond);

void BM_ConfirmedTurn(benchmark::State& run) {
    Game game;
    LocalMatchController& session = *game.session;
    std::int64_t confirmed = 0;
    for (auto _ : run) {
        run.PauseTiming();
        // Draft the first legal turn; a forced pass or a finished game is played out first.
        for (int i = 0; i < 100 && !session.CanConfirm(); ++i) {
            if (session.IsFinished()) session.StartNew();
            const auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
            if (session.Draft().empty() && !turns->empty() && !(*turns)[0].Steps().empty()) {
                for (const auto& move : (*turns)[0].Steps()) session.MoveFromTo(move.From(), move.To());
            } else {
                game.clock.Advance(0.5);
                session.Update();
            }
        }
        const bool ready = session.CanConfirm();
        run.ResumeTiming();
        session.Confirm();
        session.Update();
        confirmed += ready ? 1 : 0;
    }
    game.Report(run);
    run.counters["confirmed_share"] = static_cast<double>(confirmed) / static_cast<double>(run.iterations());
}
BENCHMARK(BM_ConfirmedTurn)->Unit(benchmark::kMicrosecond);

// What each of the steps above cost on the main thread when the save was written in place.
void BM_SynchronousSaveWrite(benchmark::State& run) {
    platform::TempFolder folder{"velmo-save-bench"};
    const std::string record(700, ' ');  // about the size of a real save
    const auto path = folder.Path() / "training-v1.json";
    for (auto _ : run) benchmark::DoNotOptimize(platform::AtomicFile::TryWrite(path, record));
    run.counters["main_thread_fsyncs"] = benchmark::Counter(2, benchmark::Counter::kIsIterationInvariant);
}
BENCHMARK(BM_SynchronousSaveWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo
