// Element builders, older builders, fonts, screen roots, safe area and the full-canvas backdrop.
#include "ui/ui_elements.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "localisation/l.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "support/interface_fonts.h"
#include "ui/full_canvas_backdrop.h"
#include "ui/safe_area.h"
#include "ui/shape_graphics.h"
#include "ui/theme_catalog.h"
#include "ui/ui_factory.h"
#include "ui/ui_fonts.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::TextAlignH;
using platform::TextAlignV;
using platform::ui2d::Canvas;
using platform::ui2d::Node;
using Vec2 = platform::ui2d::Vec2;

// Builders, screen roots and layout helpers are run on a real 960 by 540 canvas, where one unit is
// one pixel, and the resulting nodes are measured or read back. Time passes only through Frames,
// which steps a fake clock by 0.02 s and then updates the canvas, so fades can be stopped at a
// known point. The current skin is global state: several tests change it after building something
// to see which colours follow and which stay. It is therefore set to Solstice both before and
// after each test. Tests that use a fake device create it locally and keep it for their own
// duration.
class UiElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UiTheme::Set(BoardSkin::Solstice);
        canvas.SetScreenSize(960, 540);
        canvas.SetClock(&clock);
    }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.BeginFrame();
            canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        }
    }
    // The rectangle's lower-left corner in canvas units from the canvas's lower-left corner.
    Vec2 Corner(const Node& node) { return node.ScreenRect().Min() / canvas.ScaleFactor(); }

    // Declared before the canvas, which holds a pointer to it and so must be destroyed first.
    platform::FakeClock clock{0.02};
    Canvas canvas{velmo::testing::InterfaceFonts()};
};

TEST_F(UiElementsTest, BoxesMeasureFromTheParentsCorners) {
    Node& box = UiElements::Rect("box", canvas.Root());
    // Takes left, top, width and height from the parent's upper-left corner. The anchored position
    // is the box's centre: 10 + 100 / 2 = 60 across, and 20 + 40 / 2 = 40 down, negative because y
    // points up.
    UiElements::Box(box, 10, 20, 100, 40);
    EXPECT_EQ(box.AnchoredPosition(), Vec2(60, -40));
    EXPECT_EQ(Corner(box), Vec2(10, 540 - 20 - 40));

    Node& fill = UiElements::Rect("fill", box);
    UiElements::Stretch(fill);
    EXPECT_EQ(fill.ScreenRect(), box.ScreenRect());

    UiFactory factory(ThemeCatalog::Solstice());
    // The two flags choose the corner that the offsets count from: both true is the lower right,
    // both false the upper left. The same 22 and 20 therefore put the left edge at 888 here and at
    // 22 in the next case.
    Node& corner = factory.Box("corner", canvas.Root(), 22, 20, 50, 30, true, true);
    EXPECT_EQ(Corner(corner), Vec2(960 - 22 - 50, 20));  // lower-right corner 22 left, 20 up
    Node& topLeft = factory.Box("tl", canvas.Root(), 22, 20, 50, 30, false, false);
    EXPECT_EQ(Corner(topLeft), Vec2(22, 540 - 20 - 30));
    // With anchors at 0 and 1 the last two pairs are offsets from the parent's corners, so the
    // negative ones pull the upper-right corner inward to (953, 532).
    Node& stretched = factory.Rect("r", canvas.Root(), {0, 0}, {1, 1}, {5, 6}, {-7, -8});
    EXPECT_EQ(stretched.ScreenRect().Min(), Vec2(5, 6));
    EXPECT_EQ(stretched.ScreenRect().Max(), Vec2(960 - 7, 540 - 8));
}

