// Commands of the online session under faults: lost and failed turn requests, refusals, a slow
// backend, resignations, resuming after a restart and the binding rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "localisation/l.h"
#include "online_match_harness.h"
#include "platform/core/guid.h"

namespace velmo::testing {
namespace {

class OnlineMatchCommands : public OnlineMatchFixture {};

// How the backend answers the first turn request.
struct TurnFault {
    // Also becomes the suffix of the test's name, where googletest accepts letters, digits and
    // underscores.
    const char* name;
    bool applyFirst;               // the backend applies the turn before failing the answer
    // Takes effect when applyFirst is false; otherwise the route written in the test makes the
    // answer.
    backend::ScriptedReply reply;  // the failed answer
    // 2 where the first request is answered without reaching the turn handler, as with the dropped
    // connection, so a second must bring the turn; 1 where the turn gets applied anyway, as with
    // the slow answer, and a snapshot may show it before a resend.
    std::size_t minimumPosts;      // turn requests at least, all of them under one id
};

void PrintTo(const TurnFault& value, std::ostream* out) {
    *out << value.name;
}

class OnlineTurnFaults : public OnlineMatchFixture, public ::testing::WithParamInterface<TurnFault> {};

TEST_P(OnlineTurnFaults, AFailedTurnRequestIsAppliedOnceAndOnlyResentUnderItsOwnId) {
    const auto& fault = GetParam();
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    // The sequence of the match before the turn. Progress is read from the document, not from the
    // answer to the request, because that answer is what fails here.
    const auto drafted = player->Session().Document()->sequence;
    if (fault.applyFirst) {
        auto calls = std::make_shared<int>(0);  // the route outlives this test's body
        // Every call to this route authenticates, parses and applies to the store. A resend
        // therefore reaches the store a second time under the same id, and the store must not
        // apply it twice.
        server.Route("POST", "/api/v1/matches/{id}/turns", [this, calls](const backend::HttpCall& call) {
            auto who = server.Auth().Authenticate(call);
            auto request = ParseRecord<TurnRequest>(call.body);
            auto outcome = store.Turn(call.Param("id"), *who.accountId, *request);
            // The old count is compared, so the first call sees 0 and gets the 500 after its turn
            // was applied. Later calls report the store's outcome.
            if ((*calls)++ == 0) return backend::HttpAnswer::Problem(500, "internal");
            return outcome.Ok() ? backend::HttpAnswer::Json(200, "{}")
                                : backend::HttpAnswer::Problem(409, outcome.code);
        });
    } else {
        server.Script("POST", Path("/turns"), fault.reply);
    }

    ASSERT_TRUE(DraftFirstLegalTurn(player->Session()));
    player->Session().Confirm();
    EXPECT_EQ(player->Session().Status(), "Sending your turn");
    EXPECT_FALSE(player->Session().Snapshot()->InputEnabled);
    ASSERT_TRUE(RunUntil([&] { return player->Session().Document()->sequence > drafted; }, {player}));
    RunFrames(10, {player});  // a request that left before the snapshot arrived may still land
    const auto posted = CommandIds("/turns").size();
    RunFrames(60, {player});

    // Once a snapshot shows the turn, it is never sent again.
    const auto ids = CommandIds("/turns");
    EXPECT_EQ(ids.size(), posted);
    ASSERT_GE(ids.size(), fault.minimumPosts);
    for (const auto& id : ids) EXPECT_EQ(id, ids.front());
    int applied = 0;
    // The store also serves the server's requests, so the test reads it inside Exclusive().
    server.Exclusive([&] { applied = store.AppliedCommands(matchId, ids.front()); });
    EXPECT_EQ(applied, 1);
    EXPECT_FALSE(player->Session().IsHalted());
    EXPECT_TRUE(player->Session().IsConnected());
}

INSTANTIATE_TEST_SUITE_P(
    Faults, OnlineTurnFaults,
    ::testing::Values(
        TurnFault{"AppliedThenServerError", true, {}, 1},
        TurnFault{"ServerErrorBeforeApplying", false, backend::ScriptedReply{.status = 500}, 2},
        TurnFault{"ConnectionDropped", false, backend::ScriptedReply{.dropConnection = true}, 2},
        TurnFault{"SlowAnswer", false, backend::ScriptedReply{.delaySeconds = 0.4, .passThrough = true}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OnlineMatchCommands, ARefusedTurnIsDroppedOnceTheMatchIsSeenUnmovedAndTheDraftStays) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    // Scripted without passThrough, so the refusal comes from the script and the match itself does
    // not move.
    server.Script("POST", Path("/turns"),
                  backend::ScriptedReply{.status = 409, .problemCode = std::string("state_conflict")});
    ASSERT_TRUE(DraftFirstLegalTurn(player->Session()));
    const auto draftedPoints = player->Session().Snapshot()->Points;
    player->Session().Confirm();
    ASSERT_TRUE(RunUntil([&] { return player->Session().Snapshot()->InputEnabled; }, {player}));
    // A refusal differs from a 500 or a lost connection: the same command is not sent again in the
    // next 100 frames, and the player keeps the draft and may confirm it anew.
    RunFrames(100, {player});

    auto& session = player->Session();
    EXPECT_EQ(CommandIds("/turns").size(), 1u);
    EXPECT_EQ(session.Status(), L::T("api.state_changed").Resolve());
    EXPECT_EQ(session.Snapshot()->Points, draftedPoints);
    EXPECT_TRUE(session.CanConfirm());

    const auto sequence = session.Document()->sequence;
    session.Confirm();
    ASSERT_TRUE(RunUntil([&] { return session.Document()->sequence > sequence; }, {player}));
    // The refused command was sent once; the new confirmation has an id of its own.
    const auto ids = CommandIds("/turns");
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), ids[0]), 1);
    // The second confirmation may be resent, so any number of further requests is accepted as long
    // as they share its id.
    EXPECT_TRUE(std::all_of(ids.begin() + 1, ids.end(), [&](const std::string& id) { return id == ids[1]; }));
    EXPECT_NE(ids[0], ids[1]);
}

