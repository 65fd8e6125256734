// Drafting functions and snapshot composition over real legal-turn lists and small synthetic ones.

#include "sessions/turn_draft_options.h"

#include <gtest/gtest.h>

#include "rules/rules_engine.h"
#include "rules/rules_test_positions.h"
#include "sessions/match_view_data.h"

namespace velmo {
namespace {

using testing::Position;

// Turns routes into their ids in the order given, so comparing with a list checks the order as
// well. A step reads from, to, die, and steps are joined by semicolons: "0,3,3;3,8,5" is 0 to 3
// with the 3, then on to 8 with the 5.
std::vector<std::string> Ids(const std::vector<MoveChoice>& routes) {
    std::vector<std::string> ids;
    for (const auto& route : routes) ids.push_back(route.Id());
    return ids;
}

// Gives a braced list the vector type that the comparisons need. The parentheses of the call also
// keep the commas of the list from splitting the arguments of an EXPECT macro.
std::vector<CheckerMove> Draft(std::initializer_list<CheckerMove> steps) {
    return steps;
}

// White's opening roll of 3-5 with all fifteen checkers on point 0. Members are initialised in the
// order they are declared, so state and dice must stay above turns, which is computed from them.
struct OpeningThreeFive : ::testing::Test {
    GameStatePtr state = GameState::CreateInitial(Player::White);
    Dice dice{3, 5};
    TurnListPtr turns = RulesEngine::GetLegalTurns(state, dice);
};

// Next offers the steps that can follow a draft in some legal turn, each once. Nothing drafted
// gives 0 to 3 or 0 to 5; after 0 to 3 the only way on is the same checker with the 5, since no
// second one may leave point 0.
TEST_F(OpeningThreeFive, NextListsTheDistinctFirstSteps) {
    auto next = TurnDraftOptions::Next(*turns, {});
    EXPECT_EQ(next, Draft({CheckerMove(0, 3, 3), CheckerMove(0, 5, 5)}));
    EXPECT_EQ(TurnDraftOptions::Next(*turns, Draft({CheckerMove(0, 3, 3)})), Draft({CheckerMove(3, 8, 5)}));
}

// The last two arguments are the starting point and the die of the first step, with 0 for either
// die. Point 8 can be reached as 3 then 5 or as 5 then 3; with no die chosen only the smaller id,
// "0,3,3;3,8,5", is kept. Choosing the 5 drops the routes that begin with the 3, so "0,5,5;5,8,3"
// now stands for point 8.
TEST_F(OpeningThreeFive, RoutesKeepTheSmallestIdPerDestinationAndDice) {
    EXPECT_EQ(Ids(TurnDraftOptions::Routes(*turns, {}, 0, 0)),
              (std::vector<std::string>{"0,3,3", "0,5,5", "0,3,3;3,8,5"}));
    EXPECT_EQ(Ids(TurnDraftOptions::Routes(*turns, {}, 0, 5)),
              (std::vector<std::string>{"0,5,5", "0,5,5;5,8,3"}));
    auto routes = TurnDraftOptions::Routes(*turns, {}, 0, 0);
    // The destination of a route is where its last step ends: 0 to 3 to 8 gives 8, not 3.
    EXPECT_EQ(routes[2].Destination(), 8);
}

// Point 12 holds Black's checkers and point 4 is empty, so neither starts a route for White. The
// draft 0 to 4 begins no legal turn of a 3-5 roll, so nothing can continue it, and the answer is
// an empty list rather than an error.
TEST_F(OpeningThreeFive, RoutesAreEmptyWithoutAnOwnCheckerOrAFittingDraft) {
    EXPECT_TRUE(TurnDraftOptions::Routes(*turns, {}, 12, 0).empty());
    EXPECT_TRUE(TurnDraftOptions::Routes(*turns, {}, 4, 0).empty());
    EXPECT_TRUE(TurnDraftOptions::Routes(*turns, Draft({CheckerMove(0, 4, 4)}), 0, 0).empty());
    EXPECT_TRUE(TurnDraftOptions::Next(*turns, Draft({CheckerMove(0, 4, 4)})).empty());
}

// Once both dice are drafted the moved checker stands on 8. Asking for routes from there shows
// that the end of the turn stops it, not a wrong starting point.
TEST_F(OpeningThreeFive, AWholeTurnHasNoContinuation) {
    auto whole = Draft({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)});
    EXPECT_TRUE(TurnDraftOptions::Next(*turns, whole).empty());
    EXPECT_TRUE(TurnDraftOptions::Routes(*turns, whole, 8, 0).empty());
    EXPECT_TRUE(TurnDraftOptions::Remaining(dice, whole).empty());
}

// Two routes that end on 8 become one target, and its dice are those of one route, {3, 5}, not the
// four dice of both together.
TEST_F(OpeningThreeFive, TargetsMergeRoutesToOnePoint) {
    std::vector<MoveChoice> routes{MoveChoice(Draft({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)})),
                                   MoveChoice(Draft({CheckerMove(0, 5, 5), CheckerMove(5, 8, 3)}))};
    auto targets = MatchViewData::Targets(routes);
    ASSERT_EQ(targets.size(), 1u);
    EXPECT_EQ(targets[0].Point, 8);
    EXPECT_EQ(targets[0].Dice, (std::vector<int>{3, 5}));

