// Lessons: every position and roll is playable, and Evaluate tells solved, missed and illegal turns apart.

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "rules/rules_engine.h"
#include "rules/training_lessons.h"

namespace velmo {
namespace {

// As the target of a step this marks a checker leaving the board, so {23, Off, 1} bears off from
// point 23 with a 1.
constexpr int Off = CheckerMove::OffBoard;

// A plain aggregate, so that the case table can write a step as {from, to, die}; it is turned into
// a CheckerMove only when a test runs.
struct Step {
    int from;
    int to;
    int die;
};

TurnMove Turn(std::initializer_list<Step> steps) {
    std::vector<CheckerMove> moves;
    for (Step s : steps) moves.emplace_back(s.from, s.to, s.die);
    return TurnMove(std::span<const CheckerMove>(moves));
}

// Throws on an unknown id, so a mistyped lesson name fails its test with that name in the message
// and no null pointer is dereferenced.
const TrainingLesson& Lesson(const char* id) {
    const TrainingLesson* lesson = TrainingLessons::Find(id);
    if (lesson == nullptr) throw std::runtime_error(std::string("no lesson ") + id);
    return *lesson;
}

// White's checkers are positive counts and Black's negative. Clamping at zero drops the other
// side's points: for counts 15 and -15 White gets 15 + 0 and Black 0 + 15.
int CheckersOnBoard(const GameState& state, Player side) {
    int total = 0;
    for (int count : state.Points())
        total += side == Player::White ? std::max(count, 0) : std::max(-count, 0);
    return total;
}

// Guards the lesson data itself: the later tests take for granted that White is to move in a
// position that is still being played.
TEST(Lesson, EveryPositionIsAValidUnfinishedTurnForWhite) {
    ASSERT_EQ(TrainingLessons::All().size(), 20u);
    for (const TrainingLesson& lesson : TrainingLessons::All()) {
        SCOPED_TRACE(lesson.Id());
        const GameState& position = *lesson.Position();
        // Checkers on the board and borne off must add up to fifteen for each side. The position
        // of finish-with-mars, with 14 White checkers off, therefore has exactly one left on the
        // board.
        EXPECT_EQ(CheckersOnBoard(position, Player::White) + position.WhiteOff(), 15);
        EXPECT_EQ(CheckersOnBoard(position, Player::Black) + position.BlackOff(), 15);
        // The same counts pass the validating constructor again.
        auto points = position.CopyPoints();
        EXPECT_NO_THROW(GameState::CreatePosition(
            std::span<const std::int32_t>(points), position.WhiteOff(), position.BlackOff(),
            position.ToMove(), position.FirstPlayer(), position.WhiteTurns(), position.BlackTurns()));
        EXPECT_EQ(position.ToMove(), Player::White);
        EXPECT_FALSE(position.IsFinished());
        EXPECT_EQ(position.BlackOff(), 0);
        EXPECT_GE(lesson.Dice().First(), 1);
        EXPECT_LE(lesson.Dice().Second(), 6);
    }
}

// Sorts the lessons by id into three kinds of start, since the turn counters decide which special
// rules apply to the first rolls. A new lesson whose id fits neither of the first two kinds must
// have a ply of 12.
TEST(Lesson, StartsAreTheOpeningTheSecondReplyOrMidGame) {
    for (const TrainingLesson& lesson : TrainingLessons::All()) {
        SCOPED_TRACE(lesson.Id());
        const GameState& position = *lesson.Position();
        const std::string id = lesson.Id();
        if (id == "first-route") {
            // No turn has been played, and each side's fifteen checkers stand on its head: point 0
            // for White, point 12 for Black.
            EXPECT_EQ(position.Ply(), 0);
            EXPECT_EQ(position[0], 15);
            EXPECT_EQ(position[12], -15);
        } else if (id.rfind("opening-double-", 0) == 0) {
            // White answers Black's opening: the second player's first roll.
            EXPECT_EQ(position.FirstPlayer(), Player::Black);
            // With one Black turn and no White turn played, White may take two checkers from the
            // head on some doubles. The opening-double cases in the table below depend on these
            // counters.
            EXPECT_EQ(position.BlackTurns(), 1);
            EXPECT_EQ(position.WhiteTurns(), 0);
            EXPECT_TRUE(lesson.Dice().IsDouble());
        } else {
            EXPECT_EQ(position.Ply(), 12);
            EXPECT_EQ(position.FirstPlayer(), Player::White);
        }
        EXPECT_EQ(position.WhiteOff(), id == "finish-with-mars" ? 14 : 0);
    }
}

// Feeds each turn the engine lists through Evaluate, so the lesson's own verdict on legality can't
// drift away from the engine's.
TEST(Lesson, EveryLessonHasALegalSolution) {
    for (const TrainingLesson& lesson : TrainingLessons::All()) {
        SCOPED_TRACE(lesson.Id());
        const TurnListPtr legal = RulesEngine::GetLegalTurns(lesson.Position(), lesson.Dice());
        // Holds for forced-pass too: when nothing can be moved, the list contains one turn without
        // steps and is not empty.
        ASSERT_FALSE(legal->empty());
        int solved = 0;
        for (const TurnMove& turn : *legal) {
            const LessonAttempt attempt = lesson.Evaluate(turn);
            EXPECT_TRUE(attempt.IsLegal) << turn;
            // Must be an ASSERT, because the next check dereferences the pointer.
            ASSERT_NE(attempt.ResultingState, nullptr);
            EXPECT_EQ(attempt.ResultingState->CopyPoints(),
                      RulesEngine::ApplyTurn(lesson.Position(), lesson.Dice(), turn)->CopyPoints());
            // A bool adds 0 or 1, so this counts the solving turns. The others may be legal
            // without meeting the lesson's goal.
            solved += attempt.Solved;
        }
        EXPECT_GT(solved, 0);
    }
}

// One attempt at a lesson with the expected verdict. The two flags give three outcomes in the
// table: solved, legal but off the goal, and illegal, which is never solved.
struct AttemptCase {
    const char* lesson;
    // Order matters, since the steps are played one after another. An empty list means passing.
    std::vector<Step> steps;
    bool legal;
    // Stricter than legal: in split-the-dice, 3/4 followed by 4/6 obeys the rules but spends both
    // dice on one checker, so it does not solve the lesson.
    bool solved;
};

// GoogleTest finds this by argument-dependent lookup and uses it to describe a failing case. The
// first row of the table prints as "first-route: 0/1(1) 1/3(2)".
void PrintTo(const AttemptCase& c, std::ostream* out) {
    *out << c.lesson << ":";
    for (Step s : c.steps) *out << ' ' << s.from << '/' << s.to << '(' << s.die << ')';
}

class LessonAttemptTest : public testing::TestWithParam<AttemptCase> {};

// Builds the turn from the row and compares all parts of the verdict with it.
TEST_P(LessonAttemptTest, Evaluate) {
    const AttemptCase& c = GetParam();
    const TrainingLesson& lesson = Lesson(c.lesson);
    std::vector<CheckerMove> moves;
    for (Step s : c.steps) moves.emplace_back(s.from, s.to, s.die);
    // The braces are needed: with parentheses this line would declare a function called turn with
    // a parameter called moves.
    const TurnMove turn{std::span<const CheckerMove>(moves)};
    const LessonAttempt attempt = lesson.Evaluate(turn);
    EXPECT_EQ(attempt.IsLegal, c.legal);
    EXPECT_EQ(attempt.Solved, c.solved);
    // A resulting position comes with every legal turn, solved or not, and is null for an illegal
    // one.
    EXPECT_EQ(attempt.ResultingState != nullptr, c.legal);
}

// White moves up from point 0, and its home is 18 to 23. In first-route, 0/1 with 0/2 is illegal
// because it takes two checkers from the head. In enter-home-first, 23 may not bear off while a
// checker stands on 17, but 17/23 brings it home and 23/Off may follow. In overshoot-bearing-off,
// 20 + 5 = 25 passes the end, which is allowed only with nobody further back, so 23/Off with the 5
// fails while 20 is still occupied.
INSTANTIATE_TEST_SUITE_P(
    WorkedCases, LessonAttemptTest,
    testing::Values(
        // Both dice with the one checker that may leave the head at the opening, in either order.
        AttemptCase{"first-route", {{0, 1, 1}, {1, 3, 2}}, true, true},
        AttemptCase{"first-route", {{0, 2, 2}, {2, 3, 1}}, true, true},
        AttemptCase{"first-route", {{0, 1, 1}, {0, 2, 2}}, false, false},
        AttemptCase{"one-from-head", {{0, 2, 2}, {2, 7, 5}}, true, true},
        AttemptCase{"one-from-head", {{6, 8, 2}, {8, 13, 5}}, true, false},
        AttemptCase{"one-from-head", {{0, 2, 2}, {0, 5, 5}}, false, false},
        AttemptCase{"split-the-dice", {{3, 4, 1}, {9, 11, 2}}, true, true},
        AttemptCase{"split-the-dice", {{3, 4, 1}, {4, 6, 2}}, true, false},
        AttemptCase{"small-die-first", {{0, 1, 1}, {1, 3, 2}}, true, true},
        AttemptCase{"small-die-first", {{0, 2, 2}, {2, 3, 1}}, false, false},
        AttemptCase{"large-die-first", {{0, 2, 2}, {2, 3, 1}}, true, true},
        AttemptCase{"large-die-first", {{0, 1, 1}, {1, 3, 2}}, false, false},
        AttemptCase{"four-moves", {{0, 3, 3}, {3, 6, 3}, {6, 9, 3}, {6, 9, 3}}, true, true},
        AttemptCase{"four-moves", {{0, 3, 3}, {0, 3, 3}, {3, 6, 3}, {3, 6, 3}}, false, false},
        AttemptCase{"opening-double-three", {{0, 3, 3}, {0, 3, 3}, {3, 6, 3}, {3, 6, 3}}, true, true},
        AttemptCase{"opening-double-four", {{0, 4, 4}, {0, 4, 4}, {4, 8, 4}, {4, 8, 4}}, true, true},
        AttemptCase{"opening-double-four", {{0, 4, 4}, {4, 8, 4}, {8, 12, 4}}, false, false},
        AttemptCase{"opening-double-six", {{0, 6, 6}, {0, 6, 6}}, true, true},
        AttemptCase{"opening-double-six", {{0, 6, 6}}, false, false},
        // Either die fits alone but not both: the higher one is required.
        AttemptCase{"higher-single-die", {{0, 2, 2}}, true, true},
        AttemptCase{"higher-single-die", {{0, 1, 1}}, false, false},
        AttemptCase{"maximum-dice", {{0, 2, 2}, {5, 10, 5}}, true, true},
        AttemptCase{"maximum-dice", {{5, 10, 5}, {0, 2, 2}}, true, true},
        AttemptCase{"maximum-dice", {{0, 2, 2}}, false, false},
        AttemptCase{"closed-point", {{5, 8, 3}, {0, 2, 2}}, true, true},
        AttemptCase{"closed-point", {{0, 2, 2}, {5, 8, 3}}, true, true},
        AttemptCase{"closed-point", {{0, 2, 2}, {2, 5, 3}}, true, false},
        AttemptCase{"closed-point", {{5, 7, 2}, {7, 10, 3}}, false, false},
        AttemptCase{"forced-pass", {}, true, true}, AttemptCase{"forced-pass", {{0, 1, 1}}, false, false},
        // Six points 1..6 with every Black checker behind them may not exist even for one step.
        AttemptCase{"break-before-six", {{1, 3, 2}, {5, 6, 1}}, true, true},
        AttemptCase{"break-before-six", {{5, 6, 1}, {1, 3, 2}}, false, false},
        AttemptCase{"break-before-six", {{10, 11, 1}, {11, 13, 2}}, true, false},
        AttemptCase{"break-before-six", {{1, 2, 1}, {2, 4, 2}}, true, false},
        // One Black checker is already past the block, so the six points are allowed.
        AttemptCase{"permitted-six", {{5, 6, 1}, {9, 11, 2}}, true, true},
        AttemptCase{"permitted-six", {{9, 10, 1}, {9, 11, 2}}, true, false},
        AttemptCase{"permitted-six", {{9, 10, 1}, {10, 12, 2}}, false, false},
        AttemptCase{"enter-home-first", {{17, 23, 6}, {23, Off, 1}}, true, true},
        AttemptCase{"enter-home-first", {{17, 18, 1}, {18, Off, 6}}, true, true},
        AttemptCase{"enter-home-first", {{23, Off, 1}, {17, 23, 6}}, false, false},
        AttemptCase{"exact-bearing-off", {{23, Off, 1}, {20, Off, 4}}, true, true},
        AttemptCase{"exact-bearing-off", {{20, Off, 4}, {23, Off, 1}}, true, true},
        AttemptCase{"exact-bearing-off", {{18, 19, 1}, {18, 22, 4}}, true, false},
        AttemptCase{"overshoot-bearing-off", {{20, Off, 5}, {23, Off, 6}}, true, true},
        AttemptCase{"overshoot-bearing-off", {{23, Off, 5}, {20, Off, 6}}, false, false},
        AttemptCase{"clear-the-farthest", {{18, Off, 6}, {23, Off, 3}}, true, true},
        AttemptCase{"clear-the-farthest", {{18, 21, 3}, {21, Off, 6}}, true, false},
        // One die can be used, so the larger one.
        AttemptCase{"finish-with-mars", {{23, Off, 6}}, true, true},
        AttemptCase{"finish-with-mars", {{23, Off, 1}}, false, false}));

// Null means that no turn was given. That differs from a turn without steps, which is legal and
// even solves forced-pass.
TEST(Lesson, MissingTurnIsNeitherLegalNorSolved) {
    for (const TrainingLesson& lesson : TrainingLessons::All()) {
        const LessonAttempt attempt = lesson.Evaluate(nullptr);
        EXPECT_FALSE(attempt.IsLegal) << lesson.Id();
        EXPECT_FALSE(attempt.Solved) << lesson.Id();
        EXPECT_EQ(attempt.ResultingState, nullptr) << lesson.Id();
    }
}

// Plays the last White checker off and checks both the new position and the lesson's stored one.
TEST(Lesson, MarsFinishLeavesAFinishedPositionAndTheLessonUntouched) {
    const TrainingLesson& lesson = Lesson("finish-with-mars");
    // 23 + 6 = 29 overshoots the end, which is fine as no White checker stands further back. It
    // brings the borne-off count from 14 to 15.
    const LessonAttempt attempt = lesson.Evaluate(Turn({{23, Off, 6}}));
    ASSERT_TRUE(attempt.Solved);
    ASSERT_TRUE(attempt.ResultingState->Result().has_value());
    EXPECT_EQ(attempt.ResultingState->Result()->Winner(), Player::White);
    // The win counts as Mars because Black has not borne off a single checker.
    EXPECT_EQ(attempt.ResultingState->Result()->Kind(), GameResultKind::Mars);
    // Evaluate must leave the stored position alone, or a second attempt at the lesson would begin
    // from a finished game.
    EXPECT_FALSE(lesson.Position()->IsFinished());
    EXPECT_EQ(lesson.Position()->WhiteOff(), 14);
}

}  // namespace
}  // namespace velmo
