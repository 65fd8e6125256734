// The game screen's tables: pip words, turn-line fitting, pip placement and mirroring, the lesson
// stack, the menu's move number and subtitle, route labels and remainders, the precision grid.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_hud.h"
#include "game/game_screen_texts.h"
#include "localisation/game_locale.h"
#include "sessions/move_choice.h"

namespace velmo {
namespace {

// The whole value is matched for 1, which has its own key, while 21, 31 and 101 share another.
// Otherwise the ending decides, and the last two digits outrank the last one: 111 ends in 1 and
// 112 in 2, yet both get pip_many because 11 to 14 do.
TEST(PipWords, RussianFormsByValue) {
    struct Case {
        int value;
        const char* key;
    };
    const std::vector<Case> cases = {
        {1, "play.pip_one"},         {21, "play.pip_ending_one"}, {31, "play.pip_ending_one"},
        {101, "play.pip_ending_one"}, {2, "play.pip_few"},        {3, "play.pip_few"},
        {4, "play.pip_few"},          {22, "play.pip_few"},       {104, "play.pip_few"},
        {0, "play.pip_many"},         {5, "play.pip_many"},       {11, "play.pip_many"},
        {12, "play.pip_many"},        {13, "play.pip_many"},      {14, "play.pip_many"},
        {111, "play.pip_many"},       {112, "play.pip_many"},     {167, "play.pip_many"},
    };
    // The keys are C strings, so STREQ compares their text; EXPECT_EQ would compare the pointers.
    for (const Case& c : cases) EXPECT_STREQ(GameHud::PipWordKey(c.value), c.key) << c.value;
}

TEST(TurnLine, FitsTheColumn) {
    // Called without a size, the fit starts from the default one: 25 * 204 / 408 = 12.5.
    EXPECT_FLOAT_EQ(GameHud::FittedTurnFontSize(408), 12.5f);
    struct Case {
        float width, size;
    };
    const Case cases[] = {{120, 25}, {200, 25}, {204, 25}, {408, 25}, {150, 22}, {260, 22}, {300, 22}};
    for (const Case& c : cases) {
        const float fitted = GameHud::FittedTurnFontSize(c.width, c.size);
        // Text width grows in proportion to the font size, so this is the line's width once
        // fitted: 300 wide at 22 becomes 204 at 14.96.
        const float shown = c.width * fitted / c.size;
        // The limit itself counts as short: 204 keeps its 25.
        if (c.width <= GameHud::ColumnWidth) {
            EXPECT_FLOAT_EQ(fitted, c.size) << c.width;  // a short line keeps its size
        } else {
            EXPECT_FLOAT_EQ(shown, GameHud::ColumnWidth) << c.width;  // a long one just fits
            EXPECT_LT(fitted, c.size) << c.width;
        }
    }
}

TEST(PipRow, WordFollowsTheNumberAndMirrorsOnTheLeft) {
    const auto two = GameHud::PipPlacement(96, 1064, 493, false);
    const auto three = GameHud::PipPlacement(167, 1064, 493, false);
    EXPECT_FLOAT_EQ(two.NumberX, 1064);
    EXPECT_FLOAT_EQ(two.Top, 483);
    // Each digit takes 16 units, so 96 takes 32, and 12 more separate the number from its word. A
    // third digit moves the word by another 16.
    EXPECT_FLOAT_EQ(two.WordX, 1064 + 32 + 12);
    EXPECT_FLOAT_EQ(three.WordX - two.WordX, 16);
    // On the left both rows start 16 units from the edge once the design is mirrored.
    for (float x : {1064.0f, 1086.0f}) {
        const auto left = GameHud::PipPlacement(96, x, 171, true);
        // Mirroring puts a box of width w at DesignWidth - x - w, with w 72 for the number and 104
        // for the word. The result is the same for both values of x passed in, so on the left that
        // argument doesn't move the row.
        EXPECT_FLOAT_EQ(GameHud::DesignWidth - left.NumberX - 72, 16);
        EXPECT_FLOAT_EQ(GameHud::DesignWidth - left.WordX - 104, 16 + 32 + 12);
    }
}

// Four heights go in and three gaps lie between them. From 172 to 534 there are 362 units: 344 + 3
// * 6 fills them exactly, and so does 356 + 3 * 2.
TEST(LessonStack, HangsFrom172AndNeverPasses534) {
    const auto small = GameHud::StackLesson(30, 44, 42, 40);
    EXPECT_FLOAT_EQ(small.Gap, 6);
    EXPECT_FLOAT_EQ(small.Top, 172);
    EXPECT_FLOAT_EQ(small.GoalTop, 172 + 30 + 6);
    EXPECT_FLOAT_EQ(small.HintTop, small.GoalTop + 44 + 6);
    EXPECT_FLOAT_EQ(small.FeedbackTop, small.HintTop + 42 + 6);
    // Above 344 units the gaps shrink to 2; above 356 the stack rises and ends at 534.
    const auto tight = GameHud::StackLesson(30, 100, 42, 173);  // 345
    // 345 + 18 would be 363, one unit too many; with gaps of 2 the stack takes 351 and still hangs
    // from 172.
    EXPECT_FLOAT_EQ(tight.Gap, 2);
    EXPECT_FLOAT_EQ(tight.Top, 172);
    const auto tall = GameHud::StackLesson(60, 150, 42, 148);  // 400
    EXPECT_FLOAT_EQ(tall.Gap, 2);
    // 400 + 6 = 406, so the top rises to 534 - 406 = 128.
    EXPECT_LT(tall.Top, 172);
    EXPECT_FLOAT_EQ(tall.FeedbackTop + 148, 534);
    const auto edge = GameHud::StackLesson(30, 100, 42, 172);  // 344
    EXPECT_FLOAT_EQ(edge.Gap, 6);
}

// Two turns, one from each side, make one move number: half the count, rounded down, plus one. So
// 3 gives 2 and 40 gives 21.
TEST(GameMenu, MoveNumberAndSubtitle) {
    EXPECT_EQ(GameScreenTexts::MenuMoveNumber(0), 1);
    EXPECT_EQ(GameScreenTexts::MenuMoveNumber(1), 1);
    EXPECT_EQ(GameScreenTexts::MenuMoveNumber(2), 2);
    EXPECT_EQ(GameScreenTexts::MenuMoveNumber(3), 2);
    EXPECT_EQ(GameScreenTexts::MenuMoveNumber(40), 21);
    const UiText hotseat = GameScreenTexts::LocalMenuSubtitle(true, BotDifficulty::Expert, 3);
    EXPECT_EQ(hotseat.Resolve(UiLanguage::English), "Two players · turn 2");
    EXPECT_EQ(hotseat.Resolve(UiLanguage::Russian), "Вдвоём · ход 2");
    const UiText computer = GameScreenTexts::LocalMenuSubtitle(false, BotDifficulty::Beginner, 0);
    EXPECT_EQ(computer.Key(), "play.menu_computer");
    EXPECT_NE(computer.Resolve(UiLanguage::English).find("turn 1"), std::string::npos);
    for (BotDifficulty level : {BotDifficulty::Beginner, BotDifficulty::Intermediate, BotDifficulty::Expert}) {
        const std::string en = GameScreenTexts::LocalMenuSubtitle(false, level, 5).Resolve(UiLanguage::English);
        const std::string ru = GameScreenTexts::LocalMenuSubtitle(false, level, 5).Resolve(UiLanguage::Russian);
        // The two languages only have to differ, which catches a level whose Russian text is the
        // English one.
        EXPECT_NE(en, ru);
        EXPECT_NE(en.find("turn 3"), std::string::npos) << en;
    }
}

MoveChoice Route(std::vector<CheckerMove> steps) { return MoveChoice(steps); }

TEST(RouteLabels, DiceJoinedByTheRouteLength) {
    // Three steps are joined tightly, two with spaces around the plus, and a single die stands
    // alone.
    EXPECT_EQ(GameScreenTexts::RouteDice(Route({{0, 3, 3}, {3, 6, 3}, {6, 9, 3}})), "3+3+3");
    EXPECT_EQ(GameScreenTexts::RouteDice(Route({{0, 6, 6}, {6, 11, 5}})), "6 + 5");
    EXPECT_EQ(GameScreenTexts::RouteDice(Route({{20, -1, 6}})), "6");
}

TEST(RouteLabels, RemainderInTheSessionsOrder) {
    const MoveChoice sixFive = Route({{0, 6, 6}, {6, 11, 5}});
    EXPECT_TRUE(GameScreenTexts::RouteRemainder({6, 5}, sixFive).empty());
    EXPECT_EQ(GameScreenTexts::RouteRemainderText({}).Key(), "play.route_complete");
    const MoveChoice doubleTwo = Route({{0, 2, 2}, {2, 4, 2}});
    // Each step uses up one matching die, not every die of that value: two 2s go, the third stays,
    // and the 4 keeps its place in front.
    const auto left = GameScreenTexts::RouteRemainder({4, 2, 2, 2}, doubleTwo);
    EXPECT_EQ(left, (std::vector<int>{4, 2}));
    EXPECT_EQ(GameScreenTexts::RouteRemainderText(left).Resolve(UiLanguage::English), "Remaining: 4 · 2");
    EXPECT_EQ(GameScreenTexts::RouteRemainderText(left).Resolve(UiLanguage::Russian), "Останется: 4 · 2");
    // The list holds the start and then each step's destination, one entry more than there are
    // steps; a destination of -1 is kept as it is.
    EXPECT_EQ(GameScreenTexts::RoutePoints(Route({{0, 6, 6}, {6, 11, 5}})), (std::vector<int>{0, 6, 11}));
    EXPECT_EQ(GameScreenTexts::RoutePoints(Route({{20, -1, 6}})), (std::vector<int>{20, -1}));
}

TEST(PrecisionGrid, TwoButtonsARowAscendingWithoutDuplicates) {
    const auto cells = PrecisionGrid::Points({5, 1, 5, 3}, 208, 48, 8);
    // An assertion, because the lines below index three cells and a shorter list would be read
    // past its end.
    ASSERT_EQ(cells.size(), 3u);
    EXPECT_EQ(cells[0].Point, 1);
    EXPECT_EQ(cells[1].Point, 3);
    EXPECT_EQ(cells[2].Point, 5);
    // Two columns share the width less one gap: (208 - 8) / 2 = 100, so the second starts at 108.
    // The gap is only horizontal; rows follow each other every 48.
    EXPECT_FLOAT_EQ(cells[0].Width, 100);
    EXPECT_FLOAT_EQ(cells[1].X, 108);
    EXPECT_FLOAT_EQ(cells[2].X, 0);
    EXPECT_FLOAT_EQ(cells[2].Y, 48);
    // Eleven sources: six rows, the last holding one button in the left column.
    std::vector<int> eleven;
    for (int i = 0; i < 11; ++i) eleven.push_back(i * 2);
    const auto many = PrecisionGrid::Points(eleven, 208, 48, 8);
    EXPECT_FLOAT_EQ(many.back().Y, 5 * 48);
    EXPECT_FLOAT_EQ(many.back().X, 0);
    // An odd count rounds up to a whole row, and no points take no height.
    EXPECT_FLOAT_EQ(PrecisionGrid::PointsHeight(11, 48), 6 * 48);
    EXPECT_FLOAT_EQ(PrecisionGrid::PointsHeight(0, 48), 0);
}

}  // namespace
}  // namespace velmo
