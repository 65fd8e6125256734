// The offline session's save file: writing after every change, resuming with all its checks, the
// summaries and the home-screen preview.

#include <cxxabi.h>

#include <cerrno>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <typeinfo>

#include "common/errors.h"
#include "common/log.h"
#include "localisation/l.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"
#include "sessions/match_view_data.h"
#include "sessions/turn_draft_options.h"

namespace velmo {
namespace {

std::string TypeName(const std::exception& error) {
    const char* mangled = typeid(error).name();
    int result = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &result),
                                                std::free);
    return result == 0 && name ? std::string(name.get()) : std::string(mangled);
}

BotDifficulty ClampDifficulty(int value) {
    return static_cast<BotDifficulty>(std::clamp(value, 0, 2));
}

// What a save must hold to be resumed: a position, its dice and drafted steps that are each valid.
// The resume, the home-screen summary and the preview all read a save through this one check, so a
// game offered to continue always resumes. A save is outside data: each part is checked without
// exceptions, and a part that fails answers empty with the reason the resume logs.
struct SavedGame {
    GameStatePtr Position;
    velmo::Dice Roll;
    TurnListPtr Turns;
    std::vector<CheckerMove> Draft;
};

bool ValidDie(int value) {
    return value >= 1 && value <= 6;
}

// No real game comes near this many turns a side. A count above it is a damaged file, and it would
// leave too little room below the 32-bit turn total to play the game to its end.
constexpr int MaxSavedTurns = 1'000'000;

std::optional<GameStatePtr> PositionOf(const TrainingSaveRecord& record) {
    if (!record.Points) return std::nullopt;
    if (record.WhiteTurns > MaxSavedTurns || record.BlackTurns > MaxSavedTurns) return std::nullopt;
    return GameState::TryCreatePosition(
        *record.Points, record.WhiteOff, record.BlackOff, static_cast<Player>(record.ToMove),
        static_cast<Player>(record.FirstPlayer), record.WhiteTurns, record.BlackTurns);
}

std::optional<velmo::Dice> RollOf(const TrainingSaveRecord& record) {
    if (!ValidDie(record.FirstDie) || !ValidDie(record.SecondDie)) return std::nullopt;
    return velmo::Dice(record.FirstDie, record.SecondDie);
}

// The position, roll, legal turns and drafted steps, or the reason they cannot be played on.
std::optional<SavedGame> GameOf(const TrainingSaveRecord& record, const char*& reason) {
    SavedGame game;
    auto position = PositionOf(record);
    if (!position) {
        reason = "invalid position";
        return std::nullopt;
    }
    game.Position = std::move(*position);
    auto roll = RollOf(record);
    if (!roll) {
        reason = "invalid dice";
        return std::nullopt;
    }
    game.Roll = *roll;
    // The rules refuse a double for the opening turn of a game still running.
    if (!game.Position->IsFinished() && game.Position->Ply() == 0 && game.Roll.IsDouble()) {
        reason = "a double for the opening turn";
        return std::nullopt;
    }
    game.Turns = RulesEngine::GetLegalTurns(game.Position, game.Roll);
    for (const auto& step : record.Draft) {
        const bool valid = step.From >= 0 && step.From <= 23 && step.To >= CheckerMove::OffBoard &&
                           step.To <= 23 && ValidDie(step.Die);
        if (!valid) {
            reason = "invalid drafted step";
            return std::nullopt;
        }
        game.Draft.emplace_back(step.From, step.To, step.Die);
    }
    return game;
}

}  // namespace

