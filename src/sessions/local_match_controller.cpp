// The offline session's turn flow: new games and the opening roll, committing turns, the computer's
// turn on a worker, forced passes, publishing, statuses and labels.

#include "sessions/local_match_controller.h"

#include <algorithm>
#include <atomic>

#include "common/errors.h"
#include "common/log.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "platform/core/guid.h"
#include "platform/crypto/secure_random.h"
#include "rules/heuristic_bot.h"
#include "rules/rules_engine.h"
#include "sessions/turn_draft_options.h"

namespace velmo {

// One computer search. The worker writes the outcome, then raises done; the main thread reads the
// outcome only after it has seen done, so the flag is the only synchronisation needed.
struct LocalMatchController::BotTask {
    // Held by shared pointer from both the task and the worker's lambda, so the worker can still
    // write its result whatever happens to the task object.
    struct Outcome {
        std::atomic<bool> done{false};
        std::optional<TurnMove> turn;
        bool failed = false;
    };
    GameStatePtr state;  // the position searched, compared by identity when the result comes back
    std::shared_ptr<Outcome> outcome = std::make_shared<Outcome>();
    // A jthread joins when destroyed, so dropping a task whose search is still running blocks the
    // calling thread until that search returns.
    std::jthread worker;

    // The acquire load pairs with the worker's release store: once this answers true, turn and
    // failed are visible too.
    bool Done() const { return outcome->done.load(std::memory_order_acquire); }
};

namespace {

std::uint8_t SystemRandomByte() {
    std::uint8_t byte = 0;
    platform::crypto::FillRandom(std::span<std::uint8_t>(&byte, 1));
    return byte;
}

}  // namespace

// The parameter is moved into the member first, and the save file and writer are built from that
// member. The body must therefore keep saying this->services, because the plain name means the
// emptied parameter.
LocalMatchController::LocalMatchController(Services services)
    : services(std::move(services)),
      saveFile(this->services.DataFolder),
      saveWriter(saveFile.Path(), this->services.SaveWrite) {
    if (this->services.Clock == nullptr) throw ArgumentNullError("services.Clock");
    if (this->services.Preferences == nullptr) throw ArgumentNullError("services.Preferences");
    if (!this->services.Bot) {
        this->services.Bot = [](const GameStatePtr& position, velmo::Dice roll, BotDifficulty level,
                                std::stop_token token) {
            return HeuristicBot::ChooseTurn(position, roll, level, token);
        };
    }
    if (!this->services.RandomBytes) this->services.RandomBytes = SystemRandomByte;
    statisticsAnchor = Now();
    // A save cut short by a kill leaves its temporary file beside the whole, older save.
    if (saveFile.RemoveStrayTemporary()) Log::Info("Removed the temporary file of an unfinished save.");
}

// StopSession moves a running search to retiredTasks, so clearing that list joins every worker,
// the current one included.
LocalMatchController::~LocalMatchController() {
    OnDisable();
    StopSession();
    // Every worker has been asked to stop and the search gives up at its next node; joining here
    // keeps the process from outliving a running search.
    for (auto& task : retiredTasks) task->worker.request_stop();
    retiredTasks.clear();
}

// ---- contract members ----

std::string LocalMatchController::Status() const {
    return status ? status->Resolve() : std::string();
}

bool LocalMatchController::MayInput() const {
    // A computer game takes input only on White's turn, a shared device on both. isThinking also
    // locks the board while a forced pass is being announced, not just during a search.
    return state && !state->Result() && !lessonComplete && (hotseat || state->ToMove() == Player::White) &&
           !isThinking;
}

bool LocalMatchController::CanUndo() const {
    return !turnDraft.Steps().empty() && MayInput();
}

bool LocalMatchController::CanConfirm() const {
    return MayInput() && turnDraft.IsLegalTurn();
}

bool LocalMatchController::IsFinished() const {
    return state && (state->Result() || lessonComplete);
}

int LocalMatchController::CurrentPlayerIndex() const {
    // A completed lesson counts as finished here even though its state may carry no result.
    if (!state || state->Result() || lessonComplete) return -1;
    return static_cast<int>(state->ToMove());
}

std::vector<int> LocalMatchController::RemainingDice() const {
    if (!state || state->Result() || lessonComplete) return {};
    return TurnDraftOptions::Remaining(dice, turnDraft.Steps());
}

std::string LocalMatchController::OpponentLabel() const {
    return L::T(hotseat && !isLesson ? "play.dark" : "play.opponent").Resolve();
}

std::string LocalMatchController::OwnLabel() const {
    return L::T(hotseat && !isLesson ? "play.light" : "common.you").Resolve();
}

std::string LocalMatchController::ModeLabel() const {
    if (isLesson) return L::T("local.mode_lesson").Resolve();
    return L::T(hotseat ? "local.mode_hotseat" : "local.mode_bot").Resolve();
}

std::string LocalMatchController::ConnectionLabel() const {
    // lessonIndex counts from 0 and the label from 1, so index 4 reads as lesson 5.
    if (isLesson)
        return L::T("local.lesson_number", lessonIndex + 1, static_cast<int>(TrainingLessons::All().size()))
            .Resolve();
    return L::T("local.saved_on_device").Resolve();
}

std::string LocalMatchController::TurnLabel() const {
    if (!state) return {};
    if (state->Result() || lessonComplete) return L::T("local.finished").Resolve();
    const bool black = state->ToMove() == Player::Black;
    if (!hotseat || isLesson) return L::T(black ? "online.opponent_turn" : "hud.your_turn").Resolve();
    return L::T(black ? "play.dark_turn" : "play.light_turn").Resolve();
}

std::string LocalMatchController::LastAction() const {
    return lastForcedPass ? lastForcedPass->Describe(0, hotseat && !isLesson) : std::string();
}

TrainingLanguage LocalMatchController::LessonLanguage() const {
    return GameLocale::IsEnglish() ? TrainingLanguage::English : TrainingLanguage::Russian;
}

// ---- frame and lifecycle ----

double LocalMatchController::Now() const {
    return services.Clock->RealtimeSinceStartup();
}

// Runs at most one timed step per frame. Starting a new routine replaces the old one, so a
// computer turn and a forced pass never wait side by side.
void LocalMatchController::Update() {
    ReapRetiredTasks();
    TakeSaveResult();
    switch (routine) {
        case Routine::BotTurn:
            StepBotTurn();
            break;
        case Routine::ForcedPass:
            StepForcedPass();
            break;
        case Routine::None:
            break;
    }
}

void LocalMatchController::OnDestroy() {
    OnDisable();
    StopSession();
    FlushSave();
}

void LocalMatchController::OnPause() {
    Save();
    FlushSave();
}

void LocalMatchController::OnEnable() {
    // A subscription id of 0 means not subscribed. The check makes repeated calls harmless: a
    // second subscription would overwrite the id, and the first could no longer be removed.
    if (languageSubscription != 0) return;
    languageSubscription = GameLocale::Changed().Subscribe([this] { Publish(); });
}

void LocalMatchController::OnDisable() {
    if (languageSubscription == 0) return;
    GameLocale::Changed().Unsubscribe(languageSubscription);
    languageSubscription = 0;
}

// ---- game control ----

void LocalMatchController::Configure(BotDifficulty level, bool twoPlayers) {
    difficulty = level;
    hotseat = twoPlayers;
}

int LocalMatchController::RollDie(const RandomByteSource& bytes) {
    if (!bytes) throw ArgumentNullError("bytes");
    for (;;) {
        // 252 is the largest multiple of 6 that fits a byte: redrawing above it keeps the faces fair.
        std::uint8_t byte = bytes();
        // The 252 accepted values give each face 42 of them. For example, 251 % 6 + 1 is 6, 6 % 6
        // + 1 is 1, and 252 is drawn again.
        if (byte <= 251) return byte % 6 + 1;
    }
}

// Two separate statements fix the order of the draws. As arguments of one call they could be
// evaluated either way round, and a scripted byte source would no longer give predictable dice.
velmo::Dice LocalMatchController::RollDice() {
    int first = RollDie(services.RandomBytes);
    int second = RollDie(services.RandomBytes);
    return velmo::Dice(first, second);
}

// The old search and timed step are stopped before any state is replaced, and the flags are
// cleared before RefreshTurn publishes. The new presentation session restarts revisions, so the
// opening is revision 1.
void LocalMatchController::StartNew() {
    StopSession();
    isThinking = false;
    lessonComplete = false;
    isLesson = false;
    currentLesson = nullptr;
    ResetStatistics();
    ResetPresentationSession();

    int first = 0;
    int second = 0;
    // Equal dice are thrown again because they decide nothing, so a game never opens with a
    // double. The first die is White's and the second Black's: 3 and 5 let Black start, and Black
    // then plays that same 3 and 5.
    do {
        first = RollDie(services.RandomBytes);
        second = RollDie(services.RandomBytes);
    } while (first == second);

    state = GameState::CreateInitial(second > first ? Player::Black : Player::White);
    dice = velmo::Dice(first, second);
    turnDraft.Clear();
    // No earlier snapshot is passed, since the one still held belongs to the previous game. The
    // before-position is taken from the new state instead.
    SetPresentation(BoardPresentationKind::Opening, nullptr, {}, true);
    RefreshTurn();
    ScheduleNextAction();
}

// Leaves isThinking as it is; a caller that goes on with another game has to clear it, as StartNew
// does.
void LocalMatchController::StopSession() {
    CancelBotTask();
    routine = Routine::None;
    turnDraft.ClearChoices();
}

void LocalMatchController::ResetPresentationSession() {
    // The board keys its presentations by this id: 32 lower-case hex digits, no hyphens.
    presentationSession = platform::Guid::NewV4().ToString();
    std::erase(presentationSession, '-');
    turnDraft.ResetRevision();
    presentationRevision = 0;
    presentation.reset();
    lastForcedPass.reset();
    turnDraft.ClearChoices();
}

// Builds a new record each time, so views holding an earlier one are unaffected. Call it after
// state and dice have been updated: the rolling player and the dice to throw are read from them,
// while only the before-values come from the given snapshot.
void LocalMatchController::SetPresentation(BoardPresentationKind kind, const BoardSnapshot* before,
                                           std::vector<BoardMoveStep> steps, bool roll) {
    auto next = std::make_shared<BoardPresentation>();
    next->SessionId = presentationSession;
    next->Revision = ++presentationRevision;
    next->Kind = kind;
    next->Steps = std::move(steps);
    next->RollDice = roll;
    if (before != nullptr) {
        next->BeforePoints = before->Points;
        next->BeforeWhiteOff = before->WhiteOff;
        next->BeforeBlackOff = before->BlackOff;
        next->BeforeFirstDie = before->FirstDie;
        next->BeforeSecondDie = before->SecondDie;
    } else {
        // Without a snapshot the before-position equals the current one, so the board has nothing
        // to move back from.
        for (std::size_t i = 0; i < 24; ++i) next->BeforePoints[i] = state->Points()[i];
        next->BeforeWhiteOff = state->WhiteOff();
        next->BeforeBlackOff = state->BlackOff();
        next->BeforeFirstDie = dice.First();
        next->BeforeSecondDie = dice.Second();
    }
    // Both sides throw one die in the opening, so there is no single rolling player; the record
    // names who starts instead.
    if (kind == BoardPresentationKind::Opening) {
        next->RollingPlayer = -1;
        next->FirstPlayer = static_cast<int>(state->FirstPlayer());
    } else {
        next->RollingPlayer = static_cast<int>(state->ToMove());
        next->FirstPlayer = -1;
    }
    next->FirstDie = dice.First();
    next->SecondDie = dice.Second();
    presentation = std::move(next);
}

// Brings everything that depends on state and dice up to date. The legal turns and status come
// first because Publish composes the snapshot from the draft, whose host answers with legalTurns.
void LocalMatchController::RefreshTurn() {
    legalTurns = RulesEngine::GetLegalTurns(state, dice);
    if (state->Result()) {
        status = ResultStatus();
    } else {
        const bool black = state->ToMove() == Player::Black;
        if (hotseat)
            status = L::T(black ? "play.dark_turn" : "play.light_turn");
        else
            status = L::T(black ? "local.thinking" : "local.your_turn");
    }
    Save();
    Publish();
}

// Requires a finished game, as the result is dereferenced unchecked. The texts stay unresolved,
// with the winner nested inside the reason, so a later language change still translates the whole
// status.
UiText LocalMatchController::ResultStatus() const {
    const auto& result = *state->Result();
    const bool black = result.Winner() == Player::Black;
    const char* key =
        hotseat ? (black ? "play.dark_wins" : "play.light_wins") : (black ? "online.lost" : "online.won");
    if (result.Kind() == GameResultKind::Mars)
        return L::T("play.result_reason", L::T(key), L::T("play.result_mars"));
    return L::T(key);
}

void LocalMatchController::ScheduleNextAction() {
    if (!state || state->Result() || lessonComplete || isLesson) return;
    // This test comes before the pass check, so a computer without a playable move also goes
    // through its search and returns an empty turn. StartForcedPass thus serves White, or either
    // side on a shared device.
    if (!hotseat && state->ToMove() == Player::Black) {
        StartBotTurn();
        return;
    }
    // Having no playable move is expressed as exactly one legal turn with no steps, not as an
    // empty list.
    if (legalTurns && legalTurns->size() == 1 && (*legalTurns)[0].Steps().empty()) StartForcedPass();
}

// Raises isThinking and publishes first, so the board is locked before the search starts. Any
// earlier search is retired, and the new one is taken back by StepBotTurn in a later frame.
void LocalMatchController::StartBotTurn() {
    isThinking = true;
    Publish();
    CancelBotTask();
    auto task = std::make_shared<BotTask>();
    task->state = state;
    try {
        // The worker gets its own copies and never touches the controller, so the main thread may
        // change state, dice or level while it runs.
        task->worker = std::jthread([search = services.Bot, position = state, roll = dice, level = difficulty,
                                     outcome = task->outcome](std::stop_token token) {
            // An exception leaving a thread function would end the process, so it is turned into
            // the failed flag.
            try {
                outcome->turn.emplace(search(position, roll, level, token));
            } catch (...) {
                outcome->failed = true;
            }
            outcome->done.store(true, std::memory_order_release);
        });
    } catch (const std::exception&) {
        // No worker could be started: report it as a failed search.
        task->outcome->failed = true;
        task->outcome->done.store(true, std::memory_order_release);
    }
    botTask = std::move(task);
    routine = Routine::BotTurn;
    routineStart = Now();
    StepBotTurn();
}

void LocalMatchController::StepBotTurn() {
    if (!botTask) {
        routine = Routine::None;
        return;
    }
    // Both conditions must hold: a search done after 0.2 seconds waits until 0.55, while one that
    // takes 2 seconds is played in the first frame after it ends.
    if (!botTask->Done() || Now() - routineStart < MinimumBotDelay) return;
    // Cleared before committing because ScheduleNextAction below may start a new routine, which a
    // later reset would wipe out.
    routine = Routine::None;
    auto task = std::move(botTask);
    if (task->worker.joinable()) task->worker.join();
    // A result counts only for the very state object it was searched on. If the game has moved on
    // or been replaced, the turn is dropped.
    if (task->worker.get_stop_token().stop_requested() || state != task->state) return;

    auto& outcome = *task->outcome;
    if (!outcome.failed) {
        // Cleared before Commit, which publishes: listeners must already see the next player's
        // input unlocked.
        isThinking = false;
        try {
            Commit(*outcome.turn, true);
        } catch (const std::exception& error) {
            // The search answered a turn the rules refuse; nothing was changed.
            Log::Warning(std::string("Computer turn refused: ") + error.what());
            outcome.failed = true;
        }
        if (!outcome.failed) {
            checkerMoved.Raise();
            ScheduleNextAction();
            return;
        }
    }
    // Reached when the search failed or its turn was refused. The position is still the one before
    // the search, and only the status tells the player.
    isThinking = false;
    status = L::T("local.bot_failed");
    Publish();
}

// Does not wait for the worker, which would stall the frame. The task is parked in retiredTasks
// until its search has noticed the stop request.
void LocalMatchController::CancelBotTask() {
    if (!botTask) return;
    botTask->worker.request_stop();
    retiredTasks.push_back(std::move(botTask));
}

// Only finished tasks are erased. Raising done is the worker's last act, so the join in the
// destructor hardly waits.
void LocalMatchController::ReapRetiredTasks() {
    std::erase_if(retiredTasks, [](const std::shared_ptr<BotTask>& task) { return task->Done(); });
}

// Announces the pass without playing it; input stays locked through isThinking for 1.5 seconds.
// The notice says the dice are not yet visible, and Commit later replaces it with one that says
// they are.
void LocalMatchController::StartForcedPass() {
    lastForcedPass =
        BoardPassNotice{static_cast<int>(state->ToMove()), dice.First(), dice.Second(), state->Ply(), false};
    isThinking = true;
    status = L::T("local.forced_pass");
    Publish();
    routine = Routine::ForcedPass;
    routineStart = Now();
}

void LocalMatchController::StepForcedPass() {
    if (Now() - routineStart < ForcedPassDelay) return;
    routine = Routine::None;
    isThinking = false;
    if (!TryCommit(TurnMove::Pass(), true)) return;
    // The next player may be unable to move as well, in which case another announcement starts
    // here.
    ScheduleNextAction();
}

bool LocalMatchController::TryCommit(const TurnMove& turn, bool animateMoves) {
    // Commit changes nothing before the rules accept the turn, so a refusal leaves the game (and
    // the draft) as it was; it must never escape into the player's gesture or the frame loop.
    try {
        Commit(turn, animateMoves);
        return true;
    } catch (const std::exception& error) {
        Log::Warning(std::string("Turn refused: ") + error.what());
        // Republishing gives the views a fresh snapshot of the unchanged game after the refused
        // gesture.
        Publish();
        return false;
    }
}

// Plays a whole turn: apply it, clear the draft, roll for the next player, describe the animation,
// then save and publish. The old snapshot, the mover's sign and the pass notice are captured
// first, since the state afterwards names the next player.
void LocalMatchController::Commit(const TurnMove& turn, bool animateMoves) {
    auto before = snapshot;
    const int sign = Sign(state->ToMove());
    auto turnSteps = turn.Steps();
    std::optional<BoardPassNotice> pass;
    if (turnSteps.empty())
        pass = BoardPassNotice{static_cast<int>(state->ToMove()), dice.First(), dice.Second(), state->Ply(),
                               true};

    // ApplyTurn may throw, so until it returns only local variables have been written. Keep
    // changes to members below this line.
    auto next = RulesEngine::ApplyTurn(state, dice, turn);
    if (pass) lastForcedPass = pass;
    state = std::move(next);
    // The drafted steps belong to the old position; left in place, they would be applied again
    // when the new snapshot is composed.
    turnDraft.Clear();
    turnDraft.ClearChoices();
    // A finished game keeps its last dice and throws no new ones.
    if (!state->Result()) dice = RollDice();
    RecordRoll();

    std::vector<BoardMoveStep> steps;
    // A turn the user confirms comes with animateMoves false because its checkers already flew
    // while it was drafted. Without steps the presentation becomes Dice instead of Moves.
    if (animateMoves)
        for (const auto& step : turnSteps)
            steps.push_back(BoardMoveStep{sign, step.From(), step.To(), step.Die()});
    const bool moves = !steps.empty();
    SetPresentation(moves ? BoardPresentationKind::Moves : BoardPresentationKind::Dice, before.get(),
                    std::move(steps), !state->Result());
    if (pass) {
        // The record is held as const, so the pass is added to a copy. The copy keeps its revision
        // number, as the first one was never published.
        auto withPass = std::make_shared<BoardPresentation>(*presentation);
        withPass->ForcedPasses = {*pass};
        presentation = std::move(withPass);
    }
    RefreshTurn();
}

// Must run after the new dice are set. White rolling 4 and 4 adds one to ownDoubleTurns, Black's
// doubles are not counted, and a result freezes the playing time.
void LocalMatchController::RecordRoll() {
    if (state->Result()) {
        finishedSeconds = ElapsedSeconds();
    } else if (state->ToMove() == Player::White && dice.First() == dice.Second()) {
        ++ownDoubleTurns;
    }
}

void LocalMatchController::Publish() {
    // A language change can arrive before any game exists, and then there is nothing to compose.
    if (!state) return;
    snapshot = turnDraft.Compose(presentation);
    changed.Raise();
}

// Called by the draft after it has changed. An undo is animated, saved and published too, but
// raises neither move event and keeps the last pass notice; the events come last so that listeners
// read the new snapshot.
void LocalMatchController::DraftMoved(const BoardSnapshot* before, std::vector<BoardMoveStep> flights,
                                      bool undone) {
    if (!undone) lastForcedPass.reset();
    SetPresentation(BoardPresentationKind::Moves, before, std::move(flights), false);
    Save();
    Publish();
    if (undone) return;
    checkerMoved.Raise();
    userMoveCompleted.Raise();
}

void LocalMatchController::Confirm() {
    if (isLesson) {
        ConfirmLesson();
        return;
    }
    if (!CanConfirm()) return;
    if (!TryCommit(TurnMove(turnDraft.Steps()), false)) return;
    // Reached only when the turn was accepted; it starts the computer's reply or a forced pass if
    // one is due.
    ScheduleNextAction();
}

// ---- statistics ----

void LocalMatchController::ResetStatistics() {
    recordedSeconds = 0;
    finishedSeconds.reset();
    // The anchor marks where the current stretch of play begins; recordedSeconds holds the time
    // before it.
    statisticsAnchor = Now();
    ownDoubleTurns = 0;
    hasRecordedStatistics = true;
}

double LocalMatchController::ElapsedSeconds() const {
    if (finishedSeconds) return *finishedSeconds;
    // With 120 seconds recorded, an anchor of 10 and a clock at 40, the answer is 150. Once the
    // game has finished, the frozen value above is returned instead and no longer grows.
    return std::max(0.0, recordedSeconds + (Now() - statisticsAnchor));
}

}  // namespace velmo
