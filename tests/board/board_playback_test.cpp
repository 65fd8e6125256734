/*
 * Drives a BoardPlayback through published snapshots on a fake stage and a fake clock, and checks
 * what it shows, when, and which events it raises. The fixture wires the player to both fakes and
 * turns its events into lists of times, phases and revisions. A typical test calls StartSession to
 * put up a base position, publishes a move or roll built on that snapshot with the next revision,
 * then steps frames and compares the records with the stage. Time advances only through Step, so
 * durations are exact to within a frame or two.
 */
#include "board/board_playback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/board_test_snapshots.h"
#include "board/fake_board_stage.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/fake_clock.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

using testing::FakeBoardStage;
using testing::Publish;
using testing::PublishedMove;

// Length of one simulated frame in seconds. The player reacts on ticks only, so a timed event can
// show up as much as one frame late, and the tolerances below are written as multiples of this
// value.
constexpr double Frame = 0.01;

// The members' declaration order matters: playback takes references to stage and clock, so both
// must exist before it, and the subscriptions come last so that they are destroyed before the
// player and the record lists their callbacks write to.
class BoardPlaybackTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameLocale::Initialize(UiLanguage::English, {}, true);
        // The store is a member of the fixture, and the global preferences keep using it until
        // TearDown replaces it with null. Without that, they would refer to a destroyed object
        // once the test ends.
        GamePreferences::UseStore(&preferences);
        stage.Playback = &playback;
        playback.SetGestureReset([this] { ++gestureResets; });
        landed = ScopedSubscription<>(playback.CheckerLanded, [this] { checkerLandings.push_back(Now()); });
        dice = ScopedSubscription<>(playback.DiceLanded, [this] { diceLandings.push_back(Now()); });
        // The callback reads the phase, player and opening flag back from the player, so each
        // record also proves that this state is already updated when the event is raised.
        changed = ScopedSubscription<>(playback.PlaybackChanged, [this] {
            phases.push_back(
                {playback.PlaybackPhase(), playback.PresentedPlayer(), playback.OpeningResultVisible()});
        });
        completed =
            ScopedSubscription<std::int64_t>(playback.PresentationCompleted, [this](std::int64_t revision) {
                completions.push_back(revision);
                completionTimes.push_back(Now());
            });
        playback.SetSnapshot(std::make_shared<BoardSnapshot>(BoardSnapshot::Initial()));
        // Showing the initial position may raise events of its own. They are dropped here so that
        // each test starts with empty lists; gestureResets is not cleared, which is why tests
        // compare it with a value saved earlier.
        ClearRecords();
    }
    void TearDown() override { GamePreferences::UseStore(nullptr); }

    double Now() const { return clock.RealtimeSinceStartup(); }
    // The clock moves first, so that the tick sees the new frame's time. A snapshot set between
    // two steps therefore starts at the time of the last frame, and its first tick comes one Frame
    // later.
    void Step() {
        clock.BeginFrame();
        playback.Tick();
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    // Runs frames until the queue player is idle; answers the seconds it took.
    double RunUntilIdle(double limit = 30) {
        // The limit is in simulated seconds: 30 means about 3000 frames. A presentation that never
        // ends leaves the loop there and fails the check below instead of hanging the run.
        const double start = Now();
        while (playback.IsAnimating() && Now() - start < limit) Step();
        EXPECT_FALSE(playback.IsAnimating());
        return Now() - start;
    }
    void ClearRecords() {
        checkerLandings.clear();
        diceLandings.clear();
        phases.clear();
        completions.clear();
        completionTimes.clear();
    }
    // Starts session-a with a position shown at once (a Reset as its first revision).
    BoardSnapshotPtr StartSession(const BoardSnapshot& position, std::int64_t revision = 1,
                                  const std::string& session = "session-a") {
        PublishedMove reset;
        reset.Session = session;
        reset.Kind = BoardPresentationKind::Reset;
        reset.Revision = revision;
        auto value = Publish(position, reset);
        // The player must have this revision before a test publishes the following one, because
        // moves animate only when they continue the session and revision already shown. The
        // returned snapshot is the base to publish that next move from.
        playback.SetSnapshot(value);
        ClearRecords();
        return value;
    }

    // One PlaybackChanged event as the player looked at that moment. Player is -1 when nobody is
    // being presented, and the defaulted comparison lets whole sequences be compared as vectors.
    struct PhaseRecord {
        BoardPlaybackPhase Phase;
        int Player;
        bool Opening;
        friend bool operator==(const PhaseRecord&, const PhaseRecord&) = default;
    };

    platform::FakeClock clock{Frame, 10.0};
    MemoryPreferenceStore preferences;
    FakeBoardStage stage;
    BoardPlayback playback{stage, clock};
    int gestureResets = 0;
    std::vector<double> checkerLandings, diceLandings, completionTimes;
    std::vector<PhaseRecord> phases;
    std::vector<std::int64_t> completions;
    ScopedSubscription<> landed, dice, changed;
    ScopedSubscription<std::int64_t> completed;
};

