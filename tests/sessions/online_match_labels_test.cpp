// What the online session shows beside the board: seat clocks, turn, mode, connection and attention
// labels, the result, the opening presentation and the input gate.

#include <gtest/gtest.h>

#include <thread>

#include "common/iso8601.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "online_match_harness.h"

namespace velmo::testing {
namespace {

// The tests bring a session into a chosen state and then read what it shows, either by running
// frames until a condition holds, by scripting the snapshot reply, or by changing the match
// directly in the store. None of them calls StartStream, so backend changes reach the session
// through its scheduled fetches. The inherited matchId must be set before Path, CommandIds or
// TamperedSnapshot is used; StartAgainstHouse sets it and turns autoPlay off, while tests that
// create their own match do both themselves.
class OnlineMatchLabels : public OnlineMatchFixture {};

// NewPlayer signs a guest in but never calls Begin, so the session has no match and every getter
// falls back to its default.
TEST_F(OnlineMatchLabels, BeforeTheFirstSnapshotTheClocksAreFullAndNobodyIsSeated) {
    auto* player = NewPlayer();
    auto& session = player->Session();
    EXPECT_EQ(session.OwnClock(), "10:00");
    EXPECT_EQ(session.OpponentClock(), "10:00");
    // -1 stands for no seat; code that uses the index to address a seat must check it first.
    EXPECT_EQ(session.OwnPlayerIndex(), -1);
    EXPECT_EQ(session.TurnLabel(), "Waiting");
    EXPECT_EQ(session.ModeLabel(), "Ranked");
    EXPECT_EQ(session.OwnLabel(), "You");
    EXPECT_EQ(session.OpponentLabel(), "Opponent");
    // Empty means that no turn is running, which differs from 0.0, the value of a turn whose
    // deadline has passed.
    EXPECT_FALSE(session.ActiveTurnSecondsRemaining());
    EXPECT_EQ(session.ResultSummary(), "");
    // Every gesture of a cleared session is a safe no-op.
    session.PressPoint(0);
    session.Confirm();
    session.Undo();
    session.CancelSelection();
    session.Resign();
    EXPECT_FALSE(session.Snapshot());
}

// The side to move is timed from the deadline and the other side from its remaining milliseconds.
// The scripted reply gives the two sources different values, so a mix-up would show in the labels.
TEST_F(OnlineMatchLabels, TheClockOfTheSideToMoveRunsFromTheDeadlineAgainstTheServerTime) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    const std::int64_t serverNow = platform::FakeClock::DefaultUtcStartUnixMs;
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{.body = TamperedSnapshot(
                                             matchId,
                                             [&](MatchReply& reply) {
                                                 reply.serverTime = Iso8601::FormatRoundTrip(serverNow);
                                                 // The deadline is 42.5 seconds after the reply's own
                                                 // serverTime. White's 90000 ms would read 1:30, so
                                                 // the 0:43 expected below can come from the deadline
                                                 // alone.
                                                 reply.deadline = Iso8601::FormatRoundTrip(serverNow + 42500);
                                                 reply.whiteRemainingMs = 90000;
                                                 reply.blackRemainingMs = 61000;
                                             }),
                                         .times = -1});
    player->Session().ResumeConnection();
    const auto fetched = server.CountRequests("GET", Path("/snapshot"));
    ASSERT_TRUE(RunUntil(
        [&] {
            // The server counts the request before it answers: wait for the answer itself (the
            // opponent's clock is the scripted one) so that a loaded machine cannot read the clocks
            // of the snapshot before it.
            return server.CountRequests("GET", Path("/snapshot")) > fetched &&
                   player->Session().IsConnected() && player->Session().OpponentClock() == "1:01";
        },
        {player}));
    auto& session = player->Session();
    // Part seconds round up: 42.5 seconds, less the few tenths of any frames since the reply,
    // still reads 0:43.
    EXPECT_EQ(session.OwnClock(), "0:43");
    EXPECT_EQ(session.OpponentClock(), "1:01");
    // More than 40 seconds remain here. The checks below find the fast-forward on at 9.999 seconds
    // and still on at zero.
    EXPECT_FALSE(session.ShouldFastForwardPresentation());
    // The clock is moved by hand and no frame runs afterwards, so the labels must be computed when
    // read and not cached by a frame. About 40.5 seconds are left, shown as 0:41.
    player->clock.Advance(2);
    EXPECT_EQ(session.OwnClock(), "0:41");
    // A millisecond inside the last ten seconds: landing on 10.0 itself depends on how the clock's
    // sums round, which moves with the frames the loop above ran.
    player->clock.Advance(*session.ActiveTurnSecondsRemaining() - 9.999);
    EXPECT_NEAR(*session.ActiveTurnSecondsRemaining(), 9.999, 1e-6);
    EXPECT_TRUE(session.ShouldFastForwardPresentation());
    // This goes some 50 seconds past the deadline; the remaining time must stop at zero and not
    // turn negative.
    player->clock.Advance(60);
    EXPECT_EQ(*session.ActiveTurnSecondsRemaining(), 0.0);
    EXPECT_EQ(session.OwnClock(), "0:00");
    EXPECT_TRUE(session.ShouldFastForwardPresentation());
}

