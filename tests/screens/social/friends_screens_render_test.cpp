// The friends section, one friend's screen and sheet, the account-id form, the blocked players and
// the block sheet on the small section context (no app object, no board) against the test backend
// over loopback, drawn through SDL's offscreen driver; the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "backend/friend_routes.h"
#include "backend/test_backend.h"
#include "localisation/l.h"
#include "platform/core/guid.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/node.h"
#include "screens/section_render_fixture.h"
#include "screens/social/blocked_players_screen.h"
#include "screens/social/friend_invites.h"
#include "screens/social/friends_screen.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/section_flow.h"
#include "shell/section_page.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

// The friends section as the app builds it: with the invitations and the blocked players of its
// family.
class FriendsScreensRender : public SectionRenderFixture {
protected:
    void AddRoutes() override { routes = std::make_unique<backend::FriendRoutes>(server); }
    bool TrustsSigningKey() const override { return false; }
    void SetUp() override {
        SectionRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        invites = std::make_unique<FriendInvites>(context->Context());
        blocked = std::make_unique<BlockedPlayersScreen>(context->Context());
        friends = std::make_unique<FriendsScreen>(context->Context(), *invites, *blocked);
    }
    void TearDown() override {
        friends.reset();
        blocked.reset();
        invites.reset();
        SectionRenderFixture::TearDown();
    }

    void Draw(const std::string& name) { DrawPicture("friends_" + name); }

    int CountNamed(const std::string& name, Node* from = nullptr) {
        if (!from && context->frame->CurrentScreenRoot().Get())
            from = &context->frame->CurrentScreenRoot().Get()->GetNode();
        if (!from || !from->ActiveInHierarchy()) return 0;
        int count = from->Name() == name ? 1 : 0;
        for (int i = 0; i < from->ChildCount(); ++i) count += CountNamed(name, &from->Child(i));
        return count;
    }
    InputBar* Bar() {
        Node* root = context->panel->Open();
        if (!root) return nullptr;
        std::vector<InputBar*> bars;
        root->GetComponentsInChildren(bars);
        return bars.empty() ? nullptr : bars.front();
    }

    VelmoApiClient& Client() { return *context->Client(); }
    std::string Self() { return Client().Account() ? Client().Account()->id.value_or("") : ""; }

    // Opens the friends section once (as a guest), then links the account on both sides.
    void SignInLinked() {
        friends->ShowFriends();
        ASSERT_TRUE(RunUntil([&] { return !Self().empty() && Shows("friends.sign_in_hint"); }));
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
    void OpenFriends() {
        const auto before = server.CountRequests("GET", "/api/v1/friends/requests");
        friends->ShowFriends();
        ASSERT_TRUE(
            RunUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") > before; }));
        // The section is built once that reply has come back, which a busy machine may take a while for.
        ASSERT_TRUE(RunUntil([&] { return Shows("friends.requests"); }));
        Settle();
        ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::Friends);
    }

    std::unique_ptr<backend::FriendRoutes> routes;
    std::unique_ptr<FriendInvites> invites;
    std::unique_ptr<BlockedPlayersScreen> blocked;
    std::unique_ptr<FriendsScreen> friends;
};

TEST_F(FriendsScreensRender, AGuestIsAskedToSignInAndAnEmptyListSaysSo) {
    friends->ShowFriends();
    ASSERT_TRUE(RunUntil([&] { return Shows("friends.sign_in_hint"); }));
    EXPECT_NE(Named("friends.sign_in"), nullptr);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends"), 0u);
    Draw("guest");
    // The blocked players ask a guest to sign in as well.
    blocked->ShowBlockedPlayers();
    ASSERT_TRUE(RunUntil([&] { return Shows("friends.sign_in_hint"); }));
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::BlockedPlayers);
    EXPECT_FALSE(blocked->blockedPlayersBusy);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends/blocked"), 0u);

    Client().MutableAccount()->linked = true;
    OpenFriends();
    EXPECT_TRUE(Shows("friends.no_requests"));
    EXPECT_TRUE(Shows("friends.empty"));
    EXPECT_NE(Named("friends.add_by_id"), nullptr);
    EXPECT_NE(Named("Blocked players"), nullptr);
    Draw("empty");
}

TEST_F(FriendsScreensRender, RequestsAndFriendsAreListedOnceAndAnAcceptedRequestJoinsTheList) {
    SignInLinked();
    const std::string ann = Player("Ann"), bo = Player("Bo <b>bold</b>");
    const std::string request = platform::Guid::NewV4().ToString();
    server.Exclusive([&] {
        routes->friendships.insert(std::minmax(Self(), ann));
        routes->requests.push_back({request, bo, Self()});
    });
    // The friend list arrives with one friend twice and an entry without a usable id.
    nlohmann::json list = nlohmann::json::array();
    list.push_back({{"id", ann}, {"displayName", "Ann"}});
    list.push_back({{"id", ann}, {"displayName", "Ann again"}});
    list.push_back({{"id", "not-an-id"}, {"displayName", "Nobody"}});
    server.Script("GET", "/api/v1/friends", backend::ScriptedReply{.body = list.dump()});
    OpenFriends();
    EXPECT_EQ(CountNamed("Friend " + ann), 1);
    EXPECT_EQ(Named("Friend not-an-id"), nullptr);
    Node* row = Named("Request " + request);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(Named("Block request " + request, row), nullptr);
    Draw("lists");

    ASSERT_TRUE(Press("Accept", row));
    // The three actions wait for the answer.
    EXPECT_FALSE(Control("Decline", row)->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return Named("Friend " + bo) != nullptr; }));
    EXPECT_EQ(Named("Request " + request), nullptr);
    EXPECT_TRUE(Shows("friends.no_requests"));
    server.Exclusive([&] { EXPECT_TRUE(routes->AreFriends(Self(), bo)); });
    server.Exclusive([&] { EXPECT_TRUE(routes->requests.empty()); });
}

