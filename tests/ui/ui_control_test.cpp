// The control base under synthetic pointer input: press feedback with and without reduced motion,
// release inside and outside, primary-button clicks and submits, disabled and non-interactable
// controls; and the hit area's enlargement to 48 dp with its bias.
#include "support/interface_fonts.h"
#include "ui/ui_control.h"

#include <gtest/gtest.h>

#include <string>

#include "common/preference_store.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/ui2d_test_support.h"
#include "ui/game_preferences.h"
#include "ui/ui_factory.h"
#include "ui/ui_motion.h"

namespace velmo {
namespace {

using platform::InputKind;
using platform::ui2d::testing::Finger;

// A bare control is driven through a real canvas with made-up pointer events and a clock that
// moves only when a test asks. Each test sends input, runs enough frames for the feedback to
// finish or to be caught halfway, and then reads the visual's scale, its group's alpha or the
// click count. The type adds nothing to UiControl, so what is seen is the base behaviour alone.
// The later tests resize the control and read the insets of its touch surface, which depend on the
// screen density supplied by a fake device. That density is kept between refreshes, so the order
// of device, screen size and frame calls matters.
class TestControl final : public UiControl {};

// Owns the whole environment of one test. The canvas is declared after the clock it points to and
// is therefore destroyed before it.
class UiControlTest : public ::testing::Test {
protected:
    // The store and device go in before the control is made, so nothing it reads comes from
    // outside the test.
    void SetUp() override {
        GamePreferences::UseStore(&store);
        device.DensityQuery = [] { return 2.0f; };
        UiFactory::UseDevice(&device);
        // The density is remembered statically; without this a value read by an earlier test could
        // be used in place of 2.
        TouchSurface::ForgetDensity();
        canvas.SetClock(&clock);
        canvas.SetScreenSize(960, 540);  // one unit is one pixel
        control = &UiControl::Make<TestControl>(canvas.Root(), "Control");
        control->Rect().SetAnchors({0, 0}, {0, 0});
        control->Rect().SetAnchoredPosition({200, 200});
        control->Rect().SetSizeDelta({100, 60});
        control->Clicked.Subscribe([this] { ++clicks; });
        // Runs one frame so that layout and the hit area are up to date before a test sends input.
        Frame();
    }
    // The store and device are members of the fixture, so the static pointers to them must be
    // cleared before they are destroyed.
    void TearDown() override {
        GamePreferences::UseStore(nullptr);
        UiFactory::UseDevice(nullptr);
    }
    // The clock must step first, because the canvas is given the time of the frame that has just
    // begun. Each step is 0.01 s, so Frame(10) covers a tenth of a second.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.BeginFrame();
            canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        }
    }
    // The primary button arrives as touch finger 1; another button arrives as the mouse, so that
    // its number has a meaning.
    void Input(InputKind kind, float x, float y, int button = 0) {
        canvas.HandleInput(Finger(kind, x, y, button == 0 ? 1 : platform::MouseFinger, button));
    }
    float Scale() const { return control->Visual()->LocalScale().x; }

    MemoryPreferenceStore store;
    platform::FakeDevice device;
    platform::FakeClock clock{0.01};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    UiControl* control = nullptr;
    int clicks = 0;
};

TEST_F(UiControlTest, PressShrinksTheVisualAndReleaseInsideClicksOnce) {
    ASSERT_NE(control->Visual(), nullptr);
    EXPECT_EQ(control->Visual()->Name(), "Visual");
    Input(InputKind::FingerDown, 200, 200);
    Frame(10);
    EXPECT_NEAR(Scale(), 0.94f, 1e-4);
    EXPECT_EQ(control->Touch()->GetNode().LocalScale().x, 1);  // the hit area never scales
    // The finger has moved by 5 units each way but is still over the control, which must count as
    // a click.
    Input(InputKind::FingerUp, 205, 195);
    Frame(10);
    EXPECT_NEAR(Scale(), 1, 1e-4);
    EXPECT_EQ(clicks, 1);
}

// Leaving the control already restores the scale while the finger is still down, and the later
// release out there must not click.
TEST_F(UiControlTest, ReleasingOutsideRestoresTheScaleWithoutAClick) {
    Input(InputKind::FingerDown, 200, 200);
    Frame(10);
    Input(InputKind::FingerMove, 600, 400);
    Frame(10);
    EXPECT_NEAR(Scale(), 1, 1e-4);
    Input(InputKind::FingerUp, 600, 400);
    Frame();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiControlTest, ReducedMotionDimsInsteadOfShrinking) {
    // Set after the control was made, so the preference has to be read when the press happens and
    // not once at creation.
    store.SetInt(UiMotion::ReduceMotionKey, 1);
    Input(InputKind::FingerDown, 200, 200);
    Frame(12);
    auto* group = control->Visual()->Group();
    ASSERT_NE(group, nullptr);
    // Exact equality is meant: with reduced motion the scale must not be animated at all, while
    // alpha carries the feedback down to 0.8.
    EXPECT_EQ(Scale(), 1);
    EXPECT_NEAR(group->Alpha, 0.8f, 1e-4);
    Input(InputKind::FingerUp, 200, 200);
    Frame(12);
    EXPECT_NEAR(group->Alpha, 1, 1e-4);
}