TrainingSaveRecord LocalMatchController::MakeRecord() const {
    TrainingSaveRecord record;
    record.Version = 1;
    record.Difficulty = static_cast<int>(difficulty);
    record.WhiteOff = state->WhiteOff();
    record.BlackOff = state->BlackOff();
    record.ToMove = static_cast<int>(state->ToMove());
    record.FirstPlayer = static_cast<int>(state->FirstPlayer());
    record.WhiteTurns = state->WhiteTurns();
    record.BlackTurns = state->BlackTurns();
    record.FirstDie = dice.First();
    record.SecondDie = dice.Second();
    record.StatsVersion = hasRecordedStatistics ? 1 : 0;
    record.OwnDoubleTurns = ownDoubleTurns;
    record.ElapsedSeconds = ElapsedSeconds();
    record.Hotseat = hotseat;
    record.HasLastPass = lastForcedPass.has_value();
    record.LastPassPlayer = lastForcedPass ? lastForcedPass->Player : -1;
    record.LastPassFirst = lastForcedPass ? lastForcedPass->FirstDie : 0;
    record.LastPassSecond = lastForcedPass ? lastForcedPass->SecondDie : 0;
    record.LastPassPly = lastForcedPass ? lastForcedPass->Ply : 0;
    record.Points.emplace(state->Points().begin(), state->Points().end());
    for (const auto& step : turnDraft.Steps())
        record.Draft.push_back(SavedStep{step.From(), step.To(), step.Die()});
    record.GestureSizes = turnDraft.GestureSizes();
    return record;
}

void LocalMatchController::Save() {
    if (!state || isLesson) return;
    // The writer's thread does the disk work; a failure comes back through TakeSaveResult, and
    // the next change tries again with the newer record.
    try {
        saveWriter.Post(MakeRecord().ToJson());
    } catch (const std::exception& error) {
        Log::Warning("Training save failed: " + TypeName(error));
    }
}

void LocalMatchController::FlushSave() {
    saveWriter.Flush();
    TakeSaveResult();
}

LocalMatchController::SaveProblem LocalMatchController::ProblemOf(std::error_code error) {
    if (!error) return SaveProblem::None;
    if (error.category() != std::generic_category() && error.category() != std::system_category())
        return SaveProblem::Unknown;
    switch (error.value()) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return SaveProblem::DiskFull;
        case EROFS:
        case EACCES:
        case EPERM:
            return SaveProblem::NotAllowed;
        case EISDIR:
        case ENOTDIR:
        case EEXIST:
        case ENOTEMPTY:
            return SaveProblem::PathTaken;
        default:
            return SaveProblem::Unknown;
    }
}

void LocalMatchController::TakeSaveResult() {
    const auto result = saveWriter.TakeResult();
    if (!result) return;
    const SaveProblem problem = ProblemOf(result->Error);
    if (problem != SaveProblem::None) {
        Log::Warning("Training save failed: " + result->Error.message());
        // Told once: later failures of the same spell only keep the reason current.
        if (saveProblem == SaveProblem::None) {
            saveNotice = SaveNotice{problem};
            saveProblem = problem;
            saveNoticeRaised.Raise();
        } else {
            saveProblem = problem;
            if (saveNotice && saveNotice->Problem != SaveProblem::None) saveNotice->Problem = problem;
        }
        return;
    }
    if (saveProblem == SaveProblem::None) return;
    saveProblem = SaveProblem::None;
    if (saveFailureTold) {
        saveFailureTold = false;
        saveNotice = SaveNotice{SaveProblem::None};
        saveNoticeRaised.Raise();
    } else {
        // The failure was never shown; there is nothing to take back.
        saveNotice.reset();
    }
}

std::optional<LocalMatchController::SaveNotice> LocalMatchController::TakeSaveNotice() {
    auto notice = saveNotice;
    saveNotice.reset();
    if (notice && notice->Problem != SaveProblem::None) saveFailureTold = true;
    return notice;
}

