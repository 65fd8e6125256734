// Motions on the stepped clock: smoothstep values, lengths with and without reduced motion, fades,
// stopping, and the full-rate requests they make.
#include "ui/ui_motion.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/preference_store.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

// Checks UI motions frame by frame on a fake clock that advances 0.01 s per step, so a length in
// seconds becomes an exact frame count. Most tests play a motion on a bare component kept by a
// component host and step that host until a completion callback sets a local flag. One test
// instead drives a fade through a canvas, advancing the clock and the canvas by hand. The
// preference store in the fixture decides whether motion is reduced.
class Owner : public platform::Component {};

class UiMotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePreferences::UseStore(&store);
        owner = host.AddComponent<Owner>().Get();
    }
    // Detaches the store while it still exists: the fixture's members are destroyed only after
    // TearDown, and the preferences would otherwise keep a dangling pointer.
    void TearDown() override { GamePreferences::UseStore(nullptr); }
    // Frames until the motion completes (at most limit).
    int FramesUntilDone(const bool& done, int limit = 1000) {
        // The flag comes in by reference, so the loop sees a callback set it during Step. A flag
        // already set gives 0; a result equal to the limit can mean the motion never finished.
        int frames = 0;
        while (!done && frames < limit) {
            host.Step();
            ++frames;
        }
        return frames;
    }
    MemoryPreferenceStore store;
    platform::FakeClock clock{0.01};
    // Declared after the clock it is built on, so it is destroyed first.
    platform::ComponentHost host{clock};
    Owner* owner = nullptr;
};

TEST_F(UiMotionTest, AppliesZeroFirstOneLastAndSmoothstepBetween) {
    std::vector<float> values;
    bool done = false;
    UiMotion::Play(
        *owner, 0.4f, [&](float t) { values.push_back(t); }, [&] { done = true; });
    // Play applies the starting value before it returns, so values[0] belongs to no frame and
    // values[n] is the value after frame n.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(FramesUntilDone(done), 40);
    EXPECT_EQ(values.back(), 1);
    // At frame 20 (0.2 s of 0.4) smoothstep gives one half; every value climbs.
    EXPECT_NEAR(values[20], 0.5f, 1e-4);
    EXPECT_NEAR(values[10], 0.15625f, 1e-4);  // t = 0.25: 3t² - 2t³
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_GE(values[i], values[i - 1]);
}

struct LengthCase {
    float seconds;
    int reduce;
    int frames;  // of 0.01 s
};

TEST_F(UiMotionTest, ReducedMotionCapsTheLengthAtOneTenthOfASecond) {
    // With the setting on, the length is the smaller of the request and 0.1 s: 0.4 becomes 10
    // frames, while 0.05 keeps its 5.
    for (const auto& c : {LengthCase{0.4f, 1, 10}, LengthCase{0.05f, 1, 5}, LengthCase{0.4f, 0, 40},
                          LengthCase{0.4f, 2, 10}, LengthCase{-1, 0, 0}, LengthCase{0, 1, 0}}) {
        store.SetInt(UiMotion::ReduceMotionKey, c.reduce);
        bool done = false;
        int applied = 0;
        UiMotion::Play(
            *owner, c.seconds, [&](float) { ++applied; }, [&] { done = true; });
        if (c.frames == 0) {
            EXPECT_TRUE(done) << c.seconds;  // before Play returns
            EXPECT_EQ(applied, 2);
        }
        EXPECT_EQ(FramesUntilDone(done), c.frames) << c.seconds << " reduce " << c.reduce;
    }
}

TEST_F(UiMotionTest, MotionsRunOnRealTimeSoSlowFramesKeepTheirLength) {
    bool done = false;
    UiMotion::Play(*owner, 0.3f, {}, [&] { done = true; });
    // The step grows after the motion has started: 0.3 s now takes three frames of 0.1 s instead
    // of thirty.
    clock.SetFrameStep(0.1);
    EXPECT_EQ(FramesUntilDone(done), 3);
}

TEST_F(UiMotionTest, AStoppedMotionNeverCompletes) {
    bool done = false;
    float last = -1;
    const auto handle = UiMotion::Play(
        *owner, 0.5f, [&](float t) { last = t; }, [&] { done = true; });
    host.Step();
    host.Step();
    owner->StopRoutine(handle);
    for (int i = 0; i < 100; ++i) host.Step();
    EXPECT_FALSE(done);
    // Two frames reach t = 0.02 / 0.5 = 0.04, where smoothstep gives about 0.005; a motion still
    // running would have gone far past 0.1.
    EXPECT_LT(last, 0.1f);
    // Destroying the owner stops its motions too.
    UiMotion::Play(*owner, 0.5f, {}, [&] { done = true; });
    owner->Destroy();
    for (int i = 0; i < 100; ++i) host.Step();
    EXPECT_FALSE(done);
}

TEST_F(UiMotionTest, AFadeStartsFromTheGroupsCurrentAlpha) {
    platform::ui2d::Node node("Screen");
    auto& group = node.AddComponent<platform::ui2d::AlphaGroup>();
    group.Alpha = 0.6f;
    std::vector<float> seen;
    bool done = false;
    UiMotion::Fade(*owner, group, 0, 0.1f, [&] { done = true; });
    EXPECT_FLOAT_EQ(group.Alpha, 0.6f);
    while (!done) {
        host.Step();
        seen.push_back(group.Alpha);
    }
    EXPECT_FLOAT_EQ(group.Alpha, 0);
    // Index 4 is the fifth frame, 0.05 s of 0.1, so 0.6 has fallen by half.
    EXPECT_NEAR(seen[4], 0.3f, 1e-4);  // half time: half way
}

TEST_F(UiMotionTest, AnInterfaceComponentOwnsMotionsOnItsCanvasUntilItGoesInactive) {
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetClock(&clock);
    auto& screen = canvas.Root().CreateChild("Screen");
    auto& group = screen.AddComponent<platform::ui2d::AlphaGroup>();
    group.Alpha = 0;
    bool done = false;
    UiMotion::Fade(group, group, 1, 0.05f, [&] { done = true; });
    int frames = 0;
    while (!done && frames < 100) {
        // No host is stepped here, so the test must advance the clock itself before each canvas
        // update.
        clock.BeginFrame();
        canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        ++frames;
    }
    EXPECT_EQ(frames, 6);  // the frame it started in, then five of 0.01 s
    EXPECT_FLOAT_EQ(group.Alpha, 1);
    // Switching the screen off stops a running fade without completing it.
    done = false;
    UiMotion::Fade(group, group, 0, 0.5f, [&] { done = true; });
    screen.SetActive(false);
    for (int i = 0; i < 100; ++i) {
        clock.BeginFrame();
        canvas.Update(0.01f);
    }
    EXPECT_FALSE(done);
    // No update ran between starting the fade and switching the screen off, so alpha keeps its
    // starting value.
    EXPECT_FLOAT_EQ(group.Alpha, 1);
}

TEST_F(UiMotionTest, ReduceMotionReadsAnyNonZeroValueAsOn) {
    EXPECT_FALSE(UiMotion::ReduceMotion());
    store.SetInt(UiMotion::ReduceMotionKey, 0);
    EXPECT_FALSE(UiMotion::ReduceMotion());
    store.SetInt(UiMotion::ReduceMotionKey, -3);
    EXPECT_TRUE(UiMotion::ReduceMotion());
    GamePreferences::UseStore(nullptr);
    // The fixture's store still holds -3, but with no store attached the setting reads as off.
    EXPECT_FALSE(UiMotion::ReduceMotion());
}

}  // namespace
}  // namespace velmo
