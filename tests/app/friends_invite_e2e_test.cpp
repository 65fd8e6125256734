// Two devices become friends through the friends section (a request by id, accepted from the
// request row), one invites the other from the friend row, the other joins by code, and the match
// opens on both and is played to its end, all against the test backend over real loopback sockets.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/friend_routes.h"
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
#include "screens/social/friend_invites.h"
#include "screens/social/friends_screen.h"
#include "services/velmo_api_client.h"
#include "sessions/draft_turn.h"
#include "sessions/online_match_controller.h"
#include "shell/app_device.h"
#include "shell/game_framing_check.h"
#include "shell/game_panel.h"
#include "support/interface_fonts.h"
#include "ui/form_input_field.h"
#include "ui/game_preferences.h"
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
FriendInvites& Invites(VelmoApp& app) {
    return VelmoScreens::Of(app).Invites();
}

using platform::ui2d::Node;

// One device with the game on it, and what these tests look for on it.
struct Device : AppDevice {
    explicit Device(const std::string& appConfig) : AppDevice(appConfig, "velmo-friends-e2e") {}
    static Node* Find(Node& root, const std::string& name, bool control) {
        if (root.IsDestroyPending() || !root.ActiveInHierarchy()) return nullptr;
        if (root.Name() == name && (!control || root.GetComponent<UiControl>())) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = Find(root.Child(i), name, control)) return found;
        return nullptr;
    }
    // The named node in the open panel, else in the current screen.
    Node* Named(const std::string& name, bool control = false) {
        if (app->Panel().IsOpen())
            if (Node* found = Find(*app->Panel().Open(), name, control)) return found;
        return app->Frame().CurrentScreenRoot()
                   ? Find(app->Frame().CurrentScreenRoot()->Rect(), name, control)
                   : nullptr;
    }
    // Presses the named control once it takes input; false when there is none.
    bool Press(const std::string& name, Node* under = nullptr) {
        Node* node = under ? Find(*under, name, true) : Named(name, true);
        auto* control = node ? node->GetComponent<UiControl>() : nullptr;
        if (!control) return false;
        for (int i = 0; i < 30 && !control->IsInteractable(); ++i) Frame();
        control->Activate();
        Frame();
        return true;
    }
    InputBar* Form() {
        if (!app->Panel().IsOpen()) return nullptr;
        std::vector<InputBar*> bars;
        app->Panel().Open()->GetComponentsInChildren(bars);
        return bars.empty() ? nullptr : bars.front();
    }
    std::string TextOf(const std::string& name) {
        Node* node = Named(name);
        auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
        return label ? label->Text() : std::string("<none>");
    }
};

class FriendsInviteEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        GamePreferences::UseStore(&sharedPreferences);
        backend::RegisterMatchRoutes(server, store);
        friendRoutes = std::make_unique<backend::FriendRoutes>(server);
        invites = std::make_unique<backend::InviteRoutes>(server, store);
        // Only friends may be invited, as the composed backend has it.
        invites->MayInvite = [this](const std::string& owner, const std::string& target) {
            return friendRoutes->AreFriends(owner, target);
        };
        server.Start();
        config = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                 nlohmann::json(server.SigningKeyPem()).dump() + "}";
        ann = SignedIn("Ann");
        bo = SignedIn("Bo");
    }
    void TearDown() override {
        devices.clear();
        server.Stop();
        GamePreferences::UseStore(nullptr);
    }

    Device* SignedIn(const std::string& name) {
        devices.push_back(std::make_unique<Device>(config));
        devices.back()->SignInLinked(server, name);
        return devices.back().get();
    }

    bool FramesUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            for (auto& device : devices) {
                device->Frame();
                if (autoPlay) PlayIfOwnTurn(*device->app->Match().Online());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    // Opens the friends section on a device and waits for its lists.
    void OpenFriends(Device& device) {
        const auto before = server.CountRequests("GET", "/api/v1/friends/requests");
        Friends(*device.app).ShowFriends();
        ASSERT_TRUE(
            FramesUntil([&] { return server.CountRequests("GET", "/api/v1/friends/requests") > before; }));
        ASSERT_TRUE(FramesUntil([&] { return device.Named("friends.add_by_id") != nullptr; }));
    }

    MemoryPreferenceStore sharedPreferences;
    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::unique_ptr<backend::FriendRoutes> friendRoutes;
    std::unique_ptr<backend::InviteRoutes> invites;
    std::string config;
    std::vector<std::unique_ptr<Device>> devices;
    Device* ann = nullptr;
    Device* bo = nullptr;
    bool autoPlay = false;
};

