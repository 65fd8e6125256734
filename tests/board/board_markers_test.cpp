/*
 * Checks the rules that turn a board snapshot and view state into source rings, a bear-off target
 * and muted dice. The tests start from one shared position, change a few fields, derive a fresh
 * plan and compare its flags; die muting is asked of the snapshot directly. The inputs keep a
 * pointer to the snapshot but their own copy of the stack sizes, so later snapshot edits reach the
 * plan while stack sizes must be changed separately.
 */
#include "board/board_markers.h"

#include <gtest/gtest.h>

#include "sessions/board_snapshot.h"

namespace velmo {
namespace {

// The snapshot must outlive the returned inputs, so pass a named variable and not a temporary.
// Stack sizes drop the side's sign: -8 becomes 8.
BoardMarkerInputs Inputs(const BoardSnapshot& s) {
    BoardMarkerInputs in;
    in.Latest = &s;
    for (int p = 0; p < 24; ++p) in.StackSizes[p] = std::abs(s.Points[p]);
    return in;
}

BoardSnapshot Playing() {
    BoardSnapshot s = BoardSnapshot::Initial();
    s.Points[0] = 10;
    s.Points[4] = 3;
    s.Points[9] = 2;
    s.InputEnabled = true;
    s.CurrentPlayerIndex = 0;
    // 99 and -5 lie off the 24 points and must be ignored. Point 9 is selected below without being
    // listed, so its ring can come only from the selection.
    s.Sources = {0, 4, 99, -5};
    s.SelectedPoint = 9;
    s.DieStates = {BoardDieState::Fresh, BoardDieState::Used};
    return s;
}

TEST(BoardMarkers, RingsForSelectedListedAndLessonSources) {
    const BoardSnapshot s = Playing();
    auto in = Inputs(s);
    in.LessonSource = 12;
    const auto plan = BoardMarkerPlan::Derive(in);
    for (int p = 0; p < 24; ++p) {
        const bool expected = p == 0 || p == 4 || p == 9 || p == 12;
        EXPECT_EQ(plan.Rings[p].Visible, expected) << p;
        EXPECT_EQ(plan.Rings[p].Selected, p == 9) << p;
        EXPECT_FALSE(plan.Rings[p].Keyline);
    }
}

TEST(BoardMarkers, HintsOffKeepSelectedAndLessonRingsOnly) {
    const BoardSnapshot s = Playing();
    auto in = Inputs(s);
    in.MoveHints = false;
    in.LessonSource = 0;
    in.HighContrast = true;
    const auto plan = BoardMarkerPlan::Derive(in);
    EXPECT_TRUE(plan.Rings[9].Visible);
    EXPECT_TRUE(plan.Rings[9].Keyline);
    EXPECT_TRUE(plan.Rings[0].Visible);
    EXPECT_FALSE(plan.Rings[4].Visible);
    EXPECT_FALSE(plan.Rings[4].Keyline);
}

TEST(BoardMarkers, NoRingsOnEmptyStacksOrWhileAnimating) {
    BoardSnapshot s = Playing();
    auto in = Inputs(s);
    // The snapshot still lists point 4 with three checkers; the ring follows the stack size given
    // here.
    in.StackSizes[4] = 0;
    in.LessonSource = 20;  // empty point
    auto plan = BoardMarkerPlan::Derive(in);
    EXPECT_FALSE(plan.Rings[4].Visible);
    EXPECT_FALSE(plan.Rings[20].Visible);
    in.Animating = true;
    // Seen through the stored pointer, so with input on, only the animation holds the target back.
    s.CanBearOff = true;
    plan = BoardMarkerPlan::Derive(in);
    for (const auto& r : plan.Rings) EXPECT_FALSE(r.Visible);
    EXPECT_FALSE(plan.TargetVisible);
}

TEST(BoardMarkers, BearOffTargetRules) {
    struct Case {
        bool input, canBearOff, hints;
        int lessonDestination;
        bool visible;
    };
    // The target needs input and bearing off allowed, plus either hints or a lesson destination of
    // -1; -2 does not call for it.
    const Case cases[] = {
        {true, true, true, -2, true},   {true, true, false, -2, false}, {true, true, false, -1, true},
        {false, true, true, -2, false}, {true, false, true, -1, false},
    };
    for (const auto& c : cases) {
        BoardSnapshot s = Playing();
        s.InputEnabled = c.input;
        s.CanBearOff = c.canBearOff;
        s.CurrentPlayerIndex = 1;
        auto in = Inputs(s);
        in.MoveHints = c.hints;
        in.LessonDestination = c.lessonDestination;
        const auto plan = BoardMarkerPlan::Derive(in);
        EXPECT_EQ(plan.TargetVisible, c.visible);
        if (c.visible) {
            EXPECT_EQ(plan.TargetPlayer, 1);
        }
    }
    BoardMarkerInputs none;
    EXPECT_FALSE(BoardMarkerPlan::Derive(none).TargetVisible);
}

TEST(BoardMarkers, DieMuting) {
    BoardSnapshot s = Playing();
    EXPECT_FALSE(IsDieMuted(&s, 0, false));
    EXPECT_TRUE(IsDieMuted(&s, 1, false));
    EXPECT_FALSE(IsDieMuted(&s, 2, false));  // beyond the states
    EXPECT_FALSE(IsDieMuted(&s, -1, false));
    EXPECT_FALSE(IsDieMuted(&s, 1, true));  // never during a presentation
    EXPECT_FALSE(IsDieMuted(nullptr, 1, false));
    // With no current player every die is muted, even the fresh one and indexes past the states,
    // but a presentation still overrides this.
    s.CurrentPlayerIndex = -1;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(IsDieMuted(&s, i, false));
    EXPECT_FALSE(IsDieMuted(&s, 0, true));
}

}  // namespace
}  // namespace velmo
