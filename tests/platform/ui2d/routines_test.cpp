// Timed routines owned by interface components: run once per canvas update, stopped by
// deactivation, disabling and destruction.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/core/fake_clock.h"
#include "platform/ui2d/canvas.h"
#include "support/interface_fonts.h"

namespace velmo::platform::ui2d {
namespace {

// Starts small coroutines on a component and steps a fake clock and the canvas together to see
// when they resume and when they stop. The canvas needs its clock before a routine can start, so
// the fixture sets it first. Each simulated frame advances the clock and then updates the canvas
// with the resulting time step.
class Owner : public Component {};

// Never finishes by itself, so a running count of zero proves that it was stopped. The counter
// goes up before each wait and must outlive the routine.
Routine Count(int* counter) {
    for (;;) {
        ++*counter;
        co_await NextFrame{};
    }
}

Routine Later(double seconds, bool* done) {
    co_await WaitRealSeconds{seconds};
    *done = true;
}

class RoutinesTest : public ::testing::Test {
protected:
    void SetUp() override { canvas.SetClock(&clock); }
    void Frame() {
        clock.BeginFrame();
        canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
    }
    // Declared before the canvas, which is given its address, so that it is destroyed after the
    // canvas.
    FakeClock clock{0.1};
    Canvas canvas{velmo::testing::InterfaceFonts()};
};

TEST_F(RoutinesTest, ARoutineStartedInAFrameResumesFromTheNextFramesUpdateOn) {
    auto& owner = canvas.Root().CreateChild("Owner").AddComponent<Owner>();
    int count = 0;
    owner.StartRoutine(Count(&count));  // as an input handler of this frame would
    EXPECT_EQ(count, 1);                // up to its first await at once
    Frame();                            // the rest of the frame it started in
    EXPECT_EQ(count, 1);
    Frame();
    EXPECT_EQ(count, 2);
    Frame();
    EXPECT_EQ(count, 3);
    bool done = false;
    owner.StartRoutine(Later(0.25, &done));
    Frame();
    Frame();
    // Two frames of 0.1 s make 0.2 s, short of 0.25; the third reaches 0.3 and ends the wait.
    EXPECT_FALSE(done);
    Frame();
    EXPECT_TRUE(done);
}

TEST_F(RoutinesTest, DeactivatingDisablingOrDestroyingStopsTheOwnersRoutines) {
    Node& node = canvas.Root().CreateChild("Owner");
    auto& owner = node.AddComponent<Owner>();
    int count = 0;
    owner.StartRoutine(Count(&count));
    node.SetActive(false);
    Frame();
    node.SetActive(true);  // a stopped routine never comes back
    Frame();
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(owner.StartRoutine(Count(&count)).IsNone());
    owner.SetEnabled(false);
    EXPECT_TRUE(owner.StartRoutine(Count(&count)).IsNone());  // a disabled owner starts nothing
    owner.SetEnabled(true);
    owner.StartRoutine(Count(&count));
    // Read after the start, which already ran the routine up to its first wait and raised the
    // count.
    const int before = count;
    node.Destroy();
    Frame();
    Frame();
    EXPECT_EQ(count, before);
    EXPECT_EQ(canvas.Routines()->RunningCount(), 0u);
}

TEST_F(RoutinesTest, ARoutineMayDestroyItsOwnScreen) {
    Node& screen = canvas.Root().CreateChild("Screen");
    // The owner sits below the screen, so destroying the screen takes away the component whose
    // routine is running.
    auto& owner = screen.CreateChild("Root").AddComponent<Owner>();
    Handle<Node> handle(&screen);
    // The target is a parameter because parameters are copied into the coroutine, while captures
    // would stay in the lambda object.
    auto retire = [](Node* target) -> Routine {
        co_await NextFrame{};
        target->Destroy();
        // Leaves the routine waiting when its owner goes, so it must be stopped rather than run
        // out.
        co_await NextFrame{};
    };
    owner.StartRoutine(retire(&screen));
    Frame();
    EXPECT_NE(handle.Get(), nullptr);
    Frame();
    EXPECT_EQ(handle.Get(), nullptr);
    Frame();
    EXPECT_EQ(canvas.Routines()->RunningCount(), 0u);
}

TEST(RoutinesWithoutClockTest, StartingNeedsACanvasWithAClock) {
    Canvas canvas{velmo::testing::InterfaceFonts()};
    auto& owner = canvas.Root().CreateChild("Owner").AddComponent<Owner>();
    int count = 0;
    EXPECT_THROW(owner.StartRoutine(Count(&count)), velmo::InvalidOperationError);
    // The start is refused before any of the routine's body has run.
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace velmo::platform::ui2d
