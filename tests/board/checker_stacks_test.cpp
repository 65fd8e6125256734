/*
 * Exercises how CheckerStacks shares thirty checker objects among 26 stacks, 24 points and a tray
 * for each side. A snapshot becomes a wanted sign and count per stack through FromSnapshot, Place
 * fits the objects to that, and the tests compare the stacks and the returned flags with the
 * snapshot. Several tests place again on the same object, because the outcome depends on what
 * already stood there.
 */
#include "board/checker_stacks.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "sessions/board_snapshot.h"

namespace velmo {
namespace {

// A random legal-looking distribution of both sides' fifteen checkers over points and trays.
BoardSnapshot RandomPosition(std::mt19937& rng) {
    BoardSnapshot s;
    std::uniform_int_distribution<int> point(0, 23);
    std::uniform_int_distribution<int> coin(0, 5);
    for (const int sign : {1, -1}) {
        for (int n = 0; n < 15; ++n) {
            // The coin runs from 0 to 5, so on average one checker in six goes to the tray.
            if (coin(rng) == 0) {
                (sign > 0 ? s.WhiteOff : s.BlackOff)++;
                continue;
            }
            // Draws again until the point is empty or holds this colour, so no point mixes
            // colours. A free point is always left: the other side's fifteen checkers block at
            // most fifteen of the 24.
            for (;;) {
                const int p = point(rng);
                if (s.Points[p] * sign >= 0) {
                    s.Points[p] += sign;
                    break;
                }
            }
        }
    }
    return s;
}

// The ASSERT inside ends only this helper, so a calling test goes on to its next step after a
// wrong stack size.
void ExpectShows(const CheckerStacks& stacks, const std::array<bool, 30>& used, const BoardSnapshot& s) {
    int shown = 0;
    for (int p = 0; p < 24; ++p) {
        const auto stack = stacks.Stack(p);
        ASSERT_EQ(static_cast<int>(stack.size()), std::abs(s.Points[p])) << "point " << p;
        for (const int c : stack) {
            EXPECT_EQ(CheckerStacks::SignOf(c), s.Points[p] > 0 ? 1 : -1);
            EXPECT_TRUE(used[c]);
        }
        shown += static_cast<int>(stack.size());
    }
    EXPECT_EQ(static_cast<int>(stacks.Stack(CheckerStacks::WhiteTray).size()), s.WhiteOff);
    EXPECT_EQ(static_cast<int>(stacks.Stack(CheckerStacks::BlackTray).size()), s.BlackOff);
    shown += s.WhiteOff + s.BlackOff;
    int usedCount = 0;
    for (const bool u : used) usedCount += u;
    // A checker flagged as used but standing in no stack would make the two totals differ.
    EXPECT_EQ(usedCount, shown);
    for (int c = 0; c < 30; ++c) EXPECT_EQ(stacks.StackOf(c) >= 0, used[c]) << "checker " << c;
}

TEST(CheckerStacks, StartingPositionUsesEveryObjectInOrder) {
    CheckerStacks stacks;
    const auto used = stacks.Place(CheckerStacks::FromSnapshot(BoardSnapshot::Initial()));
    ExpectShows(stacks, used, BoardSnapshot::Initial());
    EXPECT_EQ(stacks.Stack(0)[0], 0);
    EXPECT_EQ(stacks.Stack(0)[14], 14);
    EXPECT_EQ(stacks.Stack(12)[0], 15);
    EXPECT_EQ(stacks.DisplayedPointCount(0), 15);
    EXPECT_EQ(stacks.DisplayedPointCount(24), 0);
    EXPECT_EQ(stacks.DisplayedPointCount(-1), 0);
}

TEST(CheckerStacks, RandomPositionsKeepEveryCheckerThatCanStay) {
    std::mt19937 rng(20261227);
    CheckerStacks stacks;
    BoardSnapshot previous;
    stacks.Place(CheckerStacks::FromSnapshot(previous));
    for (int round = 0; round < 300; ++round) {
        const BoardSnapshot next = RandomPosition(rng);
        std::array<std::vector<int>, 26> before;
        for (int s = 0; s < 26; ++s) before[s].assign(stacks.Stack(s).begin(), stacks.Stack(s).end());
        const auto used = stacks.Place(CheckerStacks::FromSnapshot(next));
        ExpectShows(stacks, used, next);
        const auto wanted = CheckerStacks::FromSnapshot(next);
        for (int s = 0; s < 26; ++s) {
            // The bottom of every stack that keeps its colour keeps its objects and their order.
            const auto now = stacks.Stack(s);
            const int sign = wanted[s].Sign;
            // With five checkers before and three wanted, slots 0 to 2 must hold the same objects.
            // If the colour changed, the loop below stops at slot 0 and asks nothing.
            const int kept = std::min(static_cast<int>(before[s].size()), wanted[s].Count);
            for (int i = 0; i < kept; ++i) {
                if (CheckerStacks::SignOf(before[s][i]) != sign) break;
                EXPECT_EQ(now[i], before[s][i]) << "round " << round << " stack " << s << " slot " << i;
            }
        }
        // Placing the same position again moves nothing.
        std::array<std::vector<int>, 26> after;
        for (int s = 0; s < 26; ++s) after[s].assign(stacks.Stack(s).begin(), stacks.Stack(s).end());
        stacks.Place(wanted);
        for (int s = 0; s < 26; ++s) {
            EXPECT_TRUE(
                std::equal(after[s].begin(), after[s].end(), stacks.Stack(s).begin(), stacks.Stack(s).end()));
        }
    }
}

TEST(CheckerStacks, OneMoveMovesOneObject) {
    CheckerStacks stacks;
    BoardSnapshot s = BoardSnapshot::Initial();
    stacks.Place(CheckerStacks::FromSnapshot(s));
    // Read before the second Place: this is object 14, the one that has to turn up on point 5
    // while 0 to 13 stay put.
    const int top = stacks.Stack(0)[14];
    s.Points[0] -= 1;
    s.Points[5] += 1;
    stacks.Place(CheckerStacks::FromSnapshot(s));
    ASSERT_EQ(stacks.Stack(5).size(), 1u);
    EXPECT_EQ(stacks.Stack(5)[0], top);
    for (int i = 0; i < 14; ++i) EXPECT_EQ(stacks.Stack(0)[i], i);
}

TEST(CheckerStacks, OverflowingAndCorruptCountsStayInBounds) {
    CheckerStacks stacks;
    BoardSnapshot s;
    s.Points[3] = 12;
    s.Points[4] = 9;  // 21 light checkers asked for: the second stack stays short
    // INT_MIN has no positive counterpart in an int, so its size can't be had by simply negating
    // it. The expected count is the limit of 15.
    s.Points[7] = INT_MIN;
    s.Points[8] = -40;
    s.WhiteOff = 99;
    s.BlackOff = -3;
    const auto wanted = CheckerStacks::FromSnapshot(s);
    EXPECT_EQ(wanted[7], (CheckerStacks::Wanted{-1, 15}));
    EXPECT_EQ(wanted[24], (CheckerStacks::Wanted{1, 15}));
    EXPECT_EQ(wanted[25], (CheckerStacks::Wanted{-1, 0}));
    const auto used = stacks.Place(wanted);
    EXPECT_EQ(stacks.Stack(3).size(), 12u);
    // Point 3 takes twelve of the fifteen light checkers, which leaves three for point 4 and none
    // for the tray.
    EXPECT_EQ(stacks.Stack(4).size(), 3u);
    EXPECT_EQ(stacks.Stack(7).size(), 15u);
    // Point 7 has already taken all fifteen dark checkers.
    EXPECT_EQ(stacks.Stack(8).size(), 0u);
    EXPECT_EQ(stacks.Stack(24).size(), 0u);
    int usedCount = 0;
    for (const bool u : used) usedCount += u;
    EXPECT_EQ(usedCount, 30);
    EXPECT_TRUE(stacks.Stack(26).empty());
    EXPECT_TRUE(stacks.Stack(-1).empty());
}

TEST(CheckerStacks, PushAndRemoveKeepOneStackPerObject) {
    CheckerStacks stacks;
    stacks.Place(CheckerStacks::FromSnapshot(BoardSnapshot::Initial()));
    const int flying = stacks.Stack(0).back();
    stacks.Remove(flying);
    EXPECT_EQ(stacks.StackOf(flying), -1);
    stacks.Push(9, flying);
    // Pushing a checker onto the stack it already stands in must not list it twice.
    stacks.Push(9, flying);
    EXPECT_EQ(stacks.Stack(9).size(), 1u);
    EXPECT_EQ(stacks.StackOf(flying), 9);
    // Stack 30 and checker 30 both lie past the end of their ranges, so neither push may change
    // anything.
    stacks.Push(30, flying);
    stacks.Push(9, 30);
    EXPECT_EQ(stacks.StackOf(flying), 9);
}

}  // namespace
}  // namespace velmo
