// The friends section, one friend's screen and sheet, the account-id form, the blocked players and
// the block sheet on the app object against the test backend over loopback, drawn through SDL's
// offscreen driver; the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/friend_routes.h"
#include "backend/test_backend.h"
#include "localisation/l.h"
#include "platform/core/guid.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "screens/screen_render_fixture.h"
#include "screens/social/blocked_players_screen.h"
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

// The friends, invitation and blocked-player screens of an app object.
FriendsScreen& Friends(VelmoApp& app) {
    return VelmoScreens::Of(app).Friends();
}
BlockedPlayersScreen& Blocked(VelmoApp& app) {
    return VelmoScreens::Of(app).BlockedPlayers();
}

using platform::ui2d::Node;

// The tests share one pattern. They open a section, run frames until the loopback reply has been
// taken in, look at the node tree by name and by catalogue text, and then compare with what the
// backend holds. The state behind the routes and accounts is read and changed inside
// server.Exclusive, because the server is answering requests while frames run. Waiting on a
// condition proves that something arrived, while a plain Settle gives an unwanted change the time
// to show itself.
class FriendsScreensRender : public ScreenRenderFixture {
protected:
    // The routes object is kept in a member so that tests can put friendships and requests
    // straight into it and read the result, without going through HTTP.
    void AddRoutes() override { routes = std::make_unique<backend::FriendRoutes>(server); }
    bool TrustsSigningKey() const override { return false; }
    void Settle(int frames = 10) {
        for (int i = 0; i < frames; ++i) Frame();
    }

    void Draw(const std::string& name) { DrawPicture("friends_" + name); }

    // Where the shown screen lives: the open panel and the current screen (a screen that was left
    // fades out for a moment and is not looked at).
    std::vector<Node*> Shown() {
        // The panel comes first, so a name that exists both in an open dialog and on the screen
        // beneath it resolves to the one in the dialog.
        std::vector<Node*> roots;
        if (Node* panel = app->Panel().Open()) roots.push_back(panel);
        if (Node* screen = app->Frame().ScreenRoot().Get()) roots.push_back(screen);
        if (auto* outer = app->Frame().CurrentScreenRoot().Get()) roots.push_back(&outer->GetNode());
        return roots;
    }
    // The first active node of that name under `from` (the shown screen by default), depth first;
    // with `control`, the first that is a control.
    Node* Named(const std::string& name, Node* from = nullptr, bool control = false) {
        // A null start means the shown roots in order. To stay inside one row, a caller needs a
        // row that was really found, as a null row widens the search to the whole screen.
        if (!from) {
            for (Node* root : Shown())
                if (Node* found = Named(name, root, control)) return found;
            return nullptr;
        }
        // An inactive node ends the search for its whole subtree, so a hidden control or label
        // counts as absent.
        if (!from->ActiveInHierarchy()) return nullptr;
        // With `control` set, a node that has the name but no UiControl is passed over and its
        // children are still searched, so a caption sharing its button's name does not get in the
        // way.
        if (from->Name() == name && (!control || from->GetComponent<UiControl>())) return from;
        for (int i = 0; i < from->ChildCount(); ++i)
            if (Node* found = Named(name, &from->Child(i), control)) return found;
        return nullptr;
    }
    int CountNamed(const std::string& name, Node* from = nullptr) {
        // The default start is the current screen alone, not the panel. The recursion hands down
        // child pointers that are not null, so this default can apply just to the outermost call.
        if (!from && app->Frame().CurrentScreenRoot().Get())
            from = &app->Frame().CurrentScreenRoot().Get()->GetNode();
        if (!from || !from->ActiveInHierarchy()) return 0;
        // Unlike Named, a match does not end the walk. Nodes below it are counted too, which is
        // what lets a test notice a row that was built twice.
        int count = from->Name() == name ? 1 : 0;
        for (int i = 0; i < from->ChildCount(); ++i) count += CountNamed(name, &from->Child(i));
        return count;
    }
    UiControl* Control(const std::string& name, Node* from = nullptr) {
        // The search asks for a control, so the component read on the next line is there whenever
        // a node came back.
        Node* node = Named(name, from, true);
        return node ? node->GetComponent<UiControl>() : nullptr;
    }
    // Presses the named control once it takes input (a new screen fades in first); false when there
    // is none.
    bool Press(const std::string& name, Node* from = nullptr) {
        UiControl* control = Control(name, from);
        if (!control) return false;
        // The wait ends after 30 frames even if the control still refuses input, and it is
        // activated all the same. True therefore means that the control was found, not that it
        // reacted, so callers check the effect themselves.
        for (int i = 0; i < 30 && !control->IsInteractable(); ++i) Frame();
        control->Activate();
        Frame();
        return true;
    }
    // Whether a shown label reads the catalogue text of `key`.
    bool Shows(const std::string& key) {
        // The key is resolved in the current language and compared with a label's entire text. A
        // label holding this text inside a longer sentence does not count.
        const std::string text = L::T(key).Resolve();
        for (Node* root : Shown()) {
            std::vector<LocalizedTextLabel*> labels;
            root->GetComponentsInChildren(labels);
            for (auto* label : labels)
                if (label->Text() == text) return true;
        }
        return false;
    }
    // Looks in the open panel alone and takes the first bar there. The result is null when no
    // dialog is open or when it has no bar.
    InputBar* Bar() {
        Node* root = app->Panel().Open();
        if (!root) return nullptr;
        std::vector<InputBar*> bars;
        root->GetComponentsInChildren(bars);
        return bars.empty() ? nullptr : bars.front();
    }

