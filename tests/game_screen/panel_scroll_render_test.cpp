// The game panel's scrolling drawn through SDL's offscreen driver at 1280x720 and 1920x1080: the
// precision panel with every row it can hold (points, bear-off, another checker, the dice) and the game
// menu. Their last control is either inside the viewport or the viewport shows its "more below" cue
// (a fade and an arrow in the disc's ink) and the wheel brings the control in, after which the cue
// goes. A panel whose content fits shows no cue. The PNGs stay in the build tree (screens/).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "game/auto_turn_finish.h"
#include "game_screen_fixture.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/window/desktop_window.h"
#include "game/scripted_session.h"
#include "shell/game_panel.h"
#include "ui/game_preferences.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

struct Size {
    int Width, Height;
};
enum class Panel { Precision, Menu };
using Case = std::tuple<Size, Panel>;

class PanelScrollRender : public GameScreenFixture, public ::testing::WithParamInterface<Case> {
protected:
    void SetUp() override {
        const Size size = std::get<0>(GetParam());
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "panel", .Width = size.Width, .Height = size.Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = size.Width;
        device.Height = size.Height;
        device.Safe = {0, 0, static_cast<float>(size.Width), static_cast<float>(size.Height)};
        GameScreenFixture::SetUp();
    }
    void TearDown() override {
        if (app) {
            app->Match().Clear();
            app->Nav().ShowHomeScreen();
            if (app->Match().AutoFinish()) app->Match().AutoFinish()->Bind(nullptr, nullptr, nullptr);
        }
        GameScreenFixture::TearDown();
    }

    static std::shared_ptr<BoardSnapshot> Selected(std::vector<int> destinations, bool bearOff) {
        auto snapshot = std::make_shared<BoardSnapshot>();
        snapshot->InputEnabled = true;
        snapshot->Sources = {11, 2, 5};
        snapshot->SelectedPoint = 5;
        snapshot->Destinations = std::move(destinations);
        snapshot->CanBearOff = bearOff;
        snapshot->AvailableDice = {5};
        snapshot->FirstDie = 6;
        snapshot->SecondDie = 5;
        return snapshot;
    }
    void Open(Panel panel, BoardSnapshotPtr snapshot) {
        GamePreferences::SetPrecisionInput(panel == Panel::Precision);
        session.Confirmable = false;
        session.Current = std::move(snapshot);
        app->Match().Bind(&session);
        app->Nav().ShowGame();
        if (panel == Panel::Menu) app->Nav().ShowGameMenu();
        for (int i = 0; i < 30; ++i) Frame();
    }
    void Draw(const std::string& name) {
        const Size size = std::get<0>(GetParam());
        renderer.Clear(0.1f, 0.3f, 0.2f, 1);
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(size.Width, size.Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", size.Width,
                                       size.Height, pixels));
    }
    // The colour at screen coordinates (y up, as the canvas's rects).
    std::array<int, 3> At(float x, float y) const {
        const Size size = std::get<0>(GetParam());
        const int xx = std::clamp(static_cast<int>(x), 0, size.Width - 1);
        const int yy = std::clamp(size.Height - 1 - static_cast<int>(y), 0, size.Height - 1);
        const std::size_t i = (static_cast<std::size_t>(yy) * size.Width + static_cast<std::size_t>(xx)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static int Distance(const std::array<int, 3>& a, const UiColor& c) {
        const auto b = platform::ui2d::ToRgba8(c);
        return std::abs(a[0] - b.R) + std::abs(a[1] - b.G) + std::abs(a[2] - b.B);
    }
    Node* Viewport() { return Named("Game panel viewport"); }
    bool Inside(Node& node) {
        canvas.ForceLayout();
        const auto v = Viewport()->ScreenRect();
        const auto r = node.ScreenRect();
        return r.YMin() >= v.YMin() - 0.5f && r.YMax() <= v.YMax() + 0.5f;
    }
    bool CueShowing() {
        Node* cue = Named("More below");
        return cue && cue->ActiveInHierarchy();
    }
    std::string Name(const std::string& what) const {
        const Size size = std::get<0>(GetParam());
        return what + "_" + (std::get<1>(GetParam()) == Panel::Precision ? "precision" : "menu") + "_" +
               std::to_string(size.Width) + "x" + std::to_string(size.Height);
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    std::vector<std::uint8_t> pixels;
    ScriptedSession session;
};

TEST_P(PanelScrollRender, LastControlIsShownOrCuedAndScrolledTo) {
    const Panel panel = std::get<1>(GetParam());
    // Many destinations fill the precision panel's grid above bear-off, another checker and the dice.
    Open(panel, Selected({10, 0, 14, 16, 18, 20, 22, 23}, true));
    ASSERT_NE(app->Panel().Open(), nullptr);
    const std::string lastName = panel == Panel::Precision ? "Precise die B" : "Restart match";
    Node* last = Named(lastName);
    ASSERT_NE(last, nullptr);
    Draw(Name("panel_scroll_top"));
    if (HasFatalFailure()) return;
    if (Inside(*last)) {
        EXPECT_FALSE(CueShowing()) << "the content is all in view";
        return;
    }
    // Hidden below: the cue says so, its arrow drawn in the disc's ink over the fade.
    ASSERT_TRUE(CueShowing()) << lastName << " lies below the viewport with no cue";
    Node* arrow = Named("More below arrow");
    ASSERT_NE(arrow, nullptr);
    canvas.ForceLayout();
    const auto a = arrow->ScreenRect();
    const UiPalette& palette = UiTheme::Palette();
    EXPECT_LT(Distance(At(a.X + a.Width / 2, a.Y + a.Height / 2), palette[UiRole::OnWall]), 90);
    // The wheel over the viewport brings the last control in; the cue then goes.
    const auto v = Viewport()->ScreenRect();
    for (int i = 0; i < 40 && !Inside(*last); ++i) {
        platform::InputEvent wheel;
        wheel.Kind = platform::InputKind::Wheel;
        wheel.X = v.X + v.Width / 2;
        wheel.Y = v.Y + v.Height / 2;
        wheel.WheelY = -1;
        canvas.HandleInput(wheel);
        Frame();
    }
    Frame();
    EXPECT_TRUE(Inside(*last)) << lastName << " is not reached by scrolling";
    EXPECT_FALSE(CueShowing()) << "the cue stays at the content's end";
    Draw(Name("panel_scroll_end"));
}

TEST_P(PanelScrollRender, ContentThatFitsHasNoCue) {
    // The precision panel with two sources (one row of points); the menu of a game on this device,
    // whose five rows fit both windows.
    const Panel panel = std::get<1>(GetParam());
    auto snapshot = Selected({}, false);
    snapshot->SelectedPoint = -1;
    snapshot->Sources = {11, 2};
    Open(panel, snapshot);
    Node* last = Named(panel == Panel::Precision ? "Choose point 2" : "Restart match");
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(Inside(*last));
    EXPECT_FALSE(CueShowing());
}

INSTANTIATE_TEST_SUITE_P(Sizes, PanelScrollRender,
                         ::testing::Combine(::testing::Values(Size{1280, 720}, Size{1920, 1080}),
                                            ::testing::Values(Panel::Precision, Panel::Menu)),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             const Size s = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param) == Panel::Precision ? "Precision"
                                                                                            : "Menu") +
                                    std::to_string(s.Width) + "x" + std::to_string(s.Height);
                         });

}  // namespace
}  // namespace velmo::testing