TEST_F(BoardPlaybackTest, StartsFromTheInitialPositionShownAtOnce) {
    ASSERT_NE(playback.CurrentSnapshot(), nullptr);
    EXPECT_EQ(stage.ShownPoints(), BoardSnapshot::Initial().Points);
    EXPECT_FALSE(playback.IsAnimating());
    EXPECT_EQ(playback.PlaybackPhase(), BoardPlaybackPhase::None);
    EXPECT_EQ(playback.PresentedPlayer(), -1);
    EXPECT_TRUE(playback.PresentationSessionId().empty());
}

TEST_F(BoardPlaybackTest, ACheckerFlightTakesItsTimeAndPipCountsKeepTheFlyingChecker) {
    auto first = StartSession(BoardSnapshot::Initial());
    // Both ends are taken before the move is set, while checker 14, the top one of the fifteen on
    // point 0, still rests in place. The expected duration comes from the same FlightFor formula
    // the player offers, so this test checks its use and not its constants.
    const glm::vec3 start = stage.GetCheckerPose(stage.StackChecker(0, 14)).Position;
    const glm::vec3 end = stage.CheckerPosition(5, 0, 1);
    const double duration = BoardPlayback::FlightFor(glm::distance(start, end)).Duration;

    PublishedMove move;
    move.Revision = 2;
    move.Steps = {{1, 0, 5, 5}};
    auto after = Publish(*first, move);
    const double began = Now();
    playback.SetSnapshot(after);

    ASSERT_TRUE(playback.IsAnimating());
    EXPECT_EQ(phases, (std::vector<PhaseRecord>{{BoardPlaybackPhase::Moves, 0, false}}));
    // The shown snapshot is a stand-by copy during the flight, with input off, and gives way to
    // the published one at the end.
    EXPECT_FALSE(playback.CurrentSnapshot()->InputEnabled);
    // In the air: the shown snapshot no longer counts it, the pip counts still do.
    EXPECT_EQ(playback.CurrentSnapshot()->Points[0], 14);
    EXPECT_EQ(playback.PipCountSnapshot()->Points[0], 15);
    EXPECT_EQ(playback.PipCountSnapshot()->Points[5], 0);
    // After 0.1 s the checkers left behind have begun to move. Index 13 is now the top of a stack
    // of 14, and its place differs from the one it had in a stack of 15.
    Frames(10);
    EXPECT_GT(stage.GetCheckerPose(stage.StackChecker(0, 13)).Position.z, stage.CheckerPosition(0, 13, 15).z)
        << "the source stack closes up";

    RunUntilIdle();
    ASSERT_EQ(checkerLandings.size(), 1u);
    // A landing is noticed on the first tick at or after the flight's end, so it is never early
    // and less than one frame late. The 1e-9 absorbs rounding in the summed clock times.
    EXPECT_GE(checkerLandings[0] - began, duration - 1e-9);
    EXPECT_LT(checkerLandings[0] - began, duration + Frame + 1e-9);
    EXPECT_EQ(completions, (std::vector<std::int64_t>{2}));
    // The last landing and the completion happen in the same tick, so the times are equal exactly,
    // not just close.
    EXPECT_EQ(completionTimes[0], checkerLandings[0]);
    EXPECT_EQ(phases.back(), (PhaseRecord{BoardPlaybackPhase::None, -1, false}));
    EXPECT_EQ(stage.ShownPoints(), after->Points);
    // This compares the shared pointers, so the player has to show the published object itself and
    // not an equal copy of it.
    EXPECT_EQ(playback.CurrentSnapshot(), after) << "once caught up the board shows the published snapshot";
    EXPECT_EQ(playback.LastCompletedRevision(), 2);
    const board::CheckerPose landedPose = stage.GetCheckerPose(stage.StackChecker(5, 0));
    EXPECT_EQ(landedPose.Position, end);
}

