// The turn line and the board agree: from the first frame the HUD says "Your turn", a drag of a
// legal checker is taken, in a new and a continued game against the computer and in an online match
// (also after the link to the backend broke and came back during the player's turn); and a finish
// tap while the last checker is still landing finishes the turn.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/board_pointer_input.h"
#include "board/board_view.h"
#include "game/game_hud.h"
#include "online_game_fixture.h"
#include "rules/rules_engine.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/velmo_app.h"

namespace velmo::testing {
namespace {

// Drives the board with one finger as the platform would report it.
class BoardFinger {
public:
    explicit BoardFinger(BoardView& board) : board(board) {}
    void Send(BoardTouchPhase phase, glm::vec2 at) {
        BoardPointerFrame frame;
        frame.Touches.push_back({5, phase, at});
        board.FeedPointerFrame(frame);
    }

private:
    BoardView& board;
};

glm::vec2 Flat(const glm::vec3& screen) {
    return {screen.x, screen.y};
}

// The first step of the first legal turn of the session's position.
std::optional<CheckerMove> FirstLegalStep(IMatchSession& session) {
    const GameStatePtr state = session.State();
    if (!state) return std::nullopt;
    const TurnListPtr turns = RulesEngine::GetLegalTurns(state, session.Dice());
    if (!turns) return std::nullopt;
    for (const TurnMove& turn : *turns)
        if (!turn.Steps().empty()) return turn.Steps().front();
    return std::nullopt;
}

// Runs frames until the HUD says it is the player's turn, then drags a legal checker at once;
// answers whether the session took the step. `frame` runs one frame of the test's kind.
template <typename FrameFn>
::testing::AssertionResult DragAtFirstOwnTurn(VelmoApp& app, FrameFn&& frame, int frameLimit) {
    int frames = 0;
    while (!(app.Match().Hud() && app.Match().Hud()->TurnKey() == "hud.your_turn")) {
        if (++frames > frameLimit)
            return ::testing::AssertionFailure()
                   << "the HUD never said \"Your turn\" (" << app.Match().Hud()->TurnKey() << ")";
        frame();
    }
    IMatchSession& session = *app.Match().ActiveMatch();
    const auto step = FirstLegalStep(session);
    if (!step) return ::testing::AssertionFailure() << "no legal step while the HUD says \"Your turn\"";
    const std::int64_t before = session.UserActionRevision();
    BoardView& board = *app.Services().Board();
    BoardFinger finger(board);
    const glm::vec2 from = Flat(board.StackTopScreenPoint(step->From()));
    finger.Send(BoardTouchPhase::Began, from);
    frame();
    // Where the target is once the press has landed whatever was still moving.
    const glm::vec2 to = Flat(board.DestinationScreenPoint(step->To()));
    for (int i = 1; i <= 4; ++i) {
        finger.Send(BoardTouchPhase::Moved, from + (to - from) * (static_cast<float>(i) / 4));
        frame();
    }
    finger.Send(BoardTouchPhase::Ended, to);
    frame();
    if (session.UserActionRevision() == before)
        return ::testing::AssertionFailure()
               << "the drag " << step->From() << " -> " << step->To() << " was refused after " << frames
               << " frames (" << session.Status() << "; animating " << board.IsAnimating() << ", gliding "
               << board.IsCameraMoving() << ", pointer input " << board.CanPointInput() << ")";
    return ::testing::AssertionSuccess();
}

class OfflineTurnInput : public GameScreenFixture {};

TEST_F(OfflineTurnInput, ADragIsTakenFromTheFirstFrameTheHudSaysYourTurn) {
    struct Case {
        const char* name;
        bool continued;
    };
    for (const Case& c : {Case{"new game", false}, Case{"continued from Home", true}}) {
        SCOPED_TRACE(c.name);
        StartLocal(BotDifficulty::Beginner, false);
        if (c.continued) {
            // Played into a computer's or the player's turn, then back at Home and Continue.
            for (int i = 0; i < 30; ++i) Step(0.05);
            app->Nav().ShowHomeScreen();
            for (int i = 0; i < 5; ++i) Frame();
            app->Nav().ResumeTraining();
            ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
        }
        EXPECT_TRUE(DragAtFirstOwnTurn(
            *app, [this] { Frame(); }, 2000));
    }
}

TEST_F(OfflineTurnInput, AFinishTapWhileTheLastCheckerLandsFinishesTheTurn) {
    StartLocal(BotDifficulty::Beginner, false);
    LocalMatchController& session = *app->Match().Training();
    for (int i = 0; i < 4000 && !(session.CurrentPlayerIndex() == 0 && session.State() &&
                                  !RulesEngine::GetLegalTurns(session.State(), session.Dice())->empty());
         ++i)
        Step(0.05);
    Settle();
    const TurnListPtr turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
    ASSERT_TRUE(turns && !turns->empty());
    const auto steps = turns->front().Steps();
    ASSERT_FALSE(steps.empty());
    // Every step but the last drafted and landed; the last one's flight is still playing when the
    // finish tap comes.
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        ASSERT_TRUE(session.MoveFromTo(steps[i].From(), steps[i].To()));
        Settle();
    }
    ASSERT_TRUE(session.MoveFromTo(steps.back().From(), steps.back().To()));
    Frame();
    ASSERT_TRUE(session.CanConfirm());
    ASSERT_TRUE(app->Services().Board()->IsAnimating()) << "the last checker should still be landing";
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "play.turn_ready");
    const int ply = session.State()->Ply();
    ASSERT_TRUE(Tap("Finish turn"));
    EXPECT_FALSE(session.CanConfirm()) << "the finish tap was dropped while the checker landed";
    EXPECT_GT(session.State()->Ply(), ply);
}

using OnlineTurnInput = OnlineGameFixture;

TEST_F(OnlineTurnInput, ADragIsTakenWheneverTheHudSaysYourTurn) {
    BeginAgainstHouse(false);  // the player is White and moves first after the opening
    OnlineMatchController& session = *app->Match().Online();
    auto frame = [this] {
        Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    };
    ASSERT_TRUE(DragAtFirstOwnTurn(*app, frame, 200000)) << session.Status();
    session.UndoAll();
    ASSERT_TRUE(RunUntil([&] { return !app->Services().Board()->IsAnimating(); }, 10));

    // The link breaks during the player's turn (one failed fetch) and comes back with the same
    // snapshot: the board takes the drag again as soon as the HUD says it is the player's turn.
    server.Script("GET", "/api/v1/matches/" + matchId + "/snapshot", backend::ScriptedReply{.status = 503});
    const std::size_t fetches = server.CountRequests("GET", "/api/v1/matches/" + matchId + "/snapshot");
    session.ResumeConnection();
    ASSERT_TRUE(RunUntil(
        [&] {
            return server.CountRequests("GET", "/api/v1/matches/" + matchId + "/snapshot") >= fetches + 2;
        },
        20));
    ASSERT_TRUE(RunUntil([&] { return session.Snapshot() && session.Snapshot()->InputEnabled; }, 20))
        << "the accepted snapshot after the failure never gave the input back: " << session.Status();
    EXPECT_EQ(session.Status(), L::T("online.your_turn").Resolve());
    EXPECT_TRUE(DragAtFirstOwnTurn(*app, frame, 2000)) << session.Status();
}

}  // namespace
}  // namespace velmo::testing
