// The rematch views drawn through SDL's offscreen driver: the result card before and after the
// opponent's invitation, the invitation presented on Home, and the offering player's waiting
// dialog. The PNGs stay in the build tree (screens/).
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "game_screen/game_screen.h"
#include "game_screen/rematch_dialog.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rematch_fixture.h"

namespace velmo::testing {
namespace {

// The phone's rematch dialog, with the coordinator it started.
RematchDialog& RematchOf(VelmoApp& app) {
    return GameAppScreens::Of(app).Game().Rematch();
}

constexpr int W = 640;
constexpr int H = 360;

class RematchRender : public RematchFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "rematch", .Width = W, .Height = H, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        RematchFixture::SetUp();
        if (IsSkipped()) return;
        // Both phones at the drawn size.
        a.reset();
        b.reset();
        a = TurnOn(diskA, accountA, W, H);
        b = TurnOn(diskB, accountB, W, H);
    }
    // Draws the phone's interface over a plain board colour; the number of colours in the right half
    // (where the panel sits) tells a drawn panel from an empty screen.
    std::size_t Draw(Phone& phone, const std::string& name) {
        phone.canvas.ForceLayout();
        renderer.Clear(0.1f, 0.3f, 0.2f, 1);
        renderer.Render(phone.canvas.BuildDrawList(), phone.canvas.Atlas());
        const auto pixels = platform::ReadFramebuffer(W, H);
        EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", W, H, pixels));
        std::set<std::uint32_t> colours;
        for (int y = 0; y < H; y += 2)
            for (int x = W / 2; x < W; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * W + static_cast<std::size_t>(x)) * 4;
                colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
            }
        return colours.size();
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
};

TEST_F(RematchRender, TheResultCardTheHomeInvitationAndTheWaitingDialog) {
    PlayFinishedMatch();
    const std::string rematch = L::T("social.rematch").Resolve();
    const std::string received = L::T("social.rematch_received").Resolve();
    RunFor(10);  // the card's fade-in
    ASSERT_TRUE(RunUntil([&] { return RematchOf(*a->app).rematches && a->TextOf("Play again") == rematch; }));
    EXPECT_GT(Draw(*a, "rematch_card_offer"), 40u);

    // B invites: A's card relabels its rematch button.
    bool offered = false;
    RematchOf(*b->app).rematches->Offer(
        source, [&](std::optional<SocialRematchState> state, UiText) { offered = state.has_value(); });
    ASSERT_TRUE(RunUntil([&] { return offered && a->TextOf("Play again") == received; }));
    EXPECT_GT(Draw(*a, "rematch_card_received"), 40u);

    // A goes Home, where the invitation is presented.
    a->app->Nav().ShowHomeScreen();
    ASSERT_TRUE(RunUntil([&] { return a->Usable("Rematch action"); }));
    EXPECT_EQ(a->app->Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_EQ(a->TextOf("Rematch status"), L::T("social.rematch_incoming").Resolve());
    EXPECT_GT(Draw(*a, "rematch_home_incoming"), 40u);

    // B's own view of its offer.
    RematchOf(*b->app).ShowRematch(source);
    ASSERT_TRUE(RunUntil(
        [&] { return b->TextOf("Rematch status") == L::T("social.rematch_waiting_detail").Resolve(); }));
    EXPECT_GT(Draw(*b, "rematch_dialog_waiting"), 40u);
}

}  // namespace
}  // namespace velmo::testing
