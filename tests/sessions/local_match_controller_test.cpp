// The offline session's turn flow, statuses, labels and drafting gestures, mostly on two-player
// games so that no worker is involved.

#include <gtest/gtest.h>

#include "sessions/match_view_data.h"
#include "sessions/session_harness.h"

namespace velmo {
namespace {

using testing::EventLog;
using testing::SaveText;
using testing::SessionHarness;

// Drives a local match through the gestures a player makes and checks the draft, status, events
// and presentation that follow. Most tests either script the opening dice and start a two-player
// game, or lay down a save file and resume it, which allows positions that would take many turns
// to reach. Taps and drags extend a draft of steps, Undo removes the latest gesture, and Confirm
// hands the turn over. Two counters are followed throughout: the user action revision, raised by
// gestures, and the presentation revision, which tells views about new boards. The locale is
// shared, so tests that switch it put English back.
std::string Ids(const std::vector<MoveChoice>& choices) {
    std::string text;
    for (const auto& choice : choices) text += (text.empty() ? "" : " ") + choice.Id();
    return text;
}

// The harness is declared before the session because the session is built from it. Members are
// destroyed in reverse order, so the session also goes first.
struct LocalSession : ::testing::Test {
    SessionHarness harness;
    std::unique_ptr<LocalMatchController> session = harness.Make();