    VelmoApiClient& Client() { return *app->Services().Api().Get(); }
    // Empty while the client has no account or the account has no id, which SignInLinked uses to
    // tell when the guest has been created.
    std::string Self() { return Client().Account() ? Client().Account()->id.value_or("") : ""; }

    // Opens the friends section once (as a guest), then links the account on both sides.
    void SignInLinked() {
        Friends(*app).ShowFriends();
        // Both conditions are needed. The account must exist before it can be linked, and the
        // guest page must be finished so that it is not still being built when the flag changes.
        ASSERT_TRUE(RunUntil([&] { return !Self().empty() && Shows("friends.sign_in_hint"); }));
        // The client's own flag is what makes the section ask for lists: the guest test sets this
        // one alone and gets them. The backend account is linked as well so that both sides agree.
        Client().MutableAccount()->linked = true;
        server.Exclusive([&] { server.Auth().FindAccount(Self())->linked = true; });
    }
    // A new backend account with that name.
    std::string Player(const std::string& name) {
        // The account is created and named in one exclusive block, so no request can see it
        // without its name.
        std::string id;
        server.Exclusive([&] {
            id = *server.Auth().CreateGuest().account->id;
            server.Auth().FindAccount(id)->displayName = name;
        });
        return id;
    }
    // A failed ASSERT leaves just this helper and the calling test goes on, so one failure here
    // may be followed by others in the test.
    void OpenFriends() {
        // The count is taken before opening, since a test may have opened the section already.
        // Going from 1 to 2 proves a fresh read, where waiting for at least 1 would pass at once.
        const auto before = server.CountRequests("GET", "/api/v1/friends/requests");
        Friends(*app).ShowFriends();
        ASSERT_TRUE(
            RunUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") > before; }));
        // The section is built once that reply has come back, which a busy machine may take a while for.
        ASSERT_TRUE(RunUntil([&] { return Shows("friends.requests"); }));
        Settle();
        ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Friends);
    }

    // Friendships are inserted as a pair in sorted order, and a request as its id, the sender and
    // the recipient.
    std::unique_ptr<backend::FriendRoutes> routes;
};

