// Friend invitations between two app objects against the test backend over real loopback sockets:
// one creates an invitation, the other joins by code, the match opens on both and is played to its
// end; an addressed invitation replacing an open one; cancelling; the poll's endings; the join
// form's checks and the backend's refusals; signing out while an invitation is held.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/house_opponent.h"
#include "backend/invite_routes.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "board/board_shaders.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "platform/device/device.h"
#include "platform/gfx/scene.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_frame.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "rules/rules_engine.h"
#include "screens/account/email_access_screen.h"
#include "screens/account/profile_screen.h"
#include "screens/social/friend_invites.h"
#include "services/velmo_api_client.h"
#include "sessions/draft_turn.h"
#include "sessions/online_match_controller.h"
#include "shell/app_device.h"
#include "shell/game_panel.h"
#include "shell/app/velmo_app.h"
#include "support/interface_fonts.h"
#include "ui/form_input_field.h"
#include "ui/game_preferences.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

// The friends, invitation and blocked-player screens of an app object.
FriendInvites& Invites(VelmoApp& app) {
    return VelmoScreens::Of(app).Invites();
}

using platform::ui2d::Node;

// One device with the game on it, and what these tests look for on it.
struct AppClient : AppDevice {
    explicit AppClient(const std::string& appConfig) : AppDevice(appConfig, "velmo-invite-test") {}
    // The named node under the open panel.
    Node* InDialog(const std::string& name) {
        // Null while the panel is closed, so a test can ask for a control before its sheet is up.
        // The lookup starts at the open dialog, so a node of the same name on the screen behind it
        // is not found.
        return app->Panel().IsOpen() ? Find(*app->Panel().Open(), name) : nullptr;
    }
    // Depth first, parents before children. A node of the right name that waits to be destroyed is
    // passed over, though the search still goes into its children. It does not ask whether a node
    // is active, so a hidden one is found too.
    static Node* Find(Node& root, const std::string& name) {
        if (root.Name() == name && !root.IsDestroyPending()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = Find(root.Child(i), name)) return found;
        return nullptr;
    }
    std::string TextOf(const std::string& name) {
        Node* node = InDialog(name);
        auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
        return label ? label->Text() : std::string("<none>");
    }
    // Activates the control directly without asking IsInteractable. True means that the control
    // was found and activated, not that its action had an effect.
    bool Press(const std::string& name) {
        Node* node = InDialog(name);
        auto* control = node ? node->GetComponent<UiControl>() : nullptr;
        if (!control) return false;
        control->Activate();
        return true;
    }
    InputBar* Form() { return app->Panel().IsOpen() ? BarUnder(app->Panel().Open()) : nullptr; }
    // Unlike Find, this gives up on a whole subtree once its root waits to be destroyed, so the
    // input bar of a form that is being replaced is not returned.
    static InputBar* BarUnder(Node* node) {
        if (!node || node->IsDestroyPending()) return nullptr;
        if (auto* bar = node->GetComponent<InputBar>()) return bar;
        for (int i = 0; i < node->ChildCount(); ++i)
            if (auto* bar = BarUnder(&node->Child(i))) return bar;
        return nullptr;
    }
    // The assertion leaves only this helper when no form is open; the calling test goes on. The
    // one frame at the end runs on this device alone, so the reply has to be awaited with
    // FramesUntil.
    void Join(const std::string& typed) {
        InputBar* form = Form();
        ASSERT_NE(form, nullptr);
        form->Field()->SetText(typed);
        form->Action()->Activate();
        Frame();
    }
    // The caption hangs under the frame's safe root rather than in the panel, so InDialog would
    // not find it. Null means that none is shown.
    Node* Caption() {
        return app->Frame().SafeRoot() ? Find(*app->Frame().SafeRoot().Get(), "Friend joined") : nullptr;
    }
};

