// One frame's input summary and the drawing interval of the frame pacer.
#include "platform/input/input_frame.h"

#include <gtest/gtest.h>

#include "platform/input/frame_pacer.h"

namespace velmo::platform {
namespace {

InputEvent Event(InputKind kind, std::int64_t finger = MouseFinger, int button = 0) {
    InputEvent e;
    e.Kind = kind;
    e.Finger = finger;
    e.Button = button;
    e.X = 10;
    e.Y = 20;
    return e;
}

TEST(InputFrameTest, HeldThingsStayHeldAndOneFrameThingsLastOneFrame) {
    InputFrame frame;
    frame.Apply(Event(InputKind::FingerDown, 3));
    frame.Apply(Event(InputKind::FingerDown, MouseFinger, 0));
    frame.Apply(Event(InputKind::Wheel));
    EXPECT_EQ(frame.TouchCount(), 1);
    EXPECT_TRUE(frame.PrimaryHeld());
    EXPECT_TRUE(frame.AnyKeyDownThisFrame());
    EXPECT_TRUE(frame.WheelScrolledThisFrame());
    EXPECT_FLOAT_EQ(frame.PointerY(), 20);
    frame.BeginFrame();
    EXPECT_EQ(frame.TouchCount(), 1);
    EXPECT_TRUE(frame.PrimaryHeld());
    EXPECT_FALSE(frame.AnyKeyDownThisFrame());
    EXPECT_FALSE(frame.WheelScrolledThisFrame());
    frame.Apply(Event(InputKind::FingerUp, MouseFinger, 0));
    EXPECT_FALSE(frame.PrimaryHeld());
    EXPECT_TRUE(frame.PrimaryReleasedThisFrame());
    // The secondary button never counts as the primary one.
    frame.BeginFrame();
    frame.Apply(Event(InputKind::FingerDown, MouseFinger, 2));
    EXPECT_FALSE(frame.PrimaryHeld());
    frame.Apply(Event(InputKind::Back));
    EXPECT_TRUE(frame.BackPressedThisFrame());
    // Losing the window lets go of everything.
    frame.Apply(Event(InputKind::FocusLost));
    EXPECT_EQ(frame.TouchCount(), 0);
}

TEST(FramePacerTest, DrawsEveryNthFrameAndNeverLessThanEveryFrame) {
    FramePacer pacer;
    EXPECT_EQ(pacer.FrameRate(), 60);
    std::string drawn;
    pacer.SetRenderInterval(3);
    for (std::uint64_t frame = 0; frame < 7; ++frame) drawn += pacer.ShouldRender(frame) ? 'x' : '.';
    EXPECT_EQ(drawn, "x..x..x");
    pacer.SetRenderInterval(0);
    EXPECT_EQ(pacer.RenderInterval(), 1);
    EXPECT_TRUE(pacer.ShouldRender(5));
}

}  // namespace
}  // namespace velmo::platform