    // A two-player game resumed at a chosen position.
    void Resume(const SaveText& save) {
        session->FlushSave();  // the file is laid down by hand, after the session's own writes
        harness.WriteSave(save.Text());
        ASSERT_TRUE(session->TryResume());
    }
    // A two-player game from the opening, White to move with the given dice.
    void StartHotseat(int first, int second) {
        // The dice are queued before StartNew, since the opening roll takes them at once. They
        // must differ, because an equal pair would be rolled again.
        harness.bytes->Dice({first, second});
        session->Configure(BotDifficulty::Intermediate, true);
        session->StartNew();
    }
};

TEST(LocalMatchRollDie, BytesAbove251AreDrawnAgain) {
    testing::ScriptedBytes bytes;
    // 252 is 42 times 6, so bytes 0 to 251 fall evenly on six faces, while 252 to 255 would favour
    // the low ones. Here 252 and 255 are skipped, 7 gives 7 % 6 + 1 = 2, 251 gives 6 and 0 gives
    // 1.
    bytes.Bytes({252, 255, 7, 251, 0});
    LocalMatchController::RandomByteSource source = [&] { return bytes.Next(); };
    EXPECT_EQ(LocalMatchController::RollDie(source), 2);
    EXPECT_EQ(LocalMatchController::RollDie(source), 6);
    EXPECT_EQ(LocalMatchController::RollDie(source), 1);
}

TEST_F(LocalSession, WithoutAByteSourceTheDiceComeFromTheSystem) {
    LocalMatchController::Services services;
    // The services hold pointers to the harness's clock and preferences, so the harness has to
    // outlive this second session.
    services.Clock = &harness.clock;
    services.Preferences = &harness.preferences;
    services.DataFolder = harness.folder.Path();
    LocalMatchController system(std::move(services));
    system.Configure(BotDifficulty::Beginner, true);
    // The dice cannot be predicted here, so twenty games check what must hold for any opening
    // roll: unequal dice from 1 to 6, and the higher one deciding who starts.
    for (int game = 0; game < 20; ++game) {
        system.StartNew();
        const auto dice = system.Dice();
        EXPECT_NE(dice.First(), dice.Second());
        EXPECT_TRUE(dice.First() >= 1 && dice.First() <= 6 && dice.Second() >= 1 && dice.Second() <= 6);
        EXPECT_EQ(system.State()->FirstPlayer(),
                  dice.Second() > dice.First() ? Player::Black : Player::White);
    }
}

TEST_F(LocalSession, NothingIsPublishedBeforeAGame) {
    // The log is attached before the gestures, so an event raised by a session without a game
    // would be caught.
    EventLog log(*session);
    session->CancelSelection();
    session->PressPoint(0);
    session->Confirm();
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(session->Snapshot(), nullptr);
    EXPECT_EQ(session->State(), nullptr);
    EXPECT_EQ(session->CurrentPlayerIndex(), -1);
    EXPECT_TRUE(session->RemainingDice().empty());
    EXPECT_EQ(session->TurnLabel(), "");
    EXPECT_FALSE(session->HasGame());
}

TEST_F(LocalSession, TheOpeningRollIsNeverADoubleAndTheHigherSecondDieLetsBlackStart) {
    // The pair 4-4 is thrown away and 2-5 is used. The first die counts for White and the second
    // for Black, so 5 over 2 makes Black start.
    harness.bytes->Dice({4, 4, 2, 5});
    session->Configure(BotDifficulty::Beginner, true);
    session->StartNew();
    ASSERT_NE(session->State(), nullptr);
    EXPECT_EQ(session->State()->FirstPlayer(), Player::Black);
    EXPECT_EQ(session->State()->ToMove(), Player::Black);
    EXPECT_EQ(session->Dice(), Dice(2, 5));
    auto presentation = session->Snapshot()->Presentation;
    ASSERT_NE(presentation, nullptr);
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Opening);
    EXPECT_EQ(presentation->Revision, 1);
    // The presentation session id is 32 lowercase hexadecimal digits.
    EXPECT_EQ(presentation->SessionId.size(), 32u);
    EXPECT_EQ(presentation->SessionId.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(presentation->FirstPlayer, 1);
    // The opening roll is credited to neither side, so the rolling player stays -1 even though the
    // first player is already known to be 1.
    EXPECT_EQ(presentation->RollingPlayer, -1);
    EXPECT_TRUE(presentation->RollDice);
    EXPECT_EQ(presentation->FirstDie, 2);
    EXPECT_EQ(presentation->SecondDie, 5);
    EXPECT_EQ(session->Status(), "Dark to move");
    EXPECT_EQ(session->TurnLabel(), "Dark to move");
    EXPECT_EQ(session->ModeLabel(), "Two players");
    // Own and opponent labels stay with the sides in a two-player game: Light remains "own"
    // although Dark is to move.
    EXPECT_EQ(session->OwnLabel(), "Light");
    EXPECT_EQ(session->OpponentLabel(), "Dark");
    EXPECT_TRUE(session->SupportsAutoFinish());
    EXPECT_EQ(session->OwnClock(), "");
}

TEST_F(LocalSession, ANewGameHasAFreshPresentationSession) {
    StartHotseat(5, 3);
    auto first = session->Snapshot()->Presentation->SessionId;
    session->PressPoint(0);
    EXPECT_EQ(session->UserActionRevision(), 1);
    // Starting again puts both counters back, the presentation to 1 and user actions to 0. A view
    // comparing revisions alone would confuse the two games, which is why the session id has to
    // change.
    StartHotseat(6, 1);
    EXPECT_NE(session->Snapshot()->Presentation->SessionId, first);
    EXPECT_EQ(session->Snapshot()->Presentation->Revision, 1);
    EXPECT_EQ(session->UserActionRevision(), 0);
}

TEST_F(LocalSession, TappingSelectsMovesAndDeselects) {
    StartHotseat(5, 3);  // White opens with 5-3
    EventLog log(*session);
    session->PressPoint(0);
    EXPECT_EQ(session->SelectedPoint(), 0);
    EXPECT_EQ(session->UserActionRevision(), 1);
    EXPECT_EQ(session->Status(), "Choose a highlighted point");
    // White can reach 3 with the 3, 5 with the 5, and 8 by playing both with one checker.
    EXPECT_EQ(session->Snapshot()->Destinations, (std::vector<int>{3, 5, 8}));

    session->PressPoint(0);  // again: deselect
    EXPECT_EQ(session->SelectedPoint(), -1);
    EXPECT_EQ(session->UserActionRevision(), 2);
    EXPECT_EQ(session->Status(), "Choose a checker with a legal move");

    session->PressPoint(0);
    session->PressPoint(5);
    EXPECT_EQ(session->Draft(), (std::vector<CheckerMove>{CheckerMove(0, 5, 5)}));
    // Four taps have been counted by now: select, deselect, select and move. Deselecting counts as
    // an action too.
    EXPECT_EQ(session->UserActionRevision(), 4);
    EXPECT_EQ(session->Status(), "Continue your turn");
    EXPECT_FALSE(session->CanConfirm());
    EXPECT_TRUE(session->CanUndo());
    EXPECT_EQ(session->Snapshot()->Points[5], 1);
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Moves);
    // A step lists sign, from, to and die, with 1 for White. BeforePoints below still has 15 on
    // the head, since the step is what leads from that board to the new one.
    EXPECT_EQ(presentation->Steps, (std::vector<BoardMoveStep>{{1, 0, 5, 5}}));
    EXPECT_FALSE(presentation->RollDice);
    EXPECT_EQ(presentation->BeforePoints[0], 15);