// Runs one backend and several whole devices in a single process. The devices advance only through
// FramesUntil and Frames, while the backend answers on a thread of its own. Tests therefore act on
// a device, pump frames until a condition holds, and read or change backend state inside
// server.Exclusive.
class FriendInvitesApp : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip returns from SetUp here and the test body does not run, but TearDown still does,
        // with no clients and a server that was not started.
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        // The language is fixed because several tests compare the shown text with English
        // sentences.
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        GamePreferences::UseStore(&sharedPreferences);
        // The match and invitation routes are both in place before the server starts and the first
        // device signs in.
        backend::RegisterMatchRoutes(server, store);
        invites = std::make_unique<backend::InviteRoutes>(server, store);
        server.Start();
        // Dumping the key as a JSON string adds its quotes and escapes the line breaks of the PEM
        // text, which is why the literal has no quotes around it.
        config = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                 nlohmann::json(server.SigningKeyPem()).dump() + "}";
        host = SignedIn();
        guest = SignedIn();
    }
    // The devices go first, while the server they talk to is still running. The preference store
    // is a member of this fixture, so the global pointer to it is dropped before the fixture is
    // destroyed.
    void TearDown() override {
        clients.clear();
        server.Stop();
        GamePreferences::UseStore(nullptr);
    }

    // A new device signed in to a new linked account.
    AppClient* SignedIn() {
        // The vector owns the device through a unique_ptr, so the raw pointer handed out stays
        // valid when later devices make the vector grow, up to TearDown.
        clients.push_back(std::make_unique<AppClient>(config));
        clients.back()->SignInLinked(server);
        return clients.back().get();
    }

    // Frames of every device, with a little real time between them for the backend's thread.
    bool FramesUntil(const std::function<bool()>& done, double realSeconds = 20) {
        // The limit is wall time, apart from the clocks of the devices. The condition is tested
        // before the limit and before the first frame, so one that already holds runs no frame at
        // all.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            for (auto& client : clients) {
                client->Frame();
                // Plays for whichever device is to move, after its own frame. It dereferences the
                // online controller, so each device must have one while autoPlay is on.
                if (autoPlay) PlayIfOwnTurn(*client->app->Match().Online());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Used to show that something does not happen. Each round sleeps at least 200 µs, so
    // Frames(400) also gives the backend at least 80 ms of real time to answer.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            for (auto& client : clients) client->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    }

    // Creates an open invitation on the device and waits for its sheet.
    std::shared_ptr<const MetaInviteReceipt> Invite(AppClient& client) {
        // No target means an open invitation. If one is already held, the app shows it again
        // without a request, so a test that needs a new one must first see the old one cancelled,
        // ended or reset.
        Invites(*client.app).CreateInvite(std::nullopt);
        EXPECT_TRUE(
            FramesUntil([&] { return Invites(*client.app).metaInvite && client.InDialog("Invite code"); }));
        // Null if the wait failed: a function that returns a value cannot use ASSERT, so the
        // callers check the result. The receipt is shared, which keeps its id and code readable
        // after the app has forgotten it.
        return Invites(*client.app).metaInvite;
    }

    // Paths are given here without the "/api/v1" prefix, whereas server.Script and the entries of
    // server.Requests use the full path.
    std::size_t Count(std::string_view method, const std::string& path) {
        return server.CountRequests(method, "/api/v1" + path);
    }
    // Copied under the server's lock, so the test can read the fields while the backend's thread
    // goes on. An unknown id gives a default Invite, which then fails the comparison made with it.
    backend::InviteRoutes::Invite Backend(const std::string& id) {
        backend::InviteRoutes::Invite copy;
        server.Exclusive([&] {
            if (auto* found = invites->Find(id)) copy = *found;
        });
        return copy;
    }

    // A request through a device's client, run to its end: the error's catalogue key ("" for none).
    std::string Call(AppClient& client, const std::string& method, const std::string& path,
                     std::optional<std::string> body) {
        // The request goes straight to the API client, past the forms and their checks, so a test
        // can send bodies that the screens would hold back.
        bool done = false;
        std::string key;
        client.app->Services().Api()->Send<ApiJsonReply>(
            method, path, std::move(body), [&](std::optional<ApiJsonReply>, ApiErrorText error) {
                key = std::string(ApiErrorKey(error));
                done = true;
            });
        // The callback writes to the locals above, so the frames must run until it has been
        // called.
        EXPECT_TRUE(FramesUntil([&] { return done; }));
        return key;
    }

    MemoryPreferenceStore sharedPreferences;
    // The order of these members matters: the store takes its key from the server, and the routes
    // are built on both. Destruction runs in reverse, so the routes go before the store and the
    // store before the server.
    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::unique_ptr<backend::InviteRoutes> invites;
    std::string config;
    std::vector<std::unique_ptr<AppClient>> clients;
    AppClient* host = nullptr;
    AppClient* guest = nullptr;
    // Off by default, so a match stays where it is until a test wants it played.
    bool autoPlay = false;
};