TEST_F(FriendsScreensRender, AGuestIsAskedToSignInAndAnEmptyListSaysSo) {
    Friends(*app).ShowFriends();
    ASSERT_TRUE(RunUntil([&] { return Shows("friends.sign_in_hint"); }));
    EXPECT_NE(Named("friends.sign_in"), nullptr);
    // The guest page is built without asking for the list at all, rather than by asking and being
    // refused.
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends"), 0u);
    Draw("guest");
    // The blocked players ask a guest to sign in as well.
    Blocked(*app).ShowBlockedPlayers();
    ASSERT_TRUE(RunUntil([&] { return Shows("friends.sign_in_hint"); }));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::BlockedPlayers);
    // The guest path must not leave the busy flag set, although no reply will come to clear it.
    EXPECT_FALSE(Blocked(*app).blockedPlayersBusy);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends/blocked"), 0u);

    // Linked on the client alone, which is enough for the section to leave the guest page.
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
        // std::minmax returns references, and Self() is a temporary that lives until the end of
        // this expression. The insert has to stay in the same statement, as a pair kept in a
        // variable would dangle.
        routes->friendships.insert(std::minmax(Self(), ann));
        routes->requests.push_back({request, bo, Self()});
    });
    // The friend list arrives with one friend twice and an entry without a usable id.
    nlohmann::json list = nlohmann::json::array();
    // Both entries carry Ann's id under different names, so the single row counted below shows
    // that duplicates are recognised by id and not by name.
    list.push_back({{"id", ann}, {"displayName", "Ann"}});
    list.push_back({{"id", ann}, {"displayName", "Ann again"}});
    list.push_back({{"id", "not-an-id"}, {"displayName", "Nobody"}});
    // The scripted body has no entry for Bo, so his row cannot come from this reply. It has to
    // follow from the acceptance further down.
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
    // The list has changed by now and the request row is gone from it, so the checks from here on
    // look names up again instead of using `row`.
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
    // The scripted status replaces the route's own answer for this request, so the request stays
    // open on the backend and can still be blocked later.
    server.Script("POST", "/api/v1/friends/requests/" + request, backend::ScriptedReply{.status = 500});
    Node* row = Named("Request " + request);
    ASSERT_TRUE(Press("Decline", row));
    // The row's buttons are disabled while an answer is on its way. Decline taking input again is
    // the sign that the failure has been handled.
    ASSERT_TRUE(RunUntil([&] { return Control("Decline", row)->IsInteractable(); }));
    std::vector<LocalizedTextLabel*> sender;
    Named("Sender", row)->GetComponentsInChildren(sender);
    // Exactly one label under the sender node makes sender[0] unambiguous. A text other than the
    // name then means that the error took its place.
    ASSERT_EQ(sender.size(), 1u);
    EXPECT_NE(sender[0]->Text(), "Bo");

    ASSERT_TRUE(Press("Block request " + request, row));
    ASSERT_NE(Named("Block player confirmation"), nullptr);
    Draw("block_sheet");
    ASSERT_TRUE(Press("Confirm block player"));
    // The first read came from OpenFriends, so a count of 2 means that the list was read again
    // after the block.
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") >= 2; }));
    Settle();
    EXPECT_EQ(app->Panel().Open(), nullptr);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Friends);
    EXPECT_EQ(Named("Request " + request), nullptr);
    server.Exclusive([&] { EXPECT_TRUE(routes->HasBlocked(Self(), bo)); });
}

TEST_F(FriendsScreensRender, AnAnswerArrivingOnAnotherSectionChangesNothing) {
    SignInLinked();
    const std::string bo = Player("Bo");
    const std::string request = platform::Guid::NewV4().ToString();
    server.Exclusive([&] { routes->requests.push_back({request, bo, Self()}); });
    OpenFriends();
    // With passThrough the reply is held for 0.3 seconds but still comes from the real route, so
    // the friendship is really made while the player is already elsewhere.
    server.Script("POST", "/api/v1/friends/requests/" + request,
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    ASSERT_TRUE(Press("Accept", Named("Request " + request)));
    Blocked(*app).ShowBlockedPlayers();
    bool befriended = false;
    // The backend is polled because the screen must not show anything of this answer, so nothing
    // on it could be waited for.
    ASSERT_TRUE(RunUntil([&] {
        server.Exclusive([&] { befriended = routes->AreFriends(Self(), bo); });
        return befriended;
    }));
    // The backend knows of the friendship before the client has read the reply. These frames give
    // the late answer its chance to disturb the new screen.
    Settle(30);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::BlockedPlayers);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/friends"), 1u);  // the friends section was not reloaded
}