    // The session's events come in this order: revision raised, Changed, then UserMoveCompleted.
    ASSERT_GE(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[log.entries.size() - 2], "Changed@4");
    EXPECT_EQ(log.entries.back(), "UserMoveCompleted");

    session->PressPoint(5);
    // From 5 the remaining 3 leads to 8. Both dice are then used, which is what makes the turn
    // confirmable.
    session->PressPoint(8);
    EXPECT_TRUE(session->CanConfirm());
    EXPECT_EQ(session->Status(), "Turn ready. Confirm or change it");
    EXPECT_TRUE(session->Snapshot()->CanConfirm);
}

TEST_F(LocalSession, ATapThatNoRouteReachesIsExplainedAndClearsTheSelection) {
    StartHotseat(5, 3);
    EventLog log(*session);
    session->PressPoint(0);
    // The revision is read after the selecting tap, so the single increase expected below belongs
    // to the refused tap.
    auto revision = session->UserActionRevision();
    session->PressPoint(4);  // no route reaches 4 and nothing of White's there
    ASSERT_EQ(log.rejections.size(), 1u);
    EXPECT_EQ(log.rejections[0].Source, 0);
    EXPECT_EQ(log.rejections[0].Destination, 4);
    EXPECT_EQ(log.rejections[0].Rejection.Reason(), MoveRejectionReason::DestinationMismatch);
    EXPECT_EQ(log.rejections[0].Text().Resolve(), "The remaining dice cannot reach this point");
    EXPECT_EQ(session->SelectedPoint(), -1);
    EXPECT_EQ(session->UserActionRevision(), revision + 1);
    EXPECT_TRUE(session->Draft().empty());
}

TEST_F(LocalSession, ATapOnAnotherMovableCheckerMovesTheSelection) {
    // White on 0 and 6, 2-5: both can move.
    SaveText save;
    save.points = "[14,0,0,0,0,0,1,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 2;
    save.secondDie = 5;
    Resume(save);
    EventLog log(*session);
    session->PressPoint(0);
    // With 2 and 5 the checker on 0 reaches 2, 5 and 7 but not 6, so this tap cannot be a move and
    // is taken as a new selection.
    session->PressPoint(6);
    EXPECT_TRUE(log.rejections.empty());
    EXPECT_EQ(session->SelectedPoint(), 6);
    // From 6 a route reaches 8, which holds nothing; from 0 a route reaches 2 and 5 and 7.
    session->PressPoint(8);
    EXPECT_EQ(session->Draft(), (std::vector<CheckerMove>{CheckerMove(6, 8, 2)}));
}

TEST_F(LocalSession, ATapOnAReachablePointMovesThereEvenWhenItHoldsAMovableChecker) {
    // White on 0 and 2 with 2-5: the checker on 0 reaches 2, where another movable checker stands.
    SaveText save;
    save.points = "[14,0,1,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 2;
    save.secondDie = 5;
    Resume(save);
    session->PressPoint(0);
    // Point 2 is both a target of the selected checker and a possible new source. The move takes
    // precedence over reselecting.
    session->PressPoint(2);
    EXPECT_EQ(session->Draft(), (std::vector<CheckerMove>{CheckerMove(0, 2, 2)}));
}

TEST_F(LocalSession, RefusedGesturesNameTheirReason) {
    struct Case {
        const char* name;
        std::string points;
        int firstDie, secondDie;
        std::vector<std::pair<int, int>> moves;  // MoveFromTo calls, the last one refused
        const char* text;
    };
    const std::string start = "[15,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    // Most positions are refused by simple arithmetic: 0 to 4 fits neither 3, 5 nor their sum 8.
    // In "higher", Black's stack on 3 blocks 1+2 in either order, so one die can be played and it
    // must be the 2. In "not home", the checker on 17 is still outside the last six points, 18 to
    // 23, and so holds back the one on 23.
    const Case cases[] = {
        {"no checker", start, 3, 5, {{4, 7}}, "Select one of your checkers"},
        {"head", start, 3, 5, {{0, 3}, {0, 5}}, "One checker from the head per turn"},
        {"complete", start, 3, 5, {{0, 3}, {3, 8}, {8, 11}}, "Turn ready — tap the puck or dice"},
        {"opponent",
         "[14,0,0,0,-1,0,1,0,0,0,0,0,-14,0,0,0,0,0,0,0,0,0,0,0]",
         4,
         5,
         {{0, 4}},
         "The opponent occupies this point"},
        {"not home",
         "[0,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,1,0,0,0,0,0,14]",
         1,
         6,
         {{23, -1}},
         "Bring every checker home before bearing off"},
        {"higher",
         "[15,0,0,-15,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]",
         1,
         2,
         {{0, 1}},
         "Use the higher die: 2"},
        {"mismatch", start, 3, 5, {{0, 4}}, "The remaining dice cannot reach this point"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveText save;
        save.points = c.points;
        save.firstDie = c.firstDie;
        save.secondDie = c.secondDie;
        Resume(save);
        // The log starts after Resume, so it holds just the events of the gestures under test.
        EventLog log(*session);
        // All moves but the last prepare the draft and must succeed. In "head", 0 to 3 spends the
        // one head checker allowed, so that 0 to 5 is then refused.
        for (std::size_t i = 0; i + 1 < c.moves.size(); ++i)
            ASSERT_TRUE(session->MoveFromTo(c.moves[i].first, c.moves[i].second));
        auto draft = session->Draft();
        auto snapshot = session->Snapshot();
        EXPECT_FALSE(session->MoveFromTo(c.moves.back().first, c.moves.back().second));
        ASSERT_EQ(log.rejections.size(), 1u);
        EXPECT_EQ(log.rejections[0].Text().Resolve(), c.text);
        // A refusal must leave the draft as it was and must not publish, so the session still
        // returns the snapshot taken before the gesture.
        EXPECT_EQ(session->Draft(), draft);
        EXPECT_EQ(session->Snapshot(), snapshot);  // nothing published
    }
}

TEST_F(LocalSession, SelectSourceExplainsTheFirstRemainingDie) {
    // Dice 6-2, nothing drafted: the checker on 6 cannot move (6 and 8 held by Black via 12? no:
    // Black holds 12 and 8), so the 6 is explained.
    SaveText save;
    save.points = "[14,0,0,0,0,0,1,0,-1,0,0,0,-14,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 6;
    save.secondDie = 2;
    Resume(save);
    EventLog log(*session);
    EXPECT_FALSE(session->SelectSource(6));
    ASSERT_EQ(log.rejections.size(), 1u);
    // The first remaining die is the 6, and 6 + 6 = 12 is held by Black. The notice therefore
    // names 12, not the equally blocked 8.
    EXPECT_EQ(log.rejections[0].Destination, 12);
    EXPECT_EQ(log.rejections[0].Rejection.Reason(), MoveRejectionReason::OpponentPoint);
    // Numbers outside 0 to 23 are turned down silently: the count of notices stays at one.
    EXPECT_FALSE(session->SelectSource(24));
    EXPECT_FALSE(session->SelectSource(-1));
    EXPECT_EQ(log.rejections.size(), 1u);
}

TEST_F(LocalSession, SelectingADieNarrowsTheRoutes) {
    StartHotseat(5, 3);
    session->SelectDie(5);
    EXPECT_EQ(session->SelectedDie(), 5);
    EXPECT_EQ(session->Status(), "Die 5. Choose a destination");
    // Choosing a die is not counted as a user action, unlike selecting a checker.
    EXPECT_EQ(session->UserActionRevision(), 0);
    session->PressPoint(0);
    EXPECT_EQ(session->SelectedDie(), 5);
    // Routes must now begin with the 5, so 3 drops out. Point 8 stays because 5 then 3 still leads
    // there.
    EXPECT_EQ(session->Snapshot()->Destinations, (std::vector<int>{5, 8}));
    session->PressPoint(8);
    EXPECT_EQ(session->Draft(), (std::vector<CheckerMove>{CheckerMove(0, 5, 5), CheckerMove(5, 8, 3)}));
    // One tap on 8 drafts two steps, and they are kept together as a single gesture of size 2. The
    // chosen die is cleared once the move is made.
    EXPECT_EQ(session->GestureSizes(), (std::vector<int>{2}));
    EXPECT_EQ(session->SelectedDie(), 0);
}

TEST_F(LocalSession, ADieThatTheDraftUsedIsNotExplained) {
    StartHotseat(5, 3);
    session->MoveFromTo(0, 3);
    session->PressPoint(3);
    // Pressing point 3 comes before the log is attached, so whatever follows in the log stems from
    // the die alone.
    EventLog log(*session);
    session->SelectDie(3);  // already used: RemainingDice lacks it
    EXPECT_TRUE(log.rejections.empty());
    EXPECT_EQ(session->SelectedDie(), 0);
}

TEST_F(LocalSession, ADieThatNoStepCanUseIsExplainedForTheSelectedChecker) {
    // Black holds 5 and 7: only the 2 can be played, from the head.
    SaveText save;
    // From the head the 5 lands on Black at 5. After the 2, the 5 would land on Black at 7, so it
    // cannot be used second either.
    save.points = "[15,0,0,0,0,-1,0,-1,0,0,0,0,-13,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 2;
    save.secondDie = 5;
    Resume(save);
    EventLog log(*session);
    session->SelectDie(5);  // no checker selected: nothing to explain
    EXPECT_TRUE(log.rejections.empty());
    session->PressPoint(0);
    session->SelectDie(5);
    ASSERT_EQ(log.rejections.size(), 1u);
    EXPECT_EQ(log.rejections[0].Source, 0);
    EXPECT_EQ(log.rejections[0].Destination, 5);
    EXPECT_EQ(log.rejections[0].Text().Resolve(), "The opponent occupies this point");
    // A refused die is not left selected, otherwise it would narrow the routes to nothing. The
    // checker on 0 stays selected, as the accepted die 2 shows below.
    EXPECT_EQ(session->SelectedDie(), 0);
    session->SelectDie(2);
    EXPECT_EQ(session->SelectedDie(), 2);
    EXPECT_EQ(session->SelectedPoint(), 0);
}

TEST_F(LocalSession, UndoTakesBackTheLastGesture) {
    // White 0 (13), 3 (1), 9 (1); 1-1 gives four steps.
    SaveText save;
    save.points = "[13,0,0,1,0,0,0,0,0,1,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 1;
    save.secondDie = 1;
    Resume(save);
    ASSERT_TRUE(session->MoveFromTo(9, 10));
    // With 1-1 this drag from 3 to 5 is played as 3 to 4 and 4 to 5, so the gesture sizes become 1
    // and 2 for a draft of three steps.
    ASSERT_TRUE(session->MoveFromTo(3, 5));  // two steps in one gesture
    EXPECT_EQ(session->GestureSizes(), (std::vector<int>{1, 2}));
    auto before = session->Snapshot();
    EventLog log(*session);
    session->Undo();
    EXPECT_EQ(session->Draft(), (std::vector<CheckerMove>{CheckerMove(9, 10, 1)}));
    EXPECT_EQ(session->GestureSizes(), (std::vector<int>{1}));
    EXPECT_EQ(session->Status(), "Move undone");
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Moves);
    // Undo shows the gesture backwards: the steps come last first with from and to swapped, so the
    // checker travels 5, 4, 3. The board before it is the drafted one, not the start of the turn.
    EXPECT_EQ(presentation->Steps, (std::vector<BoardMoveStep>{{1, 5, 4, 1}, {1, 4, 3, 1}}));
    EXPECT_EQ(presentation->BeforePoints, before->Points);
    // Undo raises a single Changed and no UserMoveCompleted, which is kept for moves forward.
    EXPECT_EQ(log.entries,
              (std::vector<std::string>{"Changed@" + std::to_string(session->UserActionRevision())}));
    session->UndoAll();
    EXPECT_TRUE(session->Draft().empty());
    EXPECT_FALSE(session->CanUndo());
    auto revision = session->UserActionRevision();
    // An undo with an empty draft must not count as a user action.
    session->Undo();  // nothing left
    EXPECT_EQ(session->UserActionRevision(), revision);
}

TEST_F(LocalSession, WithoutGestureSizesUndoTakesOneStep) {
    SaveText save;
    save.points = "[13,0,0,1,0,0,0,0,0,1,0,0,-15,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 1;
    save.secondDie = 1;
    save.draft = R"([{"from":9,"to":10,"die":1},{"from":3,"to":4,"die":1},{"from":4,"to":5,"die":1}])";
    save.gestureSizes = "[1,1]";  // does not sum to the draft: one gesture per step
    Resume(save);
    // The saved sizes add up to 2 while the draft has 3 steps. Sizes that do not match the draft
    // are dropped and each step becomes its own gesture, so the undo below removes one step.
    EXPECT_EQ(session->GestureSizes(), (std::vector<int>{1, 1, 1}));
    session->Undo();
    EXPECT_EQ(session->Draft().size(), 2u);
}

TEST_F(LocalSession, ABearOffDragWithSeveralRoutesOffersThem) {
    // Off at once with the 4, or 21/22 then off with the 4: both bear the checker off.
    SaveText save;
    save.points = "[0,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,1,0,1]";
    // The borne-off count has to agree with the board: two checkers on it and 13 off make fifteen.
    save.whiteOff = 13;
    save.firstDie = 1;
    save.secondDie = 4;
    Resume(save);
    EventLog log(*session);
    auto revision = session->UserActionRevision();
    EXPECT_TRUE(session->MoveFromTo(21, -1));
    // The checker on 21 needs 3 to leave. It may go off directly with the 4, or step to 22 with
    // the 1 and leave from there with the 4.
    EXPECT_EQ(Ids(session->PendingMoveChoices()), "21,-1,4 21,22,1;22,-1,4");
    // Offering routes commits nothing, so neither the action revision nor the draft changes until
    // a choice is made.
    EXPECT_EQ(session->UserActionRevision(), revision);
    EXPECT_EQ(session->Status(), "Choose the checker’s route.");
    EXPECT_TRUE(session->Draft().empty());

    // An id that was not offered is ignored and both offers stay open.
    session->ChooseMoveChoice("21,-1,6");  // not offered
    EXPECT_EQ(session->PendingMoveChoices().size(), 2u);
    session->CancelMoveChoice();
    EXPECT_TRUE(session->PendingMoveChoices().empty());
    EXPECT_EQ(session->SelectedPoint(), 21);
    EXPECT_EQ(session->Status(), "Choose a highlighted point");

    // Cancelling the choice kept 21 selected, so bearing off applies to that checker and brings up
    // the same two routes.
    session->BearOff();
    ASSERT_EQ(session->PendingMoveChoices().size(), 2u);
    session->ChooseMoveChoice("21,22,1;22,-1,4");
    EXPECT_EQ(session->GestureSizes(), (std::vector<int>{2}));
    EXPECT_EQ(session->Snapshot()->WhiteOff, 14);
    EXPECT_TRUE(session->CanConfirm());

    session->Undo();
    auto presentation = session->Snapshot()->Presentation;
    // A from of -1 means the checker comes back from the borne-off ones. The two steps return it
    // to 22 and then 21, and the off count drops from 14 to 13.
    EXPECT_EQ(presentation->Steps, (std::vector<BoardMoveStep>{{1, -1, 22, 4}, {1, 22, 21, 1}}));
    EXPECT_EQ(session->Snapshot()->WhiteOff, 13);
}

TEST_F(LocalSession, AWinningTurnShowsTheResultAndRollsNoDice) {
    SaveText save;
    // White's last checker stands on 23 with 14 already off, while Black still has all fifteen on
    // the board. Bearing it off wins at once, and the status adds mars.
    save.points = "[0,0,0,0,0,0,0,0,0,0,0,0,-15,0,0,0,0,0,0,0,0,0,0,1]";
    save.whiteOff = 14;
    save.firstDie = 1;
    save.secondDie = 6;
    save.hotseat = false;
    Resume(save);
    session->PressPoint(23);
    EXPECT_TRUE(session->Snapshot()->CanBearOff);
    session->BearOff();
    ASSERT_TRUE(session->CanConfirm());
    session->Confirm();
    ASSERT_TRUE(session->State()->Result());
    // The game ends before another roll, so the winning dice 1-6 remain. The presentation is still
    // of the Dice kind, but with RollDice false.
    EXPECT_EQ(session->Dice(), Dice(1, 6));
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_FALSE(presentation->RollDice);
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Dice);
    EXPECT_TRUE(presentation->Steps.empty());
    EXPECT_EQ(session->Status(), "You won · mars");
    EXPECT_EQ(session->TurnLabel(), "Game finished");
    EXPECT_TRUE(session->IsFinished());
    EXPECT_EQ(session->CurrentPlayerIndex(), -1);
    EXPECT_TRUE(session->RemainingDice().empty());
    EXPECT_TRUE(session->Snapshot()->DieStates.empty());
    EXPECT_FALSE(session->Snapshot()->InputEnabled);
    EXPECT_FALSE(session->IsThinking());

