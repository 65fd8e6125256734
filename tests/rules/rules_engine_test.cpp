/*
 * Checks the rules engine through its two main operations: listing the legal turns for a state and
 * roll, and applying a turn to get the next state. Many expectations are turn texts such as 0/3(3)
 * 3/8(5), giving from, to and die per step, so the order of steps counts. White runs upward from
 * its head on 0 and bears off past 23; Black starts on 12, wraps from 23 to 0 and bears off past
 * 11. The hand-made positions rely on those routes. Further tests compare the engine with a
 * reference search and cover budgets, cancellation and refused input.
 */
#include "rules/rules_engine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stop_token>
#include <string>
#include <vector>

#include "common/errors.h"
#include "random_play.h"
#include "reference_search.h"
#include "rules/cancellation.h"
#include "rules/invalid_move_exception.h"
#include "rules_test_positions.h"

namespace velmo {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using velmo::testing::Position;
using velmo::testing::TurnTexts;

// Leaves 14 White checkers on 0 and one on 8, with Black about to play its first turn. The stack
// on 0 closes the wrap for a Black checker running in 3s or 6s from 12, which the big-double tests
// depend on.
GameStatePtr AfterWhiteOpening() {
    return RulesEngine::ApplyTurn(GameState::CreateInitial(Player::White), Dice(3, 5),
                                  TurnMove({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)}));
}

// The state is held as a plain function pointer, which a lambda without captures converts to, so
// the position is built inside the running test and not with the parameter list. GoogleTest finds
// PrintTo by argument-dependent lookup and shows the name instead of raw bytes.
struct ListedCase {
    const char* name;
    GameStatePtr (*state)();
    Dice dice;
    std::vector<std::string> expected;
    friend void PrintTo(const ListedCase& c, std::ostream* out) { *out << c.name; }
};

class ListedTurns : public ::testing::TestWithParam<ListedCase> {};