TEST_F(OnlineMatchCommands, ARefusedReadyIsNotRepeatedOnTheSameConnectionAndKeepsItsIdAndNonce) {
    autoPlay = false;
    auto* player = NewPlayer();
    matchId = CreateMatch(House(), AccountOf(*player));
    // Set up before Begin(), because beginning the match is what leads to the ready request that
    // is to be refused.
    server.Script("POST", Path("/ready"),
                  backend::ScriptedReply{.status = 409, .problemCode = std::string("state_conflict")});
    player->Session().Begin(*player->client, matchId);
    ASSERT_TRUE(RunUntil([&] { return CommandIds("/ready").size() == 1; }, {player}));
    RunFrames(60, {player});
    EXPECT_EQ(CommandIds("/ready").size(), 1u);
    EXPECT_EQ(player->Session().Document()->status, "preparing");

    // Resuming the connection permits another try. It repeats the first id and nonce, so the
    // backend sees one command twice rather than two commands with different nonces.
    player->Session().ResumeConnection();
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    const auto ids = CommandIds("/ready");
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], ids[1]);
    std::vector<std::string> nonces;
    for (const auto& request : server.Requests())
        if (request.path == Path("/ready"))
            nonces.push_back(nlohmann::json::parse(request.body).at("nonce").get<std::string>());
    EXPECT_EQ(nonces[0], nonces[1]);
    EXPECT_EQ(*player->Session().Document()->blackNonce, nonces[0]);
}