// Both sources of a clock get values too large for a 32-bit count of seconds, so a narrowing
// conversion before the cap would show up as a wrong label.
TEST_F(OnlineMatchLabels, ClocksFarBeyondAnyRealMatchShowTheFullestClockNotGarbage) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{.body = TamperedSnapshot(matchId,
                                                                  [&](MatchReply& reply) {
                                                                      reply.serverTime =
                                                                          "2026-12-27T15:00:00Z";
                                                                      // About 73 years after serverTime, roughly 2.3
                                                                      // billion seconds, which is above the 32-bit signed
                                                                      // maximum of 2147483647.
                                                                      reply.deadline = "2100-01-01T00:00:00Z";
                                                                      // Divided by 1000 this is 2147483648 seconds, one
                                                                      // more than a signed 32-bit integer can hold.
                                                                      reply.whiteRemainingMs = 2147483648000;
                                                                      reply.blackRemainingMs = 2147483648000;
                                                                  }),
                                         .times = -1});
    player->Session().ResumeConnection();
    const auto fetched = server.CountRequests("GET", Path("/snapshot"));
    ASSERT_TRUE(RunUntil(
        [&] {
            return server.CountRequests("GET", Path("/snapshot")) > fetched &&
                   player->Session().IsConnected();
        },
        {player}));
    auto& session = player->Session();
    // Proves that the scripted deadline is in force, since a normal turn is nowhere near this
    // long; without it the capped label could not be tied to the overflow case.
    ASSERT_GT(*session.ActiveTurnSecondsRemaining(), 1e9);
    EXPECT_EQ(session.OwnClock(), "99:59");       // from the deadline, the side to move
    EXPECT_EQ(session.OpponentClock(), "99:59");  // from the remaining milliseconds
}

TEST_F(OnlineMatchLabels, AnIncidentPauseStopsTheClocksAndTheInput) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    // The store is changed inside Exclusive because the server's routes use it too. A failed
    // ASSERT in the lambda leaves just the lambda, and the test goes on to the wait below.
    server.Exclusive([&] { ASSERT_TRUE(store.PauseByIncident(matchId)); });
    ASSERT_TRUE(
        RunUntil([&] { return player->Session().Document()->status == "paused_by_incident"; }, {player}));
    auto& session = player->Session();
    EXPECT_EQ(session.Status(), "The server is recovering. Your game is saved");
    EXPECT_EQ(session.TurnLabel(), "Paused");
    EXPECT_EQ(session.ConnectionLabel(), "Server paused · clocks stopped");
    EXPECT_EQ(session.AttentionTitle(), "Paused");
    EXPECT_TRUE(session.NeedsAttention());
    // The remaining time is absent rather than zero, so the pause is not taken for the last
    // seconds of a turn and the fast-forward stays off.
    EXPECT_FALSE(session.ActiveTurnSecondsRemaining());
    EXPECT_FALSE(session.ShouldFastForwardPresentation());
    EXPECT_FALSE(session.Snapshot()->InputEnabled);
    session.Resign();  // only an active match can be resigned
    // CommandIds reads the server's request log, so this shows that the resignation was stopped on
    // the client and not refused by the backend.
    EXPECT_EQ(CommandIds("/resign").size(), 0u);

    server.Exclusive([&] { ASSERT_TRUE(store.ResumeFromIncident(matchId)); });
    // With autoPlay off nobody plays the reopened turn, so the labels below can be read before it
    // passes.
    ASSERT_TRUE(RunUntil([&] { return session.Snapshot()->InputEnabled; }, {player}));
    EXPECT_EQ(session.Status(), "Your turn. Select a checker");
    EXPECT_EQ(session.TurnLabel(), "Your turn");
    EXPECT_FALSE(session.NeedsAttention());
    // The paused and resumed events replay without motion: the dice are shown again.
    EXPECT_EQ(session.Snapshot()->Presentation->Kind, BoardPresentationKind::Dice);
}

