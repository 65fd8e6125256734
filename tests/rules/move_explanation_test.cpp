/*
 * Checks the reason the engine gives when a player wishes to move a checker to some point. Each
 * table row names a position, a roll, the steps already played and the wish, and the parameterised
 * test compares the engine's answer with the expected rejection. The positions are small boards on
 * which one particular rule gets in the way. Two further tests cover malformed arguments and the
 * legal turns handed back along with an answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "rules/rules_engine.h"
#include "rules_test_positions.h"

namespace velmo {
namespace {

using R = MoveRejectionReason;
using velmo::testing::Position;

GameStatePtr Opening() {
    return GameState::CreateInitial(Player::White);
}

// One wish and the answer expected for it.
struct ExplainCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    // A function, so that each case builds its position when its test runs.
    GameStatePtr (*state)();
    Dice dice;
    // Steps of the same turn already played; from and to refer to the board after them.
    std::vector<CheckerMove> prefix;
    int from;
    int to;
    // The die the route must start with, or 0 to leave the choice open.
    int selectedDie;
    MoveRejection expected;
    friend void PrintTo(const ExplainCase& c, std::ostream* out) { *out << c.name; }
};

class Explanation : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(Explanation, NamesTheFirstRuleInTheWay) {
    const ExplainCase& c = GetParam();
    EXPECT_EQ(RulesEngine::ExplainDestination(c.state(), c.dice, c.prefix, c.from, c.to, c.selectedDie),
              c.expected);
}

// The numbers stay 0 where a reason does not use them. HigherDieRequired carries the die to play,
// HeadQuota the number of checkers that may leave the head.
MoveRejection Is(R reason, int requiredDie = 0, int headLimit = 0) {
    return MoveRejection(reason, requiredDie, headLimit);
}

// The checker on 17 is one point short of home, so nothing may be borne off yet.
GameStatePtr EnterHomeFirst() {
    return Position({{17, 1}, {23, 14}, {12, -15}});
}
// With a roll of 1-2 either die can leave the head, but both routes then run into Black on 3, and
// a second checker may not leave the head. Only one die can be played, so it must be the 2.
GameStatePtr HigherSingleDie() {
    return Position({{0, 15}, {3, -15}});
}
// Playing 5/6 leaves one checker on 5 and fills points 1 to 6 while all of Black is still on 12.
// After 1/3 the row begins at 2 and the same step is allowed.
GameStatePtr BreakBeforeSix() {
    return Position({{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {10, 9}, {12, -15}});
}
GameStatePtr FinishWithMars() {
    return Position({{23, 1}, {12, -15}}, 14);
}
// With 5-3, bearing off from 19 with the 5 leaves the 3 unplayable, since 20/23 hits a Black
// point. Playing 19/22 first lets the 5 bear off from 20, so the 3 must come first.
GameStatePtr RearmostOn19() {
    return Position({{19, 1}, {20, 14}, {23, -1}, {3, -4}, {9, -4}, {16, -3}, {17, -3}});
}
// With 3-6, 12/18 is closed. Playing 20/23 with the 3 would leave no 6, while 12/15 and 15/21 use
// both dice.
GameStatePtr StuckOn12() {
    return Position({{12, 11}, {20, 4}, {3, -5}, {4, -5}, {18, -5}});
}
// From 22 a 5 reaches 27, past the end, and the checkers on 20 stand further back, so the
// overshoot is refused.
GameStatePtr HomeOn20And22() {
    return Position({{20, 7}, {22, 8}, {12, -15}});
}
// Point 8 is free, but a 3 and a 5 each land on a Black point first, so neither order of the dice
// gets there.
GameStatePtr BothWaysClosed() {
    return Position({{0, 15}, {3, -1}, {5, -1}, {12, -13}});
}
GameStatePtr Won() {
    return Position({{12, -15}}, 15, 0, Player::Black, Player::White, 7, 6);
}

// Several rows share the opening with 3-5. A wish may span both dice, so 0 to 8 is allowed. With
// the 5 selected the route must begin with it, which rules out 0 to 3 but still allows 0 to 8
// through 5.
INSTANTIATE_TEST_SUITE_P(
    Rules, Explanation,
    ::testing::Values(
        ExplainCase{"OpeningFirstStep", Opening, Dice(3, 5), {}, 0, 3, 0, Is(R::None)},
        ExplainCase{"OpeningOtherFirstStep", Opening, Dice(3, 5), {}, 0, 5, 0, Is(R::None)},
        ExplainCase{"OpeningThroughToTheEnd", Opening, Dice(3, 5), {}, 0, 8, 0, Is(R::None)},
        ExplainCase{"NoDiceLeadThere", Opening, Dice(3, 5), {}, 0, 4, 0, Is(R::DestinationMismatch)},
        ExplainCase{
            "SelectedDieStartsTheRoute", Opening, Dice(3, 5), {}, 0, 3, 5, Is(R::DestinationMismatch)},
        ExplainCase{"SelectedDieThroughToTheEnd", Opening, Dice(3, 5), {}, 0, 8, 5, Is(R::None)},
        ExplainCase{"SecondCheckerFromTheHead",
                    Opening,
                    Dice(3, 5),
                    {CheckerMove(0, 3, 3)},
                    0,
                    5,
                    0,
                    Is(R::HeadQuota, 0, 1)},
        ExplainCase{"OpeningDouble", Opening, Dice(3, 3), {}, 0, 3, 0, Is(R::OpeningDiceMustDiffer)},
        ExplainCase{"PrefixOfNoLegalTurn",
                    Opening,
                    Dice(3, 5),
                    {CheckerMove(0, 4, 4)},
                    0,
                    3,
                    0,
                    Is(R::InvalidPrefix)},
        ExplainCase{"FinishedGame", Won, Dice(3, 5), {}, 12, 15, 0, Is(R::GameFinished)},
        ExplainCase{"AllOffAfterThePrefix",
                    FinishWithMars,
                    Dice(1, 6),
                    {CheckerMove(23, -1, 6)},
                    23,
                    -1,
                    0,
                    Is(R::GameFinished)},
        ExplainCase{"EmptySource", Opening, Dice(3, 5), {}, 5, 8, 0, Is(R::NoOwnChecker)},
        ExplainCase{"EveryDieUsed",
                    Opening,
                    Dice(3, 5),
                    {CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)},
                    8,
                    11,
                    0,
                    Is(R::NoDiceRemaining)},
        ExplainCase{"SelectedDieAlreadyUsed",
                    Opening,
                    Dice(3, 5),
                    {CheckerMove(0, 3, 3)},
                    3,
                    6,
                    3,
                    Is(R::DieUnavailable)},
        ExplainCase{"DestinationHeldByOpponent", Opening, Dice(3, 5), {}, 0, 12, 0, Is(R::OpponentPoint)},
        ExplainCase{"WayHeldByOpponent", BothWaysClosed, Dice(3, 5), {}, 0, 8, 0, Is(R::OpponentPoint)},
        ExplainCase{
            "BearingOffBeforeAllHome", EnterHomeFirst, Dice(1, 6), {}, 23, -1, 1, Is(R::BearingNotAllHome)},
        ExplainCase{
            "BearingOffPastARearChecker", HomeOn20And22, Dice(5, 3), {}, 22, -1, 5, Is(R::BearingOvershoot)},
        ExplainCase{
            "OnlyTheHigherDie", HigherSingleDie, Dice(1, 2), {}, 0, 1, 0, Is(R::HigherDieRequired, 2)},
        ExplainCase{"OtherDieFirst", RearmostOn19, Dice(5, 3), {}, 19, -1, 5, Is(R::DieOrderRequired, 3)},
        ExplainCase{"OpenDieFollowsTheSmallerDieRoute",
                    RearmostOn19,
                    Dice(5, 3),
                    {},
                    19,
                    -1,
                    0,
                    Is(R::BearingOvershoot)},
        ExplainCase{
            "AnotherWayUsesBothDice", StuckOn12, Dice(3, 6), {}, 20, 23, 0, Is(R::MaximumDiceRequired, 3)},
        ExplainCase{"ForbiddenBlock", BreakBeforeSix, Dice(1, 2), {}, 5, 6, 0, Is(R::SixPrime)},
        ExplainCase{
            "BlockBrokenFirst", BreakBeforeSix, Dice(1, 2), {CheckerMove(1, 3, 2)}, 5, 6, 0, Is(R::None)}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row breaks at least one argument and names the parameter the error must report.
TEST(Explanation, MalformedArgumentsNameTheParameter) {
    const GameStatePtr start = Opening();
    const std::vector<CheckerMove> none;
    const struct {
        GameStatePtr state;
        Dice dice;
        int from;
        int to;
        int selectedDie;
        const char* param;
    } cases[] = {
        {start, Dice(3, 5), 24, 3, 0, "from"},
        {start, Dice(3, 5), -1, 3, 0, "from"},
        {start, Dice(3, 5), 0, -2, 0, "to"},
        {start, Dice(3, 5), 0, 24, 0, "to"},
        {start, Dice(3, 5), 0, 3, 7, "selectedDie"},
        {start, Dice(3, 5), 0, 3, -1, "selectedDie"},
        {nullptr, Dice(3, 5), 0, 3, 0, "state"},
        {start, Dice(), 0, 3, 0, "dice"},
        // The range checks come before the state is looked at.
        {nullptr, Dice(), 99, 3, 0, "from"},
    };
    for (const auto& c : cases) {
        try {
            RulesEngine::ExplainDestination(c.state, c.dice, none, c.from, c.to, c.selectedDie);
            // Without this a call that doesn't throw would pass unnoticed.
            ADD_FAILURE() << "no error for " << c.param;
        } catch (const ArgumentError& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
}

TEST(Explanation, PrepareHandsBackTheLegalTurns) {
    TurnListPtr legal;
    EXPECT_EQ(RulesEngine::PrepareExplanation(Opening(), Dice(3, 5), {}, legal), Is(R::None));
    // Only one checker may leave the head, so the two turns are the same journey to 8, by way of 3
    // or of 5.
    EXPECT_EQ(legal->size(), 2u);
    EXPECT_EQ(RulesEngine::PrepareExplanation(Opening(), Dice(5, 5), {}, legal),
              Is(R::OpeningDiceMustDiffer));
    // The list from the call before must be replaced by an empty one, not left standing.
    EXPECT_TRUE(legal->empty());
}

}  // namespace
}  // namespace velmo
