// The records that cross the session contract: defaults, the starting snapshot, and the texts of
// refusals and passes.

#include <gtest/gtest.h>

#include "localisation/game_locale.h"
#include "sessions/board_presentation.h"
#include "sessions/board_snapshot.h"
#include "sessions/move_choice.h"
#include "sessions/move_rejection_notice.h"

namespace velmo {
namespace {

// Pins down the plain records a session hands to its views: what a fresh snapshot and presentation
// contain, how a move choice spells its id, and how refusals and passes turn into text. The first
// tests need no locale. Those that compare resolved text run on this fixture, which sets the
// shared locale to English before each of them, so a language left behind by another test cannot
// change the result. The refusal table goes through both the key and the resolved words, so a
// wrong mapping and a wrong translation fail separately.
struct English : ::testing::Test {
    void SetUp() override { GameLocale::Initialize(UiLanguage::English, {}, true); }
};

TEST(BoardRecords, TheInitialSnapshotHoldsOnlyTheStartingPosition) {
    auto snapshot = BoardSnapshot::Initial();
    for (int point = 0; point < 24; ++point) {
        // The sign tells the sides apart: White's fifteen stand on point 0 as 15, Black's fifteen
        // on point 12 as -15.
        const int expected = point == 0 ? 15 : point == 12 ? -15 : 0;
        EXPECT_EQ(snapshot.Points[static_cast<std::size_t>(point)], expected) << point;
    }
    EXPECT_EQ(snapshot.FirstDie, 0);
    EXPECT_EQ(snapshot.SecondDie, 0);
    // Point 0 and player 0 are real values, so -1 stands for no selection and no player to move.
    EXPECT_EQ(snapshot.SelectedPoint, -1);
    EXPECT_EQ(snapshot.CurrentPlayerIndex, -1);
    EXPECT_FALSE(snapshot.InputEnabled);
    EXPECT_EQ(snapshot.Status, "");
    EXPECT_EQ(snapshot.Presentation, nullptr);
    EXPECT_TRUE(snapshot.Sources.empty() && snapshot.DieStates.empty() && snapshot.MoveTargets.empty());
}

TEST(BoardRecords, ANewPresentationIsAnEmptyReset) {
    BoardPresentation presentation;
    EXPECT_EQ(presentation.Kind, BoardPresentationKind::Reset);
    // The braces value-initialise the array, so the expected board is 24 zeros rather than the
    // starting position.
    EXPECT_EQ(presentation.BeforePoints, (std::array<int, 24>{}));
    EXPECT_TRUE(presentation.Steps.empty());
    EXPECT_TRUE(presentation.ForcedPasses.empty());
    EXPECT_EQ(presentation.RollingPlayer, -1);
    EXPECT_EQ(presentation.FirstPlayer, -1);
    EXPECT_EQ(presentation.Revision, 0);
    EXPECT_FALSE(presentation.RollDice);
}

TEST(BoardRecords, MoveChoiceIdsWriteEveryStep) {
    // A step is written as from,to,die and steps are joined with semicolons, so 0 to 3 to 8
    // becomes 0,3,3;3,8,5. The destination is the last step's target, 8.
    const CheckerMove route[] = {CheckerMove(0, 3, 3), CheckerMove(3, 8, 5)};
    MoveChoice choice{route};
    EXPECT_EQ(choice.Id(), "0,3,3;3,8,5");
    EXPECT_EQ(choice.Destination(), 8);
    // Bearing off has no target point, so -1 appears both in the id and as the destination.
    const CheckerMove bearOff[] = {CheckerMove(20, -1, 6)};
    EXPECT_EQ(MoveChoice(bearOff).Id(), "20,-1,6");
    EXPECT_EQ(MoveChoice(bearOff).Destination(), -1);
}

TEST_F(English, EveryRefusalHasItsText) {
    using R = MoveRejectionReason;
    struct Case {
        MoveRejection rejection;
        const char* key;
        const char* text;
    };
    // The first number of a rejection is a die and the second a head limit: 4 ends up in the
    // higher-die text, while 1 or 2 picks between the two head texts. The last five reasons share
    // one general text.
    const Case cases[] = {
        {{R::NoOwnChecker, 0, 0}, "play.reject_own", "Select one of your checkers"},
        {{R::NoDiceRemaining, 0, 0}, "play.reject_complete", "Turn ready — tap the puck or dice"},
        {{R::DieUnavailable, 0, 0}, "play.reject_used", "This die has already been used"},
        {{R::HeadQuota, 0, 1}, "play.reject_head_one", "One checker from the head per turn"},
        {{R::HeadQuota, 0, 2},
         "play.reject_head_two",
         "Only two checkers may leave the head on this opening turn"},
        {{R::OpponentPoint, 0, 0}, "play.reject_opponent", "The opponent occupies this point"},
        {{R::SixPrime, 0, 0},
         "play.reject_six",
         "Six points cannot be closed until an opponent's checker is ahead"},
        {{R::BearingNotAllHome, 0, 0}, "play.reject_home", "Bring every checker home before bearing off"},
        {{R::BearingOvershoot, 0, 0},
         "play.reject_overshoot",
         "A checker farther from the edge must use this die"},
        {{R::HigherDieRequired, 4, 0}, "play.reject_higher", "Use the higher die: 4"},
        {{R::DieOrderRequired, 5, 0}, "play.reject_order", "Play 5 first so the other die can be used"},
        {{R::DieOrderRequired, 0, 0},
         "play.reject_order_generic",
         "Make another move first so both dice can be used"},
        {{R::MaximumDiceRequired, 3, 0},
         "play.reject_maximum",
         "Choose a move that allows more dice to be used"},
        {{R::None, 0, 0}, "play.reject_destination", "The remaining dice cannot reach this point"},
        {{R::GameFinished, 0, 0}, "play.reject_destination", "The remaining dice cannot reach this point"},
        {{R::InvalidPrefix, 0, 0}, "play.reject_destination", "The remaining dice cannot reach this point"},
        {{R::DestinationMismatch, 0, 0},
         "play.reject_destination",
         "The remaining dice cannot reach this point"},
        {{R::OpeningDiceMustDiffer, 0, 0},
         "play.reject_destination",
         "The remaining dice cannot reach this point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // No expected text mentions points 3 or 7, so the wording depends on the rejection alone.
        MoveRejectionNotice notice{3, 7, c.rejection};
        EXPECT_EQ(notice.Text().Key(), c.key);
        EXPECT_EQ(notice.Text().Resolve(), c.text);
    }
    // With die 0 there is no number to insert, so the generic order text must carry no arguments.
    EXPECT_TRUE(MoveRejectionNotice::Describe({R::DieOrderRequired, 0, 0}).Arguments().empty());
}

TEST_F(English, RefusalTextsFollowTheLanguage) {
    // The text is built once, under English, and resolved after each switch. It must therefore
    // keep the key and the die 2, not finished words.
    auto text = MoveRejectionNotice::Describe({MoveRejectionReason::HigherDieRequired, 2, 0});
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(text.Resolve(), "Нужно сыграть большую кость: 2");
    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_EQ(text.Resolve(), "Use the higher die: 2");
}

TEST_F(English, PassNoticesNameTheSideAsSeenByTheDevice) {
    // Side 1 passes on 3 and 5. Viewed by player 1 that is "you", by player 0 "your opponent";
    // with the second argument true the side is named by colour, whoever looks.
    BoardPassNotice black{1, 3, 5, 10, false};
    EXPECT_EQ(black.Describe(1, false), "You have no legal moves · 3/5");
    EXPECT_EQ(black.Describe(0, false), "Your opponent has no legal moves · 3/5");
    EXPECT_EQ(black.Describe(0, true), "Dark has no legal moves · 3/5");
    EXPECT_EQ(black.Describe(1, true), "Dark has no legal moves · 3/5");
    BoardPassNotice white{0, 6, 2, 3, true};
    EXPECT_EQ(white.Describe(1, true), "Light has no legal moves · 6/2");
    EXPECT_EQ(white.Text(0, false).Key(), "play.pass_you");
}

}  // namespace
}  // namespace velmo