TEST_F(OnlineMatchCommands, ASlowBackendNeverHasTwoFetchesOrTwoTurnRequestsUnderWay) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true, .times = 4});
    server.Script("POST", Path("/turns"), backend::ScriptedReply{.delaySeconds = 0.5, .passThrough = true});
    const auto before = server.CountRequests("GET", Path("/snapshot"));
    const auto sequence = player->Session().Document()->sequence;
    ASSERT_TRUE(DraftFirstLegalTurn(player->Session()));
    player->Session().Confirm();
    ASSERT_TRUE(RunUntil([&] { return player->Session().Document()->sequence > sequence; }, {player}));
    // The answer took 0.5 s, yet waiting for it did not count as a loss that calls for a resend.
    EXPECT_EQ(CommandIds("/turns").size(), 1u);
    // Each of the slow fetches took more than twenty frames; none was started while one ran.
    EXPECT_LE(server.CountRequests("GET", Path("/snapshot")) - before, 3u);
}

TEST_F(OnlineMatchCommands, ResignWhileATurnIsPendingOnlyAsksToWait) {
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    // The delay keeps the turn unanswered while Resign() is called, with no frame run between
    // Confirm() and Resign().
    server.Script("POST", Path("/turns"), backend::ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    ASSERT_TRUE(DraftFirstLegalTurn(player->Session()));
    player->Session().Confirm();
    player->Session().Resign();
    EXPECT_EQ(player->Session().Status(), "Wait for your submitted turn to be confirmed");
    // The refused resignation is not kept for later either: after 30 frames no request has gone
    // out.
    RunFrames(30, {player});
    EXPECT_EQ(server.CountRequests("POST", Path("/resign")), 0u);
    EXPECT_EQ(player->Session().Document()->status, "active");
}

TEST_F(OnlineMatchCommands, AQueuedResignationIsRenewedWhenTheMatchMovedBeforeItWasSent) {
    auto* player = StartAgainstHouse(1);  // the house moves first or after the opening
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    // The 500 makes the first attempt fail while the resignation stays queued, which leaves time
    // for the match to move on.
    server.Script("POST", Path("/resign"), backend::ScriptedReply{.status = 500});
    const auto issued = player->Session().Document()->sequence;
    player->Session().Resign();
    // The first request fails; meanwhile the backend moves on (a turn of the device user's seat is
    // played for it), so the resend must carry the new sequence under a new id.
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("POST", Path("/resign")) >= 1; }, {player}));
    server.Exclusive([&] {
        auto state = store.Position(matchId);
        auto turns = RulesEngine::GetLegalTurns(state, *store.CurrentDice(matchId));
        TurnRequest request;
        request.commandId = platform::Guid::NewV4().ToString();
        // Taken from the store itself, not from the player's document, which may lag behind; the
        // turn has to match the current sequence to be accepted.
        request.expectedSequence = store.Sequence(matchId);
        std::vector<StepRequest> steps;
        for (const auto& step : (*turns)[0].Steps())
            steps.push_back(StepRequest{step.From(), step.To(), step.Die()});
        request.steps = steps;
        ASSERT_TRUE(store.Turn(matchId, AccountOf(*player), request).Ok());
    });
    ASSERT_TRUE(RunUntil([&] { return Finished(*player); }, {player}));
    std::vector<std::int64_t> sequences;
    for (const auto& request : server.Requests())
        if (request.method == "POST" && request.path == Path("/resign"))
            sequences.push_back(
                nlohmann::json::parse(request.body).at("expectedSequence").get<std::int64_t>());
    const auto ids = CommandIds("/resign");
    // Retries before the match moved may add requests, so the first and the last are compared, not
    // fixed positions. A turn resent unchanged keeps its id; a resignation with another expected
    // sequence is a different command and gets a new one.
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(sequences.front(), issued);
    EXPECT_GT(sequences.back(), issued);
    EXPECT_NE(ids.front(), ids.back());
    EXPECT_EQ(player->Session().ResultSummary(), "Your opponent won · resignation");
    EXPECT_TRUE(player->Session().FinalRandomVerified());
}

