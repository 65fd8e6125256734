// The composed local backend that the hand-run game talks to: a player alone in the ranked queue
// is given the house opponent, the match opens on the app and its events arrive on the socket.
#include <gtest/gtest.h>

#include "sessions/online_match_controller.h"
#include "shell/local_backend_app_fixture.h"

namespace velmo::testing {
namespace {

using LocalBackendAppTest = LocalBackendAppFixture;

TEST_F(LocalBackendAppTest, ALonePlayerInTheQueueMeetsTheHouseAndFollowsTheMatchOnTheSocket) {
    AppHandle& shell = *app;
    shell.Nav().StartRanked();
    ASSERT_TRUE(FramesUntil([&] { return shell.Match().Online() && shell.Match().Online()->HasMatch(); }));
    const std::string matchId = shell.Match().Online()->MatchId();
    EXPECT_EQ(shell.Match().ActiveMatch(), shell.Match().Online().Get());
    // The client follows its match on the event socket of the same origin, as itself.
    ASSERT_TRUE(FramesUntil([&] {
        for (const auto& connection : backend.Hub().Connections())
            if (connection.matchId == matchId && connection.accountId == account) return true;
        return false;
    }));
    ASSERT_TRUE(FramesUntil([&] { return shell.Match().Online()->Snapshot() != nullptr; }));
}

}  // namespace
}  // namespace velmo::testing