TEST_F(FriendsInviteEndToEnd, TwoPlayersBefriendOneInvitesTheOtherAndTheMatchIsPlayedToItsEnd) {
    // Ann cannot invite Bo before they are friends.
    bool friends = true;
    server.Exclusive([&] { friends = friendRoutes->AreFriends(ann->Account(), bo->Account()); });
    EXPECT_FALSE(friends);

    // Ann asks by Bo's id.
    OpenFriends(*ann);
    ASSERT_TRUE(ann->Press("friends.add_by_id"));
    InputBar* form = ann->Form();
    ASSERT_NE(form, nullptr);
    form->Field()->SetText(bo->Account());
    form->Action()->Activate();
    ASSERT_TRUE(
        FramesUntil([&] { return form->Feedback()->Text() == L::T("friends.request_sent").Resolve(); }));

    // Bo accepts from the request row; Ann is then on his list.
    OpenFriends(*bo);
    std::string requestId;
    server.Exclusive([&] {
        ASSERT_EQ(friendRoutes->requests.size(), 1u);
        requestId = friendRoutes->requests[0].id;
    });
    Node* request = bo->Named("Request " + requestId);
    ASSERT_NE(request, nullptr);
    ASSERT_TRUE(bo->Press("Accept", request));
    ASSERT_TRUE(FramesUntil([&] { return bo->Named("Friend " + ann->Account()) != nullptr; }));
    server.Exclusive([&] { friends = friendRoutes->AreFriends(ann->Account(), bo->Account()); });
    ASSERT_TRUE(friends);

    // Ann invites Bo from her friend row.
    OpenFriends(*ann);
    Node* row = nullptr;
    ASSERT_TRUE(FramesUntil([&] { return (row = ann->Named("Friend " + bo->Account())) != nullptr; }));
    ASSERT_TRUE(ann->Press("Invite friend", row));
    ASSERT_TRUE(FramesUntil([&] { return Invites(*ann->app).metaInvite && ann->Named("Invite code"); }));
    const std::string code = *Invites(*ann->app).metaInvite->code;
    bool addressed = false;
    server.Exclusive([&] {
        const auto* held = invites->Find(*Invites(*ann->app).metaInvite->id);
        addressed = held && held->target == bo->Account();
    });
    EXPECT_TRUE(addressed);
    // Back on the friends section, the held invitation is offered again.
    const auto held = Invites(*ann->app).metaInvite;
    OpenFriends(*ann);
    ASSERT_TRUE(ann->Press("friends.last_invite"));
    ASSERT_TRUE(ann->app->Panel().IsOpen());
    EXPECT_EQ(ann->app->Panel().Open()->Name(), "Invitation");
    EXPECT_EQ(Invites(*ann->app).metaInvite, held);
    EXPECT_EQ(ann->TextOf("Invite code"), code);

    // Bo joins with the code from Home's join sheet; the match opens on both devices.
    bo->app->Nav().ShowHomeScreen();
    ASSERT_TRUE(FramesUntil([&] { return bo->app->Frame().CurrentScreen() == ScreenId::Home; }));
    Invites(*bo->app).JoinInviteDialog();
    InputBar* join = bo->Form();
    ASSERT_NE(join, nullptr);
    join->Field()->SetText(code);
    join->Action()->Activate();
    ASSERT_TRUE(FramesUntil([&] { return bo->app->Match().Online()->HasMatch(); }));
    const std::string matchId = bo->app->Match().Online()->MatchId();
    ASSERT_TRUE(FramesUntil([&] { return ann->app->Match().Online()->HasMatch(); }, 30));
    EXPECT_EQ(ann->app->Match().Online()->MatchId(), matchId);
    EXPECT_EQ(ann->app->Frame().CurrentScreen(), ScreenId::Game);
    EXPECT_EQ(bo->app->Frame().CurrentScreen(), ScreenId::Game);
    // The sheet closed over Home as the match opened; the board takes the game's framing all the same.
    for (int i = 0; i < 30; ++i) bo->Frame();
    EXPECT_TRUE(HasGameFraming(*bo->app->Services().Board(), bo->scene, 1280, 720));

    // Played to its end by both, the dice verified on each side.
    autoPlay = true;
    ASSERT_TRUE(FramesUntil(
        [&] {
            return ann->app->Match().Online()->IsFinished() && bo->app->Match().Online()->IsFinished() &&
                   ann->app->Match().Online()->FinalRandomAuditComplete() &&
                   bo->app->Match().Online()->FinalRandomAuditComplete();
        },
        120));
    EXPECT_TRUE(ann->app->Match().Online()->FinalRandomVerified());
    EXPECT_TRUE(bo->app->Match().Online()->FinalRandomVerified());
    EXPECT_EQ(ann->app->Match().Online()->WinnerPlayerIndex(),
              bo->app->Match().Online()->WinnerPlayerIndex());
    std::string status;
    server.Exclusive([&] { status = store.Status(matchId); });
    EXPECT_EQ(status, "finished");
}

}  // namespace
}  // namespace velmo::testing
