/*
 * Pins down how GameState is built and queried, and how the dice, move and turn value types check,
 * compare, hash and print. One table of refused positions feeds two parameterized tests, through
 * the throwing factory and through the Try form, so both entry points are held to the same rules.
 * Several rows break two rules together, which fixes the order of the checks as well as their
 * outcome. Boards are signed counts: positive for White, negative for Black.
 */
#include "rules/game_state.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <unordered_set>

#include "common/errors.h"
#include "rules/types.h"

namespace velmo {
namespace {

using Points = std::array<std::int32_t, 24>;

// Starts from 24 zeros and writes the listed counts, so points left out are empty and a repeated
// point keeps its last count. The index is unchecked and must be 0 to 23; a negative one would
// turn into a huge size_t.
Points Board(std::initializer_list<std::pair<int, int>> placement) {
    Points points{};
    for (const auto& [point, count] : placement) points[static_cast<std::size_t>(point)] = count;
    return points;
}

const Points kStart = Board({{0, 15}, {12, -15}});

TEST(GameState, InitialPosition) {
    for (const Player first : {Player::White, Player::Black}) {
        const GameStatePtr state = GameState::CreateInitial(first);
        EXPECT_EQ((*state)[0], 15);
        EXPECT_EQ((*state)[12], -15);
        int nonEmpty = 0;
        for (const int count : state->Points()) nonEmpty += count != 0 ? 1 : 0;
        EXPECT_EQ(nonEmpty, 2);
        EXPECT_EQ(state->Ply(), 0);
        EXPECT_EQ(state->ToMove(), first);
        EXPECT_EQ(state->FirstPlayer(), first);
        EXPECT_EQ(state->WhiteOff() + state->BlackOff(), 0);
        EXPECT_FALSE(state->Result().has_value());
    }
    EXPECT_THROW(GameState::CreateInitial(static_cast<Player>(2)), ArgumentOutOfRangeError);
}

// One row of the refusal table. The players are plain ints so that a row can hold values outside
// the enum, such as 7 or -1, which are cast at the call. An empty optional stands for a missing
// list, as opposed to one of the wrong length.
struct InvalidPosition {
    const char* name;
    std::optional<std::vector<std::int32_t>> points;
    int whiteOff, blackOff;
    int toMove, firstPlayer;
    int whiteTurns, blackTurns;
    const char* param;    // expected parameter name ("" for none)
    const char* message;  // expected message, or nullptr for the error type's default
    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a case
    // fails.
    friend void PrintTo(const InvalidPosition& c, std::ostream* out) { *out << c.name; }
};

std::vector<std::int32_t> V(const Points& p) {
    return {p.begin(), p.end()};
}

class CreatePositionRefuses : public ::testing::TestWithParam<InvalidPosition> {};

TEST_P(CreatePositionRefuses, NamesTheFirstBrokenRule) {
    const InvalidPosition& c = GetParam();
    std::optional<std::span<const std::int32_t>> points;
    if (c.points) points = std::span<const std::int32_t>(*c.points);
    try {
        GameState::CreatePosition(points, c.whiteOff, c.blackOff, static_cast<Player>(c.toMove),
                                  static_cast<Player>(c.firstPlayer), c.whiteTurns, c.blackTurns);
        ADD_FAILURE() << "accepted";
    } catch (const ArgumentError& e) {
        // The base error type is caught, so a row fixes the parameter name and text but not which
        // derived error was thrown.
        EXPECT_EQ(e.ParamName(), c.param);
        if (c.message != nullptr) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// Outside data takes the same checks without exceptions: every refused position is an empty answer.
TEST_P(CreatePositionRefuses, TheTryFormAnswersEmpty) {
    const InvalidPosition& c = GetParam();
    // The skip also leaves the test here, before the empty optional would be dereferenced in the
    // call below.
    if (!c.points) GTEST_SKIP() << "a missing list is the caller's error";
    EXPECT_FALSE(
        GameState::TryCreatePosition(*c.points, c.whiteOff, c.blackOff, static_cast<Player>(c.toMove),
                                     static_cast<Player>(c.firstPlayer), c.whiteTurns, c.blackTurns));
}

TEST(GameState, TheTryFormBuildsTheSamePositionAsCreatePosition) {
    const auto points = Board({{0, 13}, {3, 1}, {7, 1}, {12, -15}});
    const auto made = GameState::TryCreatePosition(points, 0, 0, Player::Black, Player::White, 1, 0);
    // Both layers must hold, an answer and a non-null pointer inside it, before the reads below
    // dereference them.
    ASSERT_TRUE(made && *made);
    const GameStatePtr expected = GameState::CreatePosition(std::span<const std::int32_t>(points), 0, 0,
                                                            Player::Black, Player::White, 1, 0);
    EXPECT_EQ((*made)->CopyPoints(), expected->CopyPoints());
    EXPECT_EQ((*made)->ToMove(), Player::Black);
    EXPECT_EQ((*made)->WhiteTurns(), 1);
}

// The total is board plus borne off, per side: 14 White on the board with 0 off is one short, and
// 15 Black with 1 off is one too many.
const char* kOwn15 = "Each player must own exactly 15 checkers including those borne off.";
// Equal counts put the first player on move, and a lead of one for the first player puts the other
// side on move. With White first, 3 and 3 needs White, 3 and 2 needs Black, and 2 and 3 fits
// neither side.
const char* kInconsistent = "Turn counts and active player are inconsistent.";

// Turn-count range errors are reported under whiteTurns even when the Black count is the negative
// one. The overflow row adds 2147483647 + 1, past the int32 limit, and is refused under that name
// before the consistency rule is reached. The lambda turns row names into test names, so they must
// be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Model, CreatePositionRefuses,
    ::testing::Values(
        InvalidPosition{"MissingPoints", std::nullopt, 0, 0, 0, 0, 0, 0, "points", nullptr},
        InvalidPosition{"TwentyThreePoints", std::vector<std::int32_t>(23), 0, 0, 0, 0, 0, 0, "points",
                        "A board has exactly 24 points."},
        // The count is checked before anything else about the values.
        InvalidPosition{"TwentyFivePointsAndBadPlayer", std::vector<std::int32_t>(25), 0, 0, 7, 0, 0, 0,
                        "points", "A board has exactly 24 points."},
        InvalidPosition{"BadToMove", V(kStart), 0, 0, 2, 0, 0, 0, "toMove", nullptr},
        InvalidPosition{"BadFirstPlayer", V(kStart), 0, 0, 0, -1, 0, 0, "firstPlayer", nullptr},
        InvalidPosition{"WhiteOffNegative", V(kStart), -1, 0, 0, 0, 0, 0, "whiteOff", nullptr},
        InvalidPosition{"BlackOffSixteen", V(kStart), 0, 16, 0, 0, 0, 0, "blackOff", nullptr},
        // Checked before the (also wrong) turn counts.
        InvalidPosition{"BothWon", V(Points{}), 15, 15, 0, 0, 9, 1, "", "Both players cannot have won."},
        InvalidPosition{"NegativeTurns", V(kStart), 0, 0, 0, 0, 0, -1, "whiteTurns", nullptr},
        InvalidPosition{"TurnSumOverflows", V(kStart), 0, 0, 1, 0, 2147483647, 1, "whiteTurns", nullptr},
        InvalidPosition{"SecondPlayerAhead", V(kStart), 0, 0, 0, 0, 2, 3, "", kInconsistent},
        InvalidPosition{"SecondPlayerAheadOtherSide", V(kStart), 0, 0, 1, 0, 2, 3, "", kInconsistent},
        InvalidPosition{"EqualCountsOtherSideToMove", V(kStart), 0, 0, 1, 0, 3, 3, "", kInconsistent},
        InvalidPosition{"OneAheadFirstToMove", V(kStart), 0, 0, 0, 0, 3, 2, "", kInconsistent},
        InvalidPosition{"BlackFirstInconsistent", V(kStart), 0, 0, 1, 1, 4, 3, "", kInconsistent},
        // Out of range before the totals are looked at.
        InvalidPosition{"CountSixteen", V(Board({{0, 16}, {12, -15}})), 0, 0, 0, 0, 0, 0, "points", nullptr},
        InvalidPosition{"CountMinusSixteen", V(Board({{0, 15}, {12, -16}})), 0, 0, 0, 0, 0, 0, "points",
                        nullptr},
        InvalidPosition{"FourteenWhite", V(Board({{0, 14}, {12, -15}})), 0, 0, 0, 0, 0, 0, "points", kOwn15},
        InvalidPosition{"SixteenBlack", V(Board({{0, 15}, {12, -15}})), 0, 1, 0, 0, 0, 0, "points", kOwn15}),
    [](const auto& info) { return std::string(info.param.name); });

// The winner is the side with 15 off. The kind depends on the loser: Mars with none off, Oin with
// 1 or 14 off in these rows. At 14 off on both sides there is no result yet.
TEST(GameState, ResultFollowsTheBorneOffCounts) {
    const struct {
        Points points;
        int whiteOff, blackOff;
        std::optional<GameResult> result;
    } cases[] = {
        {Board({{12, -15}}), 15, 0, GameResult(Player::White, GameResultKind::Mars)},
        {Board({{12, -14}}), 15, 1, GameResult(Player::White, GameResultKind::Oin)},
        {Board({{0, 15}}), 0, 15, GameResult(Player::Black, GameResultKind::Mars)},
        {Board({{0, 1}}), 14, 15, GameResult(Player::Black, GameResultKind::Oin)},
        {Board({{20, 1}, {12, -1}}), 14, 14, std::nullopt},
    };
    for (const auto& c : cases) {
        // All rows have Black to move at 7 to 6 turns, whoever has won, so the result can't come
        // from the side to move.
        const GameStatePtr state =
            GameState::CreatePosition(std::span<const std::int32_t>(c.points), c.whiteOff, c.blackOff,
                                      Player::Black, Player::White, 7, 6);
        EXPECT_EQ(state->Result(), c.result);
        EXPECT_EQ(state->IsFinished(), c.result.has_value());
    }
}

TEST(GameState, TurnCountsDecideTheSideToMove) {
    const struct {
        Player first;
        int whiteTurns, blackTurns;
        Player toMove;
    } accepted[] = {
        {Player::White, 3, 2, Player::Black},
        {Player::White, 3, 3, Player::White},
        {Player::Black, 2, 3, Player::White},
        {Player::Black, 0, 0, Player::Black},
    };
    for (const auto& c : accepted) {
        const GameStatePtr state = GameState::CreatePosition(std::span<const std::int32_t>(kStart), 0, 0,
                                                             c.toMove, c.first, c.whiteTurns, c.blackTurns);
        EXPECT_EQ(state->Ply(), c.whiteTurns + c.blackTurns);
        EXPECT_EQ(state->TurnsPlayed(Player::White), c.whiteTurns);
        EXPECT_EQ(state->TurnsPlayed(Player::Black), c.blackTurns);
    }
}

TEST(GameState, CopiesTheCallersCounts) {
    Points points = kStart;
    const GameStatePtr state = GameState::CreatePosition(std::span<const std::int32_t>(points), 0, 0,
                                                         Player::White, Player::White, 0, 0);
    // The caller's array and the returned copy are both changed after construction. If the state
    // shared storage with either, point 0 or 12 would read 0 below.
    points[0] = 0;
    auto copy = state->CopyPoints();
    copy[12] = 0;
    EXPECT_EQ((*state)[0], 15);
    EXPECT_EQ((*state)[12], -15);
}

TEST(GameState, SideHelpers) {
    EXPECT_EQ(GameState::Head(Player::White), 0);
    EXPECT_EQ(GameState::Head(Player::Black), 12);
    EXPECT_EQ(GameState::Opponent(Player::White), Player::Black);
    EXPECT_EQ(GameState::Opponent(Player::Black), Player::White);
    EXPECT_EQ(GameState::Sign(Player::White), 1);
    EXPECT_EQ(GameState::Sign(Player::Black), -1);
    // Sign does not check its range: 7 gives -1 just as Black does, while Head and Opponent throw
    // for a bad player below.
    EXPECT_EQ(GameState::Sign(static_cast<Player>(7)), -1);
    // The unchecked helpers beside the types agree for both sides.
    static_assert(Opponent(Player::White) == Player::Black && Opponent(Player::Black) == Player::White);
    static_assert(HeadPoint(Player::White) == 0 && HeadPoint(Player::Black) == 12);
    static_assert(Sign(Player::White) == 1 && Sign(Player::Black) == -1 &&
                  Sign(static_cast<Player>(7)) == -1);
    // Progress is the distance from the side's own head, wrapping at 24. For Black, point 11 is
    // (11 - 12 + 24) % 24 = 23, the end of the route.
    EXPECT_EQ(GameState::Progress(Player::Black, 11), 23);
    EXPECT_EQ(GameState::Progress(Player::Black, 12), 0);
    EXPECT_EQ(GameState::Progress(Player::Black, 0), 12);
    EXPECT_EQ(GameState::Progress(Player::White, 0), 0);
    EXPECT_EQ(GameState::Progress(Player::White, 23), 23);

    const GameStatePtr start = GameState::CreateInitial(Player::White);
    const Player bad = static_cast<Player>(2);
    const std::function<void()> refused[] = {
        [&] { GameState::Head(bad); },
        [&] { GameState::Opponent(bad); },
        [&] { start->Off(bad); },
        [&] { start->TurnsPlayed(bad); },
    };
    for (const auto& call : refused) {
        try {
            call();
            ADD_FAILURE();
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "player");
        }
    }
    for (const int point : {24, -1}) {
        try {
            GameState::Progress(Player::White, point);
            ADD_FAILURE();
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), "absolutePoint");
        }
    }
}