TEST_F(BoardPlaybackTest, StepsPauseBetweenFlightsAndBearOffLandsOnEdgeInTheTray) {
    // Thirteen checkers already off and two on point 23 make fifteen, so the two steps to -1, the
    // tray, fill its last two slots. The final checker must land in slot 14, the fifteenth.
    BoardSnapshot home{};
    home.Points[23] = 2;
    home.Points[12] = -15;
    home.WhiteOff = 13;
    auto first = StartSession(home);
    PublishedMove move;
    move.Revision = 2;
    move.Steps = {{1, 23, -1, 1}, {1, 23, -1, 1}};
    auto after = Publish(*first, move);
    playback.SetSnapshot(after);
    RunUntilIdle();

    ASSERT_EQ(checkerLandings.size(), 2u);
    const glm::vec3 trayEnd = stage.OffPosition(1, 14);
    const glm::vec3 secondStart = stage.CheckerPosition(23, 0, 1);
    const double second = BoardPlayback::FlightFor(glm::distance(secondStart, trayEnd)).Duration;
    const double gap = checkerLandings[1] - checkerLandings[0];
    // The gap is the 0.12 s pause plus the second flight. The end of the pause and the landing can
    // each wait for the next tick, hence two frames of slack instead of one.
    EXPECT_GE(gap, 0.12 + second - 1e-9);
    EXPECT_LT(gap, 0.12 + second + 2 * Frame + 1e-9);
    EXPECT_EQ(stage.StackSize(24), 15);
    const board::CheckerPose top = stage.GetCheckerPose(stage.StackChecker(24, 14));
    EXPECT_EQ(top.Position, trayEnd);
    EXPECT_EQ(top.Scale, stage.TrayCheckerScale());
    EXPECT_NEAR(glm::angle(top.Rotation), glm::radians(90.0f), 1e-4);
}

TEST_F(BoardPlaybackTest, ThrowsLandEachDieAfterItsStaggerAndSettle) {
    // A throw and its expected outcome: landing times in seconds from the start, and the x at
    // which each die rests. The number of entries is also the number of dice, two for an ordinary
    // roll and four for a double.
    struct Case {
        int first, second;
        std::vector<double> landings;
        std::vector<float> restX;
    };
    // Each die lands 0.1 s after the one before it: 0.74 and 0.84 for 3 and 5, then 0.94 and 1.04
    // as well for the double 4.
    const std::vector<Case> cases = {
        {3, 5, {0.74, 0.84}, {148 * 0.014939024f, 230 * 0.014939024f}},
        {4, 4, {0.74, 0.84, 0.94, 1.04}, {1.38f, 2.58f, 3.78f, 4.98f}},
    };
    // It runs on across the cases because both use the same session: reset 1 and roll 2, then
    // reset 3 and roll 4. Starting again at 1 would make the second reset stale, and it would be
    // dropped.
    std::int64_t revision = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first * 10 + c.second);
        auto first = StartSession(BoardSnapshot::Initial(), revision++);
        PublishedMove roll;
        roll.Revision = revision++;
        roll.Kind = BoardPresentationKind::Dice;
        roll.RollDice = true;
        roll.RollingPlayer = 1;
        roll.FirstDie = c.first;
        roll.SecondDie = c.second;
        const double began = Now();
        playback.SetSnapshot(Publish(*first, roll));
        EXPECT_EQ(phases.front(), (PhaseRecord{BoardPlaybackPhase::Dice, 1, false}));
        // A face of 0 marks a die that is not on the board. The second die is still waiting for
        // its stagger when the throw begins.
        EXPECT_EQ(stage.Dice[1].Face, 0) << "dice appear only as they are thrown";
        Frames(30);
        EXPECT_EQ(stage.Dice[0].Face, c.first);
        EXPECT_GT(stage.Dice[0].Position.y, 0.72f) << "in the air";
        RunUntilIdle();
        ASSERT_EQ(diceLandings.size(), c.landings.size());
        for (std::size_t i = 0; i < c.landings.size(); ++i) {
            // The throw counts the frame it starts in.
            EXPECT_NEAR(diceLandings[i] - began, c.landings[i] - Frame, Frame + 1e-6);
        }
        EXPECT_LT(completionTimes.back() - began,
                  BoardPlayback::ThrowSeconds(int(c.restX.size()), false) + 2 * Frame);
        // All four slots are checked, so a roll of two dice must also leave the last two hidden.
        for (std::size_t i = 0; i < 4; ++i) {
            if (i < c.restX.size()) {
                EXPECT_EQ(stage.Dice[i].Face, i == 0 ? c.first : c.second);
                EXPECT_NEAR(stage.Dice[i].Position.x, c.restX[i], 1e-5);
                EXPECT_EQ(stage.Dice[i].Rotation, stage.DieRotation(stage.Dice[i].Face, 0));
            } else {
                EXPECT_EQ(stage.Dice[i].Face, 0);
            }
        }
        EXPECT_EQ(playback.CurrentSnapshot()->FirstDie, c.first);
        EXPECT_EQ(playback.CurrentSnapshot()->SecondDie, c.second);
    }
}

