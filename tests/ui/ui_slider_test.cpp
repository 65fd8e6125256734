// The slider on a stepped clock: values set by code (clamped, rounded, silent or not), a press that
// takes the value under the finger, a drag that follows it past both ends, and a slider that is not
// interactable.
#include "ui/ui_slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "ui/controls_test_support.h"
#include "ui/shape_graphics.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"

namespace velmo {
namespace {

using platform::ui2d::Node;

class UiSliderTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        slider = &UiSlider::Create(canvas.Root(), "Slider", [this](float v) { changes.push_back(v); });
        // 236 wide at (480, 270): the handle area runs 18 in from both ends, from x 380 to 580.
        Place(slider->GetNode(), 480, 270, 236, 40);
        Node& area = UiElements::Rect("Handle area", slider->GetNode());
        UiElements::Stretch(area);
        area.SetOffsetMin({18, 0});
        area.SetOffsetMax({-18, 0});
        Disc& knob = UiElements::Shape<Disc>(area, "Handle", UiRole::OnWall);
        knob.GetNode().SetAnchors({0, 0.5f}, {0, 0.5f});
        knob.GetNode().SetSizeDelta({18, 18});
        slider->SetHandle(&knob.GetNode(), &area);
        Frame();
    }
    float HandleX() {
        canvas.ForceLayout();
        return slider->Handle()->ScreenRect().Center().x;
    }

    UiSlider* slider = nullptr;
    std::vector<float> changes;
};

TEST_F(UiSliderTest, SetValueClampsRoundsAndRaisesOnlyRealChanges) {
    struct Case {
        float min, max;
        bool whole;
        float set;
        bool notify;
        float expected;
        bool raised;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0, 1, false, 0.25f, true, 0.25f, true},
        {0, 1, false, 0, true, 0, false},            // unchanged: silent
        {0, 1, false, 3, true, 1, true},             // above the maximum
        {0, 1, false, -2, true, 0, false},           // below the minimum: already there
        {0, 10, true, 3.6f, true, 4, true},          // whole numbers round
        {0, 10, true, 0.4f, true, 0, false},         // rounds back to the value held
        {0, 10, true, 7, false, 7, false},           // silent placement
        {0, 0, true, 5, true, 0, false},             // an empty range holds its minimum
        {2, 1, false, 9, true, 2, false},            // a maximum below the minimum is the minimum
        {0.5f, 2.5f, true, 2.4f, true, 2, true},     // whole numbers inside a range with loose ends
        {0.5f, 2.5f, true, 2.6f, true, 2.5f, true},  // rounding past an end is clamped
        {0, 1, false, nan, true, 0, false},          // not a number counts as the minimum
    };
    for (const Case& c : cases) {
        slider->SetWholeNumbers(false);
        slider->SetRange(0, 1);
        slider->SetValue(0, false);
        slider->SetWholeNumbers(c.whole);
        slider->SetRange(c.min, c.max);
        const float before = slider->Value();
        changes.clear();
        slider->SetValue(c.set, c.notify);
        EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.set << " in " << c.min << ".." << c.max;
        if (c.raised) {
            EXPECT_EQ(changes, std::vector<float>{c.expected}) << c.set << " from " << before;
        } else {
            EXPECT_TRUE(changes.empty()) << c.set << " from " << before;
        }
    }
    // A narrower range clamps the value held, without notice.
    slider->SetWholeNumbers(false);
    slider->SetRange(0, 10);
    slider->SetValue(8, false);
    changes.clear();
    slider->SetRange(0, 4);
    EXPECT_FLOAT_EQ(slider->Value(), 4);
    EXPECT_FLOAT_EQ(slider->NormalizedValue(), 1);
    EXPECT_TRUE(changes.empty());
}

TEST_F(UiSliderTest, TheHandleFollowsTheValueAlongItsArea) {
    slider->SetRange(0, 4);
    slider->SetWholeNumbers(true);
    for (int v = 0; v <= 4; ++v) {
        slider->SetValue(static_cast<float>(v), false);
        EXPECT_NEAR(HandleX(), 380 + 50 * v, 1e-3) << v;
    }
}

TEST_F(UiSliderTest, APressTakesTheValueUnderTheFingerAndADragFollowsPastBothEnds) {
    slider->SetRange(0, 8);
    slider->SetWholeNumbers(true);
    struct Step {
        char what;  // d(own), m(ove), u(p)
        float x;
        float value;
    };
    const Step steps[] = {
        {'d', 480, 4},  // the middle of the area
        {'m', 530, 6},  // a drag past the threshold follows
        {'m', 900, 8},  // past the right end: clamped
        {'m', 10, 0},   // past the left end
        {'m', 393, 1},  // 13 of 25 per step rounds up
        {'u', 437, 2},  // the release is the last position
    };
    for (const Step& s : steps) {
        if (s.what == 'd') Down(s.x, 272);
        if (s.what == 'm') Move(s.x, 260);  // off the track vertically does not matter while dragging
        if (s.what == 'u') Up(s.x, 300);
        EXPECT_FLOAT_EQ(slider->Value(), s.value) << s.what << " " << s.x;
    }
    EXPECT_EQ(changes, (std::vector<float>{4, 6, 8, 0, 1, 2}));
    EXPECT_FALSE(slider->Dragging());
    EXPECT_NEAR(HandleX(), 380 + 25 * 2, 1e-3);

    // A press on the value held changes nothing; a press off the slider moves nothing.
    changes.clear();
    Tap(437, 270);
    Tap(437, 100);
    EXPECT_TRUE(changes.empty());
    // A drag that began elsewhere does not move the slider when it crosses it.
    Down(300, 100);
    Move(480, 270);
    Up(480, 270);
    EXPECT_TRUE(changes.empty());
    EXPECT_FLOAT_EQ(slider->Value(), 2);
}

TEST_F(UiSliderTest, ASliderThatIsNotInteractableIgnoresPressesAndDrags) {
    slider->SetRange(0, 8);
    slider->SetWholeNumbers(true);
    slider->SetInteractable(false);
    Down(480, 270);
    Move(580, 270);
    Up(580, 270);
    EXPECT_FLOAT_EQ(slider->Value(), 0);
    EXPECT_TRUE(changes.empty());
    // Code may still set it; input returns with the flag.
    slider->SetValue(3, true);
    EXPECT_EQ(changes, std::vector<float>{3});
    slider->SetInteractable(true);
    Tap(580, 270);
    EXPECT_FLOAT_EQ(slider->Value(), 8);
    // The hit area keeps the touch minimum of the toolkit's controls.
    ASSERT_NE(slider->Touch(), nullptr);
    EXPECT_TRUE(slider->Touch()->MinimumTarget);
}

}  // namespace
}  // namespace velmo
