// The buttons under synthetic pointer input on a stepped clock: the puck's states and countdown,
// the icon button's long press, and the text buttons' parts.
#include <gtest/gtest.h>

#include <vector>

#include "localisation/l.h"
#include "ui/controls_test_support.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/list_row.h"
#include "ui/primary_capsule.h"
#include "ui/puck_button.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"

namespace velmo {
namespace {

// The puck is placed at (200, 200), the point the tests press. The finish handler also records the
// state it sees, which shows whether the puck was already Ready when the event fired.
class PuckButtonTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        puck = &PuckButton::Create(canvas.Root(), [this] { ++clicks; });
        Place(puck->Rect(), 200, 200, 92, 92);
        puck->CountdownFinished.Subscribe([this] {
            ++finished;
            stateAtFinish = puck->State();
        });
        Frame();
    }
    PuckButton* puck = nullptr;
    int clicks = 0, finished = 0;
    PuckState stateAtFinish = PuckState::Unavailable;
};

// Both durations are under the tenth of a second that a countdown lasts at least, so the event
// must be absent after 9 frames and present after 13. At the 10 ms a frame that these counts
// imply, that is 0.09 s and 0.13 s.
TEST_F(PuckButtonTest, ACountdownRunsOutToReadyBeforeItsEventAndLastsAtLeastATenth) {
    EXPECT_EQ(puck->State(), PuckState::Ready);
    EXPECT_TRUE(puck->Face()->GetNode().ActiveSelf());
    EXPECT_FALSE(puck->CountdownArc()->GetNode().ActiveSelf());
    for (float seconds : {0.05f, 0.0f}) {
        finished = 0;
        puck->StartCountdown(seconds);
        EXPECT_EQ(puck->State(), PuckState::Countdown);
        EXPECT_TRUE(puck->CountdownArc()->GetNode().ActiveSelf());
        Frame(9);
        EXPECT_EQ(finished, 0) << seconds;
        Frame(4);  // a frame's wait begun outside the frame loop falls due one frame later
        EXPECT_EQ(finished, 1) << seconds;
        EXPECT_EQ(stateAtFinish, PuckState::Ready);
    }
    // The arc runs down with the time left.
    puck->StartCountdown(1);
    // Half of the one-second countdown, so half of 360 degrees is left; a frame is worth 3.6
    // degrees, and the tolerance of 8 allows about two frames of lag.
    Frame(50);
    EXPECT_NEAR(puck->CountdownArc()->EndDegrees, 180, 8);
}

TEST_F(PuckButtonTest, ATapDuringTheCountdownClicksOnceAndCancels) {
    puck->StartCountdown(1);
    Frame(10);
    Tap(200, 200);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(puck->State(), PuckState::Ready);
    // Runs well past the second the countdown would have taken, so a timer that survived the tap
    // would show up in finished.
    Frame(150);
    EXPECT_EQ(finished, 0);
}

// Disabling ends the countdown rather than pausing it: the state is Ready at once, and 150 frames
// after enabling again nothing has finished.
TEST_F(PuckButtonTest, DisablingMidCountdownLeavesItReadyAndItDoesNotResume) {
    puck->StartCountdown(1);
    Frame(10);
    puck->SetEnabled(false);
    EXPECT_EQ(puck->State(), PuckState::Ready);
    puck->SetEnabled(true);
    Frame(150);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(puck->CountingDown());
}

// Cancelling goes back to Ready only from Countdown. Were it unconditional, it would make an
// Unavailable puck pressable.
TEST_F(PuckButtonTest, CancelOnlyChangesACountingPuck) {
    puck->CancelCountdown();
    EXPECT_EQ(puck->State(), PuckState::Ready);
    puck->SetState(PuckState::Unavailable);
    puck->CancelCountdown();
    EXPECT_EQ(puck->State(), PuckState::Unavailable);
    EXPECT_FALSE(puck->Interactable());
    EXPECT_TRUE(puck->Outline()->GetNode().ActiveSelf());
    EXPECT_FALSE(puck->Face()->GetNode().ActiveSelf());
}

// Setting a fraction enters Countdown without StartCountdown, even from Unavailable. The arc ends
// at that fraction of 360 degrees, clamped to 0 to 1 first: 1.5 gives 360 and -1 gives 0.
TEST_F(PuckButtonTest, AFractionClampsTheArcAndMakesAnUnavailablePuckInteractable) {
    puck->SetState(PuckState::Unavailable);
    puck->SetCountdownFraction(1.5f);
    EXPECT_EQ(puck->State(), PuckState::Countdown);
    EXPECT_TRUE(puck->Interactable());
    EXPECT_FLOAT_EQ(puck->CountdownArc()->EndDegrees, 360);
    puck->SetCountdownFraction(-1);
    EXPECT_FLOAT_EQ(puck->CountdownArc()->EndDegrees, 0);
    EXPECT_FLOAT_EQ(puck->CountdownArc()->StartDegrees, 0);
}

TEST_F(PuckButtonTest, AnUnavailablePuckNeitherShrinksNorClicks) {
    puck->SetState(PuckState::Unavailable);
    Down(200, 200);
    // Gives a press animation time to show in the scale before it is read.
    Frame(10);
    EXPECT_FLOAT_EQ(puck->Visual()->LocalScale().x, 1);
    Up(200, 200);
    EXPECT_EQ(clicks, 0);
}

