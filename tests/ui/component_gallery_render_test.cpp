// Both gallery pages drawn through SDL's offscreen driver in all five skins, read back and probed at
// documented spots of the sheet and the controls page; the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/interface_fonts.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/window/desktop_window.h"
#include "ui/component_specimen.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/keyboard_occlusion.h"
#include "ui/segmented.h"
#include "ui/skin_names.h"
#include "ui/soft_keyboard_bridge.h"
#include "ui/touch_surface.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using testing::SkinName;

using platform::ui2d::Node;

constexpr int Width = 640;
constexpr int Height = 360;

struct Pixel {
    int r, g, b;
};

class GalleryRenderTest : public ::testing::TestWithParam<BoardSkin> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "gallery", .Width = Width, .Height = Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = Width;
        device.Height = Height;
        device.Safe = {0, 0, Width, Height};
        device.DensityQuery = [] { return 1.0f; };
        UiFactory::UseDevice(&device);
        TouchSurface::ForgetDensity();
        UiTheme::Set(GetParam());
        canvas.SetClock(&clock);
        canvas.SetScreenSize(Width, Height);
        root = &canvas.Root().CreateChild("Screen");
        root->SetAnchors({0, 0}, {1, 1});
        root->SetSizeDelta({0, 0});
    }
    void TearDown() override {
        UiFactory::UseDevice(nullptr);
        UiTheme::Set(BoardSkin::Solstice);
    }

    void Draw(const std::string& name) {
        for (int i = 0; i < 3; ++i) {
            clock.BeginFrame();
            canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        }
        renderer.Clear(1, 0, 1, 1);  // magenta shows anything left undrawn
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(platform::WritePng(
            std::string(VELMO_TEST_OUTPUT) + "/" + name + "_" + SkinName(GetParam()) + ".png", Width, Height,
            pixels));
    }
    // A pixel at a point given in units of `space` wide from the top-left corner, y downward.
    Pixel At(float x, float y, float spaceWidth) const {
        const float s = static_cast<float>(Width) / spaceWidth;
        const int px = static_cast<int>(x * s), row = static_cast<int>(y * s);
        const std::size_t i = (static_cast<std::size_t>(row) * Width + static_cast<std::size_t>(px)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    static Pixel Of(UiRole role) {
        const UiColor& c = UiTheme::Palette()[role];
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                static_cast<int>(c.b * 255 + 0.5f)};
    }
    static Pixel Of(const UiColor& c) {
        return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                static_cast<int>(c.b * 255 + 0.5f)};
    }
    static int Distance(Pixel a, Pixel b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    }
    // How many pixels in a box (same units as At) differ clearly from the colour.
    int Differing(float x, float y, float w, float h, float spaceWidth, Pixel colour) const {
        int count = 0;
        for (float v = y; v < y + h; v += 1)
            for (float u = x; u < x + w; u += 1)
                if (Distance(At(u, v, spaceWidth), colour) > 60) ++count;
        return count;
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    platform::FakeDevice device;
    platform::FakeClock clock{0.016};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    Node* root = nullptr;
    std::vector<std::uint8_t> pixels;
};

constexpr float Sheet = ComponentSpecimen::SheetWidth;

TEST_P(GalleryRenderTest, TheReferenceSheetShowsEveryPartAtItsPlace) {
    ComponentSpecimen::Build(*root);
    Draw("gallery_reference_08");
    // Paper in the right margin; nothing is left undrawn.
    EXPECT_LT(Distance(At(1262, 400, Sheet), Of(UiRole::Paper)), 12);
    EXPECT_LT(Distance(At(1262, 700, Sheet), Of(UiRole::Paper)), 12);
    // The wall behind the pucks (flat except on Prism), and the unavailable puck shows the wall
    // through its outline.
    if (GetParam() != BoardSkin::Prism) {
        EXPECT_LT(Distance(At(590, 100, Sheet), Of(UiRole::Wall)), 12);
        EXPECT_LT(Distance(At(118, 210, Sheet), Of(UiRole::Wall)), 12);
    }
    // A ready puck's face, below its check mark.
    EXPECT_LT(Distance(At(238, 218, Sheet), Of(UiRole::OnWall)), 12);
    // The light checker and the board sample in the sheet's board colours.
    EXPECT_LT(Distance(At(104, 430, Sheet), Of(ComponentSpecimen::BoardColor("white"))), 16);
    EXPECT_LT(Distance(At(596, 356, Sheet), Of(ComponentSpecimen::BoardColor("field"))), 12);
    // The primary capsule's accent, the switch that is on and the selector's first choice.
    EXPECT_LT(Distance(At(596, 640, Sheet), Of(UiRole::Accent)), 12);
    EXPECT_LT(Distance(At(292, 658, Sheet), Of(UiRole::Accent)), 12);
    EXPECT_LT(Distance(At(395, 590, Sheet), Of(UiRole::Accent)), 12);
    // The switch that is off is open inside its outline.
    EXPECT_LT(Distance(At(258, 658, Sheet), Of(UiRole::Paper)), 12);
    // Texts are drawn: the title and the typefaces line.
    EXPECT_GT(Differing(48, 44, 200, 30, Sheet, Of(UiRole::Paper)), 40);
    EXPECT_GT(Differing(648, 510, 300, 20, Sheet, Of(UiRole::Paper)), 40);
}