    auto elapsed = session->ElapsedSeconds();
    harness.clock.Advance(10);
    // The clock moves on by ten seconds, yet the elapsed time stands still once the game has a
    // result.
    EXPECT_EQ(session->ElapsedSeconds(), elapsed);
    // A finished game remains on file as a completed save but is no longer offered as a saved game
    // to continue.
    EXPECT_TRUE(session->HasCompletedSave());
    EXPECT_FALSE(session->HasSavedGame());
}

TEST_F(LocalSession, AForcedPassIsAnnouncedAndPlayedAfterOneAndAHalfSeconds) {
    SaveText save;
    // All of White stands on 0, and Black holds 1 and 2. With dice 1-2 both moves are blocked, so
    // the turn has to be passed.
    save.points = "[15,-7,-8,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 1;
    save.secondDie = 2;
    Resume(save);
    // These dice are for Black's roll, which is drawn when the pass is played, so they are queued
    // before the clock reaches that moment.
    harness.bytes->Dice({4, 6});
    EXPECT_TRUE(session->IsThinking());
    EXPECT_EQ(session->Status(), "No legal moves. Passing");
    EXPECT_FALSE(session->Snapshot()->InputEnabled);
    EXPECT_EQ(session->LastAction(), "Light has no legal moves · 1/2");
    auto revision = session->Snapshot()->Presentation->Revision;

    harness.clock.Advance(1.49);
    // The pass is played from Update, not by the clock itself. The two advances test both sides of
    // the limit: 1.49 seconds is too early, 1.5 is enough.
    session->Update();
    EXPECT_TRUE(session->IsThinking());
    EXPECT_EQ(session->State()->ToMove(), Player::White);
    harness.clock.Advance(0.01);
    session->Update();
    EXPECT_FALSE(session->IsThinking());
    EXPECT_EQ(session->State()->ToMove(), Player::Black);
    EXPECT_EQ(session->Dice(), Dice(4, 6));
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_EQ(presentation->Revision, revision + 1);
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Dice);
    EXPECT_TRUE(presentation->RollDice);
    EXPECT_EQ(presentation->RollingPlayer, 1);
    ASSERT_EQ(presentation->ForcedPasses.size(), 1u);
    // The notice keeps the dice that could not be played, 1 and 2, and the side that passed, 0.
    // The session's dice are already Black's 4-6.
    EXPECT_EQ(presentation->ForcedPasses[0], (BoardPassNotice{0, 1, 2, 12, true}));
    EXPECT_EQ(session->Status(), "Dark to move");
}

