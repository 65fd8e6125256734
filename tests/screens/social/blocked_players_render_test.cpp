// The blocked players page on the small section context (no app object, no board) against the test
// backend over loopback, drawn through SDL's offscreen driver; the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "backend/friend_routes.h"
#include "platform/offscreen_gl.h"
#include "screens/section_render_fixture.h"
#include "screens/social/blocked_players_screen.h"
#include "services/velmo_api_client.h"

namespace velmo::testing {
namespace {

class BlockedPlayersRender : public SectionRenderFixture {
protected:
    void AddRoutes() override { routes = std::make_unique<backend::FriendRoutes>(server); }
    bool TrustsSigningKey() const override { return false; }
    void SetUp() override {
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        blocked = std::make_unique<BlockedPlayersScreen>(context->Context());
    }
    void TearDown() override {
        blocked.reset();
        SectionRenderFixture::TearDown();
    }
    void Draw(const std::string& name) { DrawPicture("friends_" + name); }

    VelmoApiClient& Client() { return *context->Client(); }
    std::string Self() { return Client().Account() ? Client().Account()->id.value_or("") : ""; }
    // Opens the page once (as a guest, who is asked to sign in), then links the account on both
    // sides.
    void SignInLinked() {
        blocked->ShowBlockedPlayers();
        ASSERT_TRUE(RunUntil([&] { return !Self().empty() && Shows("friends.sign_in_hint"); }));
        EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends/blocked"), 0u);
        Client().MutableAccount()->linked = true;
        server.Exclusive([&] { server.Auth().FindAccount(Self())->linked = true; });
    }
    // A new backend account with that name.
    std::string Player(const std::string& name) {
        std::string id;
        server.Exclusive([&] {
            id = *server.Auth().CreateGuest().account->id;
            server.Auth().FindAccount(id)->displayName = name;
        });
        return id;
    }

    std::unique_ptr<backend::FriendRoutes> routes;
    std::unique_ptr<BlockedPlayersScreen> blocked;
};

TEST_F(BlockedPlayersRender, BlockedPlayersPageUnblockAndRefuseACursorThatDoesNotMove) {
    SignInLinked();
    std::vector<std::string> ids;
    for (const char* name : {"Ann", "Bo", "Cy"}) ids.push_back(Player(name));
    server.Exclusive([&] {
        routes->blockedPageSize = 2;
        routes->blocked[Self()] = ids;
        server.Auth().DeleteAccount(ids[2]);
    });
    blocked->ShowBlockedPlayers();
    ASSERT_TRUE(RunUntil([&] { return blocked->blockedPlayers.size() == 2; }));
    Settle();
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::BlockedPlayers);
    EXPECT_EQ(blocked->blockedPlayersCursor, ids[1]);
    ASSERT_NE(Named("More blocked players"), nullptr);
    ASSERT_TRUE(Press("More blocked players"));
    EXPECT_TRUE(blocked->blockedPlayersBusy);
    // While the page loads nothing else starts.
    EXPECT_FALSE(Control("Unblock player " + ids[0])->IsInteractable());
    blocked->UnblockPlayer(context->section->CurrentPage(), blocked->blockedPlayers[0]);
    ASSERT_TRUE(
        RunUntil([&] { return blocked->blockedPlayers.size() == 3 && !blocked->blockedPlayersBusy; }));
    Settle();
    EXPECT_EQ(server.CountRequests("DELETE", "/api/v1/friends/" + ids[0] + "/block"), 0u);
    EXPECT_EQ(Named("More blocked players"), nullptr);
    EXPECT_TRUE(Shows("friends.deleted_player"));
    Draw("blocked");

    // The deleted account is unblocked like any other.
    ASSERT_TRUE(Press("Unblock player " + ids[2]));
    ASSERT_TRUE(RunUntil([&] { return blocked->blockedPlayers.size() == 2; }));
    Settle();
    EXPECT_TRUE(Shows("friends.unblocked"));
    EXPECT_EQ(Named("Blocked player " + ids[2]), nullptr);
    server.Exclusive([&] { EXPECT_FALSE(routes->HasBlocked(Self(), ids[2])); });

    // A further page whose cursor repeats the previous one is unusable.
    const std::string body =
        R"({"items":[{"id":")" + ids[0] + R"(","displayName":"Ann"}],"nextAfterId":")" + ids[0] + R"("})";
    server.Script("GET", "/api/v1/friends/blocked", backend::ScriptedReply{.body = body, .times = 2});
    blocked->ShowBlockedPlayers();
    ASSERT_TRUE(
        RunUntil([&] { return blocked->blockedPlayersCursor == ids[0] && Named("More blocked players"); }));
    ASSERT_TRUE(Press("More blocked players"));
    ASSERT_TRUE(RunUntil([&] { return Shows("meta.invalid_data"); }));
    EXPECT_FALSE(blocked->blockedPlayersBusy);
    EXPECT_EQ(blocked->blockedPlayers.size(), 1u);  // the repeated entry is not listed twice
    EXPECT_NE(Named("common.retry"), nullptr);
    Draw("blocked_invalid_cursor");

    // Unblocking the last one with no further page leaves the empty text.
    server.ClearScripts();
    server.Exclusive([&] { routes->blocked[Self()] = {ids[1]}; });
    blocked->ShowBlockedPlayers();
    ASSERT_TRUE(
        RunUntil([&] { return blocked->blockedPlayers.size() == 1 && !blocked->blockedPlayersBusy; }));
    Settle();
    ASSERT_TRUE(Press("Unblock player " + ids[1]));
    ASSERT_TRUE(RunUntil([&] { return blocked->blockedPlayers.empty() && Shows("friends.blocked_empty"); }));
    EXPECT_TRUE(Shows("friends.unblocked"));
    Draw("blocked_empty");
}

}  // namespace
}  // namespace velmo::testing
