#pragma once
// TurnDraft: the drafting of the own turn that both match sessions share. It keeps the steps drafted so
// far, how many steps each gesture added, the selected checker and die and the offered routes, and
// turns taps, drags, die and route choices, cancelling and undoing into changes of them. The draft
// always begins at least one legal turn: steps enter it only as whole routes taken from legal turns
// that extend it, and leave it only from the end. What differs between the sessions (the input gate,
// the texts, what a move or an undo shows and saves) comes from the host. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "rules/rules_engine.h"
#include "sessions/board_presentation.h"
#include "sessions/board_snapshot.h"
#include "sessions/match_session.h"
#include "sessions/move_choice.h"
#include "sessions/move_rejection_notice.h"

namespace velmo {

// The session side of a draft.
class ITurnDraftHost {
public:
    // The session's input gate: whether the device user may draft now.
    virtual bool MayInput() const = 0;
    virtual const TurnListPtr& LegalTurns() const = 0;
    // Whether there is a selection to cancel at all.
    virtual bool MayCancelSelection() const { return true; }
    virtual void ShowStatus(UiText text) = 0;
    // Composes and publishes the session's snapshot.
    virtual void Publish() = 0;
    // The draft gained (or, when undone, lost) steps; flights are the checkers' visual moves from the
    // board as it was shown before. Presents, publishes and raises what the session raises.
    virtual void DraftMoved(const BoardSnapshot* before, std::vector<BoardMoveStep> flights, bool undone) = 0;

protected:
    ~ITurnDraftHost() = default;
};

// The catalogue keys a session shows while drafting.
struct TurnDraftTexts {
    const char* ChooseDestination;  // a checker is selected
    const char* DieSelected;        // a die is selected; takes the die value
    const char* ChooseChecker;      // nothing selected and the turn is not complete
    const char* TurnReady;          // the draft is a whole legal turn
    const char* ContinueTurn;       // a route was added and the turn is not complete
    const char* Undone;             // steps were taken back
};

class TurnDraft {
public:
    TurnDraft(IMatchSession& session, ITurnDraftHost& host, TurnDraftTexts texts)
        : session(session), host(host), texts(texts) {}
    TurnDraft(const TurnDraft&) = delete;
    TurnDraft& operator=(const TurnDraft&) = delete;

    const std::vector<CheckerMove>& Steps() const { return steps; }
    const std::vector<int>& GestureSizes() const { return gestureSizes; }
    int SelectedPoint() const { return selectedPoint; }
    int SelectedDie() const { return selectedDie; }
    const std::vector<MoveChoice>& PendingChoices() const { return pendingChoices; }
    // Rises with every user action that changes the draft or the selection.
    std::int64_t Revision() const { return revision; }
    Event<const MoveRejectionNotice&>& Rejected() { return rejected; }

    // Whether the draft is a whole legal turn.
    bool IsLegalTurn() const;
    // Drops the steps, gesture sizes and selection (not the offered routes).
    void Clear();
    void ClearChoices() { pendingChoices.clear(); }
    void ResetRevision() { revision = 0; }
    // Puts back a saved draft.
    void Restore(std::vector<CheckerMove> savedSteps, std::vector<int> savedGestureSizes);
    // The session's snapshot of the given presentation with the draft applied.
    BoardSnapshotPtr Compose(BoardPresentationPtr presentation) const;

    void PressPoint(int point);
    bool SelectSource(int source);
    void CancelSelection();
    bool MoveFromTo(int source, int destination);
    void SelectDie(int die);
    void Undo();
    void UndoAll();
    void BearOff();
    void ChooseMoveChoice(const std::string& id);
    void CancelMoveChoice();

private:
    std::vector<MoveChoice> RoutesFrom(int source) const;
    std::vector<CheckerMove> NextSteps() const;
    int ExplainedDestination(int source, int die) const;
    void Reject(int source, int destination, int die);
    void SelectRoute(std::vector<MoveChoice> candidates);
    void ApplyRoute(const MoveChoice& choice);
    void UndoSteps(int size);

    IMatchSession& session;
    ITurnDraftHost& host;
    TurnDraftTexts texts;
    Event<const MoveRejectionNotice&> rejected;
    std::int64_t revision = 0;
    std::vector<CheckerMove> steps;
    std::vector<int> gestureSizes;
    int selectedPoint = -1;
    int selectedDie = 0;
    std::vector<MoveChoice> pendingChoices;
};

}  // namespace velmo
