// The switch, the segmented selector, the board caption and the sun panel on a stepped clock:
// toggling and selecting by tap, silent placement, clamping, reduced motion, the caption's timed
// hide and theme tint, and the sun disc's geometry by mode and by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "support/interface_fonts.h"
#include "common/errors.h"
#include "localisation/l.h"
#include "ui/board_caption.h"
#include "ui/controls_test_support.h"
#include "ui/segmented.h"
#include "ui/shape_graphics.h"
#include "ui/sun_panel.h"
#include "ui/switch.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/ui_motion.h"

namespace velmo {
namespace {

using platform::ui2d::Node;

// Taps and sets controls on a test canvas, then reads back their events, colours and geometry.
// Each fixture's SetUp runs the ControlsTest one first, because the control is created under its
// canvas, then places the control and runs a frame so that it is laid out before a test touches
// it. Callbacks append to vectors, which lets a test check the values, the number of events and
// their order. Animations move on only when a test steps frames or time, so a check made straight
// after a call sees the state before any tween has advanced.
class SwitchTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        toggle = &Switch::Create(canvas.Root(), false, [this](bool v) {
            changes.push_back(v);
            order.push_back("changed");
        });
        toggle->Clicked.Subscribe([this] { order.push_back("clicked"); });
        Place(toggle->Rect(), 200, 200, 58, 30);
        Frame();
    }
    // The visible knob's centre from the switch's left edge.
    float KnobX() {
        // The layout is brought up to date first, because both rectangles below are read in screen
        // space and the knob may have moved since the last one.
        canvas.ForceLayout();
        return toggle->VisibleKnob()->ScreenRect().Center().x - toggle->Rect().ScreenRect().XMin();
    }
    Switch* toggle = nullptr;
    std::vector<bool> changes;
    std::vector<std::string> order;
};

TEST_F(SwitchTest, ATapTogglesSlidesAndRaisesChangedThenClicked) {
    // The knob rests half the switch's height from an end: 15 when off, and 58 - 15 = 43 when on.
    EXPECT_NEAR(KnobX(), 15, 1e-3);
    Tap(200, 200);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(order, (std::vector<std::string>{"changed", "clicked"}));
    EXPECT_TRUE(toggle->Sliding());
    // Eight frames leave the knob between its two ends; the ten that follow are enough to finish
    // the slide.
    Frame(8);
    const float midway = KnobX();
    EXPECT_GT(midway, 15);
    EXPECT_LT(midway, 43);
    Frame(10);
    EXPECT_NEAR(KnobX(), 58 - 15, 1e-3);
}

TEST_F(SwitchTest, SettingTheSameValueOrSilentlyPlacesWithoutEvents) {
    // A silent change puts the knob at its end without a frame being run.
    toggle->SetValue(true, false);
    EXPECT_NEAR(KnobX(), 43, 1e-3);
    // This call does ask for the event, but the value is already true, so nothing is raised and no
    // slide starts.
    toggle->SetValue(true, true);
    EXPECT_FALSE(toggle->Sliding());
    EXPECT_TRUE(changes.empty());
}

TEST_F(SwitchTest, ANonInteractableSwitchIgnoresTaps) {
    toggle->SetInteractable(false);
    Tap(200, 200);
    EXPECT_FALSE(toggle->Value());
    // Both callbacks write to this list, so its being empty rules out a click as well as a change.
    EXPECT_TRUE(order.empty());
}

TEST_F(SwitchTest, ReducedMotionJumpsToTheEnd) {
    // The setting is stored after the switch was built and still governs the next tap.
    store.SetInt(UiMotion::ReduceMotionKey, 1);
    Tap(200, 200);
    EXPECT_FALSE(toggle->Sliding());
    EXPECT_NEAR(KnobX(), 43, 1e-3);
}

class SegmentedTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        selector = &Segmented::Create(canvas.Root(), {L::Raw("A"), L::Raw("B"), L::Raw("C")}, 0,
                                      [this](int i) { changes.push_back(i); });
        Place(selector->Rect(), 480, 270, 450, 72);
        Frame();
    }
    Segmented* selector = nullptr;
    std::vector<int> changes;
};

