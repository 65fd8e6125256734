// The render pacer over a stepped clock: the drawing interval frame by frame.
#include "ui/demand_rendering.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/input/input_frame.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/scroll_view.h"
#include "support/interface_fonts.h"

namespace velmo {
namespace {

using platform::InputEvent;
using platform::InputKind;

// Stands in for the screen, input and focus. Tests change the public fields directly between
// frames, and the pacer sees the new values on its next step.
class FakePacingPlatform : public IRenderPacingPlatform {
public:
    int Interval = 1;
    // Counts calls, not changes, so a test can notice the same interval being written again.
    int Writes = 0;
    int Width = 1920, Height = 1080;
    platform::ScreenRect Safe{0, 0, 1920, 1080};
    platform::InputFrame Frame;
    platform::ui2d::Node* Focus = nullptr;
    bool Keyboard = false;

    int RenderInterval() const override { return Interval; }
    void SetRenderInterval(int interval) override {
        Interval = interval;
        ++Writes;
    }
    int ScreenWidth() const override { return Width; }
    int ScreenHeight() const override { return Height; }
    platform::ScreenRect SafeArea() const override { return Safe; }
    const platform::InputFrame& Input() const override { return Frame; }
    platform::ui2d::Node* FocusedObject() const override { return Focus; }
    bool SoftKeyboardVisible() const override { return Keyboard; }
};

// Being a handle target lets the pacer hold the board weakly, so a test can destroy the board
// while the pacer still runs.
class FakeBoard : public platform::HandleTarget, public IBoardRenderState {
public:
    bool Moving = false;
    bool RequiresContinuousRendering() const override { return Moving; }
};

constexpr double Step = 1.0 / 60;

class DemandRenderingTest : public ::testing::Test {
protected:
    // The host owns the pacer; the fixture keeps a plain pointer, valid as long as the host keeps
    // the component.
    DemandRendering& Add() {
        pacer = host.AddComponent<DemandRendering>(platform).Get();
        return *pacer;
    }
    // Runs frames and writes the interval after each one: "1" or "3".
    std::string Run(int frames) {
        std::string trace;
        for (int i = 0; i < frames; ++i) {
            // Input starts its new frame before the host steps, and the interval is read after the
            // step, so each character shows the decision made in that frame.
            platform.Frame.BeginFrame();
            host.Step();
            trace += std::to_string(platform.Interval);
        }
        return trace;
    }
    // The platform outlives the host, whose pacer writes to it when destroyed.
    FakePacingPlatform platform;
    platform::FakeClock clock{Step};
    platform::ComponentHost host{clock};
    DemandRendering* pacer = nullptr;
};

TEST_F(DemandRenderingTest, IdleDrawingDropsToEveryThirdFrameAndARequestRestoresItInTheSameFrame) {
    Add();
    // 0.75 s of start-up full rate (enabling, then the first frame's screen size), then idle.
    const std::string start = Run(60);
    // 0.75 s at 60 frames a second is 45 frames, so the first '3' is at index 45.
    EXPECT_EQ(start.find('3'), 45u) << start;
    EXPECT_EQ(start.substr(45), std::string(15, '3'));
    DemandRendering::RequestFullRate(0.1f);
    EXPECT_EQ(platform.Interval, 1);  // at once, before the frame ends
    // 0.1 s is six frames at full rate, then drawing goes back to every third frame.
    EXPECT_EQ(Run(8), "11111133");
    // Requests of zero or less still switch the current frame.
    DemandRendering::RequestFullRate(-1);
    EXPECT_EQ(platform.Interval, 1);
    EXPECT_EQ(Run(1), "3");
    // The interval is written only when it changes.
    const int writes = platform.Writes;
    Run(10);
    EXPECT_EQ(platform.Writes, writes);
}

TEST_F(DemandRenderingTest, AShorterRequestNeverCutsALongerOne) {
    Add();
    Run(60);
    DemandRendering::RequestFullRate(0.75f);
    Run(30);
    DemandRendering::RequestFullRate(0.1f);
    // The long request came at 1 s and lasts until 1.75 s. The short one came at 1.5 s and would
    // end at 1.6 s, so the later end has to stay.
    EXPECT_NEAR(pacer->ActiveUntil(), 60 * Step + 0.75, 1e-9);
}

TEST_F(DemandRenderingTest, RequestsWithoutAnEnabledPacerDoNothingAndDisablingLeavesFullRate) {
    // Starting at 3 makes a stray write visible, because a request that took effect would set 1.
    platform.Interval = 3;
    DemandRendering::RequestFullRate(1);
    EXPECT_EQ(platform.Interval, 3);
    Add();
    Run(60);
    pacer->SetEnabled(false);
    EXPECT_EQ(platform.Interval, 1);
    EXPECT_EQ(DemandRendering::Current(), nullptr);
    // With the pacer disabled nothing lowers the rate, so the screen isn't left at every third
    // frame.
    EXPECT_EQ(Run(5), "11111");
    // Before Initialize the pacer already answers requests.
    pacer->SetEnabled(true);
    // Long enough to use up the full rate given by enabling, so the request below is what brings
    // the interval back to 1.
    Run(60);
    DemandRendering::RequestFullRate(0.2f);
    EXPECT_EQ(platform.Interval, 1);
}

// One kind of activity and how long it keeps the full rate. The lambdas capture nothing, which
// lets them convert to this plain function pointer.
struct ActivityCase {
    const char* name;
    void (*apply)(FakePacingPlatform&);
    double seconds;  // of full rate from this frame
};

TEST_F(DemandRenderingTest, InputKeepsDrawingAtFullRate) {
    const ActivityCase cases[] = {
        {"touch held",
         [](FakePacingPlatform& p) {
             InputEvent e;
             e.Kind = InputKind::FingerDown;
             e.Finger = 7;
             p.Frame.Apply(e);
         },
         0.35},
        {"key down",
         [](FakePacingPlatform& p) {
             InputEvent e;
             e.Kind = InputKind::KeyDown;
             p.Frame.Apply(e);
         },
         0.35},
        {"wheel",
         [](FakePacingPlatform& p) {
             InputEvent e;
             e.Kind = InputKind::Wheel;
             p.Frame.Apply(e);
         },
         0.35},
        {"pointer moved",
         [](FakePacingPlatform& p) {
             InputEvent e;
             e.Kind = InputKind::PointerHover;
             e.X = 100 + static_cast<float>(p.Writes);
             p.Frame.Apply(e);
         },
         0.35},
        {"keyboard shown", [](FakePacingPlatform& p) { p.Keyboard = true; }, 0.35},
        {"safe area moved", [](FakePacingPlatform& p) { p.Safe.X += 10; }, 0.75},
        {"screen rotated", [](FakePacingPlatform& p) { std::swap(p.Width, p.Height); }, 0.75},
    };
    for (const auto& c : cases) {
        // Each case gets its own platform, clock and host, so the time left from one activity
        // can't hide a failure in the next. The platform is declared first because it must outlive
        // the pacer.
        FakePacingPlatform fresh;
        platform::FakeClock freshClock{Step};
        platform::ComponentHost freshHost{freshClock};
        freshHost.AddComponent<DemandRendering>(fresh);
        for (int i = 0; i < 60; ++i) {
            fresh.Frame.BeginFrame();
            freshHost.Step();
        }
        // The case proves something only if the pacer was idle beforehand.
        ASSERT_EQ(fresh.Interval, 3) << c.name;
        fresh.Frame.BeginFrame();
        // The change comes after BeginFrame(), so it belongs to the frame that the next step
        // handles.
        c.apply(fresh);
        freshHost.Step();
        EXPECT_EQ(fresh.Interval, 1) << c.name;
        const auto* pacer = freshHost.FindComponent<DemandRendering>().Get();
        EXPECT_NEAR(pacer->ActiveUntil(), freshClock.RealtimeSinceStartup() + c.seconds, 1e-6) << c.name;
    }
}

TEST_F(DemandRenderingTest, TheBoardsOwnMotionCountsUntilItStopsOrIsGone) {
    auto board = std::make_unique<FakeBoard>();
    Add();
    pacer->Initialize(platform::WeakHandleOf(*board));
    Run(60);
    board->Moving = true;
    EXPECT_EQ(Run(30), std::string(30, '1'));
    board->Moving = false;
    const std::string after = Run(30);
    // 0.35 s is 21 frames. The checks cover the first 20 and those from index 25 on, which leaves
    // room for rounding at the boundary.
    EXPECT_EQ(after.substr(0, 20), std::string(20, '1'));  // 0.35 s after the last motion
    EXPECT_EQ(after.substr(25), "33333");
    // The pacer's weak handle now refers to nothing, and it must go on idling as if there were no
    // board.
    board.reset();
    EXPECT_EQ(Run(3), "333");
}

TEST_F(DemandRenderingTest, AFocusedFieldBeingEditedAndScrollingKeepFullRate) {
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetScreenSize(960, 540);
    auto& node = canvas.Root().CreateChild("Field");
    auto& field = node.AddComponent<platform::ui2d::InputField>();
    Add();
    Run(60);
    platform.Focus = &node;
    Run(1);
    field.ActivateInputField();
    EXPECT_TRUE(field.AllowInput());
    // Forty frames are about 0.67 s, longer than one 0.35 s extension, so editing has to renew the
    // full rate as it goes on.
    EXPECT_EQ(Run(40), std::string(40, '1'));
    // The platform still reports the node as focused, so the return to idle shows that focus
    // without editing doesn't count.
    field.DeactivateInputField();
    EXPECT_EQ(Run(30).substr(25), "33333");

    auto& view = canvas.Root().CreateChild("View").AddComponent<platform::ui2d::ScrollView>();
    auto& content = view.GetNode().CreateChild("Content");
    content.SetSizeDelta({100, 1000});
    view.SetContent(&content);
    DemandRendering::ObserveScroll(view);
    view.SetPosition(50);
    EXPECT_EQ(platform.Interval, 1);
    // Scrolling gives 0.2 s, which is twelve frames.
    EXPECT_EQ(Run(14), "11111111111133");
}

TEST_F(DemandRenderingTest, ResumingGivesThreeQuartersOfASecond) {
    Add();
    Run(60);
    host.Pause();
    host.Resume();
    EXPECT_EQ(platform.Interval, 1);
    EXPECT_NEAR(pacer->ActiveUntil(), 60 * Step + 0.75, 1e-9);
    // Losing the focus must neither extend nor shorten the time already granted by resuming.
    pacer->OnFocusChanged(false);
    EXPECT_NEAR(pacer->ActiveUntil(), 60 * Step + 0.75, 1e-9);
}

TEST_F(DemandRenderingTest, TheWindowsFocusReachesThePacerThroughTheHostWithoutAPause) {
    Add();
    Run(60);
    EXPECT_EQ(platform.Interval, 3);
    host.SetFocused(false);
    EXPECT_EQ(platform.Interval, 3) << "losing the focus asks for nothing";
    EXPECT_FALSE(host.IsPaused());
    host.SetFocused(true);
    EXPECT_EQ(platform.Interval, 1);
    // No frame has run since the sixtieth, so the clock still stands at 1 s and the full rate
    // lasts until 1.75 s.
    EXPECT_NEAR(pacer->ActiveUntil(), 60 * Step + 0.75, 1e-9);
}

}  // namespace
}  // namespace velmo