TEST_F(BoardPlaybackTest, OpeningThrowsHoldsWithAPulseAndSlidesToRest) {
    // The board shows another game: the opening's own "before" position goes up first.
    BoardSnapshot elsewhere = BoardSnapshot::Initial();
    elsewhere.Points[0] = 10;
    elsewhere.Points[7] = 5;
    // Session-a at revision 1 is showing when the opening arrives as session-b, revision 4. Plain
    // moves from an unknown session would snap, but an opening carries its own starting position
    // and is allowed to play.
    StartSession(elsewhere);
    PublishedMove opening;
    opening.Session = "session-b";
    opening.Revision = 4;
    opening.Kind = BoardPresentationKind::Opening;
    opening.FirstDie = 5;
    opening.SecondDie = 2;
    opening.FirstPlayer = 0;
    const double began = Now();
    auto value = Publish(BoardSnapshot::Initial(), opening);
    playback.SetSnapshot(value);

    ASSERT_TRUE(playback.IsAnimating()) << "an opening may start a session";
    EXPECT_EQ(stage.ShownPoints(), BoardSnapshot::Initial().Points);
    EXPECT_EQ(playback.PresentationSessionId(), "session-b");
    EXPECT_TRUE(playback.OpeningColors());
    EXPECT_EQ(playback.PlaybackPhase(), BoardPlaybackPhase::Opening);
    EXPECT_EQ(playback.PresentedPlayer(), -1);

    float largest = 0;
    double resultAt = -1;
    // The result's first appearance and the largest scale are sampled every frame, since both are
    // gone once the dice have slid to rest. The cap of 5 s is about twice the expected 2.42 s.
    while (playback.IsAnimating() && Now() - began < 5) {
        Step();
        if (resultAt < 0 && playback.OpeningResultVisible()) resultAt = Now() - began;
        if (playback.OpeningResultVisible()) largest = std::max(largest, stage.Dice[0].Scale);
    }
    ASSERT_EQ(diceLandings.size(), 2u);
    // The second opening die follows after 0.18 s, against 0.1 s for an ordinary throw, and the
    // result shows 0.06 s after it lands: 0.74, 0.92, 0.98.
    EXPECT_NEAR(diceLandings[0] - began, 0.74 - Frame, Frame + 1e-6);
    EXPECT_NEAR(diceLandings[1] - began, 0.92 - Frame, Frame + 1e-6);
    EXPECT_NEAR(resultAt, 0.98, 2 * Frame);
    EXPECT_NEAR(largest, stage.DieScale() * 1.075f, 1e-3);
    const double total = completionTimes.at(0) - began;
    // The result at 0.98 s, a hold of 1.2 s and a slide of 0.24 s add up to 2.42 s. The caption is
    // given the same 1.2 s as the hold.
    EXPECT_NEAR(total, 0.98 + 1.2 + 0.24, 4 * Frame);

    ASSERT_EQ(stage.Captions.size(), 1u);
    EXPECT_EQ(stage.Captions[0].Key, "play.opening_named");
    EXPECT_EQ(stage.Captions[0].Text, "First turn: You · 5 versus 2");
    EXPECT_FLOAT_EQ(stage.Captions[0].Seconds, 1.2f);
    // An opening caption belongs to the whole board and has no point. Point 0 is a real place and
    // -1 is the tray, so only an absent value can say this.
    EXPECT_FALSE(stage.Captions[0].Point.has_value());
    EXPECT_NE(std::find(phases.begin(), phases.end(), PhaseRecord{BoardPlaybackPhase::Opening, 0, true}),
              phases.end());
    EXPECT_FALSE(playback.OpeningColors());
    EXPECT_NEAR(stage.Dice[0].Position.x, 148 * 0.014939024f, 1e-5);
    EXPECT_EQ(stage.Dice[0].Face, 5);
    EXPECT_EQ(stage.Dice[1].Face, 2);
}

TEST_F(BoardPlaybackTest, AnOpeningWithoutWinnerDoesNotPulseAndEqualDiceStayTwo) {
    stage.Opponent_Label = "Mira";
    PublishedMove opening;
    opening.Kind = BoardPresentationKind::Opening;
    opening.FirstDie = 3;
    opening.SecondDie = 3;
    // With no first player the scale must stay at its resting value throughout. The caption still
    // needs a name and uses the opponent's label.
    opening.FirstPlayer = -1;
    playback.SetSnapshot(Publish(BoardSnapshot::Initial(), opening));
    float largest = 0;
    while (playback.IsAnimating()) {
        Step();
        largest = std::max({largest, stage.Dice[0].Scale, stage.Dice[1].Scale});
    }
    EXPECT_FLOAT_EQ(largest, stage.DieScale());
    // An ordinary double puts four dice on the board, but in an opening each side throws one, so
    // equal faces must not bring out the other two.
    EXPECT_EQ(stage.Dice[2].Face, 0);
    EXPECT_EQ(stage.Dice[3].Face, 0);
    EXPECT_EQ(stage.Captions.at(0).Text, "First turn: Mira · 3 versus 3");
}

