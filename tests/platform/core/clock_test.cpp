/*
 * Checks the hand-driven FakeClock by exact sums and the SystemClock only by what holds on any
 * machine. Both keep real time apart from wall time, and the frame delta is set by BeginFrame.
 */
#include <gtest/gtest.h>

#include "common/errors.h"
#include "platform/core/fake_clock.h"
#include "platform/core/system_clock.h"

namespace velmo::platform {
namespace {

TEST(FakeClock, FrameStepsAndAdvancesMakeTheFrameDelta) {
    FakeClock clock(0.25, 10);
    EXPECT_EQ(clock.RealtimeSinceStartup(), 10);
    clock.BeginFrame();
    EXPECT_EQ(clock.RealtimeSinceStartup(), 10.25);
    EXPECT_EQ(clock.UnscaledDeltaTime(), 0.25);
    clock.Advance(1.5);
    EXPECT_EQ(clock.RealtimeSinceStartup(), 11.75);
    EXPECT_EQ(clock.UnscaledDeltaTime(), 0.25);  // changes only when the next frame begins
    // The delta spans everything since the last BeginFrame: the 1.5 s advance plus the 0.25 s
    // step.
    clock.BeginFrame();
    EXPECT_EQ(clock.UnscaledDeltaTime(), 1.75);
    clock.SetFrameStep(0);
    clock.BeginFrame();
    EXPECT_EQ(clock.UnscaledDeltaTime(), 0);
    EXPECT_THROW(clock.Advance(-0.1), ArgumentOutOfRangeError);
    EXPECT_THROW(FakeClock(-1), ArgumentOutOfRangeError);
}

TEST(FakeClock, WallClockMovesWithRealTimeAndCanBeSet) {
    FakeClock clock(0.1);
    EXPECT_EQ(clock.UtcNowUnixMs(), FakeClock::DefaultUtcStartUnixMs);
    // Three steps of 0.1 s move the wall clock by 300 ms.
    for (int i = 0; i < 3; ++i) clock.BeginFrame();
    EXPECT_EQ(clock.UtcNowUnixMs(), FakeClock::DefaultUtcStartUnixMs + 300);
    clock.SetUtcNowUnixMs(1000);  // the device's clock was set back
    EXPECT_EQ(clock.UtcNowUnixMs(), 1000);
    clock.Advance(2);
    EXPECT_EQ(clock.UtcNowUnixMs(), 3000);
    // Setting the wall clock back left real time alone: 3 * 0.1 + 2. The tolerance is there
    // because 0.1 has no exact binary form.
    EXPECT_NEAR(clock.RealtimeSinceStartup(), 2.3, 1e-12);
}

TEST(SystemClock, RealTimeNeverRunsBackwards) {
    SystemClock clock;
    double previous = clock.RealtimeSinceStartup();
    EXPECT_GE(previous, 0);
    for (int i = 0; i < 100; ++i) {
        clock.BeginFrame();
        // Zero is allowed, as two frames this close together may read the same time.
        EXPECT_GE(clock.UnscaledDeltaTime(), 0);
        const double now = clock.RealtimeSinceStartup();
        EXPECT_GE(now, previous);
        previous = now;
    }
    EXPECT_GT(clock.UtcNowUnixMs(), 1700000000000);  // a wall clock, not a monotonic counter
}

}  // namespace
}  // namespace velmo::platform
