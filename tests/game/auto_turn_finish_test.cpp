// The automatic turn finish: arming on a completed gesture, the wait that starts only on an idle board,
// the confirm at 1.5 s of real time, and every way a pending confirm is dropped.
#include <gtest/gtest.h>

#include "common/preference_store.h"
#include "game/auto_turn_finish.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "scripted_session.h"
#include "sessions/match_session.h"

namespace velmo {
namespace {

using testing::ScriptedSession;

// Drives the finisher frame by frame on a fake clock, with a scripted session in place of a real
// match. The default state is eligible: the switch is on, nothing is animating and confirming is
// allowed, so a single Gesture arms the finish and each test changes just the condition it is
// about.
class AutoTurnFinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The switch is off in an empty store, so it has to be set here before any gesture can arm
        // the finisher.
        preferences.SetInt(AutoTurnFinish::PreferenceKey, 1);
        finisher = host.AddComponent<AutoTurnFinish>(&preferences, &clock).Get();
        // The callbacks read the fixture's flags at each call, which lets a test flip them in the
        // middle of a wait.
        finisher->Bind(&session, [this] { return animating; }, [this] { return allowed; });
    }
    // Runs frames for `seconds` of real time.
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame. Without it 0.7 / 0.1, which comes out just under
        // 7 in floating point, would be cut to 6 frames.
        const int frames = static_cast<int>(seconds / FrameSeconds + 0.5);
        for (int i = 0; i < frames; ++i) host.Step();
    }

    static constexpr double FrameSeconds = 0.1;
    platform::FakeClock clock{FrameSeconds};
    ScriptedSession session;  // outlives the host, whose finisher lets go of it when destroyed
    // Declared before the host, like the clock, because the finisher is given pointers to both and
    // members are destroyed in reverse order.
    MemoryPreferenceStore preferences;
    platform::ComponentHost host{clock};
    AutoTurnFinish* finisher = nullptr;
    bool animating = false;
    bool allowed = true;
};

TEST_F(AutoTurnFinishTest, ConfirmsOncePointFiveSecondsAfterTheBoardIsIdle) {
    host.Step();
    session.Gesture();
    EXPECT_TRUE(finisher->IsPending());
    EXPECT_FLOAT_EQ(finisher->SecondsRemaining(), 1.5f);
    EXPECT_FLOAT_EQ(finisher->Progress(), 0.0f);
    Run(1.0);
    EXPECT_TRUE(finisher->IsPending());
    // 0.6 is 0.9 s out of 1.5 s. The tolerance is a little more than one frame, 0.1 / 1.5 = 0.067,
    // so it does not matter whether the frame that starts the wait is counted.
    EXPECT_NEAR(finisher->Progress(), 0.6, 0.08);
    EXPECT_EQ(session.Confirms, 0);
    Run(0.7);
    EXPECT_EQ(session.Confirms, 1);
    EXPECT_FALSE(finisher->IsPending());
    Run(3);
    EXPECT_EQ(session.Confirms, 1);
}

TEST_F(AutoTurnFinishTest, AFlyingCheckerPostponesTheDeadlineUntilItLands) {
    animating = true;
    session.Gesture();
    Run(3);
    EXPECT_TRUE(finisher->IsPending());
    EXPECT_FLOAT_EQ(finisher->SecondsRemaining(), 1.5f);
    EXPECT_EQ(session.Confirms, 0);
    animating = false;
    Run(1.2);
    EXPECT_EQ(session.Confirms, 0);
    // Another presentation while counting starts the wait again.
    animating = true;
    Run(0.5);
    animating = false;
    // If the 1.2 s counted before the interruption were kept, the sum of 2.4 s would already have
    // confirmed. The 0.5 s that follow bring the new wait to 1.7 s.
    Run(1.2);
    EXPECT_EQ(session.Confirms, 0);
    Run(0.5);
    EXPECT_EQ(session.Confirms, 1);
}

TEST_F(AutoTurnFinishTest, ARaisedRevisionOrANewPositionDropsIt) {
    session.Gesture();
    ++session.Revision;  // a new selection
    session.changed.Raise();
    EXPECT_FALSE(finisher->IsPending());
    session.Gesture();  // a later gesture that completes the draft arms again
    EXPECT_TRUE(finisher->IsPending());
    // The position changes without raising the changed event, so the finisher has to notice it
    // during its own frames.
    session.Position = GameState::CreateInitial(Player::White);
    Run(2);
    EXPECT_FALSE(finisher->IsPending());
    EXPECT_EQ(session.Confirms, 0);
}

// One reason not to arm. The function is a plain pointer and its lambdas capture nothing, so the
// fixture's state is passed in. The name becomes part of the test's name and must stay
// alphanumeric.
struct Ineligible {
    const char* name;
    void (*apply)(ScriptedSession&, bool& allowed, MemoryPreferenceStore&);
};

