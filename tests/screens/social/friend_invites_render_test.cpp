// The invitation sheets over the friends page on the small section context (no app object, no board)
// against the test backend over loopback, drawn through SDL's offscreen driver in both languages:
// creating, the invitation with its code, a failed creation, the join form with a refusal, the caption
// when a friend joins, and a creation refused while the player's own game goes on. The PNGs stay in
// the build tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

#include "backend/friend_routes.h"
#include "backend/invite_routes.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/node.h"
#include "screens/section_render_fixture.h"
#include "screens/social/blocked_players_screen.h"
#include "screens/social/friend_invites.h"
#include "screens/social/friends_screen.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/primary_capsule.h"

namespace velmo::testing {
namespace {

class FriendInvitesRender : public SectionRenderFixture, public ::testing::WithParamInterface<UiLanguage> {
protected:
    void AddRoutes() override {
        backend::RegisterMatchRoutes(server, store);
        invites = std::make_unique<backend::InviteRoutes>(server, store);
        friendRoutes = std::make_unique<backend::FriendRoutes>(server);
    }
    bool TrustsSigningKey() const override { return false; }
    UiLanguage Language() const override { return GetParam(); }
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The sessions the app makes at its start, which tell the sheets whether a game goes on.
        context->match->CreateSessions();
        invitations = std::make_unique<FriendInvites>(context->Context());
        blocked = std::make_unique<BlockedPlayersScreen>(context->Context());
        friends = std::make_unique<FriendsScreen>(context->Context(), *invitations, *blocked);
        SessionReply session;
        server.Exclusive([&] {
            session = server.Auth().CreateGuest();
            server.Auth().FindAccount(*session.account->id)->linked = true;
            friendSession = server.Auth().CreateGuest();
        });
        session.account->linked = true;
        context->Client()->Adopt(session, false);
        // The sheets open over the friends page, where the player creates and joins invitations.
        friends->ShowFriends();
        Frame();
        Frame();
    }
    void TearDown() override {
        if (context) context->match->Clear();
        friends.reset();
        blocked.reset();
        invitations.reset();
        SectionRenderFixture::TearDown();
    }

    static platform::ui2d::Node* Named(platform::ui2d::Node* root, const std::string& name) {
        if (!root || root->IsDestroyPending()) return nullptr;
        if (root->Name() == name) return root;
        for (int i = 0; i < root->ChildCount(); ++i)
            if (auto* found = Named(&root->Child(i), name)) return found;
        return nullptr;
    }
    static InputBar* BarUnder(platform::ui2d::Node* node) {
        if (!node || node->IsDestroyPending()) return nullptr;
        if (auto* bar = node->GetComponent<InputBar>()) return bar;
        for (int i = 0; i < node->ChildCount(); ++i)
            if (auto* bar = BarUnder(&node->Child(i))) return bar;
        return nullptr;
    }

    // Draws the interface, checks that something was drawn over the clear colour and writes the PNG.
    void Draw(const std::string& name, int frames = 20) {
        for (int i = 0; i < frames; ++i) Frame();
        renderer.Clear(1, 0, 1, 1);
        renderer.Render(context->canvas.BuildDrawList(), context->canvas.Atlas());
        auto pixels = platform::ReadFramebuffer(PictureWidth, PictureHeight);
        std::set<std::uint32_t> colours;
        std::size_t clear = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            colours.insert(pixels[i] << 24 | pixels[i + 1] << 16 | pixels[i + 2] << 8 | pixels[i + 3]);
            clear += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255;
        }
        EXPECT_GT(colours.size(), 40u) << name;  // text and shapes, not a blank frame
        EXPECT_LT(clear, pixels.size() / 4) << name;
        ASSERT_TRUE(platform::WritePng(
            std::string(VELMO_TEST_OUTPUT_ROOT) + "/invites_" + name + "_" + LanguageSuffix() + ".png",
            PictureWidth, PictureHeight, pixels));
    }

    backend::MatchStore store{server.SigningKey()};
    std::unique_ptr<backend::InviteRoutes> invites;
    std::unique_ptr<backend::FriendRoutes> friendRoutes;
    SessionReply friendSession;
    std::unique_ptr<FriendInvites> invitations;
    std::unique_ptr<BlockedPlayersScreen> blocked;
    std::unique_ptr<FriendsScreen> friends;
};

TEST_P(FriendInvitesRender, TheInvitationSheetsAndTheCaption) {
    // A refused creation offers retry and close.
    server.Script("POST", "/api/v1/invites", backend::ScriptedReply{.status = 503});
    invitations->CreateInvite(*friendSession.account->id);
    ASSERT_TRUE(RunUntil([&] { return Named(context->panel->Open(), "Retry invitation") != nullptr; }));
    Draw("creation_failed");

    // Creating: the answer waits so the first sheet can be drawn.
    server.Script("POST", "/api/v1/invites", backend::ScriptedReply{.delaySeconds = 2, .passThrough = true});
    invitations->CreateInvite(std::nullopt);
    Draw("creating", 3);
    ASSERT_TRUE(RunUntil([&] { return Named(context->panel->Open(), "Invite code") != nullptr; }));
    Draw("invitation");

    // The join form with a refused code.
    invitations->JoinInviteDialog();
    InputBar* bar = BarUnder(context->panel->Open());
    ASSERT_NE(bar, nullptr);
    Draw("join");
    bar->Field()->SetText("IO01");
    bar->Action()->Activate();
    Draw("join_refused");

    // A friend joins the held invitation while the player waits on the friends page: the caption
    // above it.
    context->panel->CloseDialog();
    ASSERT_TRUE(invitations->metaInvite);
    std::string joined;
    server.Exclusive([&] {
        auto* held = invites->Find(*invitations->metaInvite->id);
        joined = store.Create(held->owner, *friendSession.account->id, false);
        held->matchId = joined;
        held->status = "joined";
    });
    ASSERT_TRUE(
        RunUntil([&] { return Named(context->frame->SafeRoot().Get(), "Friend joined") != nullptr; }));
    Draw("friend_joined", 30);
    // The caption goes, then the match opens (the app's game screen opens it; here the navigator is
    // asked for it).
    const std::string opened = "OpenOnlineMatch " + joined;
    ASSERT_TRUE(RunUntil([&] { return context->nav.LastOpened() == opened; }));

    // Another invitation while that game goes on: the sheet leads back to the game.
    // The game as the app opens it: the online session begins that match.
    context->match->Online()->Begin(*context->Client(), joined);
    ASSERT_TRUE(RunUntil([&] { return context->match->Online()->HasMatch(); }));
    ASSERT_FALSE(context->match->Online()->IsFinished());
    friends->ShowFriends();
    invitations->CreateInvite(std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return Named(context->panel->Open(), "Return to game") != nullptr; }));
    EXPECT_EQ(Named(context->panel->Open(), "Retry invitation"), nullptr);
    Draw("creation_during_a_game");
}

INSTANTIATE_TEST_SUITE_P(Languages, FriendInvitesRender,
                         ::testing::Values(UiLanguage::English, UiLanguage::Russian), [](const auto& info) {
                             return info.param == UiLanguage::English ? "English" : "Russian";
                         });

}  // namespace
}  // namespace velmo::testing
