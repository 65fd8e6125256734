// A match whose clock runs out while the app lies paused at Home (the window lost its focus, and
// no resume was ever reported): the player coming back and resigning is not ignored, and the
// match ends with its result shown, as the backend decided it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "online_game_fixture.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {
namespace {

using OnlineClock = OnlineGameFixture;

TEST_F(OnlineClock, AClockThatRanOutWhilePausedEndsTheMatchWithItsResult) {
    const std::string own = *app->Services().Api()->Account()->id;
    std::string house;
    server.Exclusive([&] {
        house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "House");
        matchId = store.Create(own, house, false, 2500);  // the player is White: its clock runs first
    });
    app->Match().Online()->Begin(*app->Services().Api(), matchId);
    app->Match().BindOnline();
    app->Nav().ShowGame();
    OnlineMatchController& session = *app->Match().Online();
    ASSERT_TRUE(RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));

    // To Home, and the window loses its focus: the app is paused and stays so.
    app->Nav().ShowHomeScreen();
    host.Pause();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(3000);
    while (std::chrono::steady_clock::now() < until) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(session.IsFinished()) << "nothing is fetched while paused";

    // Back in the game, the player resigns: the backend has meanwhile ended it on time.
    app->Nav().ShowGame();
    session.Resign();
    ASSERT_TRUE(RunUntil([&] { return session.IsFinished(); }, 20)) << session.Status();
    EXPECT_EQ(session.WinnerPlayerIndex().value_or(-1), 1);
    std::string reason;
    server.Exclusive([&] { reason = store.Snapshot(matchId)->finishReason.value_or(""); });
    EXPECT_EQ(reason, "timeout");
    ASSERT_TRUE(RunUntil([&] { return Named("Match result") != nullptr; }, 30)) << "no result shown";
    host.Resume();
}

}  // namespace
}  // namespace velmo::testing