TEST_F(SegmentedTest, OutOfRangeClampsAndRaisesOnlyForANewChoice) {
    // With three choices, 7 clamps to 2, which differs from the initial 0 and is reported once.
    selector->SetSelected(7, true);
    EXPECT_EQ(selector->SelectedIndex(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
    // 9 also clamps to 2, the current choice, so no second event follows.
    selector->SetSelected(9, true);
    EXPECT_EQ(changes.size(), 1u);
    // -3 clamps to 0, a real change, but the false argument keeps it silent.
    selector->SetSelected(-3, false);
    EXPECT_EQ(selector->SelectedIndex(), 0);
    EXPECT_EQ(changes.size(), 1u);
}

TEST_F(SegmentedTest, TheHighlightSpansItsSlotInsetAndTheSelectedLabelIsOnWall) {
    selector->SetSelected(1, false);
    Node& highlight = selector->Selection()->GetNode();
    // The middle one of three choices covers the second third of the width; the offsets then pull
    // each side in by 3.
    EXPECT_NEAR(highlight.AnchorMin().x, 1.0f / 3, 1e-5);
    EXPECT_NEAR(highlight.AnchorMax().x, 2.0f / 3, 1e-5);
    EXPECT_EQ(highlight.OffsetMin(), glm::vec2(3, 3));
    EXPECT_EQ(highlight.OffsetMax(), glm::vec2(-3, -3));
    auto role = [&](int i) {
        return selector->Choices()[static_cast<std::size_t>(i)]
            .Get()
            ->Label()
            ->GetNode()
            .GetComponent<ThemeBinding>()
            ->Role();
    };
    EXPECT_EQ(role(1), UiRole::OnWall);
    EXPECT_EQ(role(0), UiRole::Ink);
}

TEST_F(SegmentedTest, TappingAChoiceSlidesToItAndNeighboursDoNotOverlap) {
    // Choices are 150 wide and 72 high: exactly their slots, no 48 dp growth.
    Tap(480 + 150 - 2, 270);  // just inside choice 2's left edge
    EXPECT_EQ(changes, std::vector<int>{2});
    Frame(20);
    EXPECT_NEAR(selector->Selection()->GetNode().AnchorMin().x, 2.0f / 3, 1e-5);
    // The selector spans 255 to 705, so the middle choice ends at 555 and this tap lands one unit
    // inside it. A touch area grown beyond the neighbour's slot could take the tap instead.
    Tap(480 + 74, 270);  // the right edge of the middle choice
    EXPECT_EQ(changes, (std::vector<int>{2, 1}));
    for (auto& choice : selector->Choices()) EXPECT_EQ(choice.Get()->Touch()->HitInsets(), glm::vec4(0));
}

TEST_F(SegmentedTest, FewerThanTwoChoicesFail) {
    // The exception is caught by hand because both its message and its parameter name are checked;
    // FAIL is reached only if nothing is thrown.
    try {
        Segmented::Create(canvas.Root(), {L::Raw("only")}, 0, {});
        FAIL();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(std::string(e.what()), "At least two choices are required.");
        EXPECT_EQ(e.ParamName(), "options");
    }
}

class BoardCaptionTest : public testing::ControlsTest {};

TEST_F(BoardCaptionTest, AShowInTheMiddleOfTheFadeRestartsEverything) {
    auto& caption = BoardCaption::Create(canvas.Root(), L::Raw("first"), UiRole::Wall, 21);
    Place(caption.Rect(), 400, 300, 300, 52);
    Frame();
    EXPECT_EQ(caption.Alpha(), 1);
    caption.Show(L::Raw("one"), 2);
    // The caption stays for 2 s, so at 2.1 s it is partly faded.
    Run(2.1);
    EXPECT_LT(caption.Alpha(), 1);
    EXPECT_GT(caption.Alpha(), 0);
    caption.Show(L::Raw("two"), 2);
    EXPECT_EQ(caption.Label()->Text(), "two");
    // Full alpha 1.9 s after the second Show proves that the fade was undone and the delay began
    // again.
    Run(1.9);
    EXPECT_EQ(caption.Alpha(), 1);
    Run(0.5);
    EXPECT_EQ(caption.Alpha(), 0);
    // Hiding works through alpha alone; the node stays active.
    EXPECT_TRUE(caption.Rect().ActiveSelf());
}

TEST_F(BoardCaptionTest, OnAMoveMarkTheTextIsInkOnPrismAndFollowsTheTheme) {
    auto& caption = BoardCaption::Create(canvas.Root(), L::Raw("mark"), UiRole::MoveMark, 21);
    auto role = [&] { return caption.Label()->GetNode().GetComponent<ThemeBinding>()->Role(); };
    EXPECT_EQ(role(), UiRole::OnWall);
    UiTheme::Set(BoardSkin::Prism);
    EXPECT_EQ(role(), UiRole::Ink);
    UiTheme::Set(BoardSkin::Obsidian);
    EXPECT_EQ(role(), UiRole::OnWall);
    // The exception belongs to the MoveMark surface: a caption on another role keeps OnWall under
    // Prism too.
    auto& plain = BoardCaption::Create(canvas.Root(), L::Raw("pass"), UiRole::SecondaryAccent, 18);
    UiTheme::Set(BoardSkin::Prism);
    EXPECT_EQ(plain.Label()->GetNode().GetComponent<ThemeBinding>()->Role(), UiRole::OnWall);
}

class SunPanelTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        parent = &Place(canvas.Root().CreateChild("Parent"), 480, 270, 1280, 720);
        panel = &SunPanel::Create(*parent);
        Frame();
    }
    Node* parent = nullptr;
    SunPanel* panel = nullptr;
};