TEST_F(FriendsScreensRender, AListArrivingAfterThePlayerLeftDrawsNothing) {
    SignInLinked();
    const std::string ann = Player("Ann");
    server.Exclusive([&] { routes->friendships.insert(std::minmax(Self(), ann)); });
    server.Script("GET", "/api/v1/friends/requests",
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    const auto before = server.CountRequests("GET", "/api/v1/friends/requests");
    Friends(*app).ShowFriends();
    // The handle is taken before leaving, as CurrentPage would afterwards give the next section's
    // page.
    const SectionPage::Page left = app->Section().CurrentPage();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") > before; }));
    // The player moves on while the last of the lists is on its way.
    Blocked(*app).ShowBlockedPlayers();
    // The old page is dead as soon as the other section opens, before a single frame has run. A
    // reply that arrives later can tell from this that it has nothing to draw on.
    EXPECT_FALSE(left.Alive());
    ASSERT_TRUE(RunUntil([&] { return Shows("friends.blocked_empty"); }));
    // Counted once the blocked list is complete. Comparing the number at the end also catches late
    // rows whose names this test does not look for.
    const std::size_t rows = app->Section().MetaFlow()->Items().size();
    // The server delays in real time, so running frames quickly would not be enough. 600 ms
    // outlasts the 300 ms delay, and the frames after it let the client take in the reply.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Settle(20);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::BlockedPlayers);
    EXPECT_EQ(Named("Friend " + ann), nullptr);
    EXPECT_FALSE(Shows("friends.requests"));
    EXPECT_TRUE(Shows("friends.blocked_empty"));
    EXPECT_EQ(app->Section().MetaFlow()->Items().size(), rows);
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
    // The cast matters because std::toupper is undefined for negative values, which a plain char
    // can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Covers text that is no id, the player's own id, the all-zero id and the own id in braces.
    // The last shows that the comparison is made after parsing, since as plain text it differs
    // from the own id.
    for (const std::string& typed :
         {std::string("hello"), Self(), std::string("00000000-0000-0000-0000-000000000000"),
          "{" + Self() + "}"}) {
        bar->Field()->SetText(typed);
        bar->Action()->Activate();
        Frame();
        EXPECT_EQ(bar->Feedback()->Text(), L::T("friends.invalid_id").Resolve()) << typed;
    }
    // All four were refused in the form itself, without asking the backend.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/requests"), 0u);
    EXPECT_NE(Named("Friend feedback"), nullptr);
    Draw("id_form_refused");

    // Braces and capitals are accepted as another spelling of the same id. The body checked below
    // holds it in the backend's spelling, lower case and without braces.
    bar->Field()->SetText("{" + upper + "}");
    bar->Action()->Activate();
    // Checked before any frame runs: the button is disabled by the submit itself, which leaves no
    // gap for a second press.
    EXPECT_FALSE(bar->Action()->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return bar->Feedback()->Text() == L::T("friends.request_sent").Resolve(); }));
    // The log is copied into a local so that both iterators of the search, and the entry it finds,
    // belong to one container that does not change.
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
    // An ASSERT inside a lambda leaves just the lambda, so the picture below is still drawn when
    // it fails.
    server.Exclusive([&] { ASSERT_EQ(routes->requests.size(), 1u); });
    Draw("id_form_sent");
}

