// A section screen and a game panel drawn through SDL's offscreen driver (the 2D layer only) and
// probed: the rail is the wall's colour beside the paper page, and the sun disc covers the panel's
// side. The PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <cstdlib>

#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/section_page.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

class ShellRenderTest : public AppFixture {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        device.Width = 640;
        device.Height = 360;
        device.Safe = {0, 0, 640, 360};
        AppFixture::SetUp();
        if (IsSkipped()) return;
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "shell", .Width = 640, .Height = 360, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        Create();
        Frame();
        Frame();
    }
    void Draw(const std::string& name) {
        for (int i = 0; i < 20; ++i) Frame();  // past the screen's fade-in
        renderer.Clear(1, 0, 1, 1);
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(640, 360);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT_ROOT) + "/shell_" + name + ".png", 640,
                                       360, pixels));
    }
    // The pixel at (x, y) pixels from the top-left.
    std::array<int, 3> At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static std::array<int, 3> Of(UiRole role) {
        const UiColor& c = UiTheme::Palette()[role];
        return {static_cast<int>(std::lround(c.r * 255)), static_cast<int>(std::lround(c.g * 255)),
                static_cast<int>(std::lround(c.b * 255))};
    }
    static bool Near(std::array<int, 3> a, std::array<int, 3> b, int tolerance = 12) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > tolerance) return false;
        return true;
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::vector<std::uint8_t> pixels;
};

TEST_F(ShellRenderTest, SectionScreen) {
    app->Section().BeginMeta(ScreenId::Profile, L::Raw("Profile"), {}, true);
    app->Section().MetaText(std::string("Rows of a section screen, stacked with gaps."), 30, true);
    app->Section().MetaButton(L::T("common.retry"), {}, true);
    Draw("section_profile");
    EXPECT_TRUE(Near(At(4, 200), Of(UiRole::Wall))) << "rail";
    EXPECT_TRUE(Near(At(600, 340), Of(UiRole::Paper))) << "page";
}

TEST_F(ShellRenderTest, GamePanel) {
    app->Frame().NewScreen(ScreenId::Friends);
    app->Panel().OpenGamePanel(L::Raw("Invite a friend"), L::Raw("Share the code"), false, true);
    app->Panel().GamePanelAction("Invite", L::Raw("Invite"), {}, true, 0);
    app->Panel().GamePanelToggle(
        "Sound", L::Raw("Sound"), true, [](bool) {}, 0);
    app->Panel().GamePanelRow("Rules", L::Raw("Rules"), {}, app->Panel().GamePanelTarget());
    app->Panel().FinishGamePanel(2 * app->Panel().GamePanelTarget());
    Draw("game_panel");
    // The disc rises from the right edge; the far left shows the page through the backdrop.
    EXPECT_FALSE(Near(At(630, 180), At(10, 180), 20));
    EXPECT_TRUE(Near(At(630, 180), Of(UiRole::Wall), 40)) << "disc";
}

}  // namespace
}  // namespace velmo::testing