TEST_F(LocalSession, CancelSelectionRunsWhateverTheGate) {
    SaveText save;
    save.points = "[15,-7,-8,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]";
    save.firstDie = 1;
    save.secondDie = 2;
    Resume(save);
    ASSERT_TRUE(session->IsThinking());
    auto revision = session->UserActionRevision();
    session->CancelSelection();
    // Cancelling gets through while a pass is pending and input is disabled, and it still counts
    // as a user action.
    EXPECT_EQ(session->UserActionRevision(), revision + 1);
    EXPECT_EQ(session->Status(), "Choose a checker with a legal move");
    session->PressPoint(0);  // the gate is closed
    EXPECT_EQ(session->UserActionRevision(), revision + 1);
}

TEST_F(LocalSession, ConfirmingAgainstTheComputerShowsTheRollWithoutFlights) {
    // 5-3 opens the game with White to move and 2-2 is the computer's roll. Equal dice are
    // rejected just for the opening.
    harness.bytes->Dice({5, 3, 2, 2});
    session->Configure(BotDifficulty::Beginner, false);
    session->StartNew();
    ASSERT_EQ(session->State()->ToMove(), Player::White);
    EXPECT_EQ(session->Status(), "Your turn. Choose a checker");
    EXPECT_EQ(session->TurnLabel(), "Your turn");
    EXPECT_EQ(session->ModeLabel(), "Computer");
    session->MoveFromTo(0, 8);
    // The draft has already shown the checker moving. The presentation after Confirm therefore
    // starts from the drafted board and has no steps, so the same flight is not shown twice.
    auto drafted = session->Snapshot();
    session->Confirm();
    EXPECT_TRUE(session->IsThinking());
    EXPECT_EQ(session->Status(), "Computer is thinking");
    EXPECT_EQ(session->TurnLabel(), "Opponent’s turn");
    auto presentation = session->Snapshot()->Presentation;
    EXPECT_EQ(presentation->Kind, BoardPresentationKind::Dice);
    EXPECT_TRUE(presentation->Steps.empty());
    EXPECT_TRUE(presentation->RollDice);
    EXPECT_EQ(presentation->RollingPlayer, 1);
    EXPECT_EQ(presentation->BeforePoints, drafted->Points);
    EXPECT_EQ(presentation->FirstDie, 2);
    EXPECT_EQ(session->Dice(), Dice(2, 2));
    // The computer is still thinking here, so its turn is run to the end before the test finishes.
    harness.RunUntilIdle(*session);
}