    auto all = MatchViewData::Targets(TurnDraftOptions::Routes(*turns, {}, 0, 0));
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].Point, 3);
    EXPECT_EQ(all[1].Point, 5);
    EXPECT_EQ(all[2].Dice, (std::vector<int>{3, 5}));
}

// The states keep the order of the dice, one entry for each die: drafting the 3 of a 3-5 marks the
// first entry as used and leaves the second fresh.
TEST_F(OpeningThreeFive, DiceStatesFollowTheDraft) {
    EXPECT_EQ(MatchViewData::DiceStates(dice, {}, *turns),
              (std::vector<BoardDieState>{BoardDieState::Fresh, BoardDieState::Fresh}));
    EXPECT_EQ(MatchViewData::DiceStates(dice, Draft({CheckerMove(0, 3, 3)}), *turns),
              (std::vector<BoardDieState>{BoardDieState::Used, BoardDieState::Fresh}));
    EXPECT_EQ(MatchViewData::DiceStates(dice, Draft({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)}), *turns),
              (std::vector<BoardDieState>{BoardDieState::Used, BoardDieState::Used}));
}

// An empty draft begins any turn and a turn begins with itself. A step found later in the turn
// does not count as its start, and a draft longer than the turn never matches.
TEST(TurnDraftOptions, StartsWithComparesPositionByPosition) {
    auto steps = Draft({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)});
    EXPECT_TRUE(TurnDraftOptions::StartsWith(steps, {}));
    EXPECT_TRUE(TurnDraftOptions::StartsWith(steps, Draft({CheckerMove(0, 3, 3)})));
    EXPECT_TRUE(TurnDraftOptions::StartsWith(steps, steps));
    EXPECT_FALSE(TurnDraftOptions::StartsWith(steps, Draft({CheckerMove(3, 8, 5)})));
    EXPECT_FALSE(TurnDraftOptions::StartsWith(Draft({CheckerMove(0, 3, 3)}), steps));
}

// A double counts as four dice, so 6-6 with two steps drafted leaves {6, 6}. The dice left keep
// the order of the roll, 5-3 staying {5, 3}, and a default Dice, which stands for no roll, leaves
// nothing.
TEST(TurnDraftOptions, RemainingRemovesOneDiePerDraftedStep) {
    struct Case {
        Dice dice;
        std::vector<CheckerMove> draft;
        std::vector<int> remaining;
    };
    const Case cases[] = {
        {Dice(6, 6), {CheckerMove(12, 18, 6), CheckerMove(12, 18, 6)}, {6, 6}},
        {Dice(3, 5), {CheckerMove(0, 3, 3)}, {5}},
        {Dice(5, 3), {}, {5, 3}},
        {Dice(2, 2), {}, {2, 2, 2, 2}},
        {Dice(), {}, {}},
    };
    // Printing the dice tells which row of the table failed.
    for (const auto& c : cases)
        EXPECT_EQ(TurnDraftOptions::Remaining(c.dice, c.draft), c.remaining) << c.dice;
    EXPECT_TRUE(MatchViewData::DiceStates(Dice(), {}, {}).empty());
}

TEST(TurnDraftOptions, ARouteStopsAtAStepOfAnotherChecker) {
    // The checker on 3 moves, then another one, then the first again: only its first step is a route.
    const TurnMove turns[] = {TurnMove{CheckerMove(3, 4, 1), CheckerMove(9, 10, 1), CheckerMove(4, 5, 1)}};
    EXPECT_EQ(Ids(TurnDraftOptions::Routes(turns, {}, 3, 0)), (std::vector<std::string>{"3,4,1"}));
    // The only route from 3 starts with the die 1, so asking for the die 2 finds none.
    EXPECT_EQ(Ids(TurnDraftOptions::Routes(turns, {}, 3, 2)), std::vector<std::string>{});
}

