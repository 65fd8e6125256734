// Blocking the opponent from the game menu of an online match against the local backend over
// loopback: the menu offers it only with a known opponent, the sheet blocks and the menu comes back.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "backend/friend_routes.h"
#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "game_screen/online_game_fixture.h"
#include "nlohmann/json.hpp"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {
namespace {

class BlockFromGame : public OnlineGameFixture {
protected:
    backend::FriendRoutes friendRoutes{server};
};

TEST_F(BlockFromGame, TheMenuBlocksTheOpponentAndOpensAgain) {
    const std::string own = *app->Services().Api()->Account()->id;
    const std::string house = BeginAgainstHouse(false, "Marta");
    OnlineMatchController& session = *app->Match().Online();
    ASSERT_TRUE(RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));
    ASSERT_EQ(session.OpponentAccountId(), house);

    ASSERT_TRUE(Tap("Menu game"));
    ASSERT_NE(Named("Block opponent"), nullptr);
    ASSERT_TRUE(Tap("Block opponent"));
    ASSERT_NE(Named("Block player confirmation"), nullptr);
    ASSERT_TRUE(Tap("Confirm block player"));
    ASSERT_TRUE(RunUntil([&] { return Named("Match sound") != nullptr; }, 20));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    EXPECT_NE(Named("Block opponent"), nullptr);
    bool blocked = false;
    server.Exclusive([&] { blocked = friendRoutes.HasBlocked(own, house); });
    EXPECT_TRUE(blocked);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/" + house + "/block"), 1u);
}

TEST_F(BlockFromGame, ALocalGameHasNoBlockRow) {
    StartLocal(BotDifficulty::Beginner, false);
    app->Nav().ShowGameMenu();
    ASSERT_NE(Named("Match rules"), nullptr);
    EXPECT_EQ(Named("Block opponent"), nullptr);
}

}  // namespace
}  // namespace velmo::testing
