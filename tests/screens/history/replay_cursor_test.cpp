/*
 * Drives a ReplayCursor through playback, turn jumps and timeline seeks, and checks the frame it
 * lands on and the snapshot it hands back. The fixture builds frames from a played match and
 * resets the cursor with them; the last test adds a single frame by hand. Times are numbers passed
 * to Toggle and Tick, so no test waits on a real clock. Tick returns an empty result while the
 * delay runs or the board is still moving.
 */
#include "screens/history/replay_cursor.h"

#include <gtest/gtest.h>

#include "screens/history/played_match.h"

namespace velmo {
namespace {

class ReplayCursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ReplayBuilder::Build(frames, match.final, match.events, match.white, match.Keys());
        cursor.Reset(frames, "replay-1");
    }

    testing::PlayedMatch match;
    ReplayBuilder::Frames frames;
    ReplayCursor cursor;
};

TEST_F(ReplayCursorTest, PlaybackWaitsForTheDelayAndTheBoardAndAnimatesSingleStepsToTheLastFrame) {
    ASSERT_GT(cursor.FrameCount(), 10);
    EXPECT_EQ(cursor.PlayLabel().Key(), "section.replay.play");
    EXPECT_FALSE(cursor.Toggle(10.0));  // play from frame 0: nothing new to show yet
    EXPECT_TRUE(cursor.Playing());
    EXPECT_EQ(cursor.PlayLabel().Key(), "section.replay.pause");
    EXPECT_FALSE(cursor.Tick(10.7, false));  // before 0.75 s
    EXPECT_FALSE(cursor.Tick(10.8, true));   // the board is still animating
    double now = 10.8;
    // Read after the refused ticks above. From here the revision must grow by exactly one per
    // frame shown, so refused ticks may not use one up.
    std::int64_t revision = cursor.Revision();
    // The cursor's own stop ends the loop: the first pass runs at 10.8, the next at 11.65. On the
    // last frame playback must be over by the pass's second tick, or another pass would fail the
    // assertion that a frame was shown.
    while (cursor.Playing()) {
        auto shown = cursor.Tick(now, false);
        ASSERT_TRUE(shown);
        const auto& frame = *frames[static_cast<std::size_t>(cursor.Index())];
        EXPECT_EQ(shown->Points, frame.snapshot.Points);
        EXPECT_EQ(shown->Presentation->Revision, ++revision);
        EXPECT_EQ(shown->Presentation->SessionId, "replay-1");
        EXPECT_EQ(shown->Presentation->Kind,
                  frame.step ? BoardPresentationKind::Moves : BoardPresentationKind::Reset);
        if (frame.step) {
            ASSERT_EQ(shown->Presentation->Steps.size(), 1u);
            EXPECT_EQ(shown->Presentation->Steps[0], *frame.step);
            EXPECT_EQ(shown->Presentation->BeforePoints, frames[cursor.Index() - 1]->snapshot.Points);
        }
        EXPECT_FALSE(cursor.Tick(now + 0.84, false));  // steps start 0.85 s apart
        now += 0.85;
    }
    EXPECT_EQ(cursor.Index(), cursor.FrameCount() - 1);
    EXPECT_FALSE(cursor.CanNext());
    // Play at the last frame starts again from frame 0, placed at once.
    auto restart = cursor.Toggle(now);
    ASSERT_TRUE(restart);
    EXPECT_EQ(cursor.Index(), 0);
    EXPECT_EQ(restart->Presentation->Kind, BoardPresentationKind::Reset);
    EXPECT_TRUE(cursor.Playing());
}

TEST_F(ReplayCursorTest, TurnButtonsAndTheTimelineJumpBetweenTurnStartsWithoutAnimation) {
    const auto& turns = cursor.TurnStarts();
    ASSERT_GT(turns.size(), 3u);
    EXPECT_EQ(turns[0], 0);
    EXPECT_TRUE(cursor.TimelineEnabled());
    EXPECT_EQ(cursor.TimelineMaximum(), static_cast<float>(turns.size() - 1));
    EXPECT_EQ(cursor.SeekTurn(-1)->Presentation->Kind, BoardPresentationKind::Reset);
    EXPECT_EQ(cursor.Index(), 0);  // backward from frame 0 stays
    cursor.SeekTurn(+1);
    EXPECT_EQ(cursor.Index(), turns[1]);
    cursor.Toggle(0);
    // A step forward by hand inside a turn, then back: the turn's first frame.
    const int middle = turns[2] + 0;
    cursor.Show(middle, false);
    // Needs a turn of at least two frames: with turns[2] at 7 and turns[3] at 9, frame 8 lies
    // inside the turn and going back gives 7.
    if (turns[3] - turns[2] > 1) {
        cursor.Show(middle + 1, false);
        cursor.SeekTurn(-1);
        EXPECT_EQ(cursor.Index(), turns[2]);
    }
    cursor.SeekTurn(-1);
    EXPECT_EQ(cursor.Index(), turns[1]);
    EXPECT_EQ(cursor.TimelineValue(), 1);

    // The timeline stops playback and truncates and clamps its value.
    cursor.Toggle(0);
    ASSERT_TRUE(cursor.Playing());
    // 2.9 becomes 2; rounding would land on turns[3], which exists because there are more than
    // three turns.
    EXPECT_EQ(cursor.SeekTimeline(2.9f)->Presentation->Kind, BoardPresentationKind::Reset);
    EXPECT_FALSE(cursor.Playing());
    EXPECT_EQ(cursor.Index(), turns[2]);
    cursor.SeekTimeline(1e6f);
    EXPECT_EQ(cursor.Index(), turns.back());
    // Forward on the last turn goes to the last frame.
    cursor.SeekTurn(+1);
    EXPECT_EQ(cursor.Index(), cursor.FrameCount() - 1);
    const auto counter = cursor.Counter();
    EXPECT_EQ(counter.Key(), "section.replay.turn");
    EXPECT_EQ(std::get<std::int64_t>(counter.Arguments()[0].Get()), frames.back()->turn);
    EXPECT_EQ(cursor.Caption().Key(), frames.back()->detail.Key());
}

TEST(ReplayCursor, AReplayOfOneFrameHasNoTurnsToStepAndStopsAfterTheDelay) {
    ReplayBuilder::Frames one;
    ReplayBuilder::AddReplayFrame(one, BoardSnapshot::Initial().Points, 0, 0, Dice(3, 1), UiText(), 0,
                                  std::nullopt);
    ReplayCursor cursor;
    cursor.Reset(one, "replay-2");
    EXPECT_FALSE(cursor.CanPrevious());
    EXPECT_FALSE(cursor.CanNext());
    EXPECT_FALSE(cursor.TimelineEnabled());
    EXPECT_EQ(cursor.TimelineMaximum(), 1.0f);
    // Frame 0 is also the last frame, so this is the restart case, which returns a snapshot at
    // once.
    ASSERT_TRUE(cursor.Toggle(5));  // frame 0 again
    EXPECT_TRUE(cursor.Playing());
    // Only 0.5 s have passed here. At 5.8 the 0.75 s are over and no frame follows, so Tick
    // returns nothing and ends playback.
    EXPECT_FALSE(cursor.Tick(5.5, false));
    EXPECT_TRUE(cursor.Playing());
    EXPECT_FALSE(cursor.Tick(5.8, false));
    EXPECT_FALSE(cursor.Playing());
}

}  // namespace
}  // namespace velmo
