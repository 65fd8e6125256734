// Whole online matches through the local backend: two clients, or one client and the house
// opponent, each ending with the dice audited against the revealed seed.

#include <gtest/gtest.h>

#include "online_match_harness.h"

namespace velmo::testing {
namespace {

// Runs complete matches between session controllers and the fixture's local backend, advancing
// frames until the clients report the end. Results are then read from each session and compared
// with the other client, the store or the server's request count. Two of the tests leave the play
// to the fixture, while the resignation test switches autoPlay off so that the match ends by the
// player's own call.
class OnlineMatchPlay : public OnlineMatchFixture {
protected:
    // Changed can fire again while the same presentation is current; comparing with the last one
    // keeps a replayed turn from being counted twice.
    BoardPresentationPtr lastSeen;
};

TEST_F(OnlineMatchPlay, TwoClientsPlayAWholeMatchAndBothVerifyTheDice) {
    auto white = NewPlayer();
    auto black = NewPlayer();
    const auto id = CreateMatch(AccountOf(*white), AccountOf(*black));
    // Replayed opponent turns arrive as Moves presentations that end with the next roll.
    int replayedTurns = 0;
    // Subscribing before Begin means that no presentation of the match is missed.
    white->Session().Changed().Subscribe([&] {
        auto presentation = white->Session().Snapshot()->Presentation;
        if (presentation && presentation->Kind == BoardPresentationKind::Moves && presentation->RollDice &&
            presentation != lastSeen) {
            ++replayedTurns;
            // The flights must be the opponent's: a client at index 0 plays the checkers with sign
            // 1, so it should see -1 here.
            EXPECT_EQ(presentation->Steps.front().Sign, white->Session().OwnPlayerIndex() == 0 ? -1 : 1);
        }
        lastSeen = presentation;
    });
    white->Session().Begin(*white->client, id);
    black->Session().Begin(*black->client, id);

    ASSERT_TRUE(RunUntil([&] { return Finished(*white) && Finished(*black); }, {white, black}, 60))
        << white->Session().Status() << " / " << black->Session().Status();

    for (auto* player : {white, black}) {
        auto& session = player->Session();
        EXPECT_TRUE(session.FinalRandomVerified()) << session.Status();
        EXPECT_FALSE(session.IsHalted());
        EXPECT_NE(session.Status().find("dice verified"), std::string::npos) << session.Status();
        // The saved reference to the match must be gone once it has ended, or a later start could
        // try to resume it.
        EXPECT_FALSE(player->preferences->HasKey(OnlineMatchController::ReferenceKey(*player->client)));
    }
    const int winner = *white->Session().WinnerPlayerIndex();
    EXPECT_EQ(winner, *black->Session().WinnerPlayerIndex());
    // rfind with position 0 can match only at the very start, so a result of 0 means "begins
    // with".
    EXPECT_EQ(white->Session().ResultSummary().rfind(winner == 0 ? "You won" : "Your opponent won", 0), 0u);
    EXPECT_EQ(black->Session().ResultSummary().rfind(winner == 1 ? "You won" : "Your opponent won", 0), 0u);
    // The end position is the backend's, and every turn command was applied exactly once.
    GameStatePtr final;
    server.Exclusive([&] { final = store.Position(id); });
    EXPECT_TRUE(OnlineMatchController::SamePosition(*white->Session().Snapshot(), *final));
    EXPECT_TRUE(final->IsFinished());
    // A low bound that shows a long game was really played and did not end after a few turns.
    EXPECT_GT(final->Ply(), 30);
    EXPECT_GT(replayedTurns, 10);
}

TEST_F(OnlineMatchPlay, OneClientBeatsOrLosesToTheHouseAndVerifiesTheDice) {
    auto player = NewPlayer();
    const auto house = House();
    // The house takes the first seat here, which puts the player at index 1.
    const auto id = CreateMatch(house, AccountOf(*player));
    player->Session().Begin(*player->client, id);

    ASSERT_TRUE(RunUntil([&] { return Finished(*player); }, {player}, 40)) << player->Session().Status();
    auto& session = player->Session();
    EXPECT_TRUE(session.FinalRandomVerified()) << session.Status();
    EXPECT_EQ(session.OwnPlayerIndex(), 1);
    EXPECT_EQ(*session.OpponentAccountId(), house);
    EXPECT_EQ(session.OpponentLabel(), "House");
    // A missing reason becomes an empty string and fails the check below with a message, where
    // dereferencing an empty optional would be undefined.
    const auto reason = session.FinishReason().value_or("");
    EXPECT_TRUE(reason == "oin" || reason == "mars") << reason;
}

TEST_F(OnlineMatchPlay, ResigningAgainstTheHouseLosesWithVerifiedDice) {
    auto player = NewPlayer();
    const auto house = House();
    const auto id = CreateMatch(AccountOf(*player), house);
    // Must be off before the session begins, so that no turn is played for the client ahead of the
    // resignation.
    autoPlay = false;
    player->Session().Begin(*player->client, id);
    ASSERT_TRUE(RunUntil(
        [&] { return player->Session().Document() && player->Session().Document()->status == "active"; },
        {player}));
    player->Session().Resign();
    // No frame has run since Resign, so the status and the locked input must come from the call
    // itself and not from the server's answer.
    EXPECT_EQ(player->Session().Status(), "Confirming the game result");
    EXPECT_FALSE(player->Session().Snapshot()->InputEnabled);
    ASSERT_TRUE(RunUntil([&] { return Finished(*player); }, {player}));
    auto& session = player->Session();
    EXPECT_TRUE(session.FinalRandomVerified());
    EXPECT_EQ(session.ResultSummary(), "Your opponent won · resignation");
    EXPECT_EQ(session.Status(), "Your opponent won · dice verified");
    // Many frames pass while the result is awaited, yet the command may be sent only once.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/matches/" + id + "/resign"), 1u);
}

}  // namespace
}  // namespace velmo::testing