TEST_F(FriendInvitesApp, AFriendJoinsByCodeAndTheMatchIsPlayedToItsEndOnBothDevices) {
    VelmoApp& inviter = *host->app;
    Invites(inviter).CreateInvite(std::nullopt);
    // No frame has run yet, so CreateInvite itself must have put up the waiting sheet, before any
    // reply could arrive.
    ASSERT_TRUE(inviter.Panel().IsOpen());
    EXPECT_EQ(inviter.Panel().Open()->Name(), "Create invitation");
    EXPECT_EQ(host->TextOf("Invite creation"), "Creating invitation…");
    ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Invite code") != nullptr; }));
    EXPECT_EQ(inviter.Panel().Open()->Name(), "Invitation");
    ASSERT_TRUE(Invites(inviter).metaInvite);
    // The owner is kept beside the receipt and must be the account that asked for it.
    EXPECT_EQ(Invites(inviter).metaInviteOwner, host->Account());
    const std::string code = *Invites(inviter).metaInvite->code;
    EXPECT_EQ(host->TextOf("Invite code"), code);
    EXPECT_EQ(Backend(*Invites(inviter).metaInvite->id).code, code);
    // rfind with position 0 gives 0 only when the text starts with the phrase; what follows it is
    // left open.
    EXPECT_EQ(host->TextOf("Invite state").rfind("Waiting for your friend", 0), 0u);

    // Copy and share both hand the code over; asking again shows the same code without a request.
    ASSERT_TRUE(host->Press("Copy invite"));
    EXPECT_EQ(host->device.Clipboard, code);
    EXPECT_EQ(host->TextOf("Invite state"), "Code copied.");
    // Emptied first, otherwise the code left by Copy would satisfy the next check even if Share
    // did nothing.
    host->device.Clipboard.clear();
    ASSERT_TRUE(host->Press("Share invite"));
    EXPECT_EQ(host->device.Clipboard, code);
    // Compared as a pointer below: the same receipt object must come back, not a new one that
    // happens to hold equal values.
    const auto held = Invites(inviter).metaInvite;
    inviter.Panel().CloseDialog();
    Invites(inviter).CreateInvite(std::nullopt);
    EXPECT_EQ(inviter.Panel().Open()->Name(), "Invitation");
    EXPECT_EQ(Invites(inviter).metaInvite, held);
    // Two calls of CreateInvite, one request.
    EXPECT_EQ(Count("POST", "/invites"), 1u);
    // The sheet may be closed: the poll goes on while the player is elsewhere.
    inviter.Panel().CloseDialog();
    inviter.Nav().ShowHistory();
    // Two polls, because a single one could have left before the sheet was closed.
    ASSERT_TRUE(FramesUntil([&] { return Count("GET", "/invites/" + *held->id) >= 2; }));

    // The friend types the code in lower case (the field takes six characters at most).
    VelmoApp& friendApp = *guest->app;
    Invites(friendApp).JoinInviteDialog();
    ASSERT_TRUE(friendApp.Panel().IsOpen());
    EXPECT_EQ(friendApp.Panel().Open()->Name(), "Join invitation");
    std::string lower = code;
    // The cast to unsigned char is needed because tolower is undefined for a negative char.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    guest->Join(lower);
    // Join has run one frame and the request is under way, so the button is off until the answer
    // comes.
    EXPECT_FALSE(guest->Form()->Action()->IsInteractable());
    ASSERT_TRUE(FramesUntil([&] { return friendApp.Match().Online()->HasMatch(); }));
    // One copy of the list is kept, since the begin and end passed to find_if must belong to the
    // same container.
    const auto joins = server.Requests();
    const auto join = std::find_if(joins.begin(), joins.end(),
                                   [](const auto& r) { return r.path == "/api/v1/invites/join"; });
    ASSERT_NE(join, joins.end());
    // The whole body is compared. It must hold the code in its original capitals although lower
    // case was typed, and no other field.
    EXPECT_EQ(nlohmann::json::parse(join->body), nlohmann::json({{"code", code}}));
    const std::string matchId = friendApp.Match().Online()->MatchId();
    EXPECT_EQ(Backend(*held->id).matchId, matchId);
    EXPECT_EQ(friendApp.Frame().CurrentScreen(), ScreenId::Game);
    // The game screen must show the online controller itself, so the pointers are compared.
    EXPECT_EQ(friendApp.Match().ActiveMatch(), friendApp.Match().Online().Get());

    // The inviter's poll sees it: the caption, above every screen, then the same match.
    ASSERT_TRUE(FramesUntil([&] { return host->Caption() != nullptr; }));
    // The order of the hand-over: when the caption appears the invitation is already forgotten,
    // but the match is not yet bound to this device. It opens after the caption has had its time.
    EXPECT_FALSE(Invites(inviter).metaInvite);
    EXPECT_FALSE(inviter.Match().Online()->HasMatch());
    Node* caption = host->Caption();
    Node* captionText = AppClient::Find(*caption, "Label");
    ASSERT_NE(captionText, nullptr);
    EXPECT_EQ(captionText->GetComponent<LocalizedTextLabel>()->Text(), "Your friend accepted the invitation");
    EXPECT_EQ(caption->SizeDelta().y, 46);
    EXPECT_EQ(caption->AnchoredPosition().y, -9);
    // Being above every screen is checked as an order of siblings: the last child of the canvas
    // root must be the safe area.
    EXPECT_EQ(host->canvas.Root().Child(host->canvas.Root().ChildCount() - 1).Name(), "Safe area");
    // Time out of focus does not count, nor time in the background; the game is not paused by the
    // focus alone.
    host->host.SetFocused(false);
    Frames(400);
    EXPECT_FALSE(inviter.Match().Online()->HasMatch());
    EXPECT_NE(host->Caption(), nullptr);
    EXPECT_FALSE(host->host.IsPaused());
    host->host.SetFocused(true);
    // The app is paused directly while frames keep coming, so a caption that counted them would
    // run out here and open the match.
    inviter.OnPause();
    Frames(400);
    EXPECT_FALSE(inviter.Match().Online()->HasMatch());
    EXPECT_NE(host->Caption(), nullptr);
    inviter.OnResume();
    ASSERT_TRUE(FramesUntil([&] { return inviter.Match().Online()->HasMatch(); }));
    EXPECT_EQ(host->Caption(), nullptr);
    EXPECT_EQ(inviter.Match().Online()->MatchId(), matchId);
    EXPECT_EQ(inviter.Frame().CurrentScreen(), ScreenId::Game);

    // Played to its end by both devices.
    autoPlay = true;
    // A whole match needs far longer than the usual 20 seconds. The audits are awaited too,
    // because the verdicts read below are settled only once they are complete.
    ASSERT_TRUE(FramesUntil(
        [&] {
            return inviter.Match().Online()->IsFinished() && friendApp.Match().Online()->IsFinished() &&
                   inviter.Match().Online()->FinalRandomAuditComplete() &&
                   friendApp.Match().Online()->FinalRandomAuditComplete();
        },
        120));
    EXPECT_TRUE(inviter.Match().Online()->FinalRandomVerified());
    EXPECT_TRUE(friendApp.Match().Online()->FinalRandomVerified());
    EXPECT_EQ(inviter.Match().Online()->OwnPlayerIndex(), 0);
    EXPECT_EQ(friendApp.Match().Online()->OwnPlayerIndex(), 1);
    // Asserted first, because two empty optionals compare equal and the next line would then pass
    // without a winner.
    ASSERT_TRUE(inviter.Match().Online()->WinnerPlayerIndex());
    EXPECT_EQ(inviter.Match().Online()->WinnerPlayerIndex(), friendApp.Match().Online()->WinnerPlayerIndex());
    std::string status;
    server.Exclusive([&] { status = store.Status(matchId); });
    EXPECT_EQ(status, "finished");
}