TEST_F(UiElementsTest, AlignmentsAndTouchTargets) {
    // The number counts through a three by three grid, row by row: the remainder by 3 gives the
    // column and the quotient the row, so 4 is the centre. Outside 0 to 8 the answer is left and
    // middle.
    EXPECT_EQ(UiFactory::Alignment(0), std::make_pair(TextAlignH::Left, TextAlignV::Top));
    EXPECT_EQ(UiFactory::Alignment(4), std::make_pair(TextAlignH::Center, TextAlignV::Middle));
    EXPECT_EQ(UiFactory::Alignment(8), std::make_pair(TextAlignH::Right, TextAlignV::Bottom));
    EXPECT_EQ(UiFactory::Alignment(12), std::make_pair(TextAlignH::Left, TextAlignV::Middle));
    EXPECT_EQ(UiFactory::Alignment(-1), std::make_pair(TextAlignH::Left, TextAlignV::Middle));
    // The target is 48 dp turned into pixels and divided by the canvas scale, with 72 as the lower
    // limit. 48 * 2.75 / 2 = 66 is raised to 72, while 48 * 4 / 1.5 = 128 stands. A density of 0
    // also ends at the limit.
    EXPECT_FLOAT_EQ(UiFactory::MinimumTouchTarget(2.75f, 2), 72);
    EXPECT_FLOAT_EQ(UiFactory::MinimumTouchTarget(4, 1.5f), 128);
    EXPECT_FLOAT_EQ(UiFactory::MinimumTouchTarget(0, 1), 72);

    platform::FakeDevice device;
    device.DensityQuery = [] { return 4.0f; };
    UiFactory::UseDevice(&device);
    canvas.SetScreenSize(1440, 810);  // scale 1.5
    EXPECT_FLOAT_EQ(UiFactory::MinimumTouchTarget(canvas), 128);
    device.DensityQuery = {};  // the query fails: dpi / 160, at least 1
    device.DotsPerInch = 480;
    // Read straight after the device changed, with no new screen size between: unlike the touch
    // surface's density, this one is asked for afresh. 480 / 160 = 3.
    EXPECT_FLOAT_EQ(UiFactory::AndroidDensity(), 3);
    // The device is a local variable, so the factory must let go of it before the test returns.
    UiFactory::UseDevice(nullptr);
    EXPECT_EQ(UiFactory::WithAlpha({1, 0, 0, 1}, 0.3f), UiColor(1, 0, 0, 0.3f));
}

TEST_F(UiElementsTest, LabelsAreThemedAndOutsideTextIsNeverMarkup) {
    // Passes only if the faces the interface needs are loaded in this canvas; a face that is
    // absent makes Load throw, as checked below.
    EXPECT_NO_THROW(UiFonts::Require(canvas.Fonts()));
    EXPECT_EQ(UiFonts::Heading().Family, platform::FontFamily::Unbounded);
    EXPECT_EQ(UiFonts::Heading().Weight, 600);
    EXPECT_EQ(UiFonts::Body().Family, platform::FontFamily::GolosText);
    EXPECT_EQ(UiFonts::Body().Weight, 400);
    EXPECT_THROW(UiFonts::Load(canvas.Fonts(), "Missing-400"), InvalidOperationError);

    auto& name = UiElements::Label(canvas.Root(), "Name", L::Raw("<mspace=2em>Bob</mspace>"), 20,
                                   UiRole::Muted, 500, false, false);
    EXPECT_EQ(name.Text(), "<mspace=2em>Bob</mspace>");
    // The shaped length equals the full length of the string, so no part of the tag was taken as
    // markup and swallowed.
    EXPECT_EQ(name.Shaped().Length(), std::string("<mspace=2em>Bob</mspace>").size());  // shown literally
    EXPECT_EQ(name.GetColor(), ThemeCatalog::SolsticeUi().Muted());
    // An outside name inside a catalogue text is shown literally too.
    const std::string tag = "<mspace=2em>77</mspace>";
    // The same tag goes in once as a raw text and once as a plain string, because both are ways
    // for an outside name to get into a catalogue sentence. The shaped text must be longer than
    // the tag, since the sentence adds its own words.
    auto& verified = UiElements::Label(canvas.Root(), "Audit", L::T("online.rng_verified", L::Raw(tag)), 20,
                                       UiRole::Ink, 400, false, false);
    EXPECT_NE(verified.Text().find(tag), std::string::npos);
    EXPECT_GT(verified.Shaped().Length(), tag.size());
    auto& asString = UiElements::Label(canvas.Root(), "Audit2", L::T("online.rng_verified", tag), 20,
                                       UiRole::Ink, 400, false, false);
    EXPECT_GT(asString.Shaped().Length(), tag.size());
    auto& numbers = UiElements::Label(canvas.Root(), "Own", L::T("online.rng_verified", 7), 20, UiRole::Ink,
                                      400, false, false);
    EXPECT_EQ(numbers.Text().rfind("7", 0), 0u);
    // A label must not catch touches, or it would take them from the control it sits on.
    EXPECT_FALSE(name.RaycastTarget());
    EXPECT_FALSE(name.Style().Wrap);
    EXPECT_EQ(name.Style().AlignV, TextAlignV::Midline);
    EXPECT_TRUE(name.GetNode().ActiveSelf());
    auto& own = UiElements::Label(canvas.Root(), "Clock", L::Raw("x"), 20, UiRole::Ink, 600, true, true);
    EXPECT_EQ(own.Family(), platform::FontFamily::Unbounded);
    EXPECT_EQ(own.Weight(), 600);
    UiTheme::Set(BoardSkin::Obsidian);
    // No frame is run in between: a label bound to a role changes colour as soon as the skin is
    // set. The shape made next starts with the new skin's colour.
    EXPECT_EQ(name.GetColor(), ThemeCatalog::GetUi(BoardSkin::Obsidian).Muted());

    auto& disc = UiElements::Shape<Disc>(canvas.Root(), "Dot", UiRole::Accent);
    EXPECT_EQ(disc.GetColor(), ThemeCatalog::GetUi(BoardSkin::Obsidian).Accent());
    EXPECT_FALSE(disc.RaycastTarget());
}