TEST(ValueTypes, ConstructorsCheckTheirRanges) {
    EXPECT_NO_THROW(CheckerMove(5, -1, 6));
    // Arguments are checked in order, so (30, 30, 9) names from and Dice(0, 9) names first
    // although later values are wrong too.
    const struct {
        std::function<void()> make;
        const char* param;
    } cases[] = {
        {[] { CheckerMove(24, 3, 1); }, "from"},
        {[] { CheckerMove(-1, 3, 1); }, "from"},
        {[] { CheckerMove(3, -2, 1); }, "to"},
        {[] { CheckerMove(3, 24, 1); }, "to"},
        {[] { CheckerMove(3, 5, 7); }, "die"},
        {[] { CheckerMove(3, 5, 0); }, "die"},
        {[] { CheckerMove(30, 30, 9); }, "from"},
        {[] { Dice(0, 9); }, "first"},
        {[] { Dice(7, 1); }, "first"},
        {[] { Dice(6, 0); }, "second"},
    };
    for (const auto& c : cases) {
        try {
            c.make();
            ADD_FAILURE() << c.param;
        } catch (const ArgumentOutOfRangeError& e) {
            EXPECT_EQ(e.ParamName(), c.param);
        }
    }
    const std::vector<CheckerMove> five(5, CheckerMove(0, 1, 1));
    try {
        TurnMove{std::span<const CheckerMove>(five)};
        ADD_FAILURE();
    } catch (const ArgumentError& e) {
        EXPECT_EQ(e.ParamName(), "steps");
        EXPECT_STREQ(e.what(), "A turn has at most four checker movements.");
    }
}