TEST_F(OnlineMatchCommands, ResumingAfterARestartRebindsTheMatchWithItsPinnedCommitment) {
    auto* player = StartAgainstHouse(0);
    // A copy, because MakeSession() replaces the session whose document holds it.
    const auto pinned = *player->Session().Document()->commitment;
    // The reference key holds the id of the bound match; the pins hang below it as
    // key.match.commitment and key.match.nonce. The commitment has to be stored, since a new
    // session has no earlier snapshot to compare with.
    const auto key = OnlineMatchController::ReferenceKey(*player->client);
    EXPECT_EQ(player->preferences->GetString(key), matchId);
    EXPECT_EQ(player->preferences->GetString(key + "." + matchId + ".commitment"), pinned);
    EXPECT_TRUE(player->preferences->HasKey(key + "." + matchId + ".nonce"));

    player->MakeSession();  // the app starts again
    ASSERT_TRUE(player->Session().TryResume(*player->client));
    EXPECT_EQ(player->Session().MatchId(), matchId);
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    ASSERT_TRUE(player->Session().Snapshot()->Presentation);
    EXPECT_EQ(player->Session().Snapshot()->Presentation->Kind, BoardPresentationKind::Reset);
    EXPECT_EQ(CommandIds("/ready").size(), 1u);  // the seat is ready: no second ready command

    // A backend that now claims another commitment, validly signed, is caught by the stored pin.
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{.body = TamperedSnapshot(matchId,
                                                                  [&](MatchReply& reply) {
                                                                      reply.commitment = std::string(64, 'a');
                                                                      // Raised by one so that the altered reply reads as
                                                                      // newer than the state already held.
                                                                      reply.sequence += 1;
                                                                      // Has to follow both changes: the signature must fit
                                                                      // the altered reply, or the halt could come from a
                                                                      // bad signature instead of the stored pin.
                                                                      Resign(reply);
                                                                  }),
                                         .times = -1});
    ASSERT_TRUE(RunUntil([&] { return player->Session().IsHalted(); }, {player}));
    EXPECT_EQ(player->Session().Status(), L::T("online.commitment_changed").Resolve());
}

TEST_F(OnlineMatchCommands, AFinishedMatchLeavesNothingToResume) {
    auto* player = StartAgainstHouse(0);
    const auto key = OnlineMatchController::ReferenceKey(*player->client);
    const std::string pins[] = {key + "." + matchId + ".commitment", key + "." + matchId + ".nonce"};
    // While the match runs its pins stay, to verify every snapshot to its end.
    for (const auto& pin : pins) EXPECT_TRUE(player->preferences->HasKey(pin)) << pin;
    player->Session().Resign();
    ASSERT_TRUE(RunUntil([&] { return Finished(*player); }, {player}));
    // The finished match takes its pins and the reference with it, so a session made afterwards
    // finds nothing to bind.
    for (const auto& pin : pins) EXPECT_FALSE(player->preferences->HasKey(pin)) << pin;
    EXPECT_FALSE(player->preferences->HasKey(key));
    player->MakeSession();
    EXPECT_FALSE(player->Session().TryResume(*player->client));
    EXPECT_FALSE(player->Session().HasMatch());
}