TEST_F(FriendInvitesApp, AnAddressedInvitationCancelsTheOpenOneOnTheBackendFirst) {
    VelmoApp& inviter = *host->app;
    const auto open = Invite(*host);
    ASSERT_TRUE(open);

    // The cancel fails: nothing new is made and the open invitation stays held.
    const std::string oldPath = "/api/v1/invites/" + *open->id;
    // The script answers one request; the retry further down reaches the real route without the
    // scripts being cleared.
    server.Script("DELETE", oldPath, backend::ScriptedReply{.status = 503});
    std::string friendId = guest->Account();
    // The id is passed in capitals and in braces, another way of writing a GUID. The body checked
    // below must carry it exactly as Account() gives it.
    for (char& c : friendId) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    Invites(inviter).CreateInvite("{" + friendId + "}");
    EXPECT_EQ(inviter.Panel().Open()->Name(), "Create invitation");
    ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Retry invitation") != nullptr; }));
    EXPECT_NE(host->InDialog("Close invitation error"), nullptr);
    // The one request is the open invitation's own. The failed cancel stopped the addressed one
    // before it was sent.
    EXPECT_EQ(Count("POST", "/invites"), 1u);
    EXPECT_EQ(Invites(inviter).metaInvite, open);
    EXPECT_EQ(Backend(*open->id).status, "open");

    // Retried: the open one is cancelled, then the addressed one is made.
    ASSERT_TRUE(host->Press("Retry invitation"));
    // Both halves are needed: the held invitation may be empty between the cancel and the new
    // receipt, and an empty pointer also differs from the old one.
    ASSERT_TRUE(
        FramesUntil([&] { return Invites(inviter).metaInvite && Invites(inviter).metaInvite != open; }));
    const auto requests = server.Requests();
    std::ptrdiff_t cancelled = -1, created = -1;
    // The last match wins. With POST (open), DELETE (503), DELETE (done), POST (addressed), this
    // leaves the second DELETE and the second POST, which are the pair whose order matters. If no
    // POST were found, created would stay -1 and the comparison below would fail.
    for (std::size_t i = 0; i < requests.size(); ++i) {
        if (requests[i].method == "DELETE" && requests[i].path == oldPath)
            cancelled = static_cast<std::ptrdiff_t>(i);
        if (requests[i].method == "POST" && requests[i].path == "/api/v1/invites")
            created = static_cast<std::ptrdiff_t>(i);
    }
    ASSERT_GE(cancelled, 0);
    EXPECT_LT(cancelled, created);
    EXPECT_EQ(nlohmann::json::parse(requests[static_cast<std::size_t>(created)].body),
              nlohmann::json({{"targetAccountId", guest->Account()}}));
    EXPECT_EQ(Backend(*open->id).status, "cancelled");
    const auto addressed = Invites(inviter).metaInvite;
    EXPECT_EQ(Backend(*addressed->id).target, guest->Account());
    ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Invite code") != nullptr; }));

    // The old poll has ended; the new one runs. Another addressed invitation is always new.
    const auto oldPolls = Count("GET", "/invites/" + *open->id);
    // Two polls of the new invitation give the old poll time to show itself, if it were still
    // running.
    ASSERT_TRUE(FramesUntil([&] { return Count("GET", "/invites/" + *addressed->id) >= 2; }));
    EXPECT_EQ(Count("GET", "/invites/" + *open->id), oldPolls);
    // The same friend again: an addressed invitation is not reused as an open one is, but
    // replaced.
    Invites(inviter).CreateInvite(guest->Account());
    ASSERT_TRUE(
        FramesUntil([&] { return Invites(inviter).metaInvite != addressed && Invites(inviter).metaInvite; }));
    EXPECT_EQ(Backend(*addressed->id).status, "cancelled");
    // The open one and two addressed ones. The attempt whose cancel failed added none.
    EXPECT_EQ(Count("POST", "/invites"), 3u);

    // Only the addressed friend can join it.
    AppClient* stranger = SignedIn();
    const std::string code = *Invites(inviter).metaInvite->code;
    // A stranger gets the same answer as for a code that does not exist.
    EXPECT_EQ(Call(*stranger, "POST", "/invites/join", nlohmann::json({{"code", code}}).dump()),
              "api.invite_unavailable");
    Invites(*guest->app).JoinInviteDialog();
    guest->Join(code);
    ASSERT_TRUE(
        FramesUntil([&] { return guest->app->Match().Online()->HasMatch() && host->Caption() != nullptr; }));
}