TEST(ValueTypes, EqualityHashesAndText) {
    EXPECT_NE(Dice(3, 5), Dice(5, 3));
    EXPECT_EQ(Dice(3, 5), Dice(3, 5));
    EXPECT_TRUE(Dice(4, 4).IsDouble());
    EXPECT_EQ(Dice().First() + Dice().Second(), 0);  // a default roll is (0, 0)
    EXPECT_EQ(Dice(3, 5).GetHashCode(), (3 * 397) ^ 5);
    EXPECT_EQ(Dice(6, 6).ToString(), "6-6");

    EXPECT_EQ(CheckerMove(0, 5, 5).ToString(), "0/5(5)");
    EXPECT_EQ(CheckerMove(20, -1, 4).ToString(), "20/off(4)");
    EXPECT_EQ(CheckerMove(0, 5, 5).GetHashCode(), ((0 * 397) ^ 5) * 397 ^ 5);
    // XOR with -1 flips all bits: 20 * 397 = 7940 becomes -7941, times 397 is -3152577, and ^ 4
    // gives -3152581. A step hash can therefore be negative.
    EXPECT_EQ(CheckerMove(20, -1, 4).GetHashCode(), ((20 * 397) ^ -1) * 397 ^ 4);
    EXPECT_NE(CheckerMove(0, 5, 5), CheckerMove(0, 5, 4));
    EXPECT_EQ(CheckerMove(), CheckerMove());

    const TurnMove a({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)});
    const TurnMove b({CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)});
    const TurnMove reversed({CheckerMove(3, 8, 5), CheckerMove(0, 3, 3)});
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    EXPECT_EQ(std::hash<TurnMove>{}(a), std::hash<TurnMove>{}(b));
    // Equality goes step by step, so the same two steps in the other order are a different turn.
    EXPECT_NE(a, reversed);
    EXPECT_NE(a, TurnMove({CheckerMove(0, 3, 3)}));
    EXPECT_EQ(TurnMove(std::span<const CheckerMove>()), TurnMove::Pass());
    EXPECT_EQ(&TurnMove::Pass(), &TurnMove::Pass());
    EXPECT_EQ(TurnMove::Pass().GetHashCode(), 17);
    const std::int32_t h0 = CheckerMove(0, 3, 3).GetHashCode();
    const std::int32_t h1 = CheckerMove(3, 8, 5).GetHashCode();
    // The hash starts at 17, then multiplies by 31 and adds for each step. The step hashes are
    // 1188 and 476006, so (17 * 31 + 1188) * 31 + 476006 = 529171. Unsigned arithmetic wraps,
    // where signed overflow would be undefined.
    EXPECT_EQ(a.GetHashCode(), static_cast<std::int32_t>((17u * 31u + static_cast<std::uint32_t>(h0)) * 31u +
                                                         static_cast<std::uint32_t>(h1)));

    // Four large steps overflow 32 bits; the hash wraps instead of failing.
    const TurnMove big(
        {CheckerMove(23, 23, 6), CheckerMove(23, 23, 6), CheckerMove(23, 23, 6), CheckerMove(23, 23, 6)});
    // Each step hashes to 3631754. The running value passes the signed limit at the third step and
    // 32 bits at the fourth, so this loop does wrap.
    std::uint32_t expected = 17u;
    for (int i = 0; i < 4; ++i)
        expected = expected * 31u + static_cast<std::uint32_t>(((23 * 397) ^ 23) * 397 ^ 6);
    EXPECT_EQ(big.GetHashCode(), static_cast<std::int32_t>(expected));

    std::unordered_set<TurnMove> set{a, b, reversed, TurnMove::Pass()};
    EXPECT_EQ(set.size(), 3u);
}

}  // namespace
}  // namespace velmo