TEST_F(UiElementsTest, OlderLabelsWrapTruncateAndFollowTheSkinOnlyInThemeColours) {
    UiTheme::Set(BoardSkin::Solstice);
    UiFactory factory(ThemeCatalog::Solstice());
    Node& a = factory.Box("a", canvas.Root(), 0, 0, 200, 40, false, false);
    // No colour means the theme's ink, which follows the skin. The label below is given a red that
    // belongs to no theme, so it must keep it through the change. The last argument is the
    // alignment number, with 4 as the centre.
    auto& ink = factory.Label("<b>Hello</b>", a, 18, std::nullopt, false, 4);
    Node& b = factory.Box("b", canvas.Root(), 0, 50, 200, 40, false, false);
    auto& custom = factory.Label("Red", b, 18, UiColor(0.8f, 0.1f, 0.1f, 1), true, 0);
    EXPECT_TRUE(ink.Style().Wrap);
    EXPECT_EQ(ink.Style().Overflow, platform::TextOverflow::Truncate);
    // Markup is switched off here too, so the tags stay in the text as ordinary characters.
    EXPECT_FALSE(ink.RichText());
    EXPECT_EQ(ink.Text(), "<b>Hello</b>");
    EXPECT_EQ(custom.Family(), platform::FontFamily::Unbounded);
    EXPECT_EQ(custom.Weight(), 600);
    UiTheme::Set(BoardSkin::HighContrast);
    EXPECT_EQ(ink.GetColor(), ThemeCatalog::HighContrastUi().Ink());
    EXPECT_EQ(custom.GetColor(), UiColor(0.8f, 0.1f, 0.1f, 1));
}

// Follows a screen through its life: it enters transparent and not interactable, is retired
// halfway through the fade, and is destroyed once the fade-out ends. The liveness answer changes
// at the moment of retiring, before anything has visibly happened, so late callbacks can tell that
// their screen is going.
TEST_F(UiElementsTest, ScreenRootsFadeInRetireOnceAndReportLiveness) {
    Node& screen = canvas.Root().CreateChild("Screen");
    auto& root = screen.AddComponent<UiScreenRoot>();
    Node& button = screen.CreateChild("Button");
    root.Enter();
    auto* group = screen.GetComponent<platform::ui2d::AlphaGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Alpha, 0);
    EXPECT_FALSE(group->Interactable);
    Frames(4);  // 0.08 s of 0.16
    const float reached = group->Alpha;
    EXPECT_GT(reached, 0);
    EXPECT_LT(reached, 1);
    EXPECT_TRUE(UiScreenRoot::IsLive(&button));

    root.Retire();
    // A second call must not restart the fade-out or schedule another destruction.
    root.Retire();  // ignored
    EXPECT_TRUE(root.IsRetiring());
    EXPECT_FALSE(UiScreenRoot::IsLive(&button));
    // Touches pass through a retiring screen at once, so it cannot block the one that replaces it
    // while fading.
    EXPECT_FALSE(group->BlocksTouches);
    Frames(1);
    // The fade-out starts from the alpha already reached; jumping to 1 first would show as a
    // flash.
    EXPECT_LE(group->Alpha, reached);
    // Turns false when the node is destroyed. The loop tests it before each use of group, which
    // dies with the screen, and gives up after 20 frames.
    platform::ui2d::Handle<Node> held(&screen);
    for (int i = 0; i < 20 && held; ++i) {
        EXPECT_FALSE(group->Interactable);
        Frames(1);
    }
    EXPECT_FALSE(held);  // destroyed with everything under it

    Node& outside = canvas.Root().CreateChild("Outside");
    // A node with no screen root above it counts as live, while a null pointer does not.
    EXPECT_TRUE(UiScreenRoot::IsLive(&outside));
    EXPECT_FALSE(UiScreenRoot::IsLive(static_cast<const platform::ui2d::Component*>(nullptr)));

    Node& next = canvas.Root().CreateChild("Next");
    auto& nextRoot = next.AddComponent<UiScreenRoot>();
    nextRoot.Enter();
    // 12 frames are 0.24 s, well past the 0.16 s fade.
    Frames(12);
    EXPECT_FLOAT_EQ(next.GetComponent<platform::ui2d::AlphaGroup>()->Alpha, 1);
    EXPECT_TRUE(next.GetComponent<platform::ui2d::AlphaGroup>()->Interactable);
}

