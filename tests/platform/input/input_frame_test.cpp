// One frame's input summary and the drawing interval of the frame pacer.
#include "platform/input/input_frame.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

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

TEST(InputFrameTest, EachPressKeepsTheClaimItGotWhenItHappenedAndItsReleaseCarriesIt) {
    InputFrame frame;
    std::vector<std::pair<float, float>> asked;
    bool claiming = true;
    frame.SetPressClaim([&](float x, float y) {
        asked.emplace_back(x, y);
        return claiming;
    });
    auto at = [](InputKind kind, float x, float y) {
        InputEvent e = Event(kind);
        e.X = x;
        e.Y = y;
        return e;
    };
    // A claimed click, then an unclaimed one, in one frame: what claims changes between them.
    frame.Apply(at(InputKind::FingerDown, 5, 6));
    claiming = false;
    frame.Apply(at(InputKind::FingerUp, 7, 8));
    frame.Apply(at(InputKind::FingerDown, 9, 10));
    claiming = true;
    frame.Apply(at(InputKind::FingerUp, 11, 12));
    // Only presses are asked, where they happened.
    EXPECT_EQ(asked, (std::vector<std::pair<float, float>>{{5, 6}, {9, 10}}));
    ASSERT_EQ(frame.PrimaryEdges().size(), 4u);
    const bool claimed[] = {true, true, false, false};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(frame.PrimaryEdges()[i].Claimed, claimed[i]) << "edge " << i;

    // A press held over a frame boundary still hands its claim to its release.
    frame.Apply(at(InputKind::FingerDown, 1, 1));
    frame.BeginFrame();
    claiming = false;
    frame.Apply(at(InputKind::FingerUp, 2, 2));
    ASSERT_EQ(frame.PrimaryEdges().size(), 1u);
    EXPECT_TRUE(frame.PrimaryEdges()[0].Claimed);

    // Other buttons and touches are not asked; without a claim nothing is claimed.
    asked.clear();
    frame.Apply(Event(InputKind::FingerDown, MouseFinger, 2));
    frame.Apply(Event(InputKind::FingerDown, 4));
    EXPECT_TRUE(asked.empty());
    frame.SetPressClaim({});
    frame.BeginFrame();
    frame.Apply(Event(InputKind::FingerDown));
    ASSERT_EQ(frame.PrimaryEdges().size(), 1u);
    EXPECT_FALSE(frame.PrimaryEdges()[0].Claimed);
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