// The comparison is by position in the list, so a missing, extra, repeated or reordered turn
// fails. The expected texts therefore also fix the search order: the smaller die is tried first,
// even for a roll given as 2-1.
TEST_P(ListedTurns, ListsExactlyTheseTurnsInDiscoveryOrder) {
    const ListedCase& c = GetParam();
    EXPECT_THAT(TurnTexts(*RulesEngine::GetLegalTurns(c.state(), c.dice)), ElementsAreArray(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Rules, ListedTurns,
    ::testing::Values(
        // Only one checker may leave the head; both orders of the same checker are separate turns.
        ListedCase{"OpeningOneHeadDeparture",
                   [] { return GameState::CreateInitial(Player::White); },
                   Dice(3, 5),
                   {"0/3(3) 3/8(5)", "0/5(5) 5/8(3)"}},
        // Two head departures with 6-6 on the second player's first turn; 18 to 0 is closed.
        ListedCase{"SecondPlayerSixSix", AfterWhiteOpening, Dice(6, 6), {"12/18(6) 12/18(6)"}},
        ListedCase{"BlockedHeadPasses",
                   [] {
                       // A single opposing checker closes a point: 0+1 and 0+2 are both taken. A
                       // blocked side gets a list holding one pass, not an empty list.
                       return Position({{0, 15}, {1, -1}, {2, -1}, {12, -13}});
                   },
                   Dice(1, 2),
                   {"pass"}},
        // Either die alone, not both: the higher die must be played.
        ListedCase{"HigherDieWhenOnlyOneFits",
                   [] {
                       // From 1, the 2 leads to 3 and the 5 to 6, but both continue to 8, which
                       // Black holds. The stack on 17 is stuck as well, since 19 and 22 are
                       // closed. One die is the most that can be played, so 1/3(2) must not be
                       // listed.
                       return Position({{1, 1}, {17, 14}, {8, -1}, {19, -1}, {22, -1}, {12, -12}});
                   },
                   Dice(2, 5),
                   {"1/6(5)"}},
        // Bearing off at once with the 2 uses fewer dice than stepping first.
        ListedCase{"LastCheckerUsesBothDice",
                   [] {
                       // After 22/23 the checker is one pip from leaving, so the 2 overshoots.
                       // That is accepted because no White checker stands further back.
                       return Position({{22, 1}, {12, -15}}, 14);
                   },
                   Dice(1, 2),
                   {"22/23(1) 23/off(2)"}},
        ListedCase{"MaximumDiceWithOneRoute",
                   [] {
                       // 12+6 hits the closed 18, so the 6 is playable only from 15, after
                       // 12/15(3). Starting with 20/23(3) strands the 6, because the checkers on
                       // 12 still rule out bearing off. That shorter turn must be dropped.
                       return Position({{12, 11}, {20, 4}, {3, -5}, {4, -5}, {18, -5}});
                   },
                   Dice(3, 6),
                   {"12/15(3) 15/21(6)"}},
        ListedCase{"OvershootOnlyFromTheRear",
                   [] {
                       // Playing 19/off(5) first strands the 3: 20+3 is closed and 20 is four pips
                       // from leaving. Moving 19/22(3) first makes 20 the rearmost point, and only
                       // then may the 5 overshoot from there.
                       return Position({{19, 1}, {20, 14}, {23, -1}, {3, -4}, {9, -4}, {16, -3}, {17, -3}});
                   },
                   Dice(5, 3),
                   {"19/22(3) 20/off(5)"}},
        // Black moves through the wrap from 23 to 0 and bears off from its home 6..11.
        ListedCase{
            "BlackBearsOffAcrossTheWrap",
            [] {
                // Point 11 is one pip from leaving and 10 is two. The 2 can take a checker off 11
                // only once 10 is empty, which is why 11/off(2) appears solely after 10/11(1).
                return Position({{10, -1}, {11, -1}, {12, 15}}, 0, 13, Player::Black, Player::White, 7, 6);
            },
            Dice(2, 1),
            {"10/11(1) 11/off(2)", "11/off(1) 10/off(2)", "10/off(2) 11/off(1)"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RulesEngine, SecondPlayerBigDoubleAllowsTwoHeadDepartures) {
    const TurnListPtr turns = RulesEngine::GetLegalTurns(AfterWhiteOpening(), Dice(3, 3));
    ASSERT_FALSE(turns->empty());
    int mostFromHead = 0;
    for (const TurnMove& turn : *turns) {
        // One checker alone manages just three steps, 12/15/18/21, because the next 3 lands on
        // White's stack on 0. A full turn of four therefore needs a second checker off the head.
        EXPECT_EQ(turn.Size(), 4u) << turn;
        int fromHead = 0;
        for (const CheckerMove& step : turn.Steps()) fromHead += step.From() == 12 ? 1 : 0;
        EXPECT_LE(fromHead, 2) << turn;
        // The upper bound alone would also hold if the engine allowed a single departure, so the
        // largest count seen is kept and must reach 2.
        mostFromHead = std::max(mostFromHead, fromHead);
    }
    EXPECT_EQ(mostFromHead, 2);

    // The first player's second turn is back to one departure.
    const GameStatePtr later = RulesEngine::ApplyTurn(
        AfterWhiteOpening(), Dice(2, 1), TurnMove({CheckerMove(12, 13, 1), CheckerMove(13, 15, 2)}));
    // White still has 14 checkers on 0 and point 3 is open, so the board itself would permit a
    // second departure; the head rule is what limits it.
    const TurnListPtr laterTurns = RulesEngine::GetLegalTurns(later, Dice(3, 3));
    for (const TurnMove& turn : *laterTurns) {
        int fromHead = 0;
        for (const CheckerMove& step : turn.Steps()) fromHead += step.From() == 0 ? 1 : 0;
        EXPECT_LE(fromHead, 1) << turn;
    }
}

TEST(RulesEngine, BearingOffNeedsTheExactDieOrTheRearmostChecker) {
    const auto turns =
        TurnTexts(*RulesEngine::GetLegalTurns(Position({{20, 7}, {22, 8}, {12, -15}}), Dice(5, 2)));
    // Looks for the step anywhere in a turn's text, so it matches whether the step is played first
    // or second.
    auto anyContains = [&](const std::string& step) {
        for (const auto& t : turns) {
            if (t.find(step) != std::string::npos) return true;
        }
        return false;
    };
    EXPECT_TRUE(anyContains("20/off(5)"));
    EXPECT_TRUE(anyContains("22/off(2)"));
    // Point 20 is four pips from leaving and holds seven checkers. Two dice cannot clear it, so 22
    // never becomes rearmost and may use only its exact 2.
    EXPECT_FALSE(anyContains("22/off(5)"));
}

// Black's checkers always total 15: those borne off, an optional one on blackAheadPoint, and the
// rest on its head at 12.
struct BlockCase {
    const char* name;
    int blackOff;
    int blackAheadPoint;  // -1: no Black checker ahead of the block
    bool blockAllowed;
    friend void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }
};

class SixBlock : public ::testing::TestWithParam<BlockCase> {};

// White wants to play 0/1(1), which joins 0 to 2..6. Black meets that block after wrapping, so
// "ahead" means points 7..11: a checker on 9 counts, one on 18 has yet to reach it. A checker
// already borne off counts as ahead too.
TEST_P(SixBlock, BlockOfSixNeedsAnOpponentAheadOrOneBorneOff) {
    const BlockCase& c = GetParam();
    std::vector<std::pair<int, int>> black;
    const int onBoard = 15 - c.blackOff;
    if (c.blackAheadPoint >= 0) {
        black.emplace_back(c.blackAheadPoint, -1);
        black.emplace_back(12, -(onBoard - 1));
    } else {
        black.emplace_back(12, -onBoard);
    }
    std::array<std::int32_t, 24> points{};
    // 0 and 2..6 held: filling point 1 makes a run of seven.
    points[0] = 10;
    for (int p = 2; p <= 6; ++p) points[static_cast<std::size_t>(p)] = 1;
    for (const auto& [p, n] : black) points[static_cast<std::size_t>(p)] += n;
    const GameStatePtr state = GameState::CreatePosition(std::span<const std::int32_t>(points), 0, c.blackOff,
                                                         Player::White, Player::White, 6, 6);
    bool blockBuilt = false;
    const TurnListPtr turns = RulesEngine::GetLegalTurns(state, Dice(6, 1));
    for (const TurnMove& turn : *turns) {
        // In the refused cases the step must not appear even when a later one would break the run.
        // For example, 0/1(1) 2/8(6) would end with only 3..6 in a row, yet it may not be listed,
        // so the block is judged after the single step and not just at the end of the turn.
        blockBuilt = blockBuilt || turn[0] == CheckerMove(0, 1, 1);
    }
    EXPECT_EQ(blockBuilt, c.blockAllowed);
}

INSTANTIATE_TEST_SUITE_P(Rules, SixBlock,
                         ::testing::Values(BlockCase{"NobodyAhead", 0, -1, false},
                                           BlockCase{"OpponentHasBorneOff", 1, -1, true},
                                           BlockCase{"OpponentCheckerAhead", 0, 9, true},
                                           // Point 18 lies behind the block along Black's route.
                                           BlockCase{"OpponentCheckerBehind", 0, 18, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Positions no game reaches: a forbidden block already standing (every step that keeps it is
// refused), blocks on both sides, Black bearing off across the wrap, a side with one checker left.
TEST(RulesEngine, MatchesThePlainSearchOnMadeUpPositions) {
    const GameStatePtr positions[] = {
        Position({{0, 10}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {12, -15}}),
        Position({{0, 10}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {12, -15}}, 0, 0, Player::Black,
                 Player::White, 7, 6),
        Position({{13, 2},
                  {14, 2},
                  {15, 2},
                  {16, 2},
                  {17, 2},
                  {19, 5},
                  {6, -3},
                  {7, -3},
                  {8, -3},
                  {9, -3},
                  {10, -3}}),
        Position({{13, 2},
                  {14, 2},
                  {15, 2},
                  {16, 2},
                  {17, 2},
                  {19, 5},
                  {6, -3},
                  {7, -3},
                  {8, -3},
                  {9, -3},
                  {10, -3}},
                 0, 0, Player::Black, Player::White, 7, 6),
        Position({{6, -4}, {8, -5}, {11, -6}, {20, 15}}, 0, 0, Player::Black, Player::White, 7, 6),
        Position({{23, 1}, {5, -1}}, 14, 14),
        Position({{0, 1}, {18, 14}, {1, -2}, {3, -13}}, 0, 0),
    };
    for (const GameStatePtr& state : positions) {
        for (const Dice dice : velmo::testing::AllRolls()) {
            // Adds the roll and the side to move to a failure inside the loops, which would
            // otherwise not tell which combination broke.
            SCOPED_TRACE(::testing::Message() << dice << " for " << state->ToMove());
            velmo::testing::ReferenceSearch reference(*state, dice);
            TurnListPtr turns;
            int nodes = 0;
            ASSERT_TRUE(RulesEngine::TryGetLegalTurns(state, dice, nullptr, turns, nodes));
            EXPECT_EQ(TurnTexts(*turns), TurnTexts(reference.Run()));
            // Equal node counts are required on top of equal lists, so a search that visits more
            // or fewer positions fails even if its turns are right. Search budgets are spent in
            // these nodes, so the count is part of the behaviour.
            EXPECT_EQ(nodes, reference.Nodes());
        }
    }
}

// A pass is applied like another turn: White's count goes from 6 to 7, Black's stays at 6, and the
// points are untouched.
TEST(RulesEngine, PassHandsTheMoveOverAndCountsTheTurn) {
    const GameStatePtr state = Position({{0, 15}, {1, -1}, {2, -1}, {12, -13}});
    const GameStatePtr next = RulesEngine::ApplyTurn(state, Dice(1, 2), TurnMove::Pass());
    EXPECT_EQ(next->ToMove(), Player::Black);
    EXPECT_EQ(next->WhiteTurns(), 7);
    EXPECT_EQ(next->BlackTurns(), 6);
    EXPECT_TRUE(std::equal(next->Points().begin(), next->Points().end(), state->Points().begin()));
}

TEST(RulesEngine, ApplyTurnMovesCheckersAndFinishesTheGame) {
    const GameStatePtr opened = AfterWhiteOpening();
    EXPECT_EQ(opened->operator[](0), 14);
    EXPECT_EQ(opened->operator[](8), 1);
    EXPECT_EQ(opened->ToMove(), Player::Black);
    EXPECT_EQ(opened->Ply(), 1);

    const GameStatePtr last = Position({{22, 1}, {12, -15}}, 14);
    // A destination of -1 stands for bearing off; the same step prints as 23/off(2).
    const GameStatePtr won =
        RulesEngine::ApplyTurn(last, Dice(1, 2), TurnMove({CheckerMove(22, 23, 1), CheckerMove(23, -1, 2)}));
    ASSERT_TRUE(won->Result().has_value());
    // Black still has its 15 checkers on the board and none borne off, which makes the win a Mars.
    EXPECT_EQ(*won->Result(), GameResult(Player::White, GameResultKind::Mars));
    // The finished position keeps the loser to move and the counted turn.
    EXPECT_EQ(won->ToMove(), Player::Black);
    EXPECT_EQ(won->WhiteTurns(), 7);
    // A finished game yields an empty list, unlike a blocked side, whose list contains a pass.
    EXPECT_TRUE(RulesEngine::GetLegalTurns(won, Dice(1, 2))->empty());
}

// A turn is accepted only if it equals a listed one step for step. The third case holds the same
// two steps as a legal turn and is refused for their order alone. The finished game is refused
// even for a pass, because nothing is listed there.
TEST(RulesEngine, RefusesTurnsThatAreNotListed) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    const GameStatePtr won = Position({{12, -15}}, 15, 0, Player::Black, Player::White, 7, 6);
    const struct {
        GameStatePtr state;
        TurnMove turn;
    } cases[] = {
        {start, TurnMove({CheckerMove(0, 3, 3)})},                        // incomplete
        {start, TurnMove({CheckerMove(0, 3, 3), CheckerMove(0, 5, 5)})},  // two from the head
        {start, TurnMove({CheckerMove(3, 8, 5), CheckerMove(0, 3, 3)})},  // wrong order of the steps
        {start, TurnMove::Pass()},                                        // a pass while a move exists
        {won, TurnMove::Pass()},                                          // finished game
    };
    for (const auto& c : cases) {
        try {
            RulesEngine::ApplyTurn(c.state, Dice(3, 5), c.turn);
            ADD_FAILURE() << "accepted " << c.turn;
        } catch (const InvalidMoveException& e) {
            EXPECT_STREQ(e.what(), "The command is not a complete legal turn for this state and dice.");
        }
    }
}

TEST(RulesEngine, ArgumentsAndOpeningDouble) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    try {
        RulesEngine::GetLegalTurns(nullptr, Dice(3, 5));
        ADD_FAILURE();
    } catch (const ArgumentNullError& e) {
        EXPECT_EQ(e.ParamName(), "state");
    }
    // Only a default-initialised roll can be out of range; the constructor refuses the rest.
    try {
        RulesEngine::GetLegalTurns(start, Dice());
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "dice");
        EXPECT_STREQ(e.what(), "Both dice must be in the range 1..6.");
    }
    try {
        // The dice are in range, so this is a move error and not an argument error. The double is
        // refused because of the state: the same 3-3 is valid for the second player's first turn.
        RulesEngine::GetLegalTurns(start, Dice(3, 3));
        ADD_FAILURE();
    } catch (const InvalidMoveException& e) {
        EXPECT_STREQ(e.what(), "The opening move uses two different opening dice.");
    }
    EXPECT_THROW(RulesEngine::ApplyTurn(start, Dice(4, 4), TurnMove::Pass()), InvalidMoveException);
}

TEST(RulesEngine, BudgetBoundsTheSearch) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    TurnListPtr turns;
    int visited = -1;

    // With no budget not even the root is visited. The call still hands back a non-null empty list
    // and overwrites visited, which starts at -1 to show it.
    SearchBudget none(0);
    EXPECT_FALSE(RulesEngine::TryGetLegalTurns(start, Dice(3, 5), &none, turns, visited));
    EXPECT_TRUE(turns->empty());
    EXPECT_EQ(visited, 0);

    // The opening 3-5 visits the root, two first steps and their two completions.
    SearchBudget exact(5);
    ASSERT_TRUE(RulesEngine::TryGetLegalTurns(start, Dice(3, 5), &exact, turns, visited));
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(exact.Used(), 5);
    EXPECT_EQ(turns->size(), 2u);

    // One budget serves two calls: the first spends 5 of 7, and the second stops after the
    // remaining 2. The visited count is per call, while Used() adds up to 7. A cut-off search
    // returns no partial turns.
    SearchBudget shared(7);
    EXPECT_TRUE(RulesEngine::TryGetLegalTurns(start, Dice(3, 5), &shared, turns, visited));
    EXPECT_FALSE(RulesEngine::TryGetLegalTurns(start, Dice(3, 5), &shared, turns, visited));
    EXPECT_EQ(visited, 2);
    EXPECT_EQ(shared.Used(), 7);
    EXPECT_TRUE(turns->empty());
}

TEST(RulesEngine, CancellationLeavesTheQuery) {
    std::stop_source source;
    source.request_stop();
    EXPECT_THROW(
        RulesEngine::GetLegalTurns(GameState::CreateInitial(Player::White), Dice(3, 5), source.get_token()),
        OperationCanceledError);
    // Checked before the arguments.
    EXPECT_THROW(RulesEngine::GetLegalTurns(nullptr, Dice(), source.get_token()), OperationCanceledError);

    // A token whose source is never stopped must leave the result unchanged.
    std::stop_source live;
    EXPECT_EQ(
        RulesEngine::GetLegalTurns(GameState::CreateInitial(Player::White), Dice(3, 5), live.get_token())
            ->size(),
        2u);
}

TEST(RulesEngine, CallerOwnedListIsReused) {
    // The two stale passes must disappear: the engine replaces the caller's contents and does not
    // append to them.
    TurnList buffer{TurnMove::Pass(), TurnMove::Pass()};
    int visited = 0;
    ASSERT_TRUE(RulesEngine::TryGetLegalTurns(GameState::CreateInitial(Player::White), Dice(3, 5), nullptr,
                                              buffer, visited));
    EXPECT_THAT(TurnTexts(buffer), ElementsAre("0/3(3) 3/8(5)", "0/5(5) 5/8(3)"));
    EXPECT_EQ(visited, 5);
}

// Unlike ApplyTurn, this call does not look the turn up among the legal ones. A wrong turn is
// caught only when the resulting points are validated, hence an ArgumentError and not an
// InvalidMoveException.
TEST(RulesEngine, ApplyKnownLegalTurnPassesGarbageToValidation) {
    const GameStatePtr start = GameState::CreateInitial(Player::White);
    // A step from an empty point leaves White with a negative count on it and 16 elsewhere.
    try {
        RulesEngine::ApplyKnownLegalTurn(start, TurnMove({CheckerMove(5, 6, 1)}));
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "points");
    }
}

}  // namespace
}  // namespace velmo