// What a match leaves in the preferences, forgotten for one match or for an account's bound match:
// only the keys of that match and account go.
TEST(OnlineMatchKeys, ForgettingAMatchTakesItsPinsAndOnlyThem) {
    const std::string a = "velmo.match.http://127.0.0.1:5188.aaaa";
    const std::string b = "velmo.match.http://127.0.0.1:5188.bbbb";
    const std::string bound = "11111111-1111-4111-8111-111111111111";
    const std::string older = "22222222-2222-4222-8222-222222222222";
    // Accounts a and b are bound to the same match, and a still has the pins of an older one.
    // Removal by match id alone would hit b; removal by account alone would hit the older pins.
    const std::vector<std::string> everything = {a,
                                                 a + "." + bound + ".commitment",
                                                 a + "." + bound + ".nonce",
                                                 a + "." + older + ".commitment",
                                                 a + "." + older + ".nonce",
                                                 b,
                                                 b + "." + bound + ".commitment",
                                                 b + "." + bound + ".nonce"};
    const struct {
        const char* name;
        std::function<void(IPreferenceStore&)> forget;
        // Keys that must be gone; each other key in everything must still be there, so forgetting
        // too much fails as surely as forgetting too little.
        std::vector<std::string> gone;
    } cases[] = {
        {"the bound match",
         [&](IPreferenceStore& store) { OnlineMatchController::ForgetMatchKeys(store, a, bound); },
         {a, a + "." + bound + ".commitment", a + "." + bound + ".nonce"}},
        {"an older match: the reference to the bound one stays",
         [&](IPreferenceStore& store) { OnlineMatchController::ForgetMatchKeys(store, a, older); },
         {a + "." + older + ".commitment", a + "." + older + ".nonce"}},
        {"the account's bound match",
         [&](IPreferenceStore& store) { OnlineMatchController::ForgetAccountMatch(store, a); },
         {a, a + "." + bound + ".commitment", a + "." + bound + ".nonce"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPreferenceStore store;
        // The reference has to hold the real match id: ForgetAccountMatch() is given the account
        // key alone and must read from here which pins to remove. For a that gives the same three
        // keys as naming the bound match.
        store.SetString(a, bound);
        store.SetString(b, bound);
        for (const auto& key : everything)
            if (key != a && key != b) store.SetString(key, "pin");
        c.forget(store);
        // The removal must also be saved, or the keys could come back after a restart.
        EXPECT_GE(store.SaveCount(), 1);
        for (const auto& key : everything) {
            const bool gone = std::find(c.gone.begin(), c.gone.end(), key) != c.gone.end();
            EXPECT_EQ(store.HasKey(key), !gone) << key;
        }
    }
    // An account bound to nothing loses nothing else.
    MemoryPreferenceStore empty;
    // A pin without a reference key: with no bound match to look up, nothing is removed.
    empty.SetString(a + "." + older + ".nonce", "pin");
    OnlineMatchController::ForgetAccountMatch(empty, a);
    EXPECT_TRUE(empty.HasKey(a + "." + older + ".nonce"));
}

TEST_F(OnlineMatchCommands, BeginRefusesIdsThatAreNotCanonical) {
    auto* player = NewPlayer();
    const auto id = platform::Guid::NewV4().ToString();
    std::string upper = id;
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const std::string& bad :
         std::vector<std::string>{upper, "{" + id + "}", std::string("00000000-0000-0000-0000-000000000000"),
                                  std::string("../me"), std::string()}) {
        // The id becomes part of preference keys and request paths, so one match must have one
        // spelling. Upper case, braces, the nil id, a path and the empty string are refused alike.
        EXPECT_THROW(player->Session().Begin(*player->client, bad), ArgumentError) << bad;
    }
    // The check comes before the binding: after the failures no match is held and no reference was
    // stored.
    EXPECT_FALSE(player->Session().HasMatch());
    EXPECT_FALSE(player->preferences->HasKey(OnlineMatchController::ReferenceKey(*player->client)));
}

TEST_F(OnlineMatchCommands, ASignedInAccountChangeClearsTheSessionWithoutPublishing) {
    auto* player = StartAgainstHouse(0);
    int published = 0;
    player->Session().Changed().Subscribe([&] { ++published; });
    player->client->ClearSession();
    // True before any frame has run: the seat is already gone when the client drops its account.
    // The match itself is let go during the next two frames.
    EXPECT_EQ(player->Session().OwnPlayerIndex(), -1);
    EXPECT_FALSE(player->Session().OpponentAccountId());
    RunFrames(2, {player});
    EXPECT_FALSE(player->Session().HasMatch());
    EXPECT_EQ(published, 0);
}

}  // namespace
}  // namespace velmo::testing