LocalMatchController::ReadOutcome LocalMatchController::ReadRecord(TrainingSaveRecord& record) const {
    // A record still on its way to the disk is what the file is about to hold.
    std::optional<std::string> text = saveWriter.Pending();
    if (!text) {
        if (!saveFile.Exists()) return ReadOutcome::Missing;
        text = saveFile.ReadText();
    }
    if (!text) return ReadOutcome::Unreadable;
    auto parsed = TrainingSaveRecord::Parse(*text);
    if (!parsed) return ReadOutcome::Unreadable;
    record = std::move(*parsed);
    return ReadOutcome::Read;
}

bool LocalMatchController::TryResume() {
    TrainingSaveRecord record;
    switch (ReadRecord(record)) {
        case ReadOutcome::Missing:
            return false;
        case ReadOutcome::Unreadable:
            Log::Warning("Training save could not be restored: unreadable JSON");
            break;
        case ReadOutcome::Read:
            if (record.Version != 1) return false;
            if (LoadRecord(record)) return true;
            break;
    }
    // The file is refused and stays on disk as it is. Whatever game is loaded is kept untouched:
    // with a damaged file it is the only intact copy, and its next save mends the file.
    return false;
}

bool LocalMatchController::LoadRecord(const TrainingSaveRecord& record) {
    // Everything is checked into locals first, so a refused file changes nothing half-way.
    const char* reason = "";
    auto game = GameOf(record, reason);
    if (!game) {
        Log::Warning(std::string("Training save could not be restored: ") + reason);
        return false;
    }
    GameStatePtr position = std::move(game->Position);
    const velmo::Dice roll = game->Roll;
    TurnListPtr turns = std::move(game->Turns);
    std::vector<CheckerMove> draft = std::move(game->Draft);
    if (!draft.empty() && std::none_of(turns->begin(), turns->end(), [&](const TurnMove& turn) {
            return TurnDraftOptions::StartsWith(turn.Steps(), draft);
        }))
        draft.clear();

    std::vector<int> gestures;
    bool gesturesFit = record.GestureSizes.has_value();
    int sum = 0;
    if (gesturesFit) {
        for (int size : *record.GestureSizes) {
            if (size < 1 || size > 4) gesturesFit = false;
            sum += std::clamp(size, 0, 4);
        }
        gesturesFit = gesturesFit && sum == static_cast<int>(draft.size());
    }
    if (gesturesFit)
        gestures = *record.GestureSizes;
    else
        gestures.assign(draft.size(), 1);

    std::optional<BoardPassNotice> pass;
    if (record.HasLastPass && (record.LastPassPlayer == 0 || record.LastPassPlayer == 1) &&
        record.LastPassFirst >= 1 && record.LastPassFirst <= 6 && record.LastPassSecond >= 1 &&
        record.LastPassSecond <= 6)
        pass = BoardPassNotice{record.LastPassPlayer, record.LastPassFirst, record.LastPassSecond,
                               std::max(0, record.LastPassPly), false};

    StopSession();
    isThinking = false;
    ResetPresentationSession();
    state = std::move(position);
    hasRecordedStatistics = record.StatsVersion == 1;
    recordedSeconds = std::max(0.0, record.ElapsedSeconds);
    // White cannot have rolled more doubles than it has had rolls; a hand-edited count is cut back
    // so that the next double can never overflow it.
    ownDoubleTurns = static_cast<int>(
        std::clamp<std::int64_t>(record.OwnDoubleTurns, 0, std::int64_t{state->WhiteTurns()} + 1));
    statisticsAnchor = Now();
    finishedSeconds = state->Result() ? std::optional<double>(recordedSeconds) : std::nullopt;
    currentLesson = nullptr;
    lessonComplete = false;
    isLesson = false;
    hotseat = record.Hotseat;
    difficulty = ClampDifficulty(record.Difficulty);
    dice = roll;
    turnDraft.Clear();
    legalTurns = std::move(turns);
    turnDraft.Restore(std::move(draft), std::move(gestures));
    lastForcedPass = pass;
    // The board shows a reset at once; its before position is the drafted one, so the presentation
    // stays consistent with the snapshot that carries it.
    BoardSnapshot drafted;
    MatchViewData::ApplyDraft(*state, turnDraft.Steps(), drafted.Points, drafted.WhiteOff, drafted.BlackOff);
    drafted.FirstDie = dice.First();
    drafted.SecondDie = dice.Second();
    SetPresentation(BoardPresentationKind::Reset, &drafted, {}, false);
    status = state->Result() ? ResultStatus() : L::T("local.resumed");
    Publish();
    ScheduleNextAction();
    return true;
}