TEST_F(BoardPlaybackTest, NinePresentationsDuringAFlightQueueEightAndTheNinthSnaps) {
    auto position = StartSession(BoardSnapshot::Initial());
    PublishedMove move;
    move.Revision = 2;
    move.Steps = {{1, 0, 9, 9}};
    position = Publish(*position, move);
    playback.SetSnapshot(position);
    Frames(2);
    ASSERT_TRUE(playback.IsAnimating());

    // Revision 2 is in flight, so revisions 3 to 10 fill the eight queue places. Revision 11 finds
    // no room: the flight and the whole queue are dropped and its position is shown at once.
    for (int k = 0; k < 9; ++k) {
        PublishedMove roll;
        roll.Revision = 3 + k;
        roll.Kind = BoardPresentationKind::Dice;
        roll.RollDice = true;
        roll.FirstDie = 1 + k % 6;
        roll.SecondDie = 2;
        position = Publish(*position, roll);
        playback.SetSnapshot(position);
        if (k < 8) {
            EXPECT_EQ(playback.QueuedCount(), std::size_t(k + 1));
            EXPECT_TRUE(playback.IsAnimating());
        }
    }
    EXPECT_EQ(playback.QueuedCount(), 0u);
    EXPECT_FALSE(playback.IsAnimating());
    // A snap moves the completed revision on to 11, yet raises no PresentationCompleted, as the
    // empty completions list below shows. That event is for presentations that were played to
    // their end.
    EXPECT_EQ(playback.LastCompletedRevision(), 11);
    EXPECT_EQ(stage.ShownPoints(), position->Points);
    EXPECT_EQ(playback.CurrentSnapshot()->FirstDie, position->FirstDie);
    EXPECT_EQ(playback.PlaybackPhase(), BoardPlaybackPhase::None);
    Frames(100);
    EXPECT_TRUE(checkerLandings.empty()) << "the cancelled flight never lands";
    EXPECT_TRUE(completions.empty());
}

TEST_F(BoardPlaybackTest, QueuedPresentationsPlayOnceEachInOrder) {
    auto position = StartSession(BoardSnapshot::Initial());
    std::vector<std::int64_t> revisions;
    for (int k = 0; k < 3; ++k) {
        PublishedMove move;
        move.Revision = 2 + k;
        move.Steps = {{1, 0, 3 + k, 3 + k}};
        position = Publish(*position, move);
        playback.SetSnapshot(position);
        playback.SetSnapshot(position);  // a repeat only refreshes
        revisions.push_back(move.Revision);
    }
    // The first move plays straight away and only the other two wait. If the repeated snapshots
    // were queued as well, this count and the completions below would be higher.
    EXPECT_EQ(playback.QueuedCount(), 2u);
    RunUntilIdle();
    EXPECT_EQ(completions, revisions);
    EXPECT_EQ(checkerLandings.size(), 3u);
    EXPECT_EQ(playback.CurrentSnapshot(), position);
}