TEST_F(FriendInvitesApp, AnInvitationTheBackendRefusesOffersRetryAndClose) {
    // The backend's thread calls this hook, so it is swapped under the server's lock.
    server.Exclusive(
        [&] { invites->MayInvite = [](const std::string&, const std::string&) { return false; }; });
    Invites(*host->app).CreateInvite(guest->Account());
    ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Retry invitation") != nullptr; }));
    EXPECT_EQ(host->TextOf("Invite creation"), L::T("api.player_unavailable").Resolve());
    EXPECT_FALSE(Invites(*host->app).metaInvite);
    // An empty hook lifts the refusal, so the retry of the same request can succeed.
    server.Exclusive([&] { invites->MayInvite = {}; });
    ASSERT_TRUE(host->Press("Retry invitation"));
    ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Invite code") != nullptr; }));
    // An id that is not a GUID is never sent.
    const auto posts = Count("POST", "/invites");
    Invites(*host->app).CreateInvite("not-a-friend");
    Invites(*host->app).CreateInvite("00000000-0000-0000-0000-000000000000");
    Frames(5);
    EXPECT_EQ(Count("POST", "/invites"), posts);
    // Closing the error sheet closes the panel.
    server.Script("POST", "/api/v1/invites", backend::ScriptedReply{.status = 500});
    Invites(*host->app).CreateInvite(guest->Account());
    ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Close invitation error") != nullptr; }));
    ASSERT_TRUE(host->Press("Close invitation error"));
    Frames(2);
    EXPECT_FALSE(host->app->Panel().IsOpen());
}

TEST_F(FriendInvitesApp, NoInvitationIsMadeWhileItsCreatorIsInAnOnlineGame) {
    // The creator's own game, seen by this device or only by the backend (another device's). Where
    // this device plays it, a retry could only fail again: the sheet leads back to the game instead;
    // a game elsewhere leaves nothing here to return to, and the retry works once it is over.
    struct Case {
        const char* name;
        bool boundHere;
        std::size_t posts;  // requests that leave the device
        const char* offered;
        const char* notOffered;
    };
    // The same refusal by two ways: with the match bound here the device answers by itself and
    // sends nothing, otherwise one request goes out and the backend refuses it.
    for (const Case& c : {Case{"this device plays it", true, 0, "Return to game", "Retry invitation"},
                          Case{"another device plays it", false, 1, "Retry invitation", "Return to game"}}) {
        SCOPED_TRACE(c.name);
        std::string match;
        server.Exclusive([&] {
            const std::string rival =
                backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Rival");
            match = store.Create(host->Account(), rival, true);
        });
        // Binding the match is the only difference between the two cases; the backend has the game
        // in both.
        if (c.boundHere) host->app->Match().Online()->Begin(*host->app->Services().Api(), match);
        const auto posts = Count("POST", "/invites");
        // Open and addressed invitations must be refused alike.
        for (const auto& target :
             {std::optional<std::string>(), std::optional<std::string>(guest->Account())}) {
            // The round before may have ended on the game screen, so each one starts from Home
            // again.
            host->app->Nav().ShowHomeScreen();
            Invites(*host->app).CreateInvite(target);
            ASSERT_TRUE(FramesUntil([&] { return host->InDialog(c.offered) != nullptr; }));
            EXPECT_EQ(host->InDialog(c.notOffered), nullptr);
            EXPECT_NE(host->InDialog("Close invitation error"), nullptr);
            EXPECT_EQ(host->TextOf("Invite creation"), L::T("api.active_match").Resolve());
            EXPECT_FALSE(Invites(*host->app).metaInvite)
                << "the creator would wait for a friend who cannot join";
            EXPECT_EQ(host->InDialog("Invite code"), nullptr);
            // With the game on another device there is nothing to return to, and the error sheet
            // stays open for the retry below.
            if (!c.boundHere) continue;
            // The way back is the running match, on the game screen.
            auto* action = host->InDialog("Return to game")->GetComponent<PrimaryCapsule>();
            ASSERT_NE(action, nullptr) << "the way back is the sheet's main action";
            ASSERT_NE(action->Label(), nullptr);
            EXPECT_EQ(action->Label()->Text(), L::T("ranking.resume").Resolve());
            ASSERT_TRUE(host->Press("Return to game"));
            Frames(2);
            EXPECT_EQ(host->app->Frame().CurrentScreen(), ScreenId::Game);
            EXPECT_EQ(host->app->Match().ActiveMatch(), host->app->Match().Online().Get());
            EXPECT_EQ(host->app->Match().Online()->MatchId(), match);
            EXPECT_FALSE(host->app->Panel().IsOpen());
        }
        // Two targets were tried, so the count grows by 2 * 0 = 0 or by 2 * 1 = 2.
        EXPECT_EQ(Count("POST", "/invites"), posts + 2 * c.posts);
        // Once the game is over an invitation is made again.
        if (!c.boundHere) host->app->Match().Online()->Begin(*host->app->Services().Api(), match);
        auto status = [&] {
            std::string value;
            server.Exclusive([&] { value = store.Status(match); });
            return value;
        };
        ASSERT_TRUE(FramesUntil([&] { return status() == "active"; }));
        server.Exclusive([&] { store.Void(match); });
        ASSERT_TRUE(FramesUntil([&] { return host->app->Match().Online()->IsFinished(); }));
        // The way back closed the sheet in the first case, so a new invitation is asked for. In
        // the second the sheet of the last refusal is still up and its retry is used.
        if (c.boundHere)
            Invites(*host->app).CreateInvite(std::nullopt);
        else
            ASSERT_TRUE(host->Press("Retry invitation"));
        ASSERT_TRUE(FramesUntil([&] { return host->InDialog("Invite code") != nullptr; }));
        ASSERT_TRUE(Invites(*host->app).metaInvite);
        // This only makes the device forget the invitation. Without it the next case would start
        // with one held.
        Invites(*host->app).metaInvite.reset();
        host->app->Panel().CloseDialog();
        Frames(2);
    }
}