std::optional<LocalGameSummary> LocalMatchController::SavedGameSummary() const {
    TrainingSaveRecord record;
    switch (ReadRecord(record)) {
        case ReadOutcome::Missing:
            return std::nullopt;
        case ReadOutcome::Unreadable:
            return LocalGameSummary::Unreadable();
        case ReadOutcome::Read:
            break;
    }
    if (record.Version != 1) return LocalGameSummary::Unreadable();
    const char* reason = "";
    const auto game = GameOf(record, reason);
    if (!game) return LocalGameSummary::Unreadable();
    return LocalGameSummary::From(*game->Position, ClampDifficulty(record.Difficulty), record.Hotseat,
                                  static_cast<int>(record.Draft.size()));
}

bool LocalMatchController::HasSavedGame() const {
    auto summary = SavedGameSummary();
    return summary && !summary->IsCompleted;
}

bool LocalMatchController::HasCompletedSave() const {
    auto summary = SavedGameSummary();
    return summary && summary->IsCompleted;
}

std::optional<LocalGameSummary> LocalMatchController::CurrentGameSummary() const {
    if (!state || isLesson) return std::nullopt;
    return LocalGameSummary::From(*state, difficulty, hotseat, static_cast<int>(turnDraft.Steps().size()));
}

bool LocalMatchController::TryGetSavedPreview(BoardSnapshot& preview) const {
    TrainingSaveRecord record;
    if (ReadRecord(record) != ReadOutcome::Read || record.Version != 1) return false;
    const char* reason = "";
    auto game = GameOf(record, reason);
    // A finished game has no preview.
    if (!game || game->Position->Result()) return false;
    const GameStatePtr& position = game->Position;
    const velmo::Dice roll = game->Roll;
    const TurnListPtr& turns = game->Turns;
    std::vector<CheckerMove>& draft = game->Draft;
    if (std::none_of(turns->begin(), turns->end(),
                     [&](const TurnMove& turn) { return TurnDraftOptions::StartsWith(turn.Steps(), draft); }))
        draft.clear();
    BoardSnapshot result;
    MatchViewData::ApplyDraft(*position, draft, result.Points, result.WhiteOff, result.BlackOff);
    result.FirstDie = roll.First();
    result.SecondDie = roll.Second();
    result.CurrentPlayerIndex = static_cast<int>(position->ToMove());
    result.RemainingDice = TurnDraftOptions::Remaining(roll, draft);
    result.DieStates = MatchViewData::DiceStates(roll, draft, *turns);
    preview = std::move(result);
    return true;
}

LocalGameSummary LocalGameSummary::From(const GameState& position, BotDifficulty difficulty, bool hotseat,
                                        int draftCount) {
    LocalGameSummary summary;
    summary.Hotseat = hotseat;
    summary.Difficulty = difficulty;
    summary.Ply = position.Ply();
    summary.DraftStepCount = draftCount;
    if (const auto& result = position.Result()) {
        summary.IsCompleted = true;
        summary.WinnerPlayerIndex = static_cast<int>(result->Winner());
        summary.ResultKind = result->Kind();
    } else {
        summary.CurrentPlayerIndex = static_cast<int>(position.ToMove());
    }
    return summary;
}

LocalGameSummary LocalGameSummary::Unreadable() {
    LocalGameSummary summary;
    summary.IsUnreadable = true;
    return summary;
}

}  // namespace velmo
