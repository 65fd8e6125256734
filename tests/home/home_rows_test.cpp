// The home menu's rows in windows of every shape and in both languages, drawn through SDL's
// offscreen driver (PNGs in the build tree): the four mode rows share one form and one size, each
// text keeps to one line, a label beside its detail shares its baseline and stands level with its
// ring, and the lessons and the collection are set at one size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "home/home_screen_layout.h"
#include "home/rules/game_start_rules.h"
#include "localisation/game_locale.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/canvas.h"
#include "platform/window/desktop_window.h"
#include "support/interface_fonts.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"
#include "ui/touch_surface.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Node;

// One window shape to test. Name ends up both in the GoogleTest case name and in the PNG's file
// name, so it must be unique and hold only letters and digits.
struct RowsWindow {
    const char* Name;
    int Width, Height;
    float LeftInset;  // a cutout on the left edge, in pixels
    UiLanguage Language;
};
// GoogleTest finds this by argument-dependent lookup and prints the name in its messages in place
// of the struct's raw bytes.
void PrintTo(const RowsWindow& w, std::ostream* out) {
    *out << w.Name;
}

// A laid-out text in screen pixels (y up from the screen's bottom).
struct TextOnScreen {
    std::size_t Lines = 0;
    float Baseline = 0;  // the first line's
    float InkTop = 0, InkBottom = 0;
    float Size = 0;  // the applied font size in pixels
};
// Converts a label's layout, measured downwards from the top of its box in the label's own units,
// to screen pixels measured upwards. With the box top at 700, 2 pixels per unit and a baseline at
// 20, the result is 700 - 40 = 660. The layout must be up to date when this is called.
TextOnScreen OnScreen(platform::ui2d::TextLabel& label) {
    const platform::ui2d::Rect r = label.GetNode().ScreenRect();
    const float k = label.GetNode().PixelsPerUnit();
    const auto& layout = label.Layout();
    TextOnScreen t;
    t.Lines = layout.Lines.size();
    const float top = r.Y + r.Height;
    // Taking the front of an empty list is undefined, so a text without lines keeps Baseline at 0.
    // Callers check Lines before they rely on the positions.
    if (!layout.Lines.empty()) t.Baseline = top - layout.Lines.front().Baseline * k;
    t.InkTop = top - layout.InkTop * k;
    t.InkBottom = top - layout.InkBottom * k;
    t.Size = label.AppliedFontSize() * k;
    return t;
}

