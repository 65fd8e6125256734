// Whole games on the game screen, played with taps on its controls: against the computer at each
// level and two players on one device, each to a finished game and its result state.
#include <gtest/gtest.h>

#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "game_screen_fixture.h"
#include "localisation/ui_text.h"
#include "rules/game_state.h"
#include "ui/localized_text_label.h"
#include "ui/text_action.h"

namespace velmo::testing {
namespace {

// Carries the bot level as the test parameter, so the one test body below runs once for each level
// listed in the instantiation.
class ComputerGame : public GameScreenFixture, public ::testing::WithParamInterface<BotDifficulty> {};

TEST_P(ComputerGame, PlayedWithTapsToItsResult) {
    GamePreferences::SetPrecisionInput(true);
    // The second argument picks the kind of match: false leaves one side to the computer, and the
    // two-player tests below pass true.
    StartLocal(GetParam(), false);
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    ASSERT_TRUE(app->Match().Hud());
    const int turns = PlayToTheEnd(60000, 3);
    IMatchSession& session = *app->Match().ActiveMatch();
    // Stops here if the match did not finish, because the checks that follow read a final result
    // and the game-over texts.
    ASSERT_TRUE(session.IsFinished()) << "after " << turns << " turns";
    // A lower bound on the turns, so a match that ends almost at once does not count as a played
    // game.
    EXPECT_GT(turns, 5);
    EXPECT_GT(puckTurns, 0);
    Settle();
    Frame();
    const GameStatePtr state = session.State();
    // The pointer is tested before Result() is read, so a null state fails the assertion instead
    // of being dereferenced.
    ASSERT_TRUE(state && state->Result().has_value());
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "play.game_over");
    EXPECT_EQ(app->Match().Hud()->InstructionKey(), "");
    EXPECT_EQ(app->Match().Hud()->Confirm()->State(), PuckState::Ready);
    // A finished game's menu has no restart row.
    app->Nav().ShowGameMenu();
    // Finding this row proves that the menu is open; without it, the missing restart row would
    // also pass with no menu at all.
    EXPECT_NE(Named("Match rules"), nullptr);
    EXPECT_EQ(Named("Restart match"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerGame,
                         ::testing::Values(BotDifficulty::Beginner, BotDifficulty::Intermediate,
                                           BotDifficulty::Expert),
                         [](const auto& info) {
                             // The name becomes the end of the test's name. Intermediate comes
                             // from the default branch, so another level added without its own
                             // case would repeat that name, and GoogleTest rejects duplicates.
                             switch (info.param) {
                                 case BotDifficulty::Beginner:
                                     return std::string("Beginner");
                                 case BotDifficulty::Expert:
                                     return std::string("Expert");
                                 default:
                                     return std::string("Intermediate");
                             }
                         });

class SharedGame : public GameScreenFixture {};

TEST_F(SharedGame, BothSidesPlayedWithTapsToItsResult) {
    GamePreferences::SetPrecisionInput(true);
    StartLocal(BotDifficulty::Intermediate, true);
    Settle();
    Frame();
    const std::string first = app->Match().Hud()->TurnKey();
    // The test does not fix who starts, so either side's turn or the opening roll is accepted.
    EXPECT_TRUE(first == "play.light_turn" || first == "play.dark_turn" || first == "play.opening_roll")
        << first;
    const int turns = PlayToTheEnd(60000, 4);
    ASSERT_TRUE(app->Match().ActiveMatch()->IsFinished()) << "after " << turns << " turns";
    // Both sides were played from this device: far more turns than one side alone would give.
    EXPECT_GT(turns, 20);
    Settle();
    Frame();
    EXPECT_EQ(app->Match().Hud()->TurnKey(), "play.game_over");
    EXPECT_EQ(app->Match().Hud()->Confirm()->State(), PuckState::Ready);
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

class LessonScreen : public GameScreenFixture {};

TEST_F(LessonScreen, GoalHintAndFeedbackStackInTheColumn) {
    // The lesson is started on the controller, bound to the match and only then shown, without
    // going through the navigator's StartLesson.
    app->Match().Training()->StartLesson(0);
    app->Match().BindTraining();
    app->Nav().ShowGame();
    // The goal may first stand on the board's caption, so frames run before the HUD's own goal
    // line is checked.
    for (int i = 0; i < 20; ++i) Frame();
    Settle();
    GameHud& hud = *app->Match().Hud();
    EXPECT_EQ(hud.TurnKey(), "play.goal");
    ASSERT_NE(hud.LessonGoalLabel(), nullptr);
    EXPECT_TRUE(hud.LessonGoalLabel()->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(hud.LessonGoalLabel()->Text().empty());
    EXPECT_TRUE(hud.LessonHintAction()->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(hud.Instruction()->GetNode().ActiveInHierarchy());
    EXPECT_FALSE(Named("Your name"));
    EXPECT_FALSE(Named("Your pips"));
    // The hint toggles the help text into the feedback line, below the goal and the hint action.
    ASSERT_TRUE(Tap("Lesson hint"));
    // Copied as a string, because the label's text changes with the second tap and is compared
    // with this one.
    const std::string help = hud.LessonFeedbackLabel()->Text();
    EXPECT_FALSE(help.empty());
    // The feedback text has just changed, so the layout is brought up to date before the
    // rectangles are read.
    canvas.ForceLayout();
    const auto goal = hud.LessonGoalLabel()->GetNode().ScreenRect();
    const auto hint = hud.LessonHintAction()->GetNode().ScreenRect();
    const auto feedback = hud.LessonFeedbackLabel()->GetNode().ScreenRect();
    EXPECT_GT(goal.YMin(), hint.YMax() - 0.01f);  // y grows upward on screen
    EXPECT_GT(hint.YMin(), feedback.YMax() - 0.01f);
    // Scales lengths given for a 720-high screen. At a height of 1080, s is 1.5, so the feedback's
    // lower edge must be at least 1080 - 801 - 0.5 = 278.5.
    const float s = static_cast<float>(canvas.ScreenHeight()) / 720;
    EXPECT_GE(feedback.YMin(), static_cast<float>(canvas.ScreenHeight()) - 534 * s - 0.5f);
    ASSERT_TRUE(Tap("Lesson hint"));
    EXPECT_NE(hud.LessonFeedbackLabel()->Text(), help);
    // Lessons never finish a turn by themselves.
    EXPECT_FALSE(app->Match().ActiveMatch()->SupportsAutoFinish());
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

class PrecisionFreeze : public GameScreenFixture {};

TEST_F(PrecisionFreeze, AnAnimationStartedByAButtonFreezesThePanelUntilTheBoardIsIdle) {
    GamePreferences::SetPrecisionInput(true);
    StartLocal(BotDifficulty::Intermediate, true);
    // Waits for an idle board and an open precision session, for at most 600 steps of 0.05, which
    // is 30 seconds of stepped time.
    for (int i = 0;
         i < 600 && (app->Services().Board()->IsAnimating() || !Game().Precision().precisionSession); ++i)
        Step(0.05);
    ASSERT_NE(Game().Precision().precisionSession, nullptr);
    ASSERT_TRUE(Tap(FirstPointButton()));  // a source
    // Asked again after the source tap, since the buttons now on offer are destinations.
    const std::string destination = FirstPointButton();
    ASSERT_FALSE(destination.empty());
    ASSERT_TRUE(Tap(destination));
    // With a route choice open the move has not begun, so there would be no animation to test.
    if (Game().MoveChoices().moveChoiceSession) GTEST_SKIP() << "this roll asks for a route first";
    ASSERT_TRUE(app->Services().Board()->IsAnimating());
    EXPECT_TRUE(Game().Precision().precisionAwaitingAnimation);
    // The freeze is partial: viewing a point and the menu stay usable, while undo and the point
    // buttons do not.
    EXPECT_TRUE(Interactable("View selected point"));
    EXPECT_TRUE(Interactable("Precise menu"));
    EXPECT_FALSE(Interactable("Precise undo"));
    const std::string next = FirstPointButton();
    // The panel may offer no point button during the animation, and then there is nothing to
    // check.
    if (!next.empty()) {
        EXPECT_FALSE(Interactable(next));
    }
    // Lets the animation end, after which the waiting flag must clear and undo must work again.
    Settle();
    Frame();
    EXPECT_FALSE(Game().Precision().precisionAwaitingAnimation);
    EXPECT_TRUE(Interactable("Precise undo"));
}

}  // namespace
}  // namespace velmo::testing