// Ending the fade-in at once leaves the screen as the whole fade would: opaque and interactable, with
// nothing of the fade left to run; a retiring screen keeps its fade-out.
TEST_F(UiElementsTest, AScreenRootsEntranceEndsAtOnceWhenAskedButNotOnceItRetires) {
    Node& screen = canvas.Root().CreateChild("Screen");
    auto& root = screen.AddComponent<UiScreenRoot>();
    root.Enter();
    Frames(2);
    auto* group = screen.GetComponent<platform::ui2d::AlphaGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_LT(group->Alpha, 1);
    root.FinishEntrance();
    EXPECT_EQ(group->Alpha, 1);
    EXPECT_TRUE(group->Interactable);
    // A value the fade would not leave in place: if it were still running, the next 12 frames
    // would move alpha away from 0.5.
    group->Alpha = 0.5f;  // a stopped fade would not touch it again
    Frames(12);
    EXPECT_EQ(group->Alpha, 0.5f);

    Node& next = canvas.Root().CreateChild("Next");
    auto& nextRoot = next.AddComponent<UiScreenRoot>();
    nextRoot.Enter();
    Frames(2);
    nextRoot.Retire();
    auto* nextGroup = next.GetComponent<platform::ui2d::AlphaGroup>();
    const float reached = nextGroup->Alpha;
    // The screen is already leaving, so finishing the entrance must neither make it opaque nor let
    // it take input again.
    nextRoot.FinishEntrance();
    EXPECT_EQ(nextGroup->Alpha, reached);
    EXPECT_FALSE(nextGroup->Interactable);
}

// The anchors are the safe rectangle as fractions of the screen: left 100 / 2000 = 0.05, right
// (100 + 1800) / 2000 = 0.95, top 950 / 1000 = 0.95. Offsets stay zero, so the anchors alone set
// the area.
TEST_F(UiElementsTest, SafeAreaFollowsTheDeviceAndSkipsAZeroScreen) {
    platform::FakeDevice device;
    device.Width = 2000;
    device.Height = 1000;
    device.Safe = {100, 0, 1800, 950};
    Node& node = canvas.Root().CreateChild("Safe");
    auto& safe = node.AddComponent<SafeArea>(device);
    safe.Refresh();
    EXPECT_EQ(node.AnchorMin(), Vec2(0.05f, 0));
    EXPECT_EQ(node.AnchorMax(), Vec2(0.95f, 0.95f));
    EXPECT_EQ(node.OffsetMin(), Vec2(0, 0));
    // A width of zero cannot be divided by, so the old anchors must stay even though the safe
    // rectangle has changed too. Once the width is valid, the next frame applies the waiting
    // rectangle without a call to Refresh: 10 / 1000 = 0.01.
    device.Width = 0;
    device.Safe = {0, 0, 10, 10};
    Frames(1);
    EXPECT_EQ(node.AnchorMin(), Vec2(0.05f, 0));
    device.Width = 1000;
    Frames(1);
    EXPECT_EQ(node.AnchorMax(), Vec2(0.01f, 0.01f));
}

TEST_F(UiElementsTest, BackdropsCoverTheWholeCanvasAndOnlyTheBackgroundColourIsThemed) {
    Node& panel = canvas.Root().CreateChild("Panel");
    panel.SetSizeDelta({300, 200});
    panel.SetAnchoredPosition({50, -20});
    panel.CreateChild("Title");
    // The panel is smaller than the canvas and off centre, so filling the parent would not be
    // enough; the backdrop has to undo the panel's size and position. It becomes the first child,
    // behind the title added earlier, and catches touches that miss the panel's contents.
    auto& themed = FullCanvasBackdrop::Attach(panel, ThemeCatalog::Solstice().Background);
    EXPECT_EQ(panel.Child(0).Name(), "Full canvas backdrop");
    EXPECT_TRUE(themed.RaycastTarget());
    canvas.ForceLayout();
    EXPECT_EQ(themed.GetNode().ScreenRect(), (platform::ui2d::Rect{0, 0, 960, 540}));
    // The panel moves: the backdrop refits on the next frame.
    panel.SetAnchoredPosition({-100, 40});
    Frames(1);
    EXPECT_EQ(themed.GetNode().ScreenRect(), (platform::ui2d::Rect{0, 0, 960, 540}));

    // The first backdrop was given the theme's background colour, so it is tied to the skin and
    // takes the new palette's paper colour. This one has a colour of its own and keeps it, alpha
    // included.
    auto& fixed = FullCanvasBackdrop::Attach(panel, UiColor(0, 0, 0, 0.5f));
    UiTheme::Set(BoardSkin::Celadon);
    EXPECT_EQ(themed.GetColor(), ThemeCatalog::GetUi(BoardSkin::Celadon).Paper());
    EXPECT_EQ(fixed.GetColor(), UiColor(0, 0, 0, 0.5f));
}

}  // namespace
}  // namespace velmo
