// The invitation sheets on the app object against the test backend over loopback, drawn through
// SDL's offscreen driver in both languages: creating, the invitation with its code, a failed
// creation, the join form with a refusal, the caption when a friend joins, and a creation refused
// while the player's own game goes on. The PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/invite_routes.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/node.h"
#include "platform/window/desktop_window.h"
#include "screens/social/friend_invites.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/primary_capsule.h"

namespace velmo::testing {
namespace {

// The friends, invitation and blocked-player screens of an app object.
FriendInvites& Invites(VelmoApp& app) {
    return VelmoScreens::Of(app).Invites();
}

constexpr int Width = 640;
constexpr int Height = 360;

class FriendInvitesRender : public AppFixture, public ::testing::WithParamInterface<UiLanguage> {
protected:
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        backend::RegisterMatchRoutes(server, store);
        invites = std::make_unique<backend::InviteRoutes>(server, store);
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})";
        AppFixture::SetUp();
        if (IsSkipped()) return;
        GameLocale::SetLanguage(GetParam());
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "invites", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        Create();
        Frame();
        Frame();
        SessionReply session;
        server.Exclusive([&] {
            session = server.Auth().CreateGuest();
            server.Auth().FindAccount(*session.account->id)->linked = true;
            friendSession = server.Auth().CreateGuest();
        });
        session.account->linked = true;
        app->Services().Api()->Adopt(session, false);
    }
    void TearDown() override {
        if (app) app->Match().Clear();
        AppFixture::TearDown();
        server.Stop();
        GameLocale::SetLanguage(UiLanguage::English);
    }

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return true;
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
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        auto pixels = platform::ReadFramebuffer(Width, Height);
        std::set<std::uint32_t> colours;
        std::size_t clear = 0;
        for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
            colours.insert(pixels[i] << 24 | pixels[i + 1] << 16 | pixels[i + 2] << 8 | pixels[i + 3]);
            clear += pixels[i] == 255 && pixels[i + 1] == 0 && pixels[i + 2] == 255;
        }
        EXPECT_GT(colours.size(), 40u) << name;  // text and shapes, not a blank frame
        EXPECT_LT(clear, pixels.size() / 4) << name;
        const std::string language = GetParam() == UiLanguage::English ? "en" : "ru";
        ASSERT_TRUE(platform::WritePng(
            std::string(VELMO_TEST_OUTPUT_ROOT) + "/invites_" + name + "_" + language + ".png", Width, Height,
            pixels));
    }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::unique_ptr<backend::InviteRoutes> invites;
    SessionReply friendSession;
    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
};

TEST_P(FriendInvitesRender, TheInvitationSheetsAndTheCaption) {
    // A refused creation offers retry and close.
    server.Script("POST", "/api/v1/invites", backend::ScriptedReply{.status = 503});
    Invites(*app).CreateInvite(*friendSession.account->id);
    ASSERT_TRUE(RunUntil([&] { return Named(app->Panel().Open(), "Retry invitation") != nullptr; }));
    Draw("creation_failed");

    // Creating: the answer waits so the first sheet can be drawn.
    server.Script("POST", "/api/v1/invites", backend::ScriptedReply{.delaySeconds = 2, .passThrough = true});
    Invites(*app).CreateInvite(std::nullopt);
    Draw("creating", 3);
    ASSERT_TRUE(RunUntil([&] { return Named(app->Panel().Open(), "Invite code") != nullptr; }));
    Draw("invitation");

    // The join form with a refused code.
    Invites(*app).JoinInviteDialog();
    InputBar* bar = BarUnder(app->Panel().Open());
    ASSERT_NE(bar, nullptr);
    Draw("join");
    bar->Field()->SetText("IO01");
    bar->Action()->Activate();
    Draw("join_refused");

    // A friend joins the held invitation while the player is on Home: the caption above it.
    app->Panel().CloseDialog();
    ASSERT_TRUE(Invites(*app).metaInvite);
    server.Exclusive([&] {
        auto* held = invites->Find(*Invites(*app).metaInvite->id);
        held->matchId = store.Create(held->owner, *friendSession.account->id, false);
        held->status = "joined";
    });
    ASSERT_TRUE(RunUntil([&] { return Named(app->Frame().SafeRoot().Get(), "Friend joined") != nullptr; }));
    Draw("friend_joined", 30);
    ASSERT_TRUE(RunUntil([&] { return app->Match().Online()->HasMatch(); }));

    // Another invitation while that game goes on: the sheet leads back to the game.
    ASSERT_FALSE(app->Match().Online()->IsFinished());
    app->Nav().ShowHomeScreen();
    Invites(*app).CreateInvite(std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return Named(app->Panel().Open(), "Return to game") != nullptr; }));
    EXPECT_EQ(Named(app->Panel().Open(), "Retry invitation"), nullptr);
    Draw("creation_during_a_game");
}

INSTANTIATE_TEST_SUITE_P(Languages, FriendInvitesRender,
                         ::testing::Values(UiLanguage::English, UiLanguage::Russian), [](const auto& info) {
                             return info.param == UiLanguage::English ? "English" : "Russian";
                         });

}  // namespace
}  // namespace velmo::testing
