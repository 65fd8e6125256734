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
#include "game/game_screen_fixture.h"
#include "nlohmann/json.hpp"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {
namespace {

// Runs the whole app against an in-process server and drives its game menu by node names. Setup
// signs in a guest over HTTP, so a test can create a match for that account straight in the
// server's store and hand its id to the online controller. Replies are awaited by pumping frames
// until a condition holds. The outcome is then checked on both sides: the nodes on screen and the
// server's own block records and request count.
class BlockFromGame : public GameScreenFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        backend::RegisterMatchRoutes(server, store);
        server.Start();
        // The app reads this config when it is created, so the server must already be started to
        // give its origin. dump() quotes the PEM key and escapes its line breaks, which raw text
        // would leave as invalid JSON.
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    nlohmann::json(server.SigningKeyPem()).dump() + "}";
        Create();
        Frame();
        Frame();
        bool done = false, ok = false;
        app->api->EnsureGuest([&](bool success, ApiErrorText) {
            done = true;
            ok = success;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }, 20));
        ASSERT_TRUE(ok);
    }
    void TearDown() override {
        // A skipped setup leaves no app. Otherwise the match pointer is cleared before the app
        // goes, and the server stops last.
        if (app) {
            app->activeMatch = nullptr;
            host.DestroyComponent(*app);
        }
        server.Stop();
        AppFixture::TearDown();
    }
    // The limit is wall-clock time, tested only after the condition fails, so a condition already
    // true passes without drawing a frame.
    bool RunUntil(const std::function<bool()>& done, double realSeconds) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    backend::TestBackend server;
    // Built from the server, so it must stay declared after it.
    backend::MatchStore store{server.SigningKey()};
    backend::FriendRoutes friendRoutes{server};
};

TEST_F(BlockFromGame, TheMenuBlocksTheOpponentAndOpensAgain) {
    const std::string own = *app->api->Account()->id;
    std::string house, id;
    server.Exclusive([&] {
        house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Marta");
        id = store.Create(own, house, true, backend::MatchStore::DefaultSeatMilliseconds);
    });
    app->online->Begin(*app->api, id);
    app->activeMatch = app->online.Get();
    app->ShowGame();
    OnlineMatchController& session = *app->online;
    ASSERT_TRUE(RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));
    ASSERT_EQ(session.OpponentAccountId(), house);

    ASSERT_TRUE(Tap("Menu game"));
    ASSERT_NE(Named("Block opponent"), nullptr);
    ASSERT_TRUE(Tap("Block opponent"));
    ASSERT_NE(Named("Block player confirmation"), nullptr);
    ASSERT_TRUE(Tap("Confirm block player"));
    // This row shows that the menu has replaced the sheet.
    ASSERT_TRUE(RunUntil([&] { return Named("Match sound") != nullptr; }, 20));
    EXPECT_EQ(app->CurrentScreen, "Game");
    EXPECT_NE(Named("Block opponent"), nullptr);
    bool blocked = false;
    server.Exclusive([&] { blocked = friendRoutes.HasBlocked(own, house); });
    EXPECT_TRUE(blocked);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/" + house + "/block"), 1u);
}

TEST_F(BlockFromGame, ALocalGameHasNoBlockRow) {
    StartLocal(BotDifficulty::Beginner, false);
    app->ShowGameMenu();
    // Proves the menu is open, so the missing block row below means something.
    ASSERT_NE(Named("Match rules"), nullptr);
    EXPECT_EQ(Named("Block opponent"), nullptr);
}

}  // namespace
}  // namespace velmo::testing