class AutoTurnFinishEligibility : public AutoTurnFinishTest, public ::testing::WithParamInterface<Ineligible> {};

TEST_P(AutoTurnFinishEligibility, NothingIsArmed) {
    GetParam().apply(session, allowed, preferences);
    session.Gesture();
    EXPECT_FALSE(finisher->IsPending());
    Run(2);
    EXPECT_EQ(session.Confirms, 0);
}

// Each case breaks one condition and leaves the others eligible. SwitchOff stores 2 rather than 0,
// so a value that is merely non-zero must not count as on.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoTurnFinishEligibility,
    ::testing::Values(
        Ineligible{"Lesson", [](ScriptedSession& s, bool&, MemoryPreferenceStore&) { s.AutoFinish = false; }},
        Ineligible{"Incomplete", [](ScriptedSession& s, bool&, MemoryPreferenceStore&) { s.Confirmable = false; }},
        Ineligible{"Finished", [](ScriptedSession& s, bool&, MemoryPreferenceStore&) { s.Finished = true; }},
        Ineligible{"InputDisabled",
                   [](ScriptedSession& s, bool&, MemoryPreferenceStore&) { s.Current = ScriptedSession::Snapshot(false); }},
        Ineligible{"RoutesPending",
                   [](ScriptedSession& s, bool&, MemoryPreferenceStore&) {
                       // One open choice is enough to block arming, although the session otherwise
                       // stays confirmable.
                       const CheckerMove steps[] = {CheckerMove(0, 3, 3)};
                       s.Choices.emplace_back(steps);
                   }},
        Ineligible{"PanelOpen", [](ScriptedSession&, bool& allowed, MemoryPreferenceStore&) { allowed = false; }},
        Ineligible{"SwitchOff",
                   [](ScriptedSession&, bool&, MemoryPreferenceStore& p) { p.SetInt(AutoTurnFinish::PreferenceKey, 2); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AutoTurnFinishTest, LosingEligibilityAtTheDeadlineConfirmsNothingAndDoesNotReArm) {
    session.Gesture();
    Run(1.0);
    allowed = false;  // the soft keyboard came up
    // The deadline at 1.5 s falls within this second, while confirming is not allowed. Allowing it
    // again later is not enough, since only a new gesture arms.
    Run(1.0);
    EXPECT_FALSE(finisher->IsPending());
    allowed = true;
    Run(2.0);
    EXPECT_EQ(session.Confirms, 0);
}

TEST_F(AutoTurnFinishTest, CancelPauseAndRebindDropIt) {
    session.Gesture();
    finisher->Cancel();
    EXPECT_FALSE(finisher->IsPending());
    EXPECT_FLOAT_EQ(finisher->SecondsRemaining(), 0);
    session.Gesture();
    host.Pause();
    EXPECT_FALSE(finisher->IsPending());
    host.Resume();
    session.Gesture();
    // Static, so that it outlives the fixture's finisher; a local would be destroyed at the end of
    // the test body, before the host.
    static ScriptedSession other;
    finisher->Bind(&other, [] { return false; }, [] { return true; });
    EXPECT_FALSE(finisher->IsPending());
    session.Gesture();  // the old session is no longer heard
    EXPECT_FALSE(finisher->IsPending());
    other.Gesture();
    EXPECT_TRUE(finisher->IsPending());
    finisher->Bind(nullptr, nullptr, nullptr);
    other.Gesture();
    EXPECT_FALSE(finisher->IsPending());
}

TEST_F(AutoTurnFinishTest, TheSwitchIsStoredAndTurningItOffCancels) {
    MemoryPreferenceStore store;
    // A separate finisher on an empty store, outside the host, so its saves are counted apart from
    // the fixture's.
    AutoTurnFinish fresh(&store, &clock);
    EXPECT_FALSE(fresh.Enabled());
    fresh.SetEnabled(false);
    EXPECT_EQ(store.SaveCount(), 0);  // its current value changes nothing
    fresh.SetEnabled(true);
    EXPECT_EQ(store.GetInt(AutoTurnFinish::PreferenceKey), 1);
    EXPECT_EQ(store.SaveCount(), 1);

    session.Gesture();
    ASSERT_TRUE(finisher->IsPending());
    // Setting the value it already has must leave a pending confirm alone.
    finisher->SetEnabled(true);
    EXPECT_TRUE(finisher->IsPending());
    finisher->SetEnabled(false);
    EXPECT_FALSE(finisher->IsPending());
    EXPECT_EQ(preferences.GetInt(AutoTurnFinish::PreferenceKey), 0);
}

}  // namespace
}  // namespace velmo
