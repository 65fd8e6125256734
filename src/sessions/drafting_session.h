#pragma once
// The part of IMatchSession that the offline and the online session answer alike: the player's board
// gestures and the draft's own answers go to the session's TurnDraft. Written once here; a session
// derives from DraftingSession<itself> and keeps its draft in a member named turnDraft.

#include <cstdint>
#include <string>
#include <vector>

#include "sessions/match_session.h"
#include "sessions/turn_draft.h"

namespace velmo {

template <class Session>
class DraftingSession : public IMatchSession {
public:
    Event<const MoveRejectionNotice&>& MoveRejected() override { return Draft().Rejected(); }
    std::int64_t UserActionRevision() const override { return Draft().Revision(); }
    const std::vector<MoveChoice>& PendingMoveChoices() const override { return Draft().PendingChoices(); }

    void PressPoint(int point) override { Draft().PressPoint(point); }
    bool SelectSource(int source) override { return Draft().SelectSource(source); }
    void CancelSelection() override { Draft().CancelSelection(); }
    bool MoveFromTo(int source, int destination) override { return Draft().MoveFromTo(source, destination); }
    void SelectDie(int die) override { Draft().SelectDie(die); }
    void Undo() override { Draft().Undo(); }
    void UndoAll() override { Draft().UndoAll(); }
    void BearOff() override { Draft().BearOff(); }
    void ChooseMoveChoice(const std::string& id) override { Draft().ChooseMoveChoice(id); }
    void CancelMoveChoice() override { Draft().CancelMoveChoice(); }

    // The die chosen for the next step, 0 when none.
    int SelectedDie() const { return Draft().SelectedDie(); }

private:
    TurnDraft& Draft() { return static_cast<Session&>(*this).turnDraft; }
    const TurnDraft& Draft() const { return static_cast<const Session&>(*this).turnDraft; }
};

}  // namespace velmo
