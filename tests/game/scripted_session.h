/*
 * Answers a session's queries from plain public fields and logs most commands as text, so code
 * that drives a match can be tested without rules or an opponent. Commands do not move checkers or
 * raise events. A test sets the fields, then calls Gesture or Publish to notify the listeners, and
 * afterwards reads Calls and Confirms.
 */
#pragma once
// A match session whose answers a test sets; it records the calls it gets.
#include <memory>
#include <string>
#include <vector>

#include "rules/game_state.h"
#include "sessions/match_session.h"

namespace velmo::testing {

class ScriptedSession final : public IMatchSession {
public:
    // Assigning a field changes the next answer silently; listeners hear of it only when an event
    // is raised.
    bool Confirmable = true;
    bool Finished = false;
    bool AutoFinish = true;
    std::int64_t Revision = 0;
    GameStatePtr Position = GameState::CreateInitial(Player::White);
    // Calls the static Snapshot(bool) below, not the override without arguments that returns this
    // field.
    BoardSnapshotPtr Current = Snapshot(true);
    std::vector<MoveChoice> Choices;
    int Confirms = 0;
    bool Undoable = true;
    // The type is qualified because the member function Dice() hides its name inside the class.
    velmo::Dice Roll{6, 5};
    std::vector<int> Remaining{6, 5};
    std::string Clock;
    std::string StatusText;
    std::vector<std::string> Calls;
    int PlayerToMove = 0;

    static BoardSnapshotPtr Snapshot(bool input) {
        auto snapshot = std::make_shared<BoardSnapshot>();
        snapshot->InputEnabled = input;
        return snapshot;
    }
    // A gesture that completed the draft: the revision rises, Changed, then UserMoveCompleted.
    void Gesture() {
        // The revision rises before the events so that a listener to either one already reads the
        // new number.
        ++Revision;
        changed.Raise();
        completed.Raise();
    }

    Event<>& Changed() override { return changed; }
    Event<>& UserMoveCompleted() override { return completed; }
    Event<const MoveRejectionNotice&>& MoveRejected() override { return rejected; }
    std::int64_t UserActionRevision() const override { return Revision; }
    bool SupportsAutoFinish() const override { return AutoFinish; }
    // Returned by reference, so a caller that keeps it sees the list empty once a choice is made
    // or cancelled.
    const std::vector<MoveChoice>& PendingMoveChoices() const override { return Choices; }
    GameStatePtr State() const override { return Position; }
    velmo::Dice Dice() const override { return Roll; }
    BoardSnapshotPtr Snapshot() const override { return Current; }
    std::string Status() const override { return StatusText; }
    bool CanUndo() const override { return Undoable; }
    bool CanConfirm() const override { return Confirmable; }
    bool IsFinished() const override { return Finished; }
    std::string OpponentLabel() const override { return "Computer"; }
    std::string OwnLabel() const override { return "You"; }
    std::string OwnClock() const override { return Clock; }
    std::string OpponentClock() const override { return {}; }
    int CurrentPlayerIndex() const override { return PlayerToMove; }
    std::vector<int> RemainingDice() const override { return Remaining; }
    bool ShouldFastForwardPresentation() const override { return false; }
    void PressPoint(int point) override { Calls.push_back("PressPoint " + std::to_string(point)); }
    // Accepts any point; legality is not checked against Position.
    bool SelectSource(int point) override {
        Calls.push_back("SelectSource " + std::to_string(point));
        return true;
    }
    void CancelSelection() override { Calls.push_back("CancelSelection"); }
    // Reports success but leaves no entry in Calls, unlike the other commands.
    bool MoveFromTo(int, int) override { return true; }
    void SelectDie(int die) override { Calls.push_back("SelectDie " + std::to_string(die)); }
    void Undo() override { Calls.push_back("Undo"); }
    void UndoAll() override { Calls.push_back("UndoAll"); }
    void Confirm() override {
        ++Confirms;
        Calls.push_back("Confirm");
    }
    void BearOff() override { Calls.push_back("BearOff"); }
    void ChooseMoveChoice(const std::string& id) override {
        // Logged before the list is cleared, since id may refer to a string held inside Choices.
        Calls.push_back("ChooseMoveChoice " + id);
        Choices.clear();
    }
    void CancelMoveChoice() override {
        Calls.push_back("CancelMoveChoice");
        Choices.clear();
    }
    // Publishes a new snapshot.
    void Publish(BoardSnapshotPtr snapshot) {
        // The snapshot is replaced before the event so that listeners read the new one. Unlike
        // Gesture, this leaves Revision alone and does not report a completed move.
        Current = std::move(snapshot);
        changed.Raise();
    }

    // Public, so a test can also raise them directly; no method here raises rejected.
    Event<> changed, completed;
    Event<const MoveRejectionNotice&> rejected;
};

}  // namespace velmo::testing
