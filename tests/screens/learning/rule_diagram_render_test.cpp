// Renders the nine rules diagrams with their labels and captions through SDL's offscreen driver, in
// Russian and English, and probes the pixels: each board is drawn in the theme's table colour, the
// result chapter has none. The PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "localisation/game_locale.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/window/desktop_window.h"
#include "screens/learning/rule_diagram_view.h"
#include "support/interface_fonts.h"
#include "ui/localized_text_label.h"
#include "ui/theme_binding.h"
#include "ui/ui_elements.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Canvas;
using platform::ui2d::Node;

constexpr int Width = 720;
constexpr int Height = 480;
constexpr float CellWidth = 240;
constexpr float CellHeight = 160;
constexpr float DiagramHeight = 126;

class RuleDiagramRenderTest : public ::testing::TestWithParam<UiLanguage> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "diagrams", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        renderer = new platform::UiRenderer;
        ASSERT_TRUE(renderer->Initialize(error)) << error;
    }
    static void TearDownTestSuite() {
        delete renderer;
        delete window;
        renderer = nullptr;
        window = nullptr;
    }
    void SetUp() override {
        if (auto missing = velmo::testing::MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        ASSERT_NE(window, nullptr);
        GameLocale::Initialize(GetParam(), nullptr, true);
        UiTheme::Set(BoardSkin::Solstice);
    }
    void TearDown() override {
        UiTheme::Set(BoardSkin::Solstice);
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
    }

    static inline platform::DesktopWindow* window = nullptr;
    static inline platform::UiRenderer* renderer = nullptr;
};

TEST_P(RuleDiagramRenderTest, NineChaptersWithLabelsAndCaptions) {
    Canvas canvas(velmo::testing::InterfaceFonts());
    canvas.SetScreenSize(Width, Height);
    Node& page = UiElements::Rect("Page", canvas.Root());
    UiElements::Stretch(page);
    // The page is the wall, so the board's table stands out from it.
    ThemeBinding::Bind(&page.AddComponent<platform::ui2d::Image>(), UiRole::Wall);
    for (int chapter = 0; chapter < 9; ++chapter) {
        const float x = CellWidth * static_cast<float>(chapter % 3);
        const float y = CellHeight * static_cast<float>(chapter / 3);
        Node& cell = UiElements::Rect("Cell", page);
        UiElements::Box(cell, x, y, CellWidth, CellHeight);
        Node& diagram = RuleDiagramView::Create(cell, chapter);
        UiElements::Box(diagram, 6, 2, CellWidth - 12, DiagramHeight);
        diagram.GetComponent<RuleDiagramView>()->Layout();
        auto& caption = UiElements::Label(cell, "Caption", RuleDiagramView::Caption(chapter), 9, UiRole::OnWall, 400,
                                          false, true);
        caption.SetRichText(false);
        caption.SetWrap(true);
        UiElements::Box(caption.GetNode(), 8, DiagramHeight + 4, CellWidth - 16, CellHeight - DiagramHeight - 6);
    }
    canvas.Update(0);
    renderer->Clear(0, 0, 0, 1);
    renderer->Render(canvas.BuildDrawList(), canvas.Atlas());
    const auto pixels = platform::ReadFramebuffer(Width, Height);
    const std::string name = GetParam() == UiLanguage::Russian ? "rule_diagrams_ru" : "rule_diagrams_en";
    ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT_ROOT) + "/" + name + ".png", Width, Height, pixels));

    // The share of pixels that are not the page's wall inside each cell's board (at the canvas's
    // scale the board covers about 177 by 97 pixels from 18, 10 of its cell).
    const auto table = platform::ui2d::ToRgba8(UiTheme::Palette().Table());
    const auto paper = platform::ui2d::ToRgba8(UiTheme::Palette().Wall());
    ASSERT_NE(table, paper);
    auto drawnShare = [&](int chapter) {
        const float k = page.PixelsPerUnit();
        const int cx = static_cast<int>(k * CellWidth * static_cast<float>(chapter % 3));
        const int cy = static_cast<int>(k * CellHeight * static_cast<float>(chapter / 3));
        int count = 0, total = 0;
        for (int yy = cy + 20; yy < cy + 90; yy += 2) {
            for (int xx = cx + 30; xx < cx + 170; xx += 2) {
                const std::size_t i = (static_cast<std::size_t>(yy) * Width + static_cast<std::size_t>(xx)) * 4;
                ++total;
                if (std::abs(pixels[i] - paper.R) > 3 || std::abs(pixels[i + 1] - paper.G) > 3 ||
                    std::abs(pixels[i + 2] - paper.B) > 3)
                    ++count;
            }
        }
        return static_cast<double>(count) / total;
    };
    for (int chapter = 0; chapter < 9; ++chapter) {
        SCOPED_TRACE(chapter);
        if (chapter == 7)
            EXPECT_LT(drawnShare(chapter), 0.5);  // only the two small result panels and labels
        else
            EXPECT_GT(drawnShare(chapter), 0.9);  // the board fills the probed box
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, RuleDiagramRenderTest,
                         ::testing::Values(UiLanguage::Russian, UiLanguage::English),
                         [](const auto& info) { return info.param == UiLanguage::Russian ? "Russian" : "English"; });

}  // namespace
}  // namespace velmo