TEST_F(PuckButtonTest, TheSurfaceRoleGoesToTrackOutlineAndCheck) {
    puck->SetSurfaceRole(UiRole::Paper);
    EXPECT_EQ(puck->Track()->SurfaceRole(), UiRole::Paper);
    EXPECT_EQ(puck->Outline()->SurfaceRole(), UiRole::Paper);
    EXPECT_EQ(puck->CheckMark()->SurfaceRole(), UiRole::Paper);
    EXPECT_EQ(puck->Face()->SurfaceRole(), UiRole::Paper);  // the face keeps its default
    EXPECT_EQ(puck->SurfaceRole(), UiRole::Paper);
}

// The fixture leaves LongPressed without a listener, because having one changes what a long hold
// does; the tests that need it subscribe themselves.
class IconButtonTest : public testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        button = &IconButton::Create(
            canvas.Root(), GlyphKind::Undo, [this] { ++clicks; }, UiRole::OnWall, true);
        Place(button->Rect(), 300, 300, 56, 56);
        Frame();
    }
    IconButton* button = nullptr;
    int clicks = 0, longs = 0;
};

TEST_F(IconButtonTest, IsNamedForItsGlyphAndDrawsItsRing) {
    EXPECT_EQ(button->Rect().Name(), "Undo button");
    EXPECT_EQ(button->Icon()->Kind, GlyphKind::Undo);
    ASSERT_NE(button->Visual()->FindChild("Ring"), nullptr);
}

// The hold must fire between 0.5 and 0.6 s, while the pointer is still down. The release after it
// gives no click, and the later tap shows that only that one press is swallowed.
TEST_F(IconButtonTest, AHeldPressFiresWhileDownAndSwallowsTheClick) {
    button->LongPressed.Subscribe([this] { ++longs; });
    Down(300, 300);
    Run(0.5);
    EXPECT_EQ(longs, 0);
    Run(0.1);
    EXPECT_EQ(longs, 1);
    Up(300, 300);
    EXPECT_EQ(clicks, 0);
    Tap(300, 300);  // the next tap is an ordinary one
    EXPECT_EQ(clicks, 1);
}

// With nobody subscribed there is no long press to swallow the click, so even a hold of a full
// second counts as a tap on release.
TEST_F(IconButtonTest, WithoutAListenerTheHoldEndsInAClick) {
    Down(300, 300);
    Run(1);
    Up(300, 300);
    EXPECT_EQ(clicks, 1);
}

// Two ways out before the hold is long enough: lifting at 0.3 s gives a click, and sliding off
// ends the hold. Each is followed by a full second, time enough for a timer left running to fire.
TEST_F(IconButtonTest, LiftingEarlyOrLeavingCancelsTheLongPress) {
    button->LongPressed.Subscribe([this] { ++longs; });
    Down(300, 300);
    Run(0.3);
    Up(300, 300);
    Run(1);
    EXPECT_EQ(longs, 0);
    EXPECT_EQ(clicks, 1);
    Down(300, 300);
    Run(0.3);
    Move(700, 500);
    EXPECT_FALSE(button->Holding());
    Run(1);
    EXPECT_EQ(longs, 0);
}

class TextButtonsTest : public testing::ControlsTest {};

// The three controls stand apart on one row, so each tap reaches a different one, and the counter
// they share must end at exactly 3.
TEST_F(TextButtonsTest, CarryTheirPartsAndClick) {
    int clicks = 0;
    auto& action = TextAction::Create(
        canvas.Root(), L::Raw("Retry"), [&] { ++clicks; }, UiRole::Accent, 22);
    Place(action.Rect(), 100, 100, 200, 40);
    auto& capsule = PrimaryCapsule::Create(
        canvas.Root(), L::Raw("Play"), [&] { ++clicks; }, GlyphKind::Play, 19);
    Place(capsule.Rect(), 400, 100, 236, 60);
    auto& row = ListRow::Create(canvas.Root(), L::Raw("Rules"), [&] { ++clicks; });
    Place(row.Rect(), 700, 100, 280, 62);
    Frame();
    EXPECT_EQ(action.Rect().Name(), "TextAction");
    EXPECT_EQ(action.Label()->Text(), "Retry");
    EXPECT_EQ(capsule.Rect().Name(), "PrimaryCapsule");
    ASSERT_NE(capsule.Visual()->FindChild("Glyph"), nullptr);
    EXPECT_EQ(capsule.Label()->GetNode().OffsetMin().x, 60);
    EXPECT_EQ(row.Rect().Name(), "ListRow");
    ASSERT_NE(row.Divider(), nullptr);
    ASSERT_NE(row.Visual()->FindChild("Chevron"), nullptr);
    row.SetSurfaceRole(UiRole::Wall);
    EXPECT_EQ(row.SurfaceRole(), UiRole::Wall);
    Tap(100, 100);
    Tap(400, 100);
    Tap(700, 100);
    EXPECT_EQ(clicks, 3);
}

}  // namespace
}  // namespace velmo
