// The result card on the app object: games against the computer resumed one roll before their end,
// finished with taps or by the computer, reach the card with its heading, statistics and actions,
// once per game and never for a lesson; the victory's fragments fall and stop.
#include <gtest/gtest.h>

#include "game/result_card.h"
#include "game/result_card_view.h"
#include "localisation/l.h"
#include "result_card_fixture.h"
#include "shell/game_panel.h"

namespace velmo::testing {
namespace {

TEST_F(ResultCardGame, AWonGameAgainstTheComputerReachesTheCardOnce) {
    GamePreferences::SetPrecisionInput(true);
    Resume(true, 4, 425.7);
    FinishWithTaps();
    ASSERT_NE(Named("Match result"), nullptr) << "the card did not open";
    bool won = false, mars = false;
    EXPECT_TRUE(Game().Result().ResultOutcome(won, mars));
    EXPECT_TRUE(won);
    EXPECT_FALSE(mars);
    EXPECT_EQ(TextOf("Result title"), L::T("result.victory").Resolve());
    EXPECT_EQ(TextOf("Result reason"), L::T("result.you_bore_off").Resolve());
    EXPECT_EQ(TextOf("Result eyebrow"), L::T("result.match_result").Resolve());
    EXPECT_EQ(TextOf("Result turns"), "41");
    EXPECT_EQ(TextOf("Result duration label"), L::T("result.game_time").Resolve());
    EXPECT_EQ(TextOf("Result doubles"), "3");
    // Black's 11 checkers on point 10: 11 x (24 - 22).
    EXPECT_EQ(TextOf("Result remaining"), "22");
    EXPECT_EQ(TextOf("Result remaining label"), L::T("result.opponent_pips").Resolve());
    EXPECT_EQ(Named("Result borne off"), nullptr);  // statistics were recorded
    EXPECT_EQ(Named("Result RNG audit"), nullptr);
    EXPECT_EQ(TextOf("Play again"), L::T("result.play_again").Resolve());
    EXPECT_EQ(TextOf("View result"), L::T("result.level").Resolve());
    EXPECT_NE(Named("Current difficulty"), nullptr);
    EXPECT_NE(Named("Result home"), nullptr);
    EXPECT_FALSE(app->Match().PendingWinSound());  // the live ending's jingle was taken

    // The fragments fall behind the card, then the animation stops on its last frame.
    Node* card = Named("Result card");
    ASSERT_NE(card, nullptr);
    auto* presentation = card->GetComponent<MatchResultPresentation>();
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->FragmentCount(), 20);
    EXPECT_NE(Named("Fragment 19"), nullptr);
    for (int i = 0; i < 200 && presentation->Enabled(); ++i) Step(1.0 / 30);
    EXPECT_FALSE(presentation->Enabled());
    EXPECT_FLOAT_EQ(presentation->CardAlpha(), 1);

    // Closed, it does not come back for the same game.
    app->Panel().CloseDialog();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Named("Match result"), nullptr);
    // The HUD's result button opens it again.
    Game().Result().ShowMatchResult();
    EXPECT_NE(Named("Match result"), nullptr);
}

TEST_F(ResultCardGame, ALostGameAgainstTheComputerReachesTheCard) {
    Resume(false, 0, 3722.5);
    for (int i = 0; i < 600 && !app->Match().ActiveMatch()->IsFinished(); ++i) Step(0.05);
    ASSERT_TRUE(app->Match().ActiveMatch()->IsFinished());
    Settle();
    Frame();
    Frame();
    ASSERT_NE(Named("Match result"), nullptr);
    EXPECT_EQ(TextOf("Result title"), L::T("result.defeat").Resolve());
    EXPECT_EQ(TextOf("Result reason"), L::T("result.you_none_off").Resolve());
    EXPECT_EQ(TextOf("Result eyebrow"), L::T("result.mars").Resolve());
    // The saved hour and the seconds the computer took, in whole seconds.
    EXPECT_EQ(TextOf("Result duration"), ResultCard::Duration(app->Match().Training()->ElapsedSeconds()));
    EXPECT_EQ(TextOf("Result duration").substr(0, 3), "62:");
    EXPECT_EQ(TextOf("Result remaining label"), L::T("result.your_pips").Resolve());
    // White's 15 checkers on point 20: 15 x (24 - ((12 + 20 + 12) mod 24)) = 15 x 4.
    EXPECT_EQ(TextOf("Result remaining"), "60");
    Node* card = Named("Result card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->GetComponent<MatchResultPresentation>()->FragmentCount(), 0);
    EXPECT_EQ(Named("Victory fragments"), nullptr);
}

TEST_F(ResultCardGame, AMarsVictoryShowsThirtyFragmentsAndAGameResumedFinishedNoJingle) {
    GamePreferences::SetPrecisionInput(true);
    Resume(true, 0, 60);
    FinishWithTaps();
    ASSERT_NE(Named("Match result"), nullptr);
    EXPECT_EQ(TextOf("Result reason"), L::T("result.opponent_none_off").Resolve());
    EXPECT_EQ(Named("Result card")->GetComponent<MatchResultPresentation>()->FragmentCount(), 30);

    // The same finished game opened anew: the card shows, no live ending is pending.
    app->Panel().CloseDialog();
    app->Nav().ShowGame();
    EXPECT_FALSE(app->Match().PendingWinSound());
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_NE(Named("Match result"), nullptr);
}

}  // namespace
}  // namespace velmo::testing
