// The offline save file, as a damaged disk may leave it: the home screen's summary and preview, the
// resume, and a little play on whatever resumed. A game offered to continue must resume, and no
// exception may escape the player's actions or the frame loop.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/log.h"
#include "common/preference_store.h"
#include "fuzz_check.h"
#include "localisation/game_locale.h"
#include "platform/core/atomic_file.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"
#include "sessions/training_save.h"

using namespace velmo;

namespace {

struct Harness {
    platform::FakeClock clock{0.25, 100.0};
    platform::TempFolder folder{"velmo-fuzz-save"};
    MemoryPreferenceStore preferences;
    std::uint8_t nextByte = 0;

    Harness() {
        GameLocale::Initialize(UiLanguage::English, {}, true);
        Log::SetSink([](LogLevel, std::string_view) {});
    }

    std::unique_ptr<LocalMatchController> Make() {
        LocalMatchController::Services services;
        services.Clock = &clock;
        services.Preferences = &preferences;
        services.DataFolder = folder.Path();
        // The computer plays its first legal turn, at once and on its own thread as usual.
        services.Bot = [](const GameStatePtr& state, Dice dice, BotDifficulty, std::stop_token token) {
            return (*RulesEngine::GetLegalTurns(state, dice, token))[0];
        };
        services.RandomBytes = [this] { return nextByte = static_cast<std::uint8_t>(nextByte * 37 + 11); };
        return std::make_unique<LocalMatchController>(std::move(services));
    }
};

// Drafts the first legal turn a step at a time and confirms it.
void PlayFirstLegalTurn(LocalMatchController& session) {
    const auto snapshot = session.Snapshot();
    if (!session.State() || !snapshot || !snapshot->InputEnabled) return;
    auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
    if (turns->empty() || (*turns)[0].IsPass()) return;
    for (const auto& step : (*turns)[0].Steps()) session.MoveFromTo(step.From(), step.To());
    session.Confirm();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    const std::string text(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(platform::AtomicFile::Write(harness.folder.Path() / "training-v1.json", text));
    if (auto record = TrainingSaveRecord::Parse(text)) {
        // A record that reads writes a text that reads back the same.
        const auto written = record->ToJson();
        auto again = TrainingSaveRecord::Parse(written);
        FUZZ_CHECK(again && again->ToJson() == written);
    }

    auto session = harness.Make();
    const auto summary = session->SavedGameSummary();
    FUZZ_CHECK(summary.has_value());
    BoardSnapshot preview;
    const bool previewed = session->TryGetSavedPreview(preview);
    const bool resumed = session->TryResume();
    // What Home offers to continue resumes, and what it calls unreadable does not.
    FUZZ_CHECK(resumed == !summary->IsUnreadable);
    if (previewed) FUZZ_CHECK(resumed && !summary->IsCompleted);
    if (!resumed) return 0;
    FUZZ_CHECK(session->State() != nullptr);
    const auto legal = RulesEngine::GetLegalTurns(session->State(), session->Dice());
    FUZZ_CHECK(session->State()->IsFinished() || !legal->empty());

    // A few turns of play on whatever resumed: undo, a drafted turn, the computer and forced passes.
    session->Undo();
    for (int turn = 0; turn < 4 && !session->IsFinished(); ++turn) {
        PlayFirstLegalTurn(*session);
        for (int frame = 0; frame < 12; ++frame) {
            harness.clock.Advance(0.25);
            session->Update();
        }
    }
    session.reset();  // the computer's worker, if any, is stopped and joined here
    return 0;
}