TEST_F(FriendsScreensRender, AFailedAnswerShowsItsErrorInTheRowAndTheRequestCanBeBlocked) {
    SignInLinked();
    const std::string bo = Player("Bo");
    const std::string request = platform::Guid::NewV4().ToString();
    server.Exclusive([&] { routes->requests.push_back({request, bo, Self()}); });
    OpenFriends();
    server.Script("POST", "/api/v1/friends/requests/" + request, backend::ScriptedReply{.status = 500});
    Node* row = Named("Request " + request);
    ASSERT_TRUE(Press("Decline", row));
    ASSERT_TRUE(RunUntil([&] { return Control("Decline", row)->IsInteractable(); }));
    std::vector<LocalizedTextLabel*> sender;
    Named("Sender", row)->GetComponentsInChildren(sender);
    ASSERT_EQ(sender.size(), 1u);
    EXPECT_NE(sender[0]->Text(), "Bo");

    ASSERT_TRUE(Press("Block request " + request, row));
    ASSERT_NE(Named("Block player confirmation"), nullptr);
    Draw("block_sheet");
    ASSERT_TRUE(Press("Confirm block player"));
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") >= 2; }));
    Settle();
    EXPECT_EQ(context->panel->Open(), nullptr);
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::Friends);
    EXPECT_EQ(Named("Request " + request), nullptr);
    server.Exclusive([&] { EXPECT_TRUE(routes->HasBlocked(Self(), bo)); });
}

TEST_F(FriendsScreensRender, AnAnswerArrivingOnAnotherSectionChangesNothing) {
    SignInLinked();
    const std::string bo = Player("Bo");
    const std::string request = platform::Guid::NewV4().ToString();
    server.Exclusive([&] { routes->requests.push_back({request, bo, Self()}); });
    OpenFriends();
    server.Script("POST", "/api/v1/friends/requests/" + request,
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    ASSERT_TRUE(Press("Accept", Named("Request " + request)));
    blocked->ShowBlockedPlayers();
    bool befriended = false;
    ASSERT_TRUE(RunUntil([&] {
        server.Exclusive([&] { befriended = routes->AreFriends(Self(), bo); });
        return befriended;
    }));
    Settle(30);
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::BlockedPlayers);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends"), 1u);  // the friends section was not reloaded
}

TEST_F(FriendsScreensRender, AListArrivingAfterThePlayerLeftDrawsNothing) {
    SignInLinked();
    const std::string ann = Player("Ann");
    server.Exclusive([&] { routes->friendships.insert(std::minmax(Self(), ann)); });
    server.Script("GET", "/api/v1/friends/requests",
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    const auto before = server.CountRequests("GET", "/api/v1/friends/requests");
    friends->ShowFriends();
    const SectionPage::Page left = context->section->CurrentPage();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") > before; }));
    // The player moves on while the last of the lists is on its way.
    blocked->ShowBlockedPlayers();
    EXPECT_FALSE(left.Alive());
    ASSERT_TRUE(RunUntil([&] { return Shows("friends.blocked_empty"); }));
    const std::size_t rows = context->section->MetaFlow()->Items().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Settle(20);
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::BlockedPlayers);
    EXPECT_EQ(Named("Friend " + ann), nullptr);
    EXPECT_FALSE(Shows("friends.requests"));
    EXPECT_TRUE(Shows("friends.blocked_empty"));
    EXPECT_EQ(context->section->MetaFlow()->Items().size(), rows);
}