// Each case gets a fresh window, canvas and device, sized from its RowsWindow. The tests build the
// layout themselves, and the renderer is used just for the picture at the end of the first one.
class HomeRowsTest : public ::testing::TestWithParam<RowsWindow> {
protected:
    void SetUp() override {
        if (auto missing = testing::MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        const RowsWindow w = GetParam();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "home rows", .Width = w.Width, .Height = w.Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        device.Width = w.Width;
        device.Height = w.Height;
        // The inset moves the left edge in and takes the same amount off the width, so the right
        // edge stays at the window's edge: 960 wide with an inset of 80 gives a safe area from 80,
        // 880 wide.
        device.Safe = {w.LeftInset, 0, static_cast<float>(w.Width) - w.LeftInset,
                       static_cast<float>(w.Height)};
        device.DensityQuery = [] { return 1.0f; };
        UiFactory::UseDevice(&device);
        TouchSurface::ForgetDensity();
        GameLocale::Initialize(w.Language, nullptr, true);
        canvas.SetClock(&clock);
        canvas.SetScreenSize(w.Width, w.Height);
        root = &canvas.Root().CreateChild("Home");
        root->SetAnchors({0, 0}, {1, 1});
        root->SetSizeDelta({0, 0});
    }
    void TearDown() override {
        // UiFactory still points at this fixture's device, which is about to be destroyed. The
        // language is put back so that a Russian case doesn't affect later tests.
        UiFactory::UseDevice(nullptr);
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
    }
    // Returns a reference, so an ASSERT, which returns nothing, can't be used here. A missing node
    // or label throws instead, and GoogleTest reports the exception with the path as a failure of
    // the test.
    platform::ui2d::TextLabel& LabelAt(const std::string& path) {
        Node* node = canvas.Root().Find(path);
        EXPECT_NE(node, nullptr) << path;
        auto* label = node ? node->GetComponent<LocalizedTextLabel>() : nullptr;
        if (!label) throw std::runtime_error("no label at " + path);
        return *label;
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
    platform::FakeDevice device;
    platform::FakeClock clock{0.016};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    Node* root = nullptr;
};

TEST_P(HomeRowsTest, ModeRowsShareOneFormAndTheBottomRowOneSize) {
    const RowsWindow w = GetParam();
    auto& layout = HomeScreenLayout::Build(root, nullptr, true, false, &device);
    game_start::HomeFacts facts;
    LocalGameSummary save;
    save.Ply = 6;
    save.CurrentPlayerIndex = 0;
    facts.Save = save;
    const auto texts = game_start::ComposeHomeTexts(facts);
    layout.SetState(texts.Main, texts.Caption, texts.RankedDetail, texts.Difficulty, texts.PlayerName,
                    texts.PlayerStatus);
    for (int i = 0; i < 3; ++i) {
        clock.BeginFrame();
        canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
    }
    // The checks below read rectangles and text layouts directly, so the layout is brought up to
    // date after the last frame and before anything is measured.
    canvas.ForceLayout();

    // Ends with a slash so that a row's name can be appended directly.
    const std::string menu = "Home/Home composition/Home drawing/Home modes viewport/Home modes/";
    // These lists and the ones below run in parallel: index i is the same row in each of them,
    // from 0 for Ranked to 3 for Friend.
    std::vector<TextOnScreen> labels, details;
    std::vector<float> rings, labelLefts, detailLefts;
    // The order here is the expected order down the screen, which the baseline check after the
    // loop relies on.
    for (const char* row : {"Ranked", "Computer", "Hotseat", "Friend"}) {
        Node* node = canvas.Root().Find(menu + row);
        ASSERT_NE(node, nullptr) << row;
        auto* action = node->GetComponent<TextAction>();
        ASSERT_TRUE(action && action->Label()) << row;
        labels.push_back(OnScreen(*action->Label()));
        details.push_back(OnScreen(LabelAt(menu + row + "/Mode detail")));
        labelLefts.push_back(action->Label()->GetNode().ScreenRect().X);
        detailLefts.push_back(LabelAt(menu + row + "/Mode detail").GetNode().ScreenRect().X);
        Node* ring = node->FindChild("Mode marker");
        ASSERT_NE(ring, nullptr);
        const auto r = ring->ScreenRect();
        // The rectangle's Y is its lower edge, so half the height is added to reach the ring's
        // centre.
        rings.push_back(r.Y + r.Height / 2);
        // Half a pixel is allowed for rounding. Without a cutout this just keeps the row from
        // starting left of the window.
        EXPECT_GE(node->ScreenRect().X, w.LeftInset - 0.5f) << row << " under the cutout";
    }
    // Screen y grows upwards, so the first row has the larger baseline. It also catches rows that
    // collapsed onto one another, which would still pass the size and form checks.
    ASSERT_GT(labels[0].Baseline, labels[3].Baseline) << "rows run down the screen";
    // Beside: the detail starts right of its label; stacked: both start at the same edge.
    const bool beside = detailLefts[0] > labelLefts[0] + 10;
    // The first row decides which form is expected, and the others are held to it. A detail
    // starting at 200 beside a label at 60 counts as beside; one that also starts at 60 counts as
    // stacked. The margin of 10 pixels keeps small differences in the left edges from changing the
    // answer.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(labels[i].Lines, 1u);
        EXPECT_EQ(details[i].Lines, 1u);
        EXPECT_NEAR(labels[i].Size, labels[0].Size, 0.01f);
        EXPECT_EQ(detailLefts[i] > labelLefts[i] + 10, beside) << "every row has the same form";
        if (beside) {
            // Beside each other: one baseline, and the label's letters centred on the ring.
            EXPECT_NEAR(details[i].Baseline, labels[i].Baseline, 0.5f);
            // The middle of the inked letters is used, not the middle of the label's box, since
            // the box can hold empty space above and below them.
            EXPECT_NEAR((labels[i].InkTop + labels[i].InkBottom) / 2, rings[i], 1.0f);
        } else {
            // One over the other in every row, the detail below its label's letters.
            EXPECT_LT(details[i].InkTop, labels[i].InkBottom + 0.5f);
            // Both differences are negative because the detail is lower. Comparing them with the
            // first row's keeps the spacing equal from row to row, within half a pixel.
            EXPECT_NEAR(details[i].Baseline - labels[i].Baseline, details[0].Baseline - labels[0].Baseline,
                        0.5f);
        }
    }
    // The lessons and the collection at one size.
    const std::string drawing = "Home/Home composition/Home drawing/";
    Node* lessons = canvas.Root().Find(drawing + "Training library");
    Node* looks = canvas.Root().Find(drawing + "Collection");
    ASSERT_TRUE(lessons && looks);
    auto* a = lessons->GetComponent<TextAction>();
    auto* b = looks->GetComponent<TextAction>();
    ASSERT_TRUE(a && b && a->Label() && b->Label());
    // Sizes are compared in screen pixels, after each node's own scale, so two labels with the
    // same font size under different scales would fail.
    EXPECT_NEAR(OnScreen(*a->Label()).Size, OnScreen(*b->Label()).Size, 0.01f);
    EXPECT_GE(OnScreen(*b->Label()).Size, 0.8f * OnScreen(*a->Label()).Size);

    const UiColor& wall = UiTheme::Palette()[UiRole::Wall];
    // The picture is drawn after the measurements. A failed EXPECT doesn't stop the test, so a PNG
    // still exists to look at; a failed ASSERT above ends the test without one.
    renderer.Clear(wall.r, wall.g, wall.b, 1);
    renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
    const auto pixels = platform::ReadFramebuffer(w.Width, w.Height);
    ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/home_rows_" + w.Name + ".png", w.Width,
                                   w.Height, pixels));
}

