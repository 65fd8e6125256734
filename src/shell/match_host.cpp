// The match host: the two sessions and the active one, session changes turned into the board's
// snapshot, the HUD and sounds, confirmed turns, the account's match and the turn clock's warning.
#include "shell/match_host.h"

#include "board/board_view.h"
#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/device/device.h"
#include "rules/game_state.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/navigator.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"

namespace velmo {

MatchHost::MatchHost(MatchHostServices services) : services(std::move(services)) {}

MatchHost::~MatchHost() = default;

// The service points to a handle that is read on each use, so the board may appear later than the
// host. The result is null when either is missing.
BoardView* MatchHost::Board() const {
    return services.Board ? services.Board->Get() : nullptr;
}
VelmoAudio* MatchHost::Audio() const {
    return services.Audio ? services.Audio->Get() : nullptr;
}
VelmoApiClient* MatchHost::Api() const {
    return services.Api ? services.Api->Get() : nullptr;
}

// ---------------------------------------------------------------------------------------------------
// Creation

void MatchHost::CreateSessions() {
    // Without a component host both sessions stay empty, which the other methods allow for.
    if (!services.Host) return;
    auto& host = *services.Host;
    LocalMatchController::Services localServices;
    localServices.Clock = services.Clock;
    localServices.Preferences = services.Preferences;
    localServices.DataFolder = services.DataFolder;
    training = host.AddComponent<LocalMatchController>(std::move(localServices));
    // Both sessions report to the same handler. It does not ask which one changed but reads the
    // active match.
    training->Changed().Subscribe([this] { MatchChanged(); });
    OnlineMatchController::Services onlineServices{.Clock = services.Clock,
                                                   .Preferences = services.Preferences};
    // The callback keeps the device pointer, so the device has to outlive the online session.
    // Without a device the callback stays unset.
    if (services.Device)
        onlineServices.Reachability = [device = services.Device] { return device->Reachability(); };
    online = host.AddComponent<OnlineMatchController>(std::move(onlineServices));
    online->Changed().Subscribe([this] { MatchChanged(); });
}

void MatchHost::InitializeTurnFinisher() {
    // A second call changes nothing, so there is one finisher at most.
    if (autoFinish || !services.Host) return;
    autoFinish = services.Host->AddComponent<AutoTurnFinish>(services.Preferences, services.Clock);
}

// ---------------------------------------------------------------------------------------------------
// The active session

void MatchHost::BindTraining() {
    activeMatch = training.Get();
}

void MatchHost::BindOnline() {
    activeMatch = online.Get();
}

// Unbinds only an online match; an active offline game stays bound.
void MatchHost::ClearOnline() {
    if (OnlineIsActive()) activeMatch = nullptr;
}

// The null test matters: with nothing bound and no session created, both pointers would be null
// and compare equal.
bool MatchHost::OnlineIsActive() const {
    return activeMatch && activeMatch == online.Get();
}
bool MatchHost::TrainingIsActive() const {
    return activeMatch && activeMatch == training.Get();
}
bool MatchHost::BoardAnimating() const {
    const BoardView* board = Board();
    return board && board->IsAnimating();
}

// ---------------------------------------------------------------------------------------------------
// Session changes and turns

void MatchHost::MatchChanged() {
    // These first steps run on any screen and for either session, because Home's texts and the
    // sleep policy depend on matches that are not on show.
    DemandRendering::RequestFullRate(0.35f);
    if (services.RefreshSleepPolicy) services.RefreshSleepPolicy();
    if (events) events->RefreshHomeActions();
    // Off the game screen the remembered ply and view stay untouched, so no sound is decided for a
    // board the player is not looking at.
    if (!OnGame() || !activeMatch) return;
    if (services.ApplyGamePreferences) services.ApplyGamePreferences();
    const GameStatePtr state = activeMatch->State();
    const int ply = state ? state->Ply() : -1;
    const bool finished = activeMatch->IsFinished();
    // Offline the player's seat is taken as 0; in hotseat games the seat does not matter for the
    // sound.
    const int own = OnlineIsActive() ? online->OwnPlayerIndex() : 0;
    const bool hotseat = TrainingIsActive() && training->Hotseat();
    VelmoAudio* audio = Audio();
    // Has to be asked before the remembered values are overwritten below, since it compares the
    // old ply and the old player with the new state.
    if (ConfirmSoundDue(audiblePly, ply, previousView != nullptr, finished,
                        previousView ? previousView->CurrentPlayerIndex : -1, own, hotseat) &&
        audio)
        audio->Confirm();
    audiblePly = ply;
    const BoardSnapshotPtr snapshot = activeMatch->Snapshot();
    // Marks the win sound only on the step from unfinished to finished, so later changes of a
    // finished match do not mark it again.
    if (snapshot && previousView && finished && !previousFinished) pendingWinSound = true;
    previousView = snapshot;
    previousFinished = finished;
    // Without a snapshot the board keeps its last position.
    if (BoardView* board = Board(); snapshot && board) board->SetSnapshot(snapshot);
    if (hud) UpdateHud();
}

void MatchHost::ConfirmTurn() {
    // A confirm while the last checker is still landing lands it at once: the turn is already
    // drafted, and dropping the tap left "Turn ready" on the screen with nothing happening.
    if (BoardAnimating()) Board()->CancelPresentation(true);
    // Asked only after the animation has been cut short, so the answer describes the board as it
    // now stands. With no active match the tap does nothing.
    if (activeMatch && activeMatch->CanConfirm()) activeMatch->Confirm();
}

// Runs when the account changes: notes the match held until now, clears the session, then tries to
// resume the new account's match.
void MatchHost::ResumeAccountMatch() {
    if (!online) return;
    VelmoApiClient* api = Api();
    // The match bound until now, for a sign-in that the backend has just ended (SessionExpired
    // follows this change at once).
    if (online->HasMatch() && !online->IsFinished())
        matchBeforeAccountChange = online->MatchId();
    else
        matchBeforeAccountChange.reset();
    // Cleared only after the match id above has been read from it.
    online->ClearSession();
    // The resume is tried even during an offline game, since that test comes last. The resumed
    // match then waits without taking the board from the offline game.
    if (api && api->Account() && online->TryResume(*api) && !TrainingIsActive()) activeMatch = online.Get();
    if (expiredMatch && api && api->Account()) {
        // The id is taken out before the event is raised, so it is handed over once, even if the
        // handler leads back here.
        const std::string id = *std::exchange(expiredMatch, std::nullopt);
        if (events) events->RestoreExpiredMatch(id, *api->Account()->id);
    }
    if (events) events->RefreshHomeActions();
}

void MatchHost::KeepMatchForNextSignIn() {
    // Moves the id noted by ResumeAccountMatch, so it has to follow that call. With nothing noted,
    // an id kept earlier stays.
    if (matchBeforeAccountChange) expiredMatch = std::exchange(matchBeforeAccountChange, std::nullopt);
}

// ---------------------------------------------------------------------------------------------------
// The turn finisher and the HUD

void MatchHost::CancelTurnFinisher() {
    if (autoFinish) autoFinish->Cancel();
}

void MatchHost::AttachHud(std::shared_ptr<GameHud> gameHud) {
    hud = std::move(gameHud);
}

// Disposed before the pointer is dropped, because the HUD is shared and may live on with another
// holder.
void MatchHost::ReleaseHud() {
    if (hud) DisposeHud();
    hud.reset();
}

void MatchHost::DisposeHud() {
    if (hud) hud->Dispose();
}

void MatchHost::UpdateHudClocks() {
    if (hud) hud->UpdateClocks(activeMatch);
}

void MatchHost::UpdateHud() {
    if (hud) hud->Update(activeMatch);
}

void MatchHost::SetHudPanelOpen(bool open) {
    if (hud) hud->SetPanelOpen(open);
}

void MatchHost::CollapseHudSun() {
    if (hud) hud->CollapseSun();
}

// ---------------------------------------------------------------------------------------------------
// Match sounds

void MatchHost::RememberOpeningView() {
    // Takes the match as it is opened for the starting point. Opened at ply 12, the next change at
    // ply 12 makes no confirm sound, and a match already finished makes no win sound.
    if (!activeMatch) return;
    previousView = activeMatch->Snapshot();
    previousFinished = activeMatch->IsFinished();
    const GameStatePtr state = activeMatch->State();
    audiblePly = state ? state->Ply() : -1;
}

// Tells whether a change of state is a turn just confirmed on this device. From ply 4 to 5 with
// the own player to move before, it is; the same step after the opponent's turn is not, except in
// hotseat games, where both players share the device.
bool MatchHost::ConfirmSoundDue(int audible, int ply, bool hasPreviousView, bool finished, int previousPlayer,
                                int ownPlayer, bool hotseat) {
    // A negative ply means nothing was remembered yet. An equal or lower one means that no turn
    // was completed, for example after a draft move or a new game.
    if (audible < 0 || audible >= ply || !hasPreviousView || finished) return false;
    return previousPlayer == ownPlayer || hotseat;
}

void MatchHost::SubscribeBoardSounds() {
    BoardView* view = Board();
    if (!view) return;
    BoardView& board = *view;
    // Each call adds another set of handlers, so a board is to be subscribed once. The audio is
    // looked up at each event and may come later than the board.
    board.CheckerLanded.Subscribe([this] {
        if (VelmoAudio* audio = Audio()) audio->Checker();
    });
    board.DiceLanded.Subscribe([this] {
        if (VelmoAudio* audio = Audio()) audio->Dice();
    });
    board.PlaybackChanged.Subscribe([this] { OnPlaybackChanged(); });
}

void MatchHost::OnPlaybackChanged() {
    DemandRendering::RequestFullRate(0.35f);
    VelmoAudio* audio = Audio();
    BoardView* board = Board();
    if (!audio || !board) return;
    const BoardPlaybackPhase phase = board->PlaybackPhase();
    // The rolling sound lasts through the dice phase, and through the opening until its result
    // shows. Every other playback change stops it, including one that ends the animation early.
    const bool rolling =
        board->IsAnimating() && (phase == BoardPlaybackPhase::Dice ||
                                 (phase == BoardPlaybackPhase::Opening && !board->OpeningResultVisible()));
    if (rolling)
        audio->DiceRoll();
    else
        audio->StopDiceRoll();
}

// ---------------------------------------------------------------------------------------------------
// The turn clock

void MatchHost::CheckClockWarning() {
    // Facts that do not apply keep their defaults, and ClockWarningDue turns those cases down by
    // itself.
    ClockCheck check;
    check.Paused = services.Paused && services.Paused();
    check.OnGame = OnGame();
    check.OnlineActive = OnlineIsActive();
    if (check.OnlineActive) {
        // An active online match implies that the session exists, so the reference needs no
        // further check.
        OnlineMatchController& match = *online;
        const GameStatePtr state = match.State();
        check.HasPosition = state != nullptr;
        if (state) {
            check.OwnTurn = match.CurrentPlayerIndex() == match.OwnPlayerIndex();
            check.Finished = match.IsFinished();
            check.Remaining = match.ActiveTurnSecondsRemaining();
            check.MatchId = match.HasMatch() ? match.MatchId() : std::string();
            check.Ply = state->Ply();
        }
    }
    const double now = services.Clock ? services.Clock->RealtimeSinceStartup() : 0;
    VelmoAudio* audio = Audio();
    if (ClockWarningDue(check, now) && audio) audio->ClockWarning();
}

// Decides and also remembers: a true answer notes the match and ply, so the caller has to act on
// it. The same turn is not reported twice in a row.
bool MatchHost::ClockWarningDue(const ClockCheck& check, double now) {
    if (check.Paused || !check.OnGame || !check.OnlineActive || !check.HasPosition) return false;
    if (now < nextClockCheck) return false;
    // Limits the checks below to one per half second: after one at 100.0 the next runs at 100.5.
    // It is set before the turn is looked at, so the opponent's turns are spaced the same way,
    // while time off the game screen does not move it.
    nextClockCheck = static_cast<float>(now + 0.5);
    if (!check.OwnTurn || check.Finished) return false;
    // Warns within the last ten seconds only: 10 and 0.5 pass, 10.1 and 0 do not, and a turn
    // without a clock never does.
    if (!check.Remaining || !(*check.Remaining > 0) || *check.Remaining > 10) return false;
    // The ply is part of the key, so the player's next turn in the same match can warn again.
    if (warnedMatch == check.MatchId && warnedPly == check.Ply) return false;
    warnedMatch = check.MatchId;
    warnedPly = check.Ply;
    return true;
}

}  // namespace velmo
