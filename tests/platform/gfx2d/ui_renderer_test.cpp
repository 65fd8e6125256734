// Renders screens of the 2D layer through SDL's offscreen video driver (EGL on Mesa, no display
// server) and probes the pixels read back. The PNGs stay in the build tree for a person to look at.
#include "platform/gfx2d/ui_renderer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/fonts/font_library.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/scroll_view.h"
#include "platform/ui2d/text_label.h"
#include "platform/window/desktop_window.h"
#include "support/interface_fonts.h"

namespace velmo::platform {
namespace {

using ui2d::Canvas;
using ui2d::Node;

constexpr int Width = 960;
constexpr int Height = 540;

struct Pixel {
    int r, g, b, a;
};

class UiRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = DesktopWindow::Create(
            {.Title = "render test", .Width = Width, .Height = Height, .Hidden = true}, error);
        // No skip: a machine that cannot make the context must fail here, loudly.
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        if (auto missing = velmo::testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
        canvas.SetScreenSize(window->PixelWidth(), window->PixelHeight());
    }

    // Draws the canvas over a background and reads the frame back, top row first.
    void Draw(const std::string& name) {
        canvas.Update(0);
        renderer.Clear(0.1f, 0.1f, 0.12f, 1);
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        pixels = ReadFramebuffer(canvas.ScreenWidth(), canvas.ScreenHeight());
        ASSERT_TRUE(WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", canvas.ScreenWidth(),
                             canvas.ScreenHeight(), pixels));
    }

