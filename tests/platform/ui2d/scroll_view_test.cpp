// The vertical scroll view: dragging and the wheel clamp to the content's extent; a flick glides on
// and slows down; every move is reported.
#include "platform/ui2d/scroll_view.h"

#include <gtest/gtest.h>

#include "support/interface_fonts.h"
#include "ui2d_test_support.h"

namespace velmo::platform::ui2d {
namespace {

using testing::Box;
using testing::Finger;

// Drives a scroll view 400 units tall over content 1000 tall, so the position runs from 0 at the
// top to 1000 - 400 = 600 at the bottom. Setters, finger drags and wheel events change the
// position at once, while the glide after a release advances as canvas updates pass time. The
// fixture builds the nodes before each test and keeps a pointer into the canvas's tree, together
// with a list of the positions reported since. Input y grows upwards, so an upward drag raises the
// position.
class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        canvas.SetScreenSize(960, 540);
        Node& view = Box(canvas.Root(), "View", 0, 40, 400, 400);  // screen y 100..500
        view.AddComponent<Image>();
        view.AddComponent<RectClip>();
        Node& content = view.CreateChild("Content");
        // Anchored along the view's top edge with its pivot at the top, the content takes the
        // view's width and hangs downwards, so the second number of its size delta is its height.
        content.SetAnchors({0, 1}, {1, 1});
        content.SetPivot({0.5f, 1});
        content.SetSizeDelta({0, 1000});
        scroll = &view.AddComponent<ScrollView>();
        scroll->SetContent(&content);
        scroll->ValueChanged.Subscribe([this](float y) { reported.push_back(y); });
    }
    void Frame(float seconds = 1.0f / 60) { canvas.Update(seconds); }
    Canvas canvas{velmo::testing::InterfaceFonts()};
    ScrollView* scroll = nullptr;
    std::vector<float> reported;
};

TEST_F(ScrollViewTest, PositionIsClampedToTheContentsExtent) {
    EXPECT_FLOAT_EQ(scroll->MaxPosition(), 600);
    scroll->SetPosition(-50);
    EXPECT_FLOAT_EQ(scroll->Position(), 0);
    EXPECT_TRUE(reported.empty());  // nothing moved
    scroll->SetPosition(5000);
    EXPECT_FLOAT_EQ(scroll->Position(), 600);
    // The normalized position runs the other way: the bottom, 600, reads as 0.
    EXPECT_FLOAT_EQ(scroll->NormalizedPosition(), 0);
    scroll->SetNormalizedPosition(0.5f);
    EXPECT_FLOAT_EQ(scroll->Position(), 300);
    // The list holds positions after clamping, 600 and not the 5000 asked for, with one entry for
    // each real change.
    EXPECT_EQ(reported, (std::vector<float>{600, 300}));
    // Content shorter than the viewport cannot move at all.
    scroll->Content()->SetSizeDelta({0, 100});
    // 100 - 400 is negative, so the maximum stops at 0.
    EXPECT_FLOAT_EQ(scroll->MaxPosition(), 0);
    scroll->SetPosition(10);
    EXPECT_FLOAT_EQ(scroll->Position(), 0);
}

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerAndStopsAtTheEnds) {
    canvas.HandleInput(Finger(InputKind::FingerDown, 200, 200));
    canvas.HandleInput(Finger(InputKind::FingerMove, 200, 220));
    canvas.HandleInput(Finger(InputKind::FingerMove, 200, 320));
    EXPECT_FLOAT_EQ(scroll->Position(), 100);  // the drag began at 220 (past the threshold); 100 px since
    // 100 - 220 puts the finger 120 px below the drag's start, which clamps to the top.
    canvas.HandleInput(Finger(InputKind::FingerMove, 200, 100));
    EXPECT_FLOAT_EQ(scroll->Position(), 0);
    canvas.HandleInput(Finger(InputKind::FingerUp, 200, 100));
    EXPECT_FALSE(scroll->Dragging());
}

TEST_F(ScrollViewTest, TheWheelStepsAndClamps) {
    InputEvent wheel;
    wheel.Kind = InputKind::Wheel;
    wheel.X = 200;
    wheel.Y = 300;
    wheel.WheelY = -2;  // towards the user: further down the list
    canvas.HandleInput(wheel);
    EXPECT_FLOAT_EQ(scroll->Position(), 2 * scroll->WheelStep);
    wheel.WheelY = 50;
    canvas.HandleInput(wheel);
    EXPECT_FLOAT_EQ(scroll->Position(), 0);
    wheel.X = 700;  // outside the view
    wheel.WheelY = -1;
    // Over the view this event would move the position one step down, so staying at 0 shows it was
    // not applied.
    canvas.HandleInput(wheel);
    EXPECT_FLOAT_EQ(scroll->Position(), 0);
}

TEST_F(ScrollViewTest, AFlickGlidesOnSlowsDownAndStopsAtTheEnd) {
    canvas.HandleInput(Finger(InputKind::FingerDown, 200, 150));
    float y = 150;
    for (int i = 0; i < 6; ++i) {
        y += 20;
        canvas.HandleInput(Finger(InputKind::FingerMove, 200, y));
        // A frame after each move gives the drag a time base: 20 px in 1/60 s is a finger speed of
        // 1200 px/s.
        Frame();
    }
    canvas.HandleInput(Finger(InputKind::FingerUp, 200, y));
    const float released = scroll->Position();
    const float speed = scroll->Velocity();
    EXPECT_GT(speed, 100);
    Frame();
    const float first = scroll->Position() - released;
    EXPECT_GT(first, 0);
    Frame();
    EXPECT_LT(scroll->Position() - released - first, first);  // slower each frame
    EXPECT_LT(scroll->Velocity(), speed);
    // Ten seconds of frames, enough for the velocity to reach exactly 0.
    for (int i = 0; i < 600; ++i) Frame();
    EXPECT_FLOAT_EQ(scroll->Velocity(), 0);
    EXPECT_LE(scroll->Position(), scroll->MaxPosition());
    // StopMovement ends a glide at once.
    scroll->SetPosition(0);
    // The finger travels 60 px in all, far from the end at 600, so the later standstill comes from
    // StopMovement and not from clamping.
    canvas.HandleInput(Finger(InputKind::FingerDown, 200, 150));
    canvas.HandleInput(Finger(InputKind::FingerMove, 200, 180));
    Frame();
    canvas.HandleInput(Finger(InputKind::FingerMove, 200, 210));
    Frame();
    canvas.HandleInput(Finger(InputKind::FingerUp, 200, 210));
    scroll->StopMovement();
    const float stopped = scroll->Position();
    Frame();
    EXPECT_FLOAT_EQ(scroll->Position(), stopped);
}

}  // namespace
}  // namespace velmo::platform::ui2d
