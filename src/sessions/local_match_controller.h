#pragma once
// LocalMatchController: the offline session. A game against the computer (the device user plays
// White), two people sharing the device, or a lesson. Everything runs on the main thread except the
// computer's search, which runs on a worker over its own copies and is taken back by Update(),
// called once per frame. As a component of the app object's host it follows language changes from
// Awake to OnDestroy and saves when the app is paused; without a host the owner calls Update,
// OnEnable and OnDisable itself.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "common/event.h"
#include "common/preference_store.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "rules/bot_difficulty.h"
#include "rules/rules_engine.h"
#include "rules/training_lessons.h"
#include "sessions/board_presentation.h"
#include "sessions/drafting_session.h"
#include "sessions/lesson_guidance.h"
#include "sessions/local_game_summary.h"
#include "sessions/match_session.h"
#include "sessions/training_save.h"
#include "sessions/training_save_writer.h"
#include "sessions/turn_draft.h"

namespace velmo {
namespace platform {
class IClock;
}

class LocalMatchController final : public platform::Component,
                                   public DraftingSession<LocalMatchController>,
                                   private ITurnDraftHost {
    friend class DraftingSession<LocalMatchController>;

public:
    // The computer's choice for a position and roll; runs on a worker thread and should give up
    // soon after the token is stopped.
    using BotSearch = std::function<TurnMove(const GameStatePtr& state, velmo::Dice dice,
                                             BotDifficulty difficulty, std::stop_token token)>;
    // One random byte per call; the offline dice are drawn from it.
    using RandomByteSource = std::function<std::uint8_t()>;

    struct Services {
        platform::IClock* Clock = nullptr;        // required: real time since start-up
        IPreferenceStore* Preferences = nullptr;  // required: lesson progress
        std::filesystem::path DataFolder;         // where "training-v1.json" lives
        BotSearch Bot;                            // empty: the heuristic bot at its default budget
        RandomByteSource RandomBytes;             // empty: the system's cryptographic source
        // How the save reaches the disk, on the save writer's thread; empty: the atomic file write.
        TrainingSaveWriter::WriteFunction SaveWrite;
    };

    // Why the game could not be saved, as the player is told.
    enum class SaveProblem { None, DiskFull, NotAllowed, PathTaken, Unknown };
    // What the player should hear about saving: it stopped working (Problem set), or it works again
    // (Problem None) after a failure they were told about.
    struct SaveNotice {
        SaveProblem Problem = SaveProblem::None;
    };
    static SaveProblem ProblemOf(std::error_code error);

    // Seconds the computer's move is held back after its search began, however fast the search.
    static constexpr double MinimumBotDelay = 0.55;
    // Seconds a forced pass is announced before it is played.
    static constexpr double ForcedPassDelay = 1.5;

    explicit LocalMatchController(Services services);
    ~LocalMatchController() override;
    LocalMatchController(const LocalMatchController&) = delete;
    LocalMatchController& operator=(const LocalMatchController&) = delete;

    // ---- IMatchSession (the drafting gestures: DraftingSession) ----
    Event<>& Changed() override { return changed; }
    Event<>& UserMoveCompleted() override { return userMoveCompleted; }
    bool SupportsAutoFinish() const override { return !isLesson; }
    GameStatePtr State() const override { return state; }
    velmo::Dice Dice() const override { return dice; }
    BoardSnapshotPtr Snapshot() const override { return snapshot; }
    std::string Status() const override;
    bool CanUndo() const override;
    bool CanConfirm() const override;
    bool IsFinished() const override;
    std::string OpponentLabel() const override;
    std::string OwnLabel() const override;
    std::string OwnClock() const override { return {}; }
    std::string OpponentClock() const override { return {}; }
    int CurrentPlayerIndex() const override;
    std::vector<int> RemainingDice() const override;
    bool ShouldFastForwardPresentation() const override { return false; }

    void Confirm() override;

    // ---- further members shared with the online session ----
    std::string ModeLabel() const;
    std::string ConnectionLabel() const;
    int OwnOff() const { return snapshot ? snapshot->WhiteOff : 0; }
    int OpponentOff() const { return snapshot ? snapshot->BlackOff : 0; }
    std::string TurnLabel() const;
    std::string LastAction() const;
    std::optional<double> ActiveTurnSecondsRemaining() const { return std::nullopt; }

    // The steps drafted so far this turn and how many steps each gesture added.
    const std::vector<CheckerMove>& Draft() const { return turnDraft.Steps(); }
    const std::vector<int>& GestureSizes() const { return turnDraft.GestureSizes(); }
    int SelectedPoint() const { return turnDraft.SelectedPoint(); }

    // ---- own events ----
    // A route of the user or a computer turn moved checkers.
    Event<>& CheckerMoved() { return checkerMoved; }
    // A confirmed lesson turn was legal but missed the goal.
    Event<>& LessonGoalRejected() { return lessonGoalRejected; }

    // ---- frame and lifecycle ----
    // Runs the timed steps (the computer's turn, a forced pass) once per frame.
    void Update() override;
    // Follows language changes while enabled: every change republishes.
    void OnEnable();
    void OnDisable();
    void Awake() override { OnEnable(); }
    // Saves the game and waits until it is on disk.
    void OnPause() override;
    // Stops the computer's search and the timed steps.
    void OnDestroy() override;

    // ---- game control ----
    // Level and mode for the next StartNew.
    void Configure(BotDifficulty difficulty, bool hotseat);
    void StartNew();
    bool IsThinking() const { return isThinking; }
    bool Hotseat() const { return hotseat; }
    bool IsLesson() const { return isLesson; }
    int LessonIndex() const { return lessonIndex; }
    const TrainingLesson* CurrentLesson() const { return currentLesson; }
    BotDifficulty Difficulty() const { return difficulty; }
    TrainingLanguage LessonLanguage() const;

    // Draws one die from the byte source: bytes above 251 are drawn again.
    static int RollDie(const RandomByteSource& bytes);

    // ---- save, resume and summaries ----
    bool TryResume();
    bool HasGame() const { return state != nullptr; }
    std::optional<LocalGameSummary> SavedGameSummary() const;
    bool HasSavedGame() const;
    bool HasCompletedSave() const;
    std::optional<LocalGameSummary> CurrentGameSummary() const;
    bool TryGetSavedPreview(BoardSnapshot& preview) const;
    double ElapsedSeconds() const;
    int OwnDoubleTurns() const { return ownDoubleTurns; }
    bool HasRecordedStatistics() const { return hasRecordedStatistics; }
    const std::filesystem::path& SavePath() const { return saveFile.Path(); }
    // Waits until the latest save has been written (or has failed) and takes its outcome.
    void FlushSave();
    // The problem of the last finished save; None once a save has worked again.
    SaveProblem CurrentSaveProblem() const { return saveProblem; }
    // Raised on the main thread when a notice waits to be taken.
    Event<>& SaveNoticeRaised() { return saveNoticeRaised; }
    // The waiting notice, once. A failure is told once until saving works again; the recovery is
    // told only after a failure that was.
    std::optional<SaveNotice> TakeSaveNotice();

    // ---- lessons ----
    void StartLesson(int index);
    LessonGuidance ReadLessonGuidance();
    static bool IsLessonCompleted(const IPreferenceStore& preferences, const std::string& id);
    static int CompletedLessons(const IPreferenceStore& preferences);
    static void ResetLessonProgress(IPreferenceStore& preferences);

    static constexpr const char* LessonCompleteKeyPrefix = "lesson-complete-v1-";
    static constexpr const char* LessonLastKey = "lesson-last-v1";

private:
    struct BotTask;
    enum class Routine { None, BotTurn, ForcedPass };

    // ---- drafting ----
    bool MayInput() const override;
    const TurnListPtr& LegalTurns() const override { return legalTurns; }
    void ShowStatus(UiText text) override { status = std::move(text); }
    void DraftMoved(const BoardSnapshot* before, std::vector<BoardMoveStep> flights, bool undone) override;

    double Now() const;
    void StopSession();
    void ResetPresentationSession();
    void ResetStatistics();
    void SetPresentation(BoardPresentationKind kind, const BoardSnapshot* before,
                         std::vector<BoardMoveStep> steps, bool roll);
    void RefreshTurn();
    UiText ResultStatus() const;
    void ScheduleNextAction();
    void StartBotTurn();
    void StepBotTurn();
    void StartForcedPass();
    void StepForcedPass();
    void CancelBotTask();
    void ReapRetiredTasks();
    void Commit(const TurnMove& turn, bool animateMoves);
    // Commit that logs and answers false when the rules refuse the turn.
    bool TryCommit(const TurnMove& turn, bool animateMoves);
    void Publish() override;
    velmo::Dice RollDice();
    void RecordRoll();

    // save
    void Save();
    void TakeSaveResult();
    TrainingSaveRecord MakeRecord() const;
    enum class ReadOutcome { Missing, Unreadable, Read };
    ReadOutcome ReadRecord(TrainingSaveRecord& record) const;
    bool LoadRecord(const TrainingSaveRecord& record);

    void ConfirmLesson();

    Services services;
    TrainingSaveFile saveFile;
    SaveProblem saveProblem = SaveProblem::None;
    std::optional<SaveNotice> saveNotice;
    bool saveFailureTold = false;
    Event<> saveNoticeRaised;

    Event<> changed;
    Event<> checkerMoved;
    Event<> userMoveCompleted;
    Event<> lessonGoalRejected;

    GameStatePtr state;
    velmo::Dice dice{};
    BoardSnapshotPtr snapshot;
    std::optional<UiText> status;
    bool isThinking = false;
    bool hotseat = false;
    bool isLesson = false;
    int lessonIndex = 0;
    const TrainingLesson* currentLesson = nullptr;
    BotDifficulty difficulty = BotDifficulty::Intermediate;
    TurnListPtr legalTurns;
    TurnDraft turnDraft{*this,
                        *this,
                        {"local.choose_destination", "local.die_selected", "local.choose_legal_checker",
                         "local.turn_ready", "local.continue_turn", "local.undone"}};
    bool lessonComplete = false;
    std::string presentationSession;
    std::int64_t presentationRevision = 0;
    BoardPresentationPtr presentation;
    std::optional<BoardPassNotice> lastForcedPass;

    // timed steps
    Routine routine = Routine::None;
    double routineStart = 0;
    std::shared_ptr<BotTask> botTask;
    std::vector<std::shared_ptr<BotTask>> retiredTasks;

    // lesson guidance cache
    const TrainingLesson* guideLesson = nullptr;
    TurnListPtr guideLegalTurns;
    std::vector<TurnMove> guideSolutions;
    std::vector<CheckerMove> guidePrefix;
    int guideSelectedPoint = -1;
    int guideSelectedDie = 0;
    bool guideCached = false;
    LessonGuidance cachedGuide;

    // statistics
    double recordedSeconds = 0;
    double statisticsAnchor = 0;
    std::optional<double> finishedSeconds;
    bool hasRecordedStatistics = false;
    int ownDoubleTurns = 0;

    SubscriptionId languageSubscription = 0;

    // Last: its thread stops (writing what is queued) before anything above goes.
    TrainingSaveWriter saveWriter;
};

}  // namespace velmo