// The hero's title stands close over its caption, as one block, and clear below the product line
// under the wordmark, in every window shape.
TEST_P(HomeRowsTest, TheHeroTitleStandsOverItsCaptionClearOfTheProductLine) {
    // Built with the first run off and a save in the facts, so the hero is the Home primary node
    // with a caption under it.
    auto& layout = HomeScreenLayout::Build(root, nullptr, true, false, &device);
    game_start::HomeFacts facts;
    LocalGameSummary save;
    save.Ply = 6;
    save.CurrentPlayerIndex = 0;
    facts.Save = save;
    const auto texts = game_start::ComposeHomeTexts(facts);
    layout.SetState(texts.Main, texts.Caption, texts.RankedDetail, texts.Difficulty, texts.PlayerName,
                    texts.PlayerStatus);
    for (int i = 0; i < 3; ++i) {
        clock.BeginFrame();
        canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
    }
    canvas.ForceLayout();

    const std::string drawing = "Home/Home composition/Home drawing/";
    Node* primary = canvas.Root().Find(drawing + "Home primary");
    ASSERT_NE(primary, nullptr);
    auto* action = primary->GetComponent<TextAction>();
    ASSERT_TRUE(action && action->Label());
    const TextOnScreen title = OnScreen(*action->Label());
    const TextOnScreen caption = OnScreen(LabelAt(drawing + "Home primary/Main caption"));
    const TextOnScreen product = OnScreen(LabelAt(drawing + "Product type"));
    // Either text may wrap, so at least one line is enough here. Without lines there would be no
    // ink to measure the gaps from.
    ASSERT_GT(title.Lines, 0u);
    ASSERT_GT(caption.Lines, 0u);
    // Screen y runs up: the product line over the title over the caption.
    const float aboveTitle = product.InkBottom - title.InkTop;
    // Measured from the title's lowest ink to the caption's highest, so a positive value is empty
    // space and a negative one an overlap.
    const float underTitle = title.InkBottom - caption.InkTop;
    // The limits scale with the font sizes and so hold in every window. A title of 40 pixels needs
    // at least 24 clear above it; a caption of 20 pixels must sit between 4 and 18 below the
    // title.
    EXPECT_GE(aboveTitle, 0.6f * title.Size) << "the product line " << aboveTitle << " px over the title";
    EXPECT_GE(underTitle, 0.2f * caption.Size) << "the caption " << underTitle << " px under the title";
    EXPECT_LE(underTitle, 0.9f * caption.Size) << "the caption " << underTitle << " px under the title";
}

// The shapes go from 16:9 through 4:3 to windows taller than they are wide, and a cutout is tried
// on a tall and on a wide one. Each entry runs both tests above.
INSTANTIATE_TEST_SUITE_P(Windows, HomeRowsTest,
                         ::testing::Values(RowsWindow{"Wide1280English", 1280, 720, 0, UiLanguage::English},
                                           RowsWindow{"Wide1280Russian", 1280, 720, 0, UiLanguage::Russian},
                                           RowsWindow{"Wide1920Russian", 1920, 1080, 0, UiLanguage::Russian},
                                           RowsWindow{"FourByThreeRussian", 960, 720, 0, UiLanguage::Russian},
                                           RowsWindow{"Tall960English", 960, 1080, 0, UiLanguage::English},
                                           RowsWindow{"Tall960Russian", 960, 1080, 0, UiLanguage::Russian},
                                           RowsWindow{"TallCutoutRussian", 960, 1080, 80,
                                                      UiLanguage::Russian},
                                           RowsWindow{"CutoutEnglish", 1280, 720, 100, UiLanguage::English}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace velmo
