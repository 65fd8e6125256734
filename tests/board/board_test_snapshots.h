/*
 * Turns a plain description of a move into the pair a board view consumes: a new snapshot and,
 * attached to it, the presentation that starts from the old position. A test fills in a
 * PublishedMove, passes it to Publish with the snapshot before it, and can chain the result into
 * the next Publish or into Reselect. The input snapshots are never modified.
 */
#pragma once
// Builders of published snapshots with presentations, as a session would publish them.

#include <memory>
#include <string>
#include <vector>

#include "sessions/board_snapshot.h"

namespace velmo::testing {

struct PublishedMove {
    std::string Session = "session-a";
    // Stays 1 unless set, so two moves published with the defaults carry the same session and
    // revision.
    std::int64_t Revision = 1;
    BoardPresentationKind Kind = BoardPresentationKind::Moves;
    std::vector<BoardMoveStep> Steps;
    bool RollDice = false;
    int RollingPlayer = -1;
    // Both dice always reach the presentation, but the snapshot takes them only for a roll or an
    // opening.
    int FirstDie = 0;
    int SecondDie = 0;
    int FirstPlayer = -1;
    std::vector<BoardPassNotice> Passes;
    int CurrentPlayer = 0;
    int SelectedPoint = -1;
};

// Applies the steps to `before` and publishes the result with the presentation that leads there.
inline BoardSnapshotPtr Publish(const BoardSnapshot& before, const PublishedMove& move) {
    auto presentation = std::make_shared<BoardPresentation>();
    presentation->SessionId = move.Session;
    presentation->Revision = move.Revision;
    presentation->Kind = move.Kind;
    presentation->BeforePoints = before.Points;
    presentation->BeforeWhiteOff = before.WhiteOff;
    presentation->BeforeBlackOff = before.BlackOff;
    presentation->BeforeFirstDie = before.FirstDie;
    presentation->BeforeSecondDie = before.SecondDie;
    presentation->Steps = move.Steps;
    presentation->RollDice = move.RollDice;
    presentation->RollingPlayer = move.RollingPlayer;
    presentation->FirstDie = move.FirstDie;
    presentation->SecondDie = move.SecondDie;
    presentation->FirstPlayer = move.FirstPlayer;
    presentation->ForcedPasses = move.Passes;

    auto after = std::make_shared<BoardSnapshot>(before);
    for (const BoardMoveStep& step : move.Steps) {
        // Points hold signed counts, positive for White. A Black step (Sign -1) leaving a point at
        // -15 makes it -14; a negative From takes the checker back from that side's off count.
        if (step.From >= 0)
            after->Points[static_cast<std::size_t>(step.From)] -= step.Sign;
        else
            (step.Sign > 0 ? after->WhiteOff : after->BlackOff) -= 1;
        if (step.To >= 0)
            after->Points[static_cast<std::size_t>(step.To)] += step.Sign;
        else
            (step.Sign > 0 ? after->WhiteOff : after->BlackOff) += 1;
    }
    if (move.RollDice || move.Kind == BoardPresentationKind::Opening) {
        after->FirstDie = move.FirstDie;
        after->SecondDie = move.SecondDie;
    }
    // Overwritten even when the move leaves them at their defaults: player 0 and no selection, not
    // the values in `before`.
    after->CurrentPlayerIndex = move.CurrentPlayer;
    after->SelectedPoint = move.SelectedPoint;
    after->InputEnabled = true;
    after->Presentation = presentation;
    return after;
}

// The same position and revision with other selection details.
inline BoardSnapshotPtr Reselect(const BoardSnapshotPtr& value, int selectedPoint) {
    // The copy points to the same presentation object, which is what keeps the revision unchanged.
    auto copy = std::make_shared<BoardSnapshot>(*value);
    copy->SelectedPoint = selectedPoint;
    return copy;
}

}  // namespace velmo::testing
