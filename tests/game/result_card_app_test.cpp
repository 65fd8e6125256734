// The result card on the app object: games against the computer resumed one roll before their end,
// finished with taps or by the computer, reach the card with its heading, statistics and actions,
// once per game and never for a lesson; the victory's fragments fall and stop.
#include <gtest/gtest.h>

#include "game/result_card.h"
#include "game/result_card_view.h"
#include "game_screen_fixture.h"
#include "localisation/l.h"
#include "sessions/training_save.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {
namespace {

class ResultCardGame : public GameScreenFixture {
protected:
    // A saved game one roll from its end. White (the device) to move with one checker left on its
    // last point, or the computer (Black) to move with one checker left on its last point.
    void Resume(bool whiteFinishes, int loserOff, double elapsed) {
        TrainingSaveRecord record;
        record.Version = 1;
        record.Difficulty = static_cast<int>(BotDifficulty::Beginner);
        std::vector<int> points(24, 0);
        if (whiteFinishes) {
            points[23] = 1;
            record.WhiteOff = 14;
            points[10] = -(15 - loserOff);  // Black's checkers still on its way
            record.BlackOff = loserOff;
            record.ToMove = 0;
        } else {
            points[11] = -1;
            record.BlackOff = 14;
            points[20] = 15 - loserOff;
            record.WhiteOff = loserOff;
            record.ToMove = 1;
        }
        record.FirstPlayer = 0;
        record.WhiteTurns = 40;
        record.BlackTurns = whiteFinishes ? 40 : 40;
        if (!whiteFinishes) record.WhiteTurns = 41;
        record.FirstDie = 6;
        record.SecondDie = 5;
        record.StatsVersion = 1;
        record.OwnDoubleTurns = 3;
        record.ElapsedSeconds = elapsed;
        record.Points = points;
        TrainingSaveFile(data.Path()).Write(record);
        ASSERT_TRUE(app->Training->TryResume());
        app->activeMatch = app->Training.Get();
        app->ShowGame();
        Frame();
    }
    std::string TextOf(const std::string& name) {
        Node* node = Named(name);
        if (!node) return "<missing " + name + ">";
        auto* label = node->GetComponent<LocalizedTextLabel>();
        if (!label) {
            std::vector<LocalizedTextLabel*> labels;
            node->GetComponentsInChildren(labels, true);
            if (labels.empty()) return "<no label " + name + ">";
            label = labels.front();
        }
        return label->Text();
    }
    void FinishWithTaps() {
        PlayToTheEnd(2000, 0);
        ASSERT_TRUE(app->activeMatch->IsFinished());
        Settle();
        Frame();
        Frame();
    }
};

TEST_F(ResultCardGame, AWonGameAgainstTheComputerReachesTheCardOnce) {
    GamePreferences::SetPrecisionInput(true);
    Resume(true, 4, 425.7);
    FinishWithTaps();
    ASSERT_NE(Named("Match result"), nullptr) << "the card did not open";
    bool won = false, mars = false;
    EXPECT_TRUE(app->ResultOutcome(won, mars));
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
    EXPECT_FALSE(app->pendingWinSound);  // the live ending's jingle was taken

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
    app->CloseDialog();
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Named("Match result"), nullptr);
    // The HUD's result button opens it again.
    app->ShowMatchResult();
    EXPECT_NE(Named("Match result"), nullptr);
}

TEST_F(ResultCardGame, ALostGameAgainstTheComputerReachesTheCard) {
    Resume(false, 0, 3722.5);
    for (int i = 0; i < 600 && !app->activeMatch->IsFinished(); ++i) Step(0.05);
    ASSERT_TRUE(app->activeMatch->IsFinished());
    Settle();
    Frame();
    Frame();
    ASSERT_NE(Named("Match result"), nullptr);
    EXPECT_EQ(TextOf("Result title"), L::T("result.defeat").Resolve());
    EXPECT_EQ(TextOf("Result reason"), L::T("result.you_none_off").Resolve());
    EXPECT_EQ(TextOf("Result eyebrow"), L::T("result.mars").Resolve());
    // The saved hour and the seconds the computer took, in whole seconds.
    EXPECT_EQ(TextOf("Result duration"), ResultCard::Duration(app->Training->ElapsedSeconds()));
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
    app->CloseDialog();
    app->ShowGame();
    EXPECT_FALSE(app->pendingWinSound);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_NE(Named("Match result"), nullptr);
}

}  // namespace
}  // namespace velmo::testing