TEST_F(FriendInvitesApp, GoingIntoAnotherOnlineGameCancelsTheInvitationHeld) {
    AppClient* stranger = SignedIn();
    // Empty while the device has no match. The controller itself may be missing, so its pointer is
    // tested first.
    auto match = [&](AppClient& device) -> std::string {
        const auto* session = device.app->Match().Online().Get();
        return session && session->HasMatch() ? session->MatchId() : std::string();
    };
    // The creator's way into the other game: a friend's invitation, or a match opened from the queue,
    // a rematch or the history (they all open it the same way).
    struct Case {
        const char* name;
        bool byCode;
    };
    for (const Case& c :
         {Case{"joins a friend's invitation", true}, Case{"a match found elsewhere opens", false}}) {
        SCOPED_TRACE(c.name);
        const auto held = Invite(*host);
        ASSERT_TRUE(held);
        host->app->Panel().CloseDialog();
        Frames(2);
        std::string other;
        if (c.byCode) {
            const auto friends = Invite(*guest);
            ASSERT_TRUE(friends);
            Invites(*host->app).JoinInviteDialog();
            host->Join(*friends->code);
        } else {
            server.Exclusive([&] {
                const std::string rival =
                    backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, "Rival");
                other = store.Create(host->Account(), rival, true);
            });
            host->app->Nav().OpenOnlineMatch(other);
        }
        ASSERT_TRUE(FramesUntil([&] { return !match(*host).empty(); }));
        // When joining by code the match is made by the backend during the join, so its id can be
        // read only from the device afterwards.
        if (other.empty()) other = match(*host);
        EXPECT_FALSE(Invites(*host->app).metaInvite) << "the creator would still be told a friend may come";
        // The device forgets at once, but the cancel is a request of its own and reaches the
        // backend later, hence the wait.
        ASSERT_TRUE(FramesUntil([&] { return Backend(*held->id).status == "cancelled"; }));
        // Its code leads nowhere, rather than to "this player is already in another game".
        EXPECT_EQ(Call(*stranger, "POST", "/invites/join", nlohmann::json({{"code", *held->code}}).dump()),
                  "api.invite_unavailable");
        // Counted once the backend has the cancel, so polls sent before it do not disturb the
        // comparison.
        const auto polls = Count("GET", "/invites/" + *held->id);
        Frames(40);
        EXPECT_EQ(Count("GET", "/invites/" + *held->id), polls)
            << "the poll of a withdrawn invitation goes on";
        // The game ends; the next round makes its invitation again.
        ASSERT_TRUE(FramesUntil([&] {
            std::string status;
            server.Exclusive([&] { status = store.Status(other); });
            return status == "active";
        }));
        server.Exclusive([&] { store.Void(other); });
        // A device without a match has nothing to finish and does not hold up the wait.
        ASSERT_TRUE(FramesUntil([&] {
            for (AppClient* device : {host, guest})
                if (!match(*device).empty() && !device->app->Match().Online()->IsFinished()) return false;
            return true;
        }));
        for (AppClient* device : {host, guest}) {
            Invites(*device->app).metaInvite.reset();
            device->app->Panel().CloseDialog();
        }
        Frames(2);
    }
}

