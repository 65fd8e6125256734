// The automatic turn finish: arming on a completed gesture, the wait that starts only on an idle board,
// the confirm at 1.5 s of real time, and every way a pending confirm is dropped.
#include <gtest/gtest.h>

#include "common/preference_store.h"
#include "game/auto_turn_finish.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "sessions/match_session.h"

namespace velmo {
namespace {

// A session whose answers the test sets; it counts confirms.
class ScriptedSession final : public IMatchSession {
public:
    bool Confirmable = true;
    bool Finished = false;
    bool AutoFinish = true;
    std::int64_t Revision = 0;
    GameStatePtr Position = GameState::CreateInitial(Player::White);
    BoardSnapshotPtr Current = Snapshot(true);
    std::vector<MoveChoice> Choices;
    int Confirms = 0;

    static BoardSnapshotPtr Snapshot(bool input) {
        auto snapshot = std::make_shared<BoardSnapshot>();
        snapshot->InputEnabled = input;
        return snapshot;
    }
    // A gesture that completed the draft: the revision rises, Changed, then UserMoveCompleted.
    void Gesture() {
        ++Revision;
        changed.Raise();
        completed.Raise();
    }

    Event<>& Changed() override { return changed; }
    Event<>& UserMoveCompleted() override { return completed; }
    Event<const MoveRejectionNotice&>& MoveRejected() override { return rejected; }
    std::int64_t UserActionRevision() const override { return Revision; }
    bool SupportsAutoFinish() const override { return AutoFinish; }
    const std::vector<MoveChoice>& PendingMoveChoices() const override { return Choices; }
    GameStatePtr State() const override { return Position; }
    velmo::Dice Dice() const override { return {}; }
    BoardSnapshotPtr Snapshot() const override { return Current; }
    std::string Status() const override { return {}; }
    bool CanUndo() const override { return true; }
    bool CanConfirm() const override { return Confirmable; }
    bool IsFinished() const override { return Finished; }
    std::string OpponentLabel() const override { return {}; }
    std::string OwnLabel() const override { return {}; }
    std::string OwnClock() const override { return {}; }
    std::string OpponentClock() const override { return {}; }
    int CurrentPlayerIndex() const override { return 0; }
    std::vector<int> RemainingDice() const override { return {}; }
    bool ShouldFastForwardPresentation() const override { return false; }
    void PressPoint(int) override {}
    bool SelectSource(int) override { return true; }
    void CancelSelection() override {}
    bool MoveFromTo(int, int) override { return true; }
    void SelectDie(int) override {}
    void Undo() override {}
    void UndoAll() override {}
    void Confirm() override { ++Confirms; }
    void BearOff() override {}
    void ChooseMoveChoice(const std::string&) override {}
    void CancelMoveChoice() override {}

    Event<> changed, completed;
    Event<const MoveRejectionNotice&> rejected;
};

class AutoTurnFinishTest : public ::testing::Test {
protected:
    void SetUp() override {
        preferences.SetInt(AutoTurnFinish::PreferenceKey, 1);
        finisher = host.AddComponent<AutoTurnFinish>(&preferences, &clock).Get();
        finisher->Bind(&session, [this] { return animating; }, [this] { return allowed; });
    }
    // Runs frames for `seconds` of real time.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds / FrameSeconds + 0.5);
        for (int i = 0; i < frames; ++i) host.Step();
    }

    static constexpr double FrameSeconds = 0.1;
    platform::FakeClock clock{FrameSeconds};
    ScriptedSession session;  // outlives the host, whose finisher lets go of it when destroyed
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
    session.Position = GameState::CreateInitial(Player::White);
    Run(2);
    EXPECT_FALSE(finisher->IsPending());
    EXPECT_EQ(session.Confirms, 0);
}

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
    AutoTurnFinish fresh(&store, &clock);
    EXPECT_FALSE(fresh.Enabled());
    fresh.SetEnabled(false);
    EXPECT_EQ(store.SaveCount(), 0);  // its current value changes nothing
    fresh.SetEnabled(true);
    EXPECT_EQ(store.GetInt(AutoTurnFinish::PreferenceKey), 1);
    EXPECT_EQ(store.SaveCount(), 1);

    session.Gesture();
    ASSERT_TRUE(finisher->IsPending());
    finisher->SetEnabled(true);
    EXPECT_TRUE(finisher->IsPending());
    finisher->SetEnabled(false);
    EXPECT_FALSE(finisher->IsPending());
    EXPECT_EQ(preferences.GetInt(AutoTurnFinish::PreferenceKey), 0);
}

}  // namespace
}  // namespace velmo