TEST_F(FriendsScreensRender, TheIdFormRefusesBadIdsAndSendsTheCanonicalOne) {
    SignInLinked();
    const std::string ann = Player("Ann");
    OpenFriends();
    ASSERT_TRUE(Press("friends.add_by_id"));
    ASSERT_NE(Named("Friend ID form"), nullptr);
    InputBar* bar = Bar();
    ASSERT_NE(bar, nullptr);
    std::string upper = ann;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& typed :
         {std::string("hello"), Self(), std::string("00000000-0000-0000-0000-000000000000"),
          "{" + Self() + "}"}) {
        bar->Field()->SetText(typed);
        bar->Action()->Activate();
        Frame();
        EXPECT_EQ(bar->Feedback()->Text(), L::T("friends.invalid_id").Resolve()) << typed;
    }
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/requests"), 0u);
    EXPECT_NE(Named("Friend feedback"), nullptr);
    Draw("id_form_refused");

    bar->Field()->SetText("{" + upper + "}");
    bar->Action()->Activate();
    EXPECT_FALSE(bar->Action()->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return bar->Feedback()->Text() == L::T("friends.request_sent").Resolve(); }));
    auto sent = server.Requests();
    const auto at = std::find_if(sent.begin(), sent.end(), [](const auto& r) {
        return r.method == "POST" && r.path == "/api/v1/friends/requests";
    });
    ASSERT_NE(at, sent.end());
    EXPECT_EQ(nlohmann::json::parse(at->body)["accountId"], ann);
    // The button stays disabled, and looks it: a second submit sends nothing.
    EXPECT_FALSE(bar->Action()->IsInteractable());
    EXPECT_LT(bar->Action()->RestingAlpha(), 0.6f);
    ASSERT_NE(bar->Action()->Visual(), nullptr);
    ASSERT_NE(bar->Action()->Visual()->GetComponent<platform::ui2d::AlphaGroup>(), nullptr);
    EXPECT_LT(bar->Action()->Visual()->GetComponent<platform::ui2d::AlphaGroup>()->Alpha, 0.6f);
    bar->Action()->Activate();
    Settle();
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/requests"), 1u);
    server.Exclusive([&] { ASSERT_EQ(routes->requests.size(), 1u); });
    Draw("id_form_sent");
}

TEST_F(FriendsScreensRender, AFriendIsManagedRemovedAndBlocked) {
    SignInLinked();
    const std::string ann = Player("Ann"), bo = Player("Bo");
    server.Exclusive([&] {
        routes->friendships.insert(std::minmax(Self(), ann));
        routes->friendships.insert(std::minmax(Self(), bo));
    });
    OpenFriends();
    ASSERT_TRUE(Press("Manage friend", Named("Friend " + ann)));
    EXPECT_EQ(context->frame->CurrentScreen(), ScreenId::FriendActions);
    EXPECT_NE(Named("friends.report_profile"), nullptr);
    Draw("friend_actions");
    ASSERT_TRUE(Press("friends.remove_or_block"));
    EXPECT_NE(Named("Friend warning"), nullptr);
    Draw("manage_sheet");
    ASSERT_TRUE(Press("Remove friend"));
    ASSERT_TRUE(RunUntil([&] {
        return context->frame->CurrentScreen() == ScreenId::Friends && Named("Friend " + bo) != nullptr;
    }));
    EXPECT_EQ(Named("Friend " + ann), nullptr);
    server.Exclusive([&] { EXPECT_FALSE(routes->AreFriends(Self(), ann)); });

    ASSERT_TRUE(Press("Manage friend", Named("Friend " + bo)));
    ASSERT_TRUE(Press("friends.remove_or_block"));
    ASSERT_TRUE(Press("Block friend"));
    ASSERT_TRUE(RunUntil(
        [&] { return context->frame->CurrentScreen() == ScreenId::Friends && Shows("friends.empty"); }));
    server.Exclusive([&] { EXPECT_TRUE(routes->HasBlocked(Self(), bo)); });
}

TEST_F(FriendsScreensRender, TheBlockSheetOpensOnlyForAnotherPlayerAndShowsItsError) {
    SignInLinked();
    const std::string ann = Player("Ann");
    OpenFriends();
    for (const std::string& id :
         {std::string(""), std::string("x"), std::string("00000000000000000000000000000000"), Self()}) {
        blocked->ConfirmBlockContact(id, "Someone", {});
        EXPECT_EQ(context->panel->Open(), nullptr) << id;
    }
    int returned = 0;
    std::string upper = ann;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    blocked->ConfirmBlockContact("(" + upper + ")", "", [&] { ++returned; });
    ASSERT_NE(Named("Block player confirmation"), nullptr);
    EXPECT_TRUE(Shows("section.player_unavailable"));
    server.Script("POST", "/api/v1/friends/" + ann + "/block", backend::ScriptedReply{.status = 500});
    ASSERT_TRUE(Press("Confirm block player"));
    EXPECT_FALSE(Control("Confirm block player")->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return Control("Confirm block player")->IsInteractable(); }));
    EXPECT_FALSE(Shows("friends.block_warning"));
    EXPECT_EQ(returned, 0);
    Draw("block_sheet_failed");

    ASSERT_TRUE(Press("Confirm block player"));
    ASSERT_TRUE(RunUntil([&] { return returned == 1; }));
    EXPECT_EQ(context->panel->Open(), nullptr);
    server.Exclusive([&] { EXPECT_TRUE(routes->HasBlocked(Self(), ann)); });

    // A sheet whose screen was left sends nothing.
    const std::string bo = Player("Bo");
    blocked->ConfirmBlockContact(bo, "Bo", [&] { ++returned; });
    Control("Confirm block player")->Clicked.Raise();  // pressed as the screen changes
    blocked->ShowBlockedPlayers();
    Settle(30);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/" + bo + "/block"), 0u);
    EXPECT_EQ(returned, 1);
}

}  // namespace
}  // namespace velmo::testing