TEST_F(FriendInvitesApp, CancellingAndTheEndsOfAnInvitation) {
    VelmoApp& inviter = *host->app;
    // A failed cancel shows why and lets the player try again.
    auto held = Invite(*host);
    ASSERT_TRUE(held);
    const std::string path = "/api/v1/invites/" + *held->id;
    server.Script("DELETE", path, backend::ScriptedReply{.status = 503});
    ASSERT_TRUE(host->Press("Cancel invite"));
    // No frame has run since the press: the button goes off at once and comes back only with the
    // failed reply.
    EXPECT_FALSE(Invites(inviter).inviteCancel->IsInteractable());
    ASSERT_TRUE(FramesUntil([&] { return Invites(inviter).inviteCancel->IsInteractable(); }));
    // The waiting text must have given way to the reason, so the text may no longer begin with
    // "Waiting".
    EXPECT_NE(host->TextOf("Invite state").rfind("Waiting", 0), 0u);
    EXPECT_EQ(Invites(inviter).metaInvite, held);
    // A cancel that works forgets it and closes the sheet.
    ASSERT_TRUE(host->Press("Cancel invite"));
    ASSERT_TRUE(FramesUntil([&] { return !Invites(inviter).metaInvite; }));
    EXPECT_FALSE(inviter.Panel().IsOpen());
    EXPECT_EQ(Backend(*held->id).status, "cancelled");

    // Expired on the backend: the sheet says so and the button goes.
    held = Invite(*host);
    // Nothing tells the device. It learns of the expiry from its next poll, as it does of the
    // outside cancel below.
    server.Exclusive([&] { invites->Expire(*held->id); });
    ASSERT_TRUE(FramesUntil([&] { return !Invites(inviter).metaInvite; }));
    EXPECT_EQ(host->TextOf("Invite state"), "This code has expired. Create a new invitation.");
    EXPECT_FALSE(Invites(inviter).inviteCancel->IsInteractable());
    // Cancelled elsewhere.
    held = Invite(*host);
    // The state is changed in the backend's own record, past the DELETE route, as if it came from
    // somewhere else.
    server.Exclusive([&] { invites->Find(*held->id)->status = "cancelled"; });
    ASSERT_TRUE(FramesUntil([&] { return !Invites(inviter).metaInvite; }));
    EXPECT_EQ(host->TextOf("Invite state"), "Invitation cancelled.");

    // A failed poll is asked again after the longer wait, the invitation still held.
    held = Invite(*host);
    const std::string poll = "/invites/" + *held->id;
    ASSERT_TRUE(FramesUntil([&] { return Count("GET", poll) >= 1; }));
    // With times = -1 the failure repeats until ClearScripts, so the polls from here on keep
    // failing.
    server.Script("GET", "/api/v1" + poll, backend::ScriptedReply{.status = 503, .times = -1});
    // Waiting for the third poll makes sure that the next gap, from the third to the fourth,
    // follows a failed poll. It is measured on the device's clock, not in real time.
    ASSERT_TRUE(FramesUntil([&] { return Count("GET", poll) >= 3; }));
    const double before = host->clock.RealtimeSinceStartup();
    ASSERT_TRUE(FramesUntil([&] { return Count("GET", poll) >= 4; }));
    EXPECT_GE(host->clock.RealtimeSinceStartup() - before, 3.5);
    EXPECT_EQ(Invites(inviter).metaInvite, held);

    // Joined while the cancel is on its way: the cancel changes nothing further.
    server.ClearScripts();
    // The cancel is held for half a second and then handed to the real route. The friend's join
    // gets in first, and the late cancel meets an invitation already joined.
    server.Script("DELETE", "/api/v1/invites/" + *held->id,
                  backend::ScriptedReply{.delaySeconds = 0.5, .passThrough = true});
    ASSERT_TRUE(host->Press("Cancel invite"));
    Invites(*guest->app).JoinInviteDialog();
    guest->Join(*held->code);
    ASSERT_TRUE(FramesUntil([&] { return inviter.Match().Online()->HasMatch(); }));
    EXPECT_EQ(inviter.Match().Online()->MatchId(), guest->app->Match().Online()->MatchId());
}