// The checker on 19 needs exactly 24 - 19 = 5 to leave. Both first steps lead to the same position
// in the end, so they count as one choice, and "19,-1,5" is kept because it sorts before
// "19,-1,6".
TEST(TurnDraftOptions, BearOffsThatLeaveTheSameChoicesCollapse) {
    // 5 bears the checker on 19 off exactly, 6 from the farthest checker; either way the other die
    // then bears a checker off 23.
    auto state = Position({{19, 1}, {23, 14}, {12, -15}});
    auto turns = RulesEngine::GetLegalTurns(state, Dice(5, 6));
    EXPECT_EQ(Ids(TurnDraftOptions::Routes(*turns, {}, 19, 0)), (std::vector<std::string>{"19,-1,5"}));
    // With the die chosen the one route is that die's.
    EXPECT_EQ(Ids(TurnDraftOptions::Routes(*turns, {}, 19, 6)), (std::vector<std::string>{"19,-1,6"}));
}

// The point -1 means off the board. The 4 is more than the three pips that 21 needs, yet it may be
// used because no checker stands farther back. The two ways off differ in what they leave to play,
// so they are not merged as equal choices.
TEST(TurnDraftOptions, BearOffsWithDifferentContinuationsBothStay) {
    // Off at once with the 4 leaves the 1 for the checker on 23; going 21/22 first uses both dice.
    auto state = Position({{21, 1}, {23, 1}, {12, -15}}, 13);
    auto turns = RulesEngine::GetLegalTurns(state, Dice(1, 4));
    auto routes = TurnDraftOptions::Routes(*turns, {}, 21, 0);
    EXPECT_EQ(Ids(routes), (std::vector<std::string>{"21,-1,4", "21,22,1", "21,22,1;22,-1,4"}));
    // One target per destination, from its shortest route.
    auto targets = MatchViewData::Targets(routes);
    // Three routes give two targets: -1 is reached by the first and the third, and the first, with
    // the 4 alone, supplies the dice.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].Point, -1);
    EXPECT_EQ(targets[0].Dice, (std::vector<int>{4}));
    EXPECT_EQ(targets[1].Point, 22);
}

// A double has four states. The first two sixes take checkers from 12 to 18; the other two would
// have to go from 18 to 0, so they are blocked although nothing is drafted yet.
TEST(MatchViewData, DiceStatesBlockSixesThatCannotBePlayed) {
    // Black's first turn after White's opening: two checkers may leave the head with 6-6, and 18 to 0
    // is closed by White's head.
    auto state = Position({{0, 14}, {3, 1}, {12, -15}}, 0, 0, Player::Black, Player::White, 1, 0);
    auto turns = RulesEngine::GetLegalTurns(state, Dice(6, 6));
    ASSERT_FALSE(turns->empty());
    EXPECT_EQ(MatchViewData::DiceStates(Dice(6, 6), {}, *turns),
              (std::vector<BoardDieState>{BoardDieState::Fresh, BoardDieState::Fresh, BoardDieState::Blocked,
                                          BoardDieState::Blocked}));
}

// All of White's checkers stand on 0, and Black holds 1 and 2, the only points that a 1 or a 2
// could reach.
TEST(MatchViewData, DiceStatesOfAForcedPassAreBlocked) {
    auto state = Position({{0, 15}, {1, -7}, {2, -8}});
    auto turns = RulesEngine::GetLegalTurns(state, Dice(1, 2));
    EXPECT_EQ(MatchViewData::DiceStates(Dice(1, 2), {}, *turns),
              (std::vector<BoardDieState>{BoardDieState::Blocked, BoardDieState::Blocked}));
}

// Fifteen checkers with 24 pips each to go make 360. White leaves the board after 23 and Black
// after 11, so two White checkers on 23 count 2 and three Black ones on 11 count 3. A missing
// board counts 0.
TEST(MatchViewData, PipCountOfTheStartIs360ASide) {
    auto initial = BoardSnapshot::Initial();
    EXPECT_EQ(MatchViewData::PipCount(&initial, 0), 360);
    EXPECT_EQ(MatchViewData::PipCount(&initial, 1), 360);
    EXPECT_EQ(MatchViewData::PipCount(&initial, 7), 360);  // any other value counts as Black
    EXPECT_EQ(MatchViewData::PipCount(nullptr, 0), 0);
    BoardSnapshot late;
    late.Points[23] = 2;   // White, one pip each
    late.Points[11] = -3;  // Black's last point
    EXPECT_EQ(MatchViewData::PipCount(&late, 0), 2);
    EXPECT_EQ(MatchViewData::PipCount(&late, 1), 3);
}

struct ComposeFixture : OpeningThreeFive {
    // The draft is a span and owns nothing, so the caller's vector must outlive its use.
    // RemainingDice is worked out from the same dice and draft to keep the two in step.
    SnapshotInputs Inputs(std::span<const CheckerMove> draft, int selected, bool gate) {
        SnapshotInputs in;
        in.State = state.get();
        in.CurrentDice = dice;
        in.Draft = draft;
        in.SelectedPoint = selected;
        in.LegalTurns = *turns;
        in.InputGate = gate;
        in.CurrentPlayerIndex = 0;
        in.RemainingDice = TurnDraftOptions::Remaining(dice, draft);
        in.Status = "status";
        return in;
    }
};