// What intake does with each kind of published snapshot, the session already showing revision 5.
TEST_F(BoardPlaybackTest, IntakeAnimatesOnlyWhenEveryConditionHolds) {
    // One variation on a valid move. The change edits the move or the stage before publishing;
    // corrupt edits the finished snapshot, so that its steps no longer explain its points.
    struct Case {
        const char* name;
        std::function<void(PublishedMove&, FakeBoardStage&)> change;
        bool animates;
        std::function<void(BoardSnapshot&)> corrupt = {};
    };
    const std::vector<Case> cases = {
        {"next revision", [](PublishedMove&, FakeBoardStage&) {}, true},
        {"revision gap", [](PublishedMove& m, FakeBoardStage&) { m.Revision = 7; }, false},
        {"reset", [](PublishedMove& m, FakeBoardStage&) { m.Kind = BoardPresentationKind::Reset; }, false},
        {"new session moves", [](PublishedMove& m, FakeBoardStage&) { m.Session = "another session"; },
         false},
        {"not in the game view", [](PublishedMove&, FakeBoardStage& s) { s.GameView = false; }, false},
        {"art view", [](PublishedMove&, FakeBoardStage& s) { s.ArtView = true; }, false},
        {"steps do not lead there", [](PublishedMove&, FakeBoardStage&) {}, false,
         [](BoardSnapshot& after) { after.Points[7] += 1, after.Points[0] -= 1; }},
        {"roll without dice", [](PublishedMove& m, FakeBoardStage&) { m.RollDice = true; }, false},
        {"step from the wrong colour",
         [](PublishedMove& m, FakeBoardStage&) {
             m.Steps = {{-1, 0, 5, 5}};
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Earlier cases may have switched the view, and this must be put back before StartSession.
        // Each case also has its own session name, because returning to revision 5 in a session
        // that had reached 6 or 7 would be stale.
        stage.GameView = true;
        stage.ArtView = false;
        auto shown = StartSession(BoardSnapshot::Initial(), 5, c.name);
        PublishedMove move;
        move.Session = c.name;
        move.Revision = 6;
        move.Steps = {{1, 0, 5, 5}};
        c.change(move, stage);
        auto value = Publish(*shown, move);
        if (c.corrupt) {
            // Published snapshots are shared, so the change is made on a copy. With the checker
            // moved from 0 to 5, point 0 holds 14; the edit takes one more to point 7, leaving 13
            // and the right total but no step that accounts for it.
            auto copy = std::make_shared<BoardSnapshot>(*value);
            c.corrupt(*copy);
            value = copy;
        }
        playback.SetSnapshot(value);
        EXPECT_EQ(playback.IsAnimating(), c.animates);
        if (!c.animates) {
            // A bad step can give a count that fifteen checkers a side cannot make. The shown
            // points are compared only when every count lies within -15 to 15; the completed
            // revision is checked in either case.
            const bool possible = *std::min_element(value->Points.begin(), value->Points.end()) >= -15 &&
                                  *std::max_element(value->Points.begin(), value->Points.end()) <= 15;
            if (possible) {
                EXPECT_EQ(stage.ShownPoints(), value->Points) << "snapped";
            }
            EXPECT_EQ(playback.LastCompletedRevision(), move.Revision);
        }
        // Ends the flight of the case that does animate, so that the next one starts from an idle
        // player.
        playback.CancelPresentation(true);
    }
}

TEST_F(BoardPlaybackTest, AMoveThatDoesNotStartWhereTheQueueEndsSnaps) {
    auto position = StartSession(BoardSnapshot::Initial());
    PublishedMove move;
    move.Revision = 2;
    move.Steps = {{1, 0, 3, 3}};
    playback.SetSnapshot(Publish(*position, move));
    ASSERT_TRUE(playback.IsAnimating());
    // Revision 3 claims to start from the initial position again.
    move.Revision = 3;
    move.Steps = {{1, 0, 4, 4}};
    // The revision follows on correctly, but its starting position has 15 checkers on point 0,
    // while the move in flight will leave 14. The start is compared with where the queue will end,
    // not with what is on the board now.
    auto jumped = Publish(*position, move);
    playback.SetSnapshot(jumped);
    EXPECT_FALSE(playback.IsAnimating());
    EXPECT_EQ(stage.ShownPoints(), jumped->Points);
}

TEST_F(BoardPlaybackTest, StaleRepeatedAndUnpresentedSnapshots) {
    auto position = StartSession(BoardSnapshot::Initial(), 3);
    const int resets = gestureResets;

    // A stale revision is dropped entirely.
    PublishedMove old;
    old.Revision = 2;
    old.Steps = {{1, 0, 6, 6}};
    playback.SetSnapshot(Publish(*position, old));
    EXPECT_EQ(playback.LatestSnapshot(), position);
    EXPECT_EQ(gestureResets, resets);

    // The same revision with a selection refreshes the shown snapshot and the markers only.
    const int placements = stage.Placements;
    const int refreshes = stage.MarkerRefreshes;
    // Equal placement counts show that no checker was laid out again, so a selection made during
    // play cannot disturb poses.
    playback.SetSnapshot(testing::Reselect(position, 0));
    EXPECT_EQ(playback.CurrentSnapshot()->SelectedPoint, 0);
    EXPECT_EQ(stage.Placements, placements);
    EXPECT_EQ(stage.MarkerRefreshes, refreshes + 1);
    EXPECT_EQ(gestureResets, resets) << "a repeat keeps the gesture";
    EXPECT_EQ(stage.SelectedRaised, 0);

    // A snapshot without presentation forgets the session.
    auto plain = std::make_shared<BoardSnapshot>(*position);
    plain->Presentation = nullptr;
    // Without a current player the captions are hidden too, in addition to the session and both
    // revisions being forgotten.
    plain->CurrentPlayerIndex = -1;
    playback.SetSnapshot(plain);
    EXPECT_TRUE(playback.PresentationSessionId().empty());
    EXPECT_EQ(playback.AcceptedRevision(), 0);
    EXPECT_EQ(playback.LastCompletedRevision(), 0);
    EXPECT_EQ(stage.HiddenCaptions, 1) << "the game left its turns";
    EXPECT_GT(gestureResets, resets);

    // Null and rig-less intake are ignored.
    playback.SetSnapshot(nullptr);
    stage.Rig = false;
    // The earlier position would be acceptable again now that the session is forgotten, so only
    // the absent rig keeps it from becoming the latest snapshot.
    playback.SetSnapshot(position);
    EXPECT_EQ(playback.LatestSnapshot(), plain);
}

TEST_F(BoardPlaybackTest, ForcedPassesThrowShowTheirCaptionAndWait) {
    auto position = StartSession(BoardSnapshot::Initial());
    PublishedMove move;
    move.Revision = 2;
    move.Kind = BoardPresentationKind::Dice;
    // The pass belongs to player 1, who throws 6 and 5, and the roll after it to player 0. The
    // pass is presented first, so both throws use the Dice phase with a different player.
    move.Passes = {BoardPassNotice{1, 6, 5, 3, false}};
    move.RollDice = true;
    move.RollingPlayer = 0;
    move.FirstDie = 2;
    move.SecondDie = 3;
    const double began = Now();
    playback.SetSnapshot(Publish(*position, move));
    double passAt = -1, rollAt = -1;
    while (playback.IsAnimating() && Now() - began < 10) {
        Step();
        if (passAt < 0 && playback.PassDiceVisible()) passAt = Now() - began;
        // The roll is looked for only after the pass has been seen, because the pass's own throw
        // is in the Dice phase as well and would be taken for it.
        if (passAt >= 0 && rollAt < 0 && playback.PlaybackPhase() == BoardPlaybackPhase::Dice)
            rollAt = Now() - began;
    }
    std::vector<PhaseRecord> expected = {{BoardPlaybackPhase::Dice, 1, false},
                                         {BoardPlaybackPhase::Pass, 1, false},
                                         {BoardPlaybackPhase::Dice, 0, false},
                                         {BoardPlaybackPhase::None, -1, false}};
    EXPECT_EQ(phases, expected);
    EXPECT_NEAR(passAt, BoardPlayback::ThrowSeconds(2, false) + Frame, 2 * Frame);
    EXPECT_NEAR(rollAt - passAt, 1.5, 2 * Frame);
    ASSERT_EQ(stage.Captions.size(), 1u);
    EXPECT_EQ(stage.Captions[0].Key, "play.pass");
    EXPECT_FLOAT_EQ(stage.Captions[0].Seconds, 1.5f);
    // Two landings come from the pass and two from the roll, which replaces the pass's dice and
    // leaves its own 2 in the first slot.
    EXPECT_EQ(diceLandings.size(), 4u);
    EXPECT_EQ(stage.Dice[0].Face, 2);
}

TEST_F(BoardPlaybackTest, ReducedMotionLandsOnceAndThrowsOnce) {
    preferences.SetInt("reduce-motion", 1);
    auto position = StartSession(BoardSnapshot::Initial());
    PublishedMove move;
    move.Revision = 2;
    // The third step picks up the checker that the first one put on point 3, so the steps must
    // still be applied in order although they share a single landing sound event.
    move.Steps = {{1, 0, 3, 3}, {1, 0, 4, 4}, {1, 3, 7, 4}};
    move.RollDice = true;
    move.RollingPlayer = 1;
    move.FirstDie = 6;
    move.SecondDie = 1;
    auto after = Publish(*position, move);
    playback.SetSnapshot(after);
    const double took = RunUntilIdle();
    EXPECT_EQ(checkerLandings.size(), 1u);
    EXPECT_EQ(diceLandings.size(), 1u);
    EXPECT_LE(took, 3 * Frame);
    EXPECT_EQ(stage.ShownPoints(), after->Points);
    EXPECT_EQ(playback.CurrentSnapshot(), after);
}

TEST_F(BoardPlaybackTest, CancelShowsTheLatestAtOnce) {
    auto position = StartSession(BoardSnapshot::Initial());
    PublishedMove move;
    move.Revision = 2;
    move.Steps = {{1, 0, 3, 3}, {1, 0, 4, 4}};
    auto after = Publish(*position, move);
    playback.SetSnapshot(after);
    Frames(5);
    const int resets = gestureResets;
    phases.clear();
    playback.CancelPresentation(true);
    EXPECT_FALSE(playback.IsAnimating());
    EXPECT_EQ(gestureResets, resets + 1);
    EXPECT_EQ(phases, (std::vector<PhaseRecord>{{BoardPlaybackPhase::None, -1, false}}));
    EXPECT_EQ(stage.ShownPoints(), after->Points);
    // Cancelling counts the latest revision as completed, so the next revision in the session can
    // follow on from it.
    EXPECT_EQ(playback.LastCompletedRevision(), 2);
    EXPECT_EQ(playback.PipCountSnapshot(), playback.CurrentSnapshot());
    // Runs well past the time the flight would have needed, to show that no landing is left over
    // from it.
    Frames(120);
    EXPECT_TRUE(checkerLandings.empty());
    // A checker put back in place never keeps the flight's height.
    for (int i = 0; i < stage.StackSize(3); ++i)
        EXPECT_EQ(stage.GetCheckerPose(stage.StackChecker(3, i)).Position, stage.CheckerPosition(3, i, -1));
}

TEST_F(BoardPlaybackTest, RejectionShakesAResetingStackTwiceAndPutsItBack) {
    StartSession(BoardSnapshot::Initial());
    std::vector<glm::vec3> before;
    for (int i = 0; i < 15; ++i) before.push_back(stage.GetCheckerPose(stage.StackChecker(0, i)).Position);
    playback.ShowRejection(0, L::Raw("Not allowed"), 2);
    ASSERT_EQ(stage.Captions.size(), 1u);
    EXPECT_EQ(stage.Captions[0].Point, 0);
    EXPECT_FLOAT_EQ(stage.Captions[0].Seconds, 2);
    EXPECT_TRUE(playback.IsShaking());
    float largest = 0;
    int crossings = 0;
    float previous = 0;
    // Follows the middle checker for 0.4 s, by which time the shake must be over. A sideways
    // offset of exactly zero is not kept as the previous value, since it would hide the change of
    // sign around it.
    for (int f = 0; f < 40; ++f) {
        Step();
        const float dx = stage.GetCheckerPose(stage.StackChecker(0, 7)).Position.x - before[7].x;
        largest = std::max(largest, std::abs(dx));
        if (dx * previous < 0) ++crossings;
        if (dx != 0) previous = dx;
    }
    EXPECT_FALSE(playback.IsShaking());
    EXPECT_GT(largest, 0.03f);
    EXPECT_LT(largest, 0.065f);
    // Two full oscillations are four swings to alternating sides, and between four swings the
    // offset changes sign three times.
    EXPECT_EQ(crossings, 3) << "two decaying oscillations";
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(stage.GetCheckerPose(stage.StackChecker(0, i)).Position, before[i]);

    // The tray gets the caption only; reduced motion never shakes.
    playback.ShowRejection(-1, L::Raw("No"), 2);
    EXPECT_FALSE(playback.IsShaking());
    EXPECT_EQ(stage.Captions.back().Point, -1);
    preferences.SetInt("reduce-motion", 1);
    playback.ShowRejection(0, L::Raw("No"), 2);
    EXPECT_FALSE(playback.IsShaking());
}

TEST_F(BoardPlaybackTest, ValidMotionReplaysEveryStep) {
    BoardPresentation p;
    p.BeforePoints = BoardSnapshot::Initial().Points;
    BoardSnapshot after = BoardSnapshot::Initial();
    // No steps and an unchanged position is a valid motion: there is nothing to replay and the
    // result already matches.
    EXPECT_TRUE(BoardPlayback::ValidMotion(p, after));
    p.Steps = {{1, 0, -1, 6}};
    after.Points[0] = 14;
    // The borne-off checker must appear in the tray count too, since the replay accounts for the
    // tray as well as the points: 15 becomes 14 on point 0 and 0 becomes 1 off.
    after.WhiteOff = 1;
    EXPECT_TRUE(BoardPlayback::ValidMotion(p, after));
    p.Steps = {{1, -1, 0, 6}};  // from an empty tray
    EXPECT_FALSE(BoardPlayback::ValidMotion(p, BoardSnapshot::Initial()));
    p.Steps = {{2, 0, 3, 3}};
    EXPECT_FALSE(BoardPlayback::ValidMotion(p, after));
    p.Steps = {{1, 0, 12, 12}};  // onto the other colour
    EXPECT_FALSE(BoardPlayback::ValidMotion(p, after));
    // Points run from 0 to 23 and a step names the tray as -1. The stage's stack number 24 for the
    // tray has no meaning in a step.
    p.Steps = {{1, 0, 24, 1}};
    EXPECT_FALSE(BoardPlayback::ValidMotion(p, after));
    p.Steps = {{1, 3, 3, 1}};
    EXPECT_FALSE(BoardPlayback::ValidMotion(p, after));
}

}  // namespace
}  // namespace velmo
