#pragma once
// A match session wired to the board as the shell wires it (published snapshots into SetSnapshot, the
// seven input events into the session), and a player that drafts turns with synthetic mouse drags on
// the fake board's picking layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "board/board_playback.h"
#include "board/board_pointer_input.h"
#include "board/board_test_picking.h"
#include "rules/rules_engine.h"
#include "sessions/match_session.h"

namespace velmo::testing {

class BoardSessionLink {
public:
    BoardSessionLink(IMatchSession& session, BoardPlayback& playback, BoardPointerInput& input)
        : session(session), playback(playback), input(input) {
        subscriptions.emplace_back(session.Changed(), [this] { Published(); });
        intSubscriptions.emplace_back(input.PointPressed, [this](int p) { this->session.PressPoint(p); });
        intSubscriptions.emplace_back(input.DiePressed, [this](int face) {
            if (this->session.CanConfirm() && !this->playback.IsAnimating())
                this->session.Confirm();
            else
                this->session.SelectDie(face);
        });
        subscriptions.emplace_back(input.ConfirmPressed, [this] {
            if (this->session.CanConfirm() && !this->playback.IsAnimating()) this->session.Confirm();
        });
        intSubscriptions.emplace_back(input.SourceFocused, [this](int p) { this->session.SelectSource(p); });
        subscriptions.emplace_back(input.SelectionCancelled, [this] { this->session.CancelSelection(); });
        dropped = ScopedSubscription<int, int>(
            input.CheckerDropped, [this](int from, int to) { this->session.MoveFromTo(from, to); });
        subscriptions.emplace_back(input.BearOffPressed, [this] { this->session.BearOff(); });
        completed = ScopedSubscription<std::int64_t>(playback.PresentationCompleted,
                                                     [this](std::int64_t revision) { ++played[revision]; });
        if (session.Snapshot()) Published();
    }

    // What the shell does late in every frame on the game screen.
    void LateFrame() {
        if (playback.IsAnimating() && session.ShouldFastForwardPresentation()) {
            fastForwarded.push_back(playback.AcceptedRevision());
            playback.CancelPresentation(true);
        }
    }

    // Every published revision that asked for animation was played exactly once (or fast-forwarded
    // by the session's wish), and none twice.
    void ExpectEveryRevisionPlayedOnce() const {
        for (const auto& [revision, count] : played) EXPECT_EQ(count, 1) << "revision " << revision;
        for (std::int64_t revision : animated) {
            const bool skipped =
                std::find(fastForwarded.begin(), fastForwarded.end(), revision) != fastForwarded.end();
            EXPECT_TRUE(played.count(revision) == 1 || skipped) << "revision " << revision << " never played";
        }
    }

    IMatchSession& session;
    BoardPlayback& playback;
    BoardPointerInput& input;
    std::vector<std::int64_t> published;  // revisions in publication order, repeats included
    std::vector<std::int64_t> animated;   // new revisions that are not resets
    std::map<std::int64_t, int> played;
    std::vector<std::int64_t> fastForwarded;

private:
    void Published() {
        auto snapshot = session.Snapshot();
        if (!snapshot) return;
        if (snapshot->Presentation) {
            const auto revision = snapshot->Presentation->Revision;
            const bool fresh = published.empty() || revision > published.back() ||
                               snapshot->Presentation->SessionId != lastSession;
            published.push_back(revision);
            if (fresh && snapshot->Presentation->Kind != BoardPresentationKind::Reset &&
                snapshot->Presentation->SessionId == lastSession)
                animated.push_back(revision);
            lastSession = snapshot->Presentation->SessionId;
        }
        playback.SetSnapshot(snapshot);
    }

    std::string lastSession;
    std::vector<ScopedSubscription<>> subscriptions;
    std::vector<ScopedSubscription<int>> intSubscriptions;
    ScopedSubscription<int, int> dropped;
    ScopedSubscription<std::int64_t> completed;
};

// Plays the device user's turns with the mouse: one drag per step of the first legal turn, then a tap
// on the dice to confirm. Feeds one mouse frame at a time.
class MousePlayer {
public:
    MousePlayer(IMatchSession& session, BoardPlayback& playback, int ownPlayer)
        : session(session), playback(playback), ownPlayer(ownPlayer) {}

    // The mouse input of the next frame.
    BoardPointerFrame Next() {
        if (pending.empty()) Plan();
        if (pending.empty()) return {};
        BoardPointerFrame frame = pending.front();
        pending.pop_front();
        return frame;
    }

    // After the first step of a turn, take it back once (as the back key would).
    bool undoOnce = false;
    int undos = 0;
    int drags = 0;
    int confirms = 0;

private:
    glm::vec2 ScreenOf(int core) const {
        if (core < 0) return BeyondBoard;
        return PointAt(((core - 12 * ownPlayer) % 24 + 24) % 24);
    }
    void Press(glm::vec2 from, glm::vec2 to) {
        pending.push_back({{}, true, false, true, from});
        pending.push_back({{}, false, false, true, from + glm::vec2(0, 30)});
        pending.push_back({{}, false, false, true, to});
        pending.push_back({{}, false, true, false, to});
    }
    void Plan() {
        const auto shown = playback.CurrentSnapshot();
        if (playback.IsAnimating() || !shown || !shown->InputEnabled || !session.State() ||
            session.CurrentPlayerIndex() != ownPlayer || shown != session.Snapshot())
            return;
        const auto& choices = session.PendingMoveChoices();
        if (!choices.empty()) {
            session.ChooseMoveChoice(choices.front().Id());
            return;
        }
        if (session.State() != turnState) {
            turnState = session.State();
            const auto turns = RulesEngine::GetLegalTurns(turnState, session.Dice());
            turn = turns->empty() ? TurnMove{} : (*turns)[0];
            done = 0;
            confirmed = false;
        }
        const auto steps = turn.Steps();
        if (steps.empty() || confirmed) return;  // a pass plays itself
        if (done == steps.size()) {
            if (!session.CanConfirm()) {
                ADD_FAILURE() << "the drafted turn cannot be confirmed";
                confirmed = true;
                return;
            }
            pending.push_back({{}, true, false, true, DieSpot});
            pending.push_back({{}, false, true, false, DieSpot});
            ++confirms;
            confirmed = true;
            return;
        }
        if (undoOnce && done == 1 && undos == 0) {
            session.Undo();
            done = 0;
            ++undos;
            return;
        }
        const CheckerMove next = steps[done++];
        Press(ScreenOf(next.From()), ScreenOf(next.To()));
        ++drags;
    }

    IMatchSession& session;
    BoardPlayback& playback;
    int ownPlayer;
    std::deque<BoardPointerFrame> pending;
    GameStatePtr turnState;
    TurnMove turn;
    std::size_t done = 0;
    bool confirmed = false;
};

}  // namespace velmo::testing