TEST_F(LocalSession, TheLoadedGameIsSummarised) {
    StartHotseat(5, 3);
    int moved = 0;
    ScopedSubscription<> counting(session->CheckerMoved(), [&] { ++moved; });
    session->MoveFromTo(0, 3);
    EXPECT_EQ(moved, 1);
    auto summary = session->CurrentGameSummary();
    ASSERT_TRUE(summary);
    EXPECT_TRUE(summary->Hotseat);
    EXPECT_EQ(summary->Difficulty, BotDifficulty::Intermediate);
    // The move is drafted but not confirmed, so the ply stays 0 while the draft counts one step.
    EXPECT_EQ(summary->Ply, 0);
    EXPECT_EQ(summary->CurrentPlayerIndex, 0);
    EXPECT_EQ(summary->DraftStepCount, 1);
    EXPECT_FALSE(summary->IsCompleted);
    // The saved summary already contains the drafted step, so moving a checker is enough for it to
    // be recorded without confirming.
    EXPECT_EQ(session->SavedGameSummary()->DraftStepCount, 1);
    EXPECT_EQ(session->ConnectionLabel(), "Saved on this device");
    EXPECT_EQ(session->OwnOff(), 0);
    EXPECT_EQ(session->LessonLanguage(), TrainingLanguage::English);
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(session->LessonLanguage(), TrainingLanguage::Russian);
    GameLocale::SetLanguage(UiLanguage::English);
}

TEST_F(LocalSession, LabelsFollowTheLanguage) {
    StartHotseat(5, 3);
    // OnEnable is what makes the session react to language changes; after OnDisable a switch no
    // longer raises Changed. Two switches are heard and the third is not, hence the count of 2.
    session->OnEnable();
    int changes = 0;
    ScopedSubscription<> counting(session->Changed(), [&] { ++changes; });
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(session->Snapshot()->Status, "Ход светлых");
    EXPECT_EQ(session->OwnLabel(), "Светлые");
    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_EQ(session->Snapshot()->Status, "Light to move");
    session->OnDisable();
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(changes, 2);
    // The locale is global, so English is put back for the tests that run after this one.
    GameLocale::SetLanguage(UiLanguage::English);
}

}  // namespace
}  // namespace velmo