TEST_F(FriendInvitesApp, TheJoinFormChecksTheCodeAndShowsTheBackendsRefusals) {
    VelmoApp& joiner = *guest->app;
    Invites(joiner).JoinInviteDialog();
    for (const char* typed : {"", "ABC23", "0BCDEF", "1BCDEF", "IBCDEF", "OBCDEF", "AB CDE", "ÄBCDEF"}) {
        guest->Join(typed);
        ASSERT_NE(guest->Form(), nullptr);
        EXPECT_EQ(guest->Form()->Feedback()->Text(), "Enter the six letters and digits from the invitation.")
            << typed;
        EXPECT_TRUE(guest->Form()->Action()->IsInteractable()) << typed;
    }
    Frames(3);
    // The form itself refused them all; no request left the device.
    EXPECT_EQ(Count("POST", "/invites/join"), 0u);
    // Unknown: the client's own text, and the button back.
    guest->Join("ZZZZZZ");
    // The request is counted before its reply is back, so the button is awaited as well; only then
    // is the text below the answer.
    ASSERT_TRUE(FramesUntil(
        [&] { return Count("POST", "/invites/join") == 1 && guest->Form()->Action()->IsInteractable(); }));
    EXPECT_EQ(guest->Form()->Feedback()->Text(), L::T("api.invite_unavailable").Resolve());

    // The backend's table of refusals.
    const auto own = Invite(*host);
    auto join = [](const std::string& code) { return nlohmann::json({{"code", code}}).dump(); };
    EXPECT_EQ(Call(*host, "POST", "/invites/join", join(*own->code)), "api.player_unavailable");
    // The backend takes codes in capitals only; turning them into capitals is the form's work.
    EXPECT_EQ(Call(*guest, "POST", "/invites/join", join("abcdef")), "api.invalid_invite");
    EXPECT_EQ(Call(*guest, "POST", "/invites/join", "{}"), "api.invalid_invite");
    // Reading or cancelling someone else's invitation is answered like an unknown one.
    EXPECT_EQ(Call(*guest, "GET", "/invites/" + *own->id, std::nullopt), "api.invite_unavailable");
    EXPECT_EQ(Call(*guest, "DELETE", "/invites/" + *own->id, std::nullopt), "api.invite_unavailable");
    EXPECT_EQ(Call(*host, "POST", "/invites", nlohmann::json({{"targetAccountId", host->Account()}}).dump()),
              "api.player_unavailable");
    EXPECT_EQ(Call(*host, "POST", "/invites", nlohmann::json({{"targetAccountId", "x"}}).dump()),
              "api.player_unavailable");
    // The join that succeeds comes after the refusals above, because it uses up the invitation.
    // Later attempts to join or cancel it get "api.invite_joined".
    EXPECT_EQ(Call(*guest, "POST", "/invites/join", join(*own->code)), "");
    AppClient* late = SignedIn();
    EXPECT_EQ(Call(*late, "POST", "/invites/join", join(*own->code)), "api.invite_joined");
    EXPECT_EQ(Call(*host, "DELETE", "/invites/" + *own->id, std::nullopt), "api.invite_joined");
    // Expired codes.
    std::string expired;
    // An invitation made from here on has run out as soon as it exists.
    server.Exclusive([&] { invites->lifetimeMs = 0; });
    const std::string body = "{}";
    bool done = false;
    // Sent as a typed request because the code is needed from the reply, and Call gives back only
    // the error key.
    late->app->Services().Api()->Send<MetaInviteReceipt>(
        "POST", "/invites", body, [&](std::optional<MetaInviteReceipt> r, ApiErrorText) {
            if (r) expired = r->code.value_or("");
            done = true;
        });
    ASSERT_TRUE(FramesUntil([&] { return done; }));
    ASSERT_FALSE(expired.empty());
    // A new device joins, since the one that made the code would be refused as its creator, with a
    // different key.
    EXPECT_EQ(Call(*SignedIn(), "POST", "/invites/join", join(expired)), "api.invite_unavailable");
}

TEST_F(FriendInvitesApp, SigningOutStopsThePollAndAnAnnouncementOpensNothing) {
    VelmoApp& inviter = *host->app;
    // Without any account the player signs in first.
    AppClient* fresh = clients.emplace_back(std::make_unique<AppClient>(config)).get();
    Invites(*fresh->app).CreateInvite(std::nullopt);
    EXPECT_TRUE(VelmoScreens::Of(*fresh->app).EmailAccess().emailAccess);
    EXPECT_EQ(Count("POST", "/invites"), 0u);

    auto held = Invite(*host);
    const std::string poll = "/invites/" + *held->id;
    ASSERT_TRUE(FramesUntil([&] { return Count("GET", poll) >= 1; }));
    inviter.ClearMetaAccount();
    EXPECT_FALSE(Invites(inviter).metaInvite);
    // The first run of frames lets a poll already under way arrive before the count is taken. The
    // second must then add nothing.
    Frames(400);
    const auto polls = Count("GET", poll);
    Frames(400);
    EXPECT_EQ(Count("GET", poll), polls);

    // Signed in again: a friend joins, and the account changes while the caption is up.
    SessionReply session;
    // The reply is copied out under the lock and adopted outside it. The device now holds a new
    // guest account, and its invitation belongs to that one.
    server.Exclusive([&] { session = server.Auth().CreateGuest(); });
    inviter.Services().Api()->Adopt(session, false);
    held = Invite(*host);
    Invites(*guest->app).JoinInviteDialog();
    guest->Join(*held->code);
    ASSERT_TRUE(FramesUntil([&] { return host->Caption() != nullptr; }));
    SessionReply other;
    server.Exclusive([&] { other = server.Auth().CreateGuest(); });
    // The caption is up but the match is not yet bound. The new account has no part in that match,
    // so the pending opening must be dropped along with the caption.
    inviter.Services().Api()->Adopt(other, false);
    Frames(2);
    EXPECT_EQ(host->Caption(), nullptr);
    // The caption is gone already; these frames give an opening that was still scheduled the time
    // to happen.
    Frames(300);
    EXPECT_FALSE(inviter.Match().Online()->HasMatch());
}

}  // namespace
}  // namespace velmo::testing