TEST_P(GalleryRenderTest, TheControlsPageLaysItsControlsOutAcrossTheSafeArea) {
    ComponentSpecimen& page = ComponentSpecimen::BuildInputState(*root, device);
    Draw("gallery_controls");
    constexpr float Canvas = 960;  // canvas units across at this aspect
    EXPECT_LT(Distance(At(930, 300, Canvas), Of(UiRole::Paper)), 12);
    // The switch sits 44 in from the right of the content (912 wide, 24 in): its track near the left.
    EXPECT_LT(Distance(At(875, 347, Canvas), Of(UiRole::Accent)), 12);
    // The level selector, right-aligned in 450, shows its highlight on the middle choice.
    EXPECT_LT(Distance(At(486 + 150 + 10, 442, Canvas), Of(UiRole::Accent)), 12);
    // The input bar's accent underline runs across its field, 32 above the bar's bottom.
    EXPECT_LT(Distance(At(300, 12 + 160 + 80, Canvas), Of(UiRole::Accent)), 40);
    // The heading is drawn.
    EXPECT_GT(Differing(24, 104, 300, 40, Canvas, Of(UiRole::Paper)), 100);

    // Scrolled down by 200: the theme chooser's highlight on the current theme's third.
    auto* scroll = root->Find("Safe area/Controls scroll")->GetComponent<platform::ui2d::ScrollView>();
    ASSERT_NE(scroll, nullptr);
    scroll->SetPosition(200);
    Draw("gallery_controls_scrolled");
    const int index = ComponentSpecimen::ThemeIndex();
    EXPECT_EQ(page.ThemeChooser()->SelectedIndex(), index);
    EXPECT_LT(
        Distance(At(486 + 150.0f * static_cast<float>(index) + 10, 548 - 200, Canvas), Of(UiRole::Accent)),
        12);
}

TEST_P(GalleryRenderTest, WithTheKeyboardUpTheNameFieldMakesRoomForItsDock) {
    SoftKeyboardBridge noBridge{nullptr, nullptr, nullptr};  // the device's keyboard rectangle answers
    KeyboardOcclusion occlusion(clock, device, noBridge);
    KeyboardOcclusion::Use(&occlusion);
    device.KeyboardVisible = true;
    device.KeyboardArea = {0, 0, Width, 150};
    ComponentSpecimen& page = ComponentSpecimen::BuildInputState(*root, device);
    page.Input()->Field()->ActivateInputField();
    Draw("gallery_controls_keyboard");
    KeyboardOcclusion::Use(nullptr);
    constexpr float Canvas = 960;
    // The dock fills the 188 units freed at the field's right (its edge was at 732), 72 high.
    EXPECT_LT(Distance(At(565, 208, Canvas), Of(UiRole::Accent)), 12);
    // The action capsule beside it is hidden while the dock shows.
    EXPECT_LT(Distance(At(900, 208, Canvas), Of(UiRole::Paper)), 12);
    // The viewport ends 8 above the keyboard (225 units): below it the page shows only paper.
    EXPECT_EQ(Differing(24, 540 - 225 + 4, 900, 200, Canvas, Of(UiRole::Paper)), 0);
}

INSTANTIATE_TEST_SUITE_P(Skins, GalleryRenderTest,
                         ::testing::Values(BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                                           BoardSkin::Obsidian, BoardSkin::Celadon),
                         [](const auto& info) { return std::string(SkinName(info.param)); });

}  // namespace
}  // namespace velmo