// The device user never moves, so that seat's time runs out whichever side the opening roll lets
// start.
TEST_F(OnlineMatchLabels, AnExpiredTurnEndsTheMatchOnTimeAndTheDiceStillVerify) {
    autoPlay = false;
    auto* player = NewPlayer();
    // The last two arguments make the match unranked, hence the Friend game label, and give each
    // seat 400 milliseconds.
    matchId = CreateMatch(AccountOf(*player), House(), false, 400);
    player->Session().Begin(*player->client, matchId);
    ASSERT_TRUE(RunUntil(
        [&] { return player->Session().Document() && player->Session().Document()->status == "active"; },
        {player}));
    EXPECT_EQ(player->Session().ModeLabel(), "Friend game");
    // This sleep is in real time, longer than the 400 ms seat time, because the backend does not
    // follow the player's fake clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(450));
    // Finished also waits for the final dice audit; stopping at IsFinished alone could read
    // FinalRandomVerified too early.
    ASSERT_TRUE(RunUntil([&] { return Finished(*player); }, {player}));
    auto& session = player->Session();
    EXPECT_EQ(session.FinishReason(), "timeout");
    EXPECT_EQ(session.ResultSummary(), "Your opponent won · time expired");
    EXPECT_EQ(session.TurnLabel(), "Game finished");
    EXPECT_FALSE(session.NeedsAttention());
    EXPECT_EQ(session.CurrentPlayerIndex(), -1);
    EXPECT_TRUE(session.RemainingDice().empty());
    EXPECT_TRUE(session.FinalRandomVerified());
}

// No frame runs between the two snapshots, so the session has to republish during SetLanguage
// itself.
TEST_F(OnlineMatchLabels, ALanguageChangeRepublishesTheStatusInTheNewLanguage) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    const auto before = player->Session().Snapshot();
    GameLocale::SetLanguage(UiLanguage::Russian);
    const auto after = player->Session().Snapshot();
    // The language is shared by the whole process, so it is put back before the checks; the
    // snapshot already taken keeps its Russian text.
    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_NE(after, before);
    EXPECT_EQ(after->Status, "Ваш ход. Выберите шашку");
    EXPECT_EQ(after->Points, before->Points);
}

// A void match ends without a winner, yet it still goes through the final audit that Finished
// waits for.
TEST_F(OnlineMatchLabels, AVoidedMatchIsNotCountedAndItsDiceStillVerify) {
    auto* player = StartAgainstHouse(1);
    server.Exclusive([&] { ASSERT_TRUE(store.Void(matchId)); });
    ASSERT_TRUE(RunUntil([&] { return Finished(*player); }, {player}));
    auto& session = player->Session();
    EXPECT_EQ(session.ResultSummary(), "Match voided · rating unchanged");
    EXPECT_EQ(session.Status(), "Game not counted · dice verified");
    EXPECT_FALSE(session.WinnerPlayerIndex());
    EXPECT_TRUE(session.FinalRandomVerified());
}

// White enters alone first, which holds the match in preparation until black is given frames and
// reports ready as well.
TEST_F(OnlineMatchLabels, AMatchOpenedWhilePreparingShowsTheOpeningRoll) {
    autoPlay = false;
    auto* white = NewPlayer();
    auto* black = NewPlayer();
    matchId = CreateMatch(AccountOf(*white), AccountOf(*black));
    std::vector<BoardPresentationKind> kinds;
    // The subscription comes before Begin so that the earliest snapshots are recorded too. Repeats
    // of the same kind in a row are stored once.
    white->Session().Changed().Subscribe([&] {
        auto presentation = white->Session().Snapshot()->Presentation;
        if (presentation && (kinds.empty() || kinds.back() != presentation->Kind))
            kinds.push_back(presentation->Kind);
    });
    white->Session().Begin(*white->client, matchId);
    ASSERT_TRUE(RunUntil([&] { return white->Session().Document() != std::nullopt; }, {white}));
    EXPECT_EQ(white->Session().Status(), "Waiting for your opponent");
    EXPECT_EQ(white->Session().AttentionText(), "Waiting for your opponent");
    EXPECT_EQ(white->Session().Snapshot()->Points, BoardSnapshot::Initial().Points);
    ASSERT_TRUE(RunUntil([&] { return white->Session().Document()->whiteReady; }, {white}));
    EXPECT_EQ(CommandIds("/ready").size(), 1u);
    // White's nonce is kept in preferences under the account's reference key and the match id, and
    // must equal the one the backend recorded with the ready command.
    const auto nonceKey = OnlineMatchController::ReferenceKey(*white->client) + "." + matchId + ".nonce";
    EXPECT_EQ(white->preferences->GetString(nonceKey), *white->Session().Document()->whiteNonce);

    black->Session().Begin(*black->client, matchId);
    // Both players need frames from here on: black has to send its own ready before the match can
    // start.
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*white); }, {white, black}));
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), BoardPresentationKind::Opening);
    const auto& opening = *white->Session().Snapshot()->Presentation;
    EXPECT_TRUE(opening.RollDice);
    // The higher die starts: 5 against 2 gives player 0, and 2 against 5 gives player 1.
    EXPECT_EQ(opening.FirstPlayer, opening.FirstDie > opening.SecondDie ? 0 : 1);
    EXPECT_EQ(CommandIds("/ready").size(), 2u);  // one per seat
}