TEST_F(SunPanelTest, ModesAreFractionsOfTheParentsHeightOnTheChosenSide) {
    // Collapsed, on the right: radius 860, centre 620 beyond the edge, 240 showing.
    EXPECT_NEAR(panel->Radius(), 860, 1e-3);
    // Positions are measured from the parent's centre, so its right edge is at 640. The disc's
    // left edge is 1260 - 860 = 400, which leaves 240 showing.
    EXPECT_NEAR(panel->Center().x, 640 + 620, 1e-3);
    EXPECT_NEAR(panel->LeftEdgeAt(0), 640 - 240, 1e-3);
    panel->SetMode(true, false);
    // The other mode has radius 920 with 500 showing, so its centre lies 420 beyond the edge.
    EXPECT_NEAR(panel->Radius(), 920, 1e-3);
    EXPECT_NEAR(panel->LeftEdgeAt(0), 640 - 500, 1e-3);
    GamePreferences::SetPanelLeft(true);
    panel->SetMode(true, false);
    // On the left the same figures are mirrored: the centre is at -1060 and the right edge at
    // -1060 + 920 = -140.
    EXPECT_NEAR(panel->Center().x, -640 - 420, 1e-3);
    EXPECT_NEAR(panel->RightEdgeAt(0), -640 + 500, 1e-3);
    // A height of 2000 is beyond the radius of 920, so the disc has no edge there. The infinities
    // put the left edge right of everything and the right edge left of everything, as for an empty
    // span.
    EXPECT_EQ(panel->LeftEdgeAt(2000), std::numeric_limits<float>::infinity());
    EXPECT_EQ(panel->RightEdgeAt(-2000), -std::numeric_limits<float>::infinity());
    EXPECT_NEAR(panel->Rect().SizeDelta().x, 1840, 1e-3);
}

TEST_F(SunPanelTest, ModeGeometryFollowsAResizeButGeometryByHandStays) {
    parent->SetSizeDelta({1280, 360});
    Frame();
    // Halving the parent's height from 720 to 360 halves the collapsed radius from 860 to 430.
    EXPECT_NEAR(panel->Radius(), 430, 1e-3);
    // A radius below 1 is raised to 1, so the disc never gets a negative size.
    panel->SetGeometry({100, 50}, -5, false);
    EXPECT_EQ(panel->Radius(), 1);
    panel->SetGeometry({100, 50}, 300, false);
    // Restoring the height would bring back 860 if the mode still ruled; the hand-set centre and
    // radius must survive.
    parent->SetSizeDelta({1280, 720});
    Frame();
    EXPECT_EQ(panel->Center(), glm::vec2(100, 50));
    EXPECT_EQ(panel->Radius(), 300);
}

TEST_F(SunPanelTest, AnimatedChangesTweenAndReducedMotionFadesIn) {
    panel->SetGeometry({0, 0}, 400, true);
    Frame(5);
    // The tween runs down from the collapsed radius of 860 towards 400.
    EXPECT_GT(panel->Radius(), 400);
    EXPECT_LT(panel->Radius(), 860);
    Frame(30);
    EXPECT_NEAR(panel->Radius(), 400, 1e-3);
    store.SetInt(UiMotion::ReduceMotionKey, 1);
    panel->SetGeometry({10, 0}, 500, true);
    // With reduced motion the new geometry applies at once and the panel fades in from zero alpha
    // instead of moving.
    EXPECT_EQ(panel->Radius(), 500);
    EXPECT_EQ(panel->Alpha(), 0);
    Frame(12);
    EXPECT_NEAR(panel->Alpha(), 1, 1e-4);
}

TEST(SunPanelFirst, TheFirstAnimatedGeometryAppliesAtOnce) {
    platform::FakeClock clock{0.01};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetClock(&clock);
    auto& node = canvas.Root().CreateChild("Panel");
    // The component is added directly, not through SunPanel::Create, so it has no earlier geometry
    // to animate from and takes the radius of 50 without a frame.
    SunPanel& panel = node.AddComponent<SunPanel>();
    panel.SetGeometry({5, 5}, 50, true);  // no radius yet
    EXPECT_EQ(panel.Radius(), 50);
}

}  // namespace
}  // namespace velmo
