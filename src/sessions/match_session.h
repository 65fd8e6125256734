#pragma once
// IMatchSession: the one contract through which the shell, the board input, the HUD, the route
// picker and the turn finisher play a game. A session never calls the board view: after every
// change it stores a new snapshot and raises Changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/event.h"
#include "rules/game_state.h"
#include "rules/types.h"
#include "sessions/board_snapshot.h"
#include "sessions/move_choice.h"
#include "sessions/move_rejection_notice.h"

namespace velmo {

class IMatchSession {
public:
    virtual ~IMatchSession() = default;

    // Raised after every newly stored Snapshot.
    virtual Event<>& Changed() = 0;
    // Raised after a gesture of the device user appended one route to the draft.
    virtual Event<>& UserMoveCompleted() = 0;
    // Raised when a tapped, dragged or die-chosen move is not legal; the draft is unchanged.
    virtual Event<const MoveRejectionNotice&>& MoveRejected() = 0;

    // 0 when a game starts; +1 on every selected source, cancelled selection, applied route and undo.
    virtual std::int64_t UserActionRevision() const = 0;
    // The automatic turn finisher may confirm complete drafts.
    virtual bool SupportsAutoFinish() const = 0;
    // Two or more routes of the selected checker to the chosen destination, awaiting a choice.
    virtual const std::vector<MoveChoice>& PendingMoveChoices() const = 0;
    // The current position; null before the first game.
    virtual GameStatePtr State() const = 0;
    // The current roll of the side to move.
    virtual velmo::Dice Dice() const = 0;
    // The last published snapshot; null before the first.
    virtual BoardSnapshotPtr Snapshot() const = 0;
    // The status line resolved in the current language; "" when there is none.
    virtual std::string Status() const = 0;
    virtual bool CanUndo() const = 0;
    // Input is allowed and the draft equals all the steps of one legal turn.
    virtual bool CanConfirm() const = 0;
    virtual bool IsFinished() const = 0;
    virtual std::string OpponentLabel() const = 0;
    virtual std::string OwnLabel() const = 0;
    // "m:ss"; "" when the game has no clocks.
    virtual std::string OwnClock() const = 0;
    virtual std::string OpponentClock() const = 0;
    // 0 White, 1 Black; -1 without a position or when finished.
    virtual int CurrentPlayerIndex() const = 0;
    virtual std::vector<int> RemainingDice() const = 0;
    virtual bool ShouldFastForwardPresentation() const = 0;

    virtual void PressPoint(int point) = 0;
    virtual bool SelectSource(int source) = 0;
    // Clears the selected point, die and pending routes, whatever the input gate.
    virtual void CancelSelection() = 0;
    // destination -1 bears off.
    virtual bool MoveFromTo(int source, int destination) = 0;
    virtual void SelectDie(int die) = 0;
    virtual void Undo() = 0;
    virtual void UndoAll() = 0;
    virtual void Confirm() = 0;
    virtual void BearOff() = 0;
    virtual void ChooseMoveChoice(const std::string& id) = 0;
    virtual void CancelMoveChoice() = 0;
};

}  // namespace velmo