    // A pixel at screen coordinates from the bottom-left corner.
    Pixel At(int x, int y) const {
        const int row = canvas.ScreenHeight() - 1 - y;
        const std::size_t i =
            (static_cast<std::size_t>(row) * static_cast<std::size_t>(canvas.ScreenWidth()) +
             static_cast<std::size_t>(x)) *
            4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    // How many pixels of the screen rectangle differ clearly from the background.
    int Inked(const ui2d::Rect& area) const {
        int count = 0;
        for (int y = static_cast<int>(area.YMin()); y < static_cast<int>(area.YMax()); ++y)
            for (int x = static_cast<int>(area.XMin()); x < static_cast<int>(area.XMax()); ++x) {
                const Pixel p = At(x, y);
                if (std::abs(p.r - 26) + std::abs(p.g - 26) + std::abs(p.b - 31) > 60) ++count;
            }
        return count;
    }

    // A box placed from the canvas's top-left corner, y downward.
    Node& Box(Node& parent, const std::string& name, float x, float y, float w, float h) {
        Node& node = parent.CreateChild(name);
        node.SetAnchors({0, 1}, {0, 1});
        node.SetPivot({0.5f, 0.5f});
        node.SetAnchoredPosition({x + w / 2, -y - h / 2});
        node.SetSizeDelta({w, h});
        return node;
    }

    ui2d::TextLabel& Label(Node& parent, const std::string& name, const std::string& text, float x, float y,
                           float w, float h, FontFamily family, int weight, float size) {
        Node& node = Box(parent, name, x, y, w, h);
        auto& label = node.AddComponent<ui2d::TextLabel>();
        label.SetFont(family, weight);
        label.SetFontSize(size);
        label.SetColor({0.95f, 0.93f, 0.88f, 1});
        label.SetText(text);
        return label;
    }

    std::unique_ptr<DesktopWindow> window;
    UiRenderer renderer;
    Canvas canvas{velmo::testing::InterfaceFonts()};
    std::vector<std::uint8_t> pixels;
};

TEST_F(UiRendererTest, LabelsInBothLanguagesShapesAndAPictureLandWhereTheyAreLaidOut) {
    Node& root = canvas.Root();
    auto& title = Label(root, "Title", "Длинные нарды", 40, 30, 600, 70, FontFamily::Unbounded, 600, 48);
    title.SetAlignment(TextAlignH::Left, TextAlignV::Midline);
    Label(root, "English", "Long backgammon, played offline or online.", 40, 120, 800, 40,
          FontFamily::GolosText, 400, 28);
    auto& wrapped =
        Label(root, "Wrapped",
              "Каждый ход проверяется на устройстве: кости, позиции и подписи сверяются с правилами.", 40,
              180, 420, 120, FontFamily::GolosText, 500, 24);
    wrapped.SetWrap(true);

    // A plain red rectangle, a picture with four coloured quarters, and a clipped green bar.
    Node& red = Box(root, "Red", 600, 200, 120, 80);
    red.AddComponent<ui2d::Image>().SetColor({0.9f, 0.1f, 0.1f, 1});

    auto picture = std::make_shared<ui2d::Bitmap>();
    picture->Width = 2;
    picture->Height = 2;
    picture->Rgba = {255, 255, 0, 255, 0, 0, 255, 255, 0, 255, 255, 255, 255, 0, 255, 255};
    Node& pictureNode = Box(root, "Picture", 760, 200, 160, 160);
    pictureNode.AddComponent<ui2d::Image>().SetBitmap(picture);

    Node& mask = Box(root, "Mask", 40, 380, 300, 100);
    mask.AddComponent<ui2d::RectClip>();
    Node& bar = Box(mask, "Bar", -100, 20, 600, 60);  // reaches past the mask on both sides
    bar.AddComponent<ui2d::Image>().SetColor({0.1f, 0.8f, 0.2f, 1});

    Draw("labels_shapes_image");

    const float s = canvas.ScaleFactor();
    auto screen = [&](float x, float y) {
        return std::pair<int, int>(static_cast<int>(x * s), static_cast<int>((540 - y) * s));
    };
    // Text pixels are present where each label is laid out, and absent in the gap between lines.
    EXPECT_GT(Inked({40 * s, (540 - 100) * s, 560 * s, 70 * s}), 500);
    EXPECT_GT(Inked({40 * s, (540 - 160) * s, 600 * s, 40 * s}), 300);
    EXPECT_GT(Inked({40 * s, (540 - 300) * s, 420 * s, 120 * s}), 800);
    EXPECT_EQ(Inked({480 * s, (540 - 300) * s, 100 * s, 100 * s}), 0);
    // The rectangle and the picture's quarters (top-left yellow, top-right blue).
    auto [rx, ry] = screen(660, 240);
    EXPECT_GT(At(rx, ry).r, 200);
    EXPECT_LT(At(rx, ry).g, 60);
    auto [yx, yy] = screen(780, 220);
    EXPECT_GT(At(yx, yy).r, 200);
    EXPECT_GT(At(yx, yy).g, 200);
    auto [bx, by] = screen(900, 220);
    EXPECT_GT(At(bx, by).b, 200);
    EXPECT_LT(At(bx, by).r, 60);
    // The bar shows inside its mask and nowhere outside it.
    auto [inX, inY] = screen(190, 430);
    EXPECT_GT(At(inX, inY).g, 150);
    auto [leftX, leftY] = screen(20, 430);
    EXPECT_LT(At(leftX, leftY).g, 60);
    auto [rightX, rightY] = screen(400, 430);
    EXPECT_LT(At(rightX, rightY).g, 60);
}

TEST_F(UiRendererTest, AnAlphaGroupFadesEverythingUnderIt) {
    Node& group = Box(canvas.Root(), "Group", 100, 100, 200, 200);
    group.AddComponent<ui2d::AlphaGroup>().Alpha = 0.5f;
    Node& white = Box(group, "White", 0, 0, 200, 200);
    white.AddComponent<ui2d::Image>().SetColor({1, 1, 1, 1});
    Draw("alpha_group");
    const float s = canvas.ScaleFactor();
    const Pixel p = At(static_cast<int>(200 * s), static_cast<int>((540 - 200) * s));
    // Half of white over the dark background.
    EXPECT_NEAR(p.r, (255 + 26) / 2, 4);
}

TEST_F(UiRendererTest, AScrolledListDrawsOnlyInsideItsViewportAndAFieldShowsItsSelection) {
    Node& view = Box(canvas.Root(), "View", 40, 40, 400, 300);
    view.AddComponent<ui2d::RectClip>();
    view.AddComponent<ui2d::Image>().SetColor({0.2f, 0.2f, 0.25f, 1});
    Node& content = view.CreateChild("Content");
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 20 * 50});
    for (int i = 0; i < 20; ++i) {
        auto& row =
            Label(content, "Row", "Партия " + std::to_string(i + 1) + " · game " + std::to_string(i + 1), 16,
                  static_cast<float>(i) * 50, 360, 50, FontFamily::GolosText, 500, 26);
        row.SetAlignment(TextAlignH::Left, TextAlignV::Midline);
    }
    auto& scroll = view.AddComponent<ui2d::ScrollView>();
    scroll.SetContent(&content);
    scroll.SetPosition(125);  // row 3 is cut by the top edge

    Node& input = Box(canvas.Root(), "Input", 500, 60, 420, 56);
    input.AddComponent<ui2d::Image>().SetColor({0.95f, 0.93f, 0.88f, 1});
    auto& field = input.AddComponent<ui2d::InputField>();
    Node& viewport = input.CreateChild("Text viewport");
    viewport.SetAnchors({0, 0}, {1, 1});
    viewport.SetSizeDelta({-24, -16});
    viewport.AddComponent<ui2d::RectClip>();
    Node& textNode = viewport.CreateChild("Text");
    textNode.SetAnchors({0, 0}, {1, 1});
    textNode.SetSizeDelta({0, 0});
    auto& text = textNode.AddComponent<ui2d::TextLabel>();
    text.SetFontSize(24);
    text.SetColor({0.1f, 0.1f, 0.1f, 1});
    text.SetAlignment(TextAlignH::Left, TextAlignV::Middle);
    field.SetTextComponent(&text);
    field.SelectionColor = {0.2f, 0.4f, 1.0f, 0.35f};
    field.SetText("игрок@example.com");
    canvas.SetSelected(&input);
    field.SetSelection(0, 5);

    Draw("scroll_and_field");
    const float s = canvas.ScaleFactor();
    // Rows show inside the viewport and nothing of them above or below it.
    EXPECT_GT(Inked({60 * s, (540 - 330) * s, 380 * s, 280 * s}), 2000);
    EXPECT_EQ(Inked({40 * s, (540 - 38) * s, 400 * s, 30 * s}), 0);
    EXPECT_EQ(Inked({40 * s, (540 - 380) * s, 400 * s, 36 * s}), 0);
    // The selection tints the field's first characters blue; the rest of the field stays light.
    const auto& laid = text.Layout();
    const float selectionMiddle = 500 + 12 + (laid.Carets[0].X + laid.Carets[5].X) / 2;
    const Pixel selected = At(static_cast<int>(selectionMiddle * s), static_cast<int>((540 - 88) * s));
    EXPECT_GT(selected.b, selected.r + 40);
    const Pixel plain = At(static_cast<int>(910 * s), static_cast<int>((540 - 88) * s));
    EXPECT_GT(plain.r, 200);
}

}  // namespace
}  // namespace velmo::platform