// With nothing selected (-1) the highlighted points are those a checker can leave, here only 0, so
// Destinations repeats Sources, and there are no move targets.
TEST_F(ComposeFixture, WithoutSelectionTheSourcesAreHighlighted) {
    auto snapshot = MatchViewData::Compose(Inputs({}, -1, true));
    EXPECT_EQ(snapshot->Points[0], 15);
    EXPECT_EQ(snapshot->Sources, (std::vector<int>{0}));
    EXPECT_EQ(snapshot->Destinations, (std::vector<int>{0}));
    EXPECT_EQ(snapshot->AvailableDice, (std::vector<int>{3, 5}));
    EXPECT_TRUE(snapshot->MoveTargets.empty());
    EXPECT_EQ(snapshot->FirstDie, 3);
    EXPECT_EQ(snapshot->SecondDie, 5);
    EXPECT_TRUE(snapshot->InputEnabled);
    EXPECT_EQ(snapshot->Status, "status");
}

// The board shown already includes the draft: 15 - 1 = 14 checkers on 0 and one on 3. From 3 only
// the 5 is left, which leads to 8.
TEST_F(ComposeFixture, ASelectionHighlightsItsDestinationsAndTheDraftIsApplied) {
    auto draft = Draft({CheckerMove(0, 3, 3)});
    auto snapshot = MatchViewData::Compose(Inputs(draft, 3, true));
    EXPECT_EQ(snapshot->Points[0], 14);
    EXPECT_EQ(snapshot->Points[3], 1);
    EXPECT_EQ(snapshot->SelectedPoint, 3);
    EXPECT_EQ(snapshot->Destinations, (std::vector<int>{8}));
    EXPECT_EQ(snapshot->RemainingDice, (std::vector<int>{5}));
    EXPECT_FALSE(snapshot->CanBearOff);
}

// Point 0 is selected here and would have routes, so the empty lists come from the closed gate
// alone. The dice still show their states until the match is finished.
TEST_F(ComposeFixture, AClosedGateShowsDiceStatesButNoChoices) {
    auto snapshot = MatchViewData::Compose(Inputs({}, 0, false));
    EXPECT_TRUE(snapshot->Sources.empty());
    EXPECT_TRUE(snapshot->Destinations.empty());
    EXPECT_TRUE(snapshot->MoveTargets.empty());
    EXPECT_EQ(snapshot->DieStates.size(), 2u);
    EXPECT_FALSE(snapshot->InputEnabled);
    auto in = Inputs({}, -1, false);
    in.Finished = true;
    EXPECT_TRUE(MatchViewData::Compose(in)->DieStates.empty());
}

// Bearing off raises White's count from 13 to 14. The remaining 1 takes the checker on 23 off as
// well, which shows in CanBearOff and not in Destinations.
TEST(MatchViewDataCompose, ABlackDraftAndABearOffMoveTheRightCounts) {
    auto state = Position({{21, 1}, {23, 1}, {12, -15}}, 13);
    auto turns = RulesEngine::GetLegalTurns(state, Dice(1, 4));
    auto draft = Draft({CheckerMove(21, -1, 4)});
    SnapshotInputs in;
    in.State = state.get();
    in.CurrentDice = Dice(1, 4);
    in.Draft = draft;
    in.SelectedPoint = 23;
    in.LegalTurns = *turns;
    in.InputGate = true;
    auto snapshot = MatchViewData::Compose(in);
    EXPECT_EQ(snapshot->WhiteOff, 14);
    EXPECT_EQ(snapshot->Points[21], 0);
    EXPECT_TRUE(snapshot->CanBearOff);
    EXPECT_TRUE(snapshot->Destinations.empty());  // the only route bears off

    // Black's checkers are negative counts, so a move from 10 to 11 takes -1 to 0 and -14 to -15.
    auto black = Position({{0, 15}, {10, -1}, {11, -14}}, 0, 0, Player::Black, Player::White, 7, 6);
    auto blackTurns = RulesEngine::GetLegalTurns(black, Dice(1, 2));
    std::vector<CheckerMove> blackDraft{CheckerMove(10, 11, 1)};
    in.State = black.get();
    in.Draft = blackDraft;
    in.LegalTurns = *blackTurns;
    in.SelectedPoint = -1;
    auto blackSnapshot = MatchViewData::Compose(in);
    EXPECT_EQ(blackSnapshot->Points[10], 0);
    EXPECT_EQ(blackSnapshot->Points[11], -15);
}

}  // namespace
}  // namespace velmo
