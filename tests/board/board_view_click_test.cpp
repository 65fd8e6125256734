// The board view reads the primary button from the frame's input: a tap on a point is a press, a
// whole click, whether its press and release fall in one frame or in two, and whatever the frames'
// pace; a press that moved within its first frame began where it was pressed.
#include <gtest/gtest.h>

#include <vector>

#include "board/board_view.h"
#include "board/board_view_fixture.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/gfx/camera.h"
#include "platform/input/input_frame.h"

namespace velmo {
namespace {

using platform::InputEvent;
using platform::InputKind;

InputEvent Mouse(InputKind kind, float x, float y) {
    InputEvent e;
    e.Kind = kind;
    e.Finger = platform::MouseFinger;
    e.X = x;
    e.Y = y;
    return e;
}

class BoardViewClick : public ::testing::Test {
protected:
    void SetUp() override {
        device.Width = 960;
        device.Height = 540;
        device.Safe = {0, 0, 960, 540};
        view = host.AddComponent(std::make_unique<BoardView>(BoardViewPlatform{
                                     .Scene = &scene, .Device = &device, .Input = &input, .Clock = &clock}))
                   .Get();
        view->Initialize();
        view->ViewCamera()->SetPixelSize(960, 540);
        view->SetGameView(true, false, 72, 32);
        auto snapshot = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
        snapshot->FirstDie = 5;
        snapshot->SecondDie = 3;
        snapshot->InputEnabled = true;
        snapshot->Sources = {0};
        view->SetSnapshot(snapshot);
        view->PointPressed.Subscribe([this](int point) { pressed.push_back(point); });
        for (int i = 0; i < 900 && (i < 5 || view->RequiresContinuousRendering()); ++i) Frame({});
        ASSERT_FALSE(view->RequiresContinuousRendering());
        ASSERT_TRUE(view->CanPointInput());
    }
    // One frame whose events all arrived since the last one.
    void Frame(const std::vector<InputEvent>& events) {
        input.BeginFrame();
        for (const auto& e : events) input.Apply(e);
        host.Step();
    }
    platform::gfx::Vec2 Point(int index) const {
        const auto p = view->ScreenPoint(index);
        return {p.x, p.y};
    }

    platform::gfx::Scene scene{BoardTestShaders()};
    platform::FakeDevice device;
    platform::FakeClock clock{1.0 / 60};
    platform::InputFrame input;
    platform::ComponentHost host{clock};
    BoardView* view = nullptr;
    std::vector<int> pressed;
};

TEST_F(BoardViewClick, AClickIsAPressWhetherItTakesOneFrameOrTwo) {
    const auto at = Point(0);
    const InputEvent down = Mouse(InputKind::FingerDown, at.x, at.y);
    const InputEvent up = Mouse(InputKind::FingerUp, at.x, at.y);
    Frame({down, up});
    EXPECT_EQ(pressed, (std::vector<int>{0})) << "press and release between two frames";
    Frame({});
    Frame({down});
    Frame({up});
    EXPECT_EQ(pressed, (std::vector<int>{0, 0})) << "press and release in two frames";
    // Two whole clicks between frames are two presses.
    Frame({down, up, down, up});
    EXPECT_EQ(pressed.size(), 4u);
    // A release whose press the board never saw does nothing.
    Frame({up});
    EXPECT_EQ(pressed.size(), 4u);
}

TEST_F(BoardViewClick, APressThatMovedInItsFirstFrameBeganWhereItWasPressed) {
    const auto from = Point(0);
    const auto to = Point(6);
    Frame({Mouse(InputKind::FingerDown, from.x, from.y), Mouse(InputKind::FingerMove, to.x, to.y)});
    Frame({Mouse(InputKind::FingerUp, to.x, to.y)});
    EXPECT_TRUE(pressed.empty()) << "the press began on point 0 and moved away: not a tap on point 6";
}

}  // namespace
}  // namespace velmo