// First a partial turn is drafted and undone, then a whole turn is drafted and confirmed while the
// server's answer is held back.
TEST_F(OnlineMatchLabels, TheInputGateClosesWhileATurnIsPendingAndOpensOnlyForAWholeTurn) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    auto& session = player->Session();
    EXPECT_EQ(session.TurnLabel(), "Your turn");
    auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
    const auto& turn = (*turns)[0];
    // The turn needs at least two moves, or the single move made below would already complete it
    // and CanConfirm would be true.
    ASSERT_GE(turn.Size(), 2u);
    // MoveFromTo may return false without a rejection when the same two points can be joined in
    // several ways; the options then wait in PendingMoveChoices and the first is taken.
    ASSERT_TRUE(session.MoveFromTo(turn[0].From(), turn[0].To()) || !session.PendingMoveChoices().empty());
    if (!session.PendingMoveChoices().empty()) session.ChooseMoveChoice(session.PendingMoveChoices()[0].Id());
    EXPECT_FALSE(session.CanConfirm());  // only the beginning of a turn
    EXPECT_TRUE(session.CanUndo());
    session.Undo();
    EXPECT_EQ(session.Status(), "Move undone");
    EXPECT_FALSE(session.CanUndo());

    ASSERT_TRUE(DraftFirstLegalTurn(session));
    EXPECT_EQ(session.Status(), "Confirm the completed turn");
    // The real route still handles the turn, but its answer comes 0.3 seconds late, which keeps
    // the command pending.
    server.Script("POST", Path("/turns"), backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    session.Confirm();
    // No frame has run since Confirm, so the gate must close within that call; otherwise a second
    // gesture in the same frame could alter a turn already sent.
    EXPECT_FALSE(session.CanConfirm());
    EXPECT_FALSE(session.CanUndo());
    EXPECT_EQ(session.ConnectionLabel(), "Checking your command");
    EXPECT_TRUE(session.NeedsAttention());
    EXPECT_EQ(session.AttentionTitle(), "Checking move");
    const auto points = session.Snapshot()->Points;
    // The revision is read after Confirm, so an unchanged value means that neither gesture below
    // was counted as a user action.
    const auto revision = session.UserActionRevision();
    session.UndoAll();
    session.PressPoint(0);
    EXPECT_EQ(session.Snapshot()->Points, points);  // the draft stays on the board
    EXPECT_EQ(session.UserActionRevision(), revision);
}

TEST_F(OnlineMatchLabels, AnIllegalGestureIsRejectedWithItsReasonAndChangesNothing) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    auto& session = player->Session();
    std::vector<MoveRejectionNotice> notices;
    session.MoveRejected().Subscribe([&](const MoveRejectionNotice& notice) { notices.push_back(notice); });
    const auto before = session.Snapshot();
    // An empty point of the device user's side is never a legal source.
    int empty = -1;
    // Takes the lowest empty point, or leaves -1 if there is none, which the assertion after the
    // loop catches before the value is used as a source.
    for (int point = 0; point < 24 && empty < 0; ++point)
        if ((*session.State())[point] == 0) empty = point;
    ASSERT_GE(empty, 0);
    // The target wraps round the 24 points, so an empty point 22 gives 1 and the index stays in
    // range; the empty source alone makes the move illegal.
    EXPECT_FALSE(session.MoveFromTo(empty, (empty + 3) % 24));
    // This is an ASSERT because the next line indexes the list; it also shows that one gesture
    // raises exactly one notice.
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_FALSE(notices[0].Rejection.IsAllowed());
    EXPECT_EQ(session.Snapshot(), before);
}

}  // namespace
}  // namespace velmo::testing