TEST_F(FriendsScreensRender, AFriendIsManagedRemovedAndBlocked) {
    SignInLinked();
    const std::string ann = Player("Ann"), bo = Player("Bo");
    // Two friends are needed: after Ann is removed, Bo's row is what shows that the list has been
    // built again and is not merely empty or still loading.
    server.Exclusive([&] {
        routes->friendships.insert(std::minmax(Self(), ann));
        routes->friendships.insert(std::minmax(Self(), bo));
    });
    OpenFriends();
    ASSERT_TRUE(Press("Manage friend", Named("Friend " + ann)));
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::FriendActions);
    EXPECT_NE(Named("friends.report_profile"), nullptr);
    Draw("friend_actions");
    ASSERT_TRUE(Press("friends.remove_or_block"));
    EXPECT_NE(Named("Friend warning"), nullptr);
    Draw("manage_sheet");
    ASSERT_TRUE(Press("Remove friend"));
    // Both parts are needed, as the friends screen can be current before its list has arrived.
    ASSERT_TRUE(RunUntil([&] {
        return app->Frame().CurrentScreen() == ScreenId::Friends && Named("Friend " + bo) != nullptr;
    }));
    EXPECT_EQ(Named("Friend " + ann), nullptr);
    server.Exclusive([&] { EXPECT_FALSE(routes->AreFriends(Self(), ann)); });

    ASSERT_TRUE(Press("Manage friend", Named("Friend " + bo)));
    ASSERT_TRUE(Press("friends.remove_or_block"));
    ASSERT_TRUE(Press("Block friend"));
    ASSERT_TRUE(RunUntil(
        [&] { return app->Frame().CurrentScreen() == ScreenId::Friends && Shows("friends.empty"); }));
    server.Exclusive([&] { EXPECT_TRUE(routes->HasBlocked(Self(), bo)); });
}

TEST_F(FriendsScreensRender, TheBlockSheetOpensOnlyForAnotherPlayerAndShowsItsError) {
    SignInLinked();
    const std::string ann = Player("Ann");
    OpenFriends();
    // None of these may open a sheet: no id, text that is no id, the all-zero id written without
    // dashes, and the player's own id.
    for (const std::string& id :
         {std::string(""), std::string("x"), std::string("00000000000000000000000000000000"), Self()}) {
        Blocked(*app).ConfirmBlockContact(id, "Someone", {});
        EXPECT_EQ(app->Panel().Open(), nullptr) << id;
    }
    int returned = 0;
    std::string upper = ann;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Parentheses and capitals must still name Ann. The empty name makes the sheet fall back to
    // the text for an unavailable player.
    Blocked(*app).ConfirmBlockContact("(" + upper + ")", "", [&] { ++returned; });
    ASSERT_NE(Named("Block player confirmation"), nullptr);
    EXPECT_TRUE(Shows("section.player_unavailable"));
    // The script is tied to the path with the plain id, so the failure expected below also shows
    // that the sheet sends that spelling and not the one passed in.
    server.Script("POST", "/api/v1/friends/" + ann + "/block", backend::ScriptedReply{.status = 500});
    ASSERT_TRUE(Press("Confirm block player"));
    EXPECT_FALSE(Control("Confirm block player")->IsInteractable());
    ASSERT_TRUE(RunUntil([&] { return Control("Confirm block player")->IsInteractable(); }));
    // The warning is gone because the error is shown instead, and the callback has not run, since
    // nothing was blocked.
    EXPECT_FALSE(Shows("friends.block_warning"));
    EXPECT_EQ(returned, 0);
    Draw("block_sheet_failed");

    // The scripted failure answered one request and is used up, so this second press on the same
    // sheet reaches the real route.
    ASSERT_TRUE(Press("Confirm block player"));
    ASSERT_TRUE(RunUntil([&] { return returned == 1; }));
    EXPECT_EQ(app->Panel().Open(), nullptr);
    server.Exclusive([&] { EXPECT_TRUE(routes->HasBlocked(Self(), ann)); });

    // A sheet whose screen was left sends nothing.
    const std::string bo = Player("Bo");
    Blocked(*app).ConfirmBlockContact(bo, "Bo", [&] { ++returned; });
    // Raised directly instead of through Press, which would run a frame after the click and let
    // the request start before the screen changes.
    Control("Confirm block player")->Clicked.Raise();  // pressed as the screen changes
    Blocked(*app).ShowBlockedPlayers();
    Settle(30);
    // The 30 frames gave a request time to go out. The callback count also stays at the 1 from the
    // earlier block.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/friends/" + bo + "/block"), 0u);
    EXPECT_EQ(returned, 1);
}

}  // namespace
}  // namespace velmo::testing
