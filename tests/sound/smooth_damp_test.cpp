/*
 * Runs SmoothDamp for ten simulated seconds per case at 60 frames a second and checks each step as
 * well as the end value.
 */
#include "sound/smooth_damp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo {
namespace {

TEST(SmoothDampTest, ApproachesWithoutOvershootAndRespectsTheSpeedLimit) {
    struct Case {
        float from, to, smoothTime, maxSpeed;
    };
    for (const Case& c : {Case{0, 0.065f, 0.65f, 1}, Case{0.065f, 0.014f, 0.12f, 1},
                          Case{0.014f, 0.065f, 0.65f, 1}, Case{0, 10, 0.3f, 2}, Case{1, -1, 0.05f, 100}}) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        float value = c.from, velocity = 0;
        // The sign lets one pair of checks serve both directions: falling from 0.065 to 0.014,
        // both differences are negated.
        const float direction = c.to > c.from ? 1.0f : -1.0f;
        for (int frame = 0; frame < 600; ++frame) {
            const float before = value;
            value = SmoothDamp(value, c.to, velocity, c.smoothTime, c.maxSpeed, 1.0f / 60);
            ASSERT_LE((value - c.to) * direction, 0.0f) << frame;    // never past the target
            ASSERT_GE((value - before) * direction, 0.0f) << frame;  // never back
            // With a limit of 2, a frame may move 0.05, half as much again as 2/60.
            ASSERT_LE(std::abs(value - before), c.maxSpeed / 60 * 1.5f + 1e-6f) << frame;
        }
        EXPECT_NEAR(value, c.to, 1e-3f * std::abs(c.to - c.from) + 1e-6f);
    }
    // A zero time step has to return the value and leave the velocity as it was.
    float velocity = 0.5f;
    EXPECT_EQ(SmoothDamp(0.3f, 1, velocity, 0.65f, 1, 0), 0.3f);
    EXPECT_EQ(velocity, 0.5f);
}

}  // namespace
}  // namespace velmo
