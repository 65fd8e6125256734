/*
 * Runs a countdown from a completed player move to the session's Confirm. Arm, called when a move
 * completes, records the session's state and revision; Validate drops the countdown as soon as
 * either differs or Eligible fails. LateUpdate sets the deadline in the first frame with an idle
 * board and confirms once it has passed.
 */
#include "game/auto_turn_finish.h"

#include <algorithm>
#include <cmath>

#include "board/board_view.h"
#include "common/preference_store.h"
#include "platform/core/clock.h"
#include "sessions/match_session.h"

namespace velmo {

AutoTurnFinish::AutoTurnFinish(IPreferenceStore* preferences, const platform::IClock* clock)
    : preferences(preferences), clock(clock) {}

AutoTurnFinish::~AutoTurnFinish() { Detach(); }

bool AutoTurnFinish::Enabled() const { return preferences && preferences->GetInt(PreferenceKey, 0) == 1; }

void AutoTurnFinish::SetEnabled(bool value) {
    // An unchanged value returns early, so it neither stops a running countdown nor writes to the
    // store.
    if (value == Enabled()) return;
    Cancel();
    if (!preferences) return;
    preferences->SetInt(PreferenceKey, value ? 1 : 0);
    preferences->Save();
}

void AutoTurnFinish::Bind(IMatchSession* match, BoardView* view, std::function<bool()> isAllowed) {
    std::function<bool()> animating;
    if (view) animating = [view] { return view->IsAnimating(); };
    Bind(match, std::move(animating), std::move(isAllowed));
}

void AutoTurnFinish::Bind(IMatchSession* match, std::function<bool()> animating, std::function<bool()> isAllowed) {
    // Done before the session is replaced, so that a confirm armed for the old match can't reach
    // the new one.
    Cancel();
    Detach();
    session = match;
    boardAnimating = std::move(animating);
    allowedScreen = std::move(isAllowed);
    if (!session) return;
    movedSubscription = session->UserMoveCompleted().Subscribe([this] { Arm(); });
    changedSubscription = session->Changed().Subscribe([this] { Validate(); });
}

void AutoTurnFinish::Detach() {
    // The destructor comes through here as well, so a bound session must still be alive at that
    // point.
    if (session) {
        session->UserMoveCompleted().Unsubscribe(movedSubscription);
        session->Changed().Unsubscribe(changedSubscription);
    }
    session = nullptr;
    movedSubscription = changedSubscription = 0;
}

void AutoTurnFinish::OnDestroy() {
    Cancel();
    Detach();
    boardAnimating = nullptr;
    allowedScreen = nullptr;
}

void AutoTurnFinish::Cancel() {
    armedState.reset();
    pending = false;
    deadline = -1;
}

float AutoTurnFinish::SecondsRemaining() const {
    if (!pending) return 0;
    // The wait hasn't begun while the board is moving, so the full delay is reported.
    if (deadline < 0) return Delay;
    return static_cast<float>(std::max(0.0, deadline - Now()));
}

float AutoTurnFinish::Progress() const {
    if (!pending) return 0;
    return std::clamp(1.0f - SecondsRemaining() / Delay, 0.0f, 1.0f);
}

bool AutoTurnFinish::Eligible() const {
    if (!Enabled() || !session) return false;
    if (!session->SupportsAutoFinish() || !session->CanConfirm() || session->IsFinished()) return false;
    if (!session->PendingMoveChoices().empty()) return false;
    const BoardSnapshotPtr snapshot = session->Snapshot();
    if (!snapshot || !snapshot->InputEnabled) return false;
    // An empty permission test refuses, so a binding without one never arms.
    return allowedScreen && allowedScreen();
}

bool AutoTurnFinish::Animating() const { return boardAnimating && boardAnimating(); }

// Without a clock time stays at 0 and the deadline at 1.5, so the turn is never confirmed
// automatically.
double AutoTurnFinish::Now() const { return clock ? clock->RealtimeSinceStartup() : 0; }

void AutoTurnFinish::Arm() {
    Cancel();
    if (!Eligible()) return;
    armedState = session->State();
    armedRevision = session->UserActionRevision();
    pending = true;
}

void AutoTurnFinish::Validate() {
    if (!pending) return;
    if (Eligible() && session->State() == armedState && session->UserActionRevision() == armedRevision) return;
    Cancel();
}

void AutoTurnFinish::LateUpdate() {
    Validate();
    if (!pending) return;
    // Without a board, or while it plays a presentation, the wait starts again once it is idle.
    if (!boardAnimating || Animating()) {
        deadline = -1;
        return;
    }
    // Set once per wait: an idle board at 10.0 s gives a deadline of 11.5 s.
    if (deadline < 0) deadline = Now() + Delay;
    if (Now() < deadline) return;
    // Cleared before Confirm, so that changes the session raises from inside it find nothing
    // pending.
    Cancel();
    if (Eligible()) session->Confirm();
}

}  // namespace velmo