TEST_F(UiControlTest, OnlyThePrimaryButtonAndSubmitActivate) {
    Input(InputKind::FingerDown, 200, 200, 1);
    Input(InputKind::FingerUp, 200, 200, 1);
    EXPECT_EQ(clicks, 0);
    control->OnSubmit();
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiControlTest, ANonInteractableControlNeitherShrinksNorClicksButRestores) {
    control->SetInteractable(false);
    // Half size is set by hand so both halves of the rule show: the press leaves it at 0.5, and
    // the release brings it back to 1. From a scale of 1 the restore would be invisible.
    control->Visual()->SetLocalScale({0.5f, 0.5f});
    Input(InputKind::FingerDown, 200, 200);
    Frame(10);
    EXPECT_NEAR(Scale(), 0.5f, 1e-4);
    Input(InputKind::FingerUp, 200, 200);
    Frame(10);
    EXPECT_NEAR(Scale(), 1, 1e-4);
    EXPECT_EQ(clicks, 0);
}

// Turning input off differs from SetInteractable(false): the control still reports itself
// interactable and active, yet no touch reaches it.
TEST_F(UiControlTest, InputDisabledStaysVisibleAndCatchesNoTouch) {
    control->SetInputEnabled(false);
    Input(InputKind::FingerDown, 200, 200);
    Input(InputKind::FingerUp, 200, 200);
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(control->Interactable());
    EXPECT_TRUE(control->Rect().ActiveInHierarchy());
}

// After 0.03 s the press is still running. Disabling must put back scale and alpha at once, so no
// frame is run before the checks.
TEST_F(UiControlTest, DisablingMidPressResetsScaleAndAlpha) {
    Input(InputKind::FingerDown, 200, 200);
    Frame(3);
    control->Visual()->Group()->Alpha = 0.3f;
    control->SetEnabled(false);
    EXPECT_EQ(Scale(), 1);
    EXPECT_EQ(control->Visual()->Group()->Alpha, 1);
}

// Insets are negative where the hit area reaches outside the rectangle, and zero where it ends at
// the edge.
struct PaddingCase {
    glm::vec2 size;
    glm::vec2 bias;
    bool minimum;
    glm::vec4 insets;  // left, bottom, right, top
};

class TouchSurfacePaddingTest : public UiControlTest, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(TouchSurfacePaddingTest, EnlargesToTheTargetOnTheBiasedSides) {
    const PaddingCase& c = GetParam();
    control->Rect().SetSizeDelta(c.size);
    TouchSurface& touch = *control->Touch();
    touch.MinimumTarget = c.minimum;
    touch.MinimumTargetBias = c.bias;
    // The frame lays out the new size first; the refresh then measures that size with the changed
    // minimum and bias.
    Frame();
    touch.RefreshPadding();
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(touch.HitInsets()[i], c.insets[i], 1e-4) << i;
}

// Names go by position, so this list and the values below must keep the same order and length.
std::string PaddingCaseName(const ::testing::TestParamInfo<PaddingCase>& info) {
    static const char* names[] = {"Centred", "LeftOnly", "BiasClamped", "WithoutMinimum", "NeverShrunk"};
    return names[info.index];
}

// At density 2 the 48 dp target is 96 units. A width of 20 lacks 76, so a centred area gets 38 on
// each side; a height of 60 lacks 36, so 18 each. A bias of -1 puts all 76 on the left, and a
// vertical bias of 1 puts all 36 on top.
INSTANTIATE_TEST_SUITE_P(
    Cases, TouchSurfacePaddingTest,
    ::testing::Values(PaddingCase{{20, 60}, {0, 0}, true, {-38, -18, -38, -18}},
                      PaddingCase{{20, 60}, {-1, 0}, true, {-76, -18, 0, -18}},
                      PaddingCase{{20, 60}, {-3, 5}, true, {-76, 0, 0, -36}},  // clamped to -1..1
                      PaddingCase{{20, 60}, {0, 0}, false, {0, 0, 0, 0}},
                      PaddingCase{{200, 120}, {0, 0}, true, {0, 0, 0, 0}}),  // never shrunk
    PaddingCaseName);

// The 20-unit square grows to 96 units, reaching 48 each way from (200, 200), so a tap at (235,
// 230) lands inside although the square itself ends at 210.
TEST_F(UiControlTest, ATapBesideASmallControlStillHitsIt) {
    control->Rect().SetSizeDelta({20, 20});
    Frame();
    Input(InputKind::FingerDown, 235, 230);  // 25 right and 30 up of a 20-unit control's centre
    Input(InputKind::FingerUp, 235, 230);
    EXPECT_EQ(clicks, 1);
}

// A changed query alone has no effect; a new screen size followed by a frame makes the density be
// read again. When the query throws, the dots per inch are used instead, and the hit area is still
// enlarged from that density.
TEST_F(UiControlTest, ANewScreenSizeReadsTheDensityAgainAndAFailingQueryFallsBack) {
    EXPECT_FLOAT_EQ(TouchSurface::Density(), 2);
    device.DensityQuery = [] { return 3.0f; };
    control->Touch()->RefreshPadding();
    EXPECT_FLOAT_EQ(TouchSurface::Density(), 2);  // same screen: kept
    canvas.SetScreenSize(1920, 1080);
    Frame();
    EXPECT_FLOAT_EQ(TouchSurface::Density(), 3);
    device.DensityQuery = []() -> float { throw std::runtime_error("no activity"); };
    device.DotsPerInch = 640;
    canvas.SetScreenSize(1280, 720);
    Frame();
    EXPECT_FLOAT_EQ(TouchSurface::Density(), 4);  // 640 dpi / 160
    EXPECT_LT(control->Touch()->HitInsets().x, 0);
}

}  // namespace
}  // namespace velmo
