// Whole games on the game screen, played with taps on its controls: against the computer at each
// level and two players on one device, each to a finished game and its result state.
#include <gtest/gtest.h>

#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "game_screen_fixture.h"
#include "localisation/ui_text.h"
#include "rules/game_state.h"

namespace velmo::testing {
namespace {

class ComputerGame : public GameScreenFixture, public ::testing::WithParamInterface<BotDifficulty> {};

TEST_P(ComputerGame, PlayedWithTapsToItsResult) {
    GamePreferences::SetPrecisionInput(true);
    StartLocal(GetParam(), false);
    ASSERT_EQ(app->CurrentScreen, "Game");
    ASSERT_TRUE(app->hud);
    const int turns = PlayToTheEnd(60000, 3);
    IMatchSession& session = *app->activeMatch;
    ASSERT_TRUE(session.IsFinished()) << "after " << turns << " turns";
    EXPECT_GT(turns, 5);
    EXPECT_GT(puckTurns, 0);
    Settle();
    Frame();
    const GameStatePtr state = session.State();
    ASSERT_TRUE(state && state->Result().has_value());
    EXPECT_EQ(app->hud->TurnKey(), "play.game_over");
    EXPECT_EQ(app->hud->InstructionKey(), "");
    EXPECT_EQ(app->hud->Confirm()->State(), PuckState::Ready);
    // A finished game's menu has no restart row.
    app->ShowGameMenu();
    EXPECT_NE(Named("Match rules"), nullptr);
    EXPECT_EQ(Named("Restart match"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Levels, ComputerGame,
                         ::testing::Values(BotDifficulty::Beginner, BotDifficulty::Intermediate, BotDifficulty::Expert),
                         [](const auto& info) {
                             switch (info.param) {
                                 case BotDifficulty::Beginner: return std::string("Beginner");
                                 case BotDifficulty::Expert: return std::string("Expert");
                                 default: return std::string("Intermediate");
                             }
                         });

class SharedGame : public GameScreenFixture {};

TEST_F(SharedGame, BothSidesPlayedWithTapsToItsResult) {
    GamePreferences::SetPrecisionInput(true);
    StartLocal(BotDifficulty::Intermediate, true);
    Settle();
    Frame();
    const std::string first = app->hud->TurnKey();
    EXPECT_TRUE(first == "play.light_turn" || first == "play.dark_turn" || first == "play.opening_roll") << first;
    const int turns = PlayToTheEnd(60000, 4);
    ASSERT_TRUE(app->activeMatch->IsFinished()) << "after " << turns << " turns";
    // Both sides were played from this device: far more turns than one side alone would give.
    EXPECT_GT(turns, 20);
    Settle();
    Frame();
    EXPECT_EQ(app->hud->TurnKey(), "play.game_over");
    EXPECT_EQ(app->hud->Confirm()->State(), PuckState::Ready);
}

}  // namespace
}  // namespace velmo::testing
