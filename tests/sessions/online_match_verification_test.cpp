// What the online session does with snapshots and final records that do not hold up: each
// tampered snapshot halts with its own message, and each tampered final reveal leaves the dice
// audit unverified.

#include <gtest/gtest.h>

#include "localisation/l.h"
#include "online_match_harness.h"
#include "platform/core/guid.h"

namespace velmo::testing {
namespace {

// Drives a player's online session frame by frame against a test server with scripted replies, and
// checks how it answers altered snapshots, final reveals and event logs. Two tables feed
// parameterised tests: one alters a snapshot of a running match and expects a halt, the other
// alters the reveal or the log of a finished match and states whether the dice audit still
// succeeds. Each match starts with genuine replies, because the session needs genuine data to
// compare the altered reply with. Separate tests cover retries, stale snapshots and a failing
// event page.
struct SnapshotTamper {
    const char* name;
    // Runs after the sequence has been raised. The fixture is passed so that a case can sign the
    // changed reply again and get past the signature checks.
    std::function<void(MatchReply&, OnlineMatchFixture&)> change;
    const char* message;  // the halting status key
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const SnapshotTamper& value, std::ostream* out) {
    *out << value.name;
}

// The using-declaration makes Resign callable from the lambdas in the table, which stand outside
// the class and hold only a reference to the base fixture.
class TamperedSnapshots : public OnlineMatchFixture, public ::testing::WithParamInterface<SnapshotTamper> {
public:
    using OnlineMatchFixture::Resign;
};

TEST_P(TamperedSnapshots, HaltWithTheirOwnMessage) {
    const auto& tamper = GetParam();
    auto* player = StartAgainstHouse(0);
    ASSERT_TRUE(player->Session().IsConnected());
    // Taken before the altered reply is installed, so the comparison of the points further down
    // has a genuine board to go by.
    const auto held = player->Session().Snapshot();
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{
                      .body = TamperedSnapshot(matchId,
                                               [&](MatchReply& reply) {
                                                   // The position cases do not sign again and still get
                                                   // past the signature checks, so neither the sequence
                                                   // nor the board may be part of the signed payloads.
                                                   reply.sequence +=
                                                       1;  // a newer snapshot, so that every check applies
                                                   tamper.change(reply, *this);
                                               }),
                      .times = -1});
    player->Session().ResumeConnection();
    ASSERT_TRUE(RunUntil([&] { return player->Session().IsHalted(); }, {player}))
        << player->Session().Status();

    auto& session = player->Session();
    EXPECT_EQ(session.Status(), L::T(tamper.message).Resolve());
    EXPECT_FALSE(session.Snapshot()->InputEnabled);
    EXPECT_EQ(session.AttentionTitle(), "Game stopped");
    // Nothing of the tampered snapshot was applied.
    EXPECT_EQ(session.Snapshot()->Points, held->Points);
    // Counted only after the halt. If the count is unchanged 60 frames later, the session has
    // stopped polling as well as stopped showing updates.
    const auto fetches = server.CountRequests("GET", Path("/snapshot"));
    RunFrames(60, {player});
    EXPECT_EQ(server.CountRequests("GET", Path("/snapshot")), fetches);
    session.ResumeConnection();  // a halt is final for the binding
    EXPECT_TRUE(session.IsHalted());
}

// A fresh random id on each call, so it matches neither the match nor an account of the fixture.
std::string OtherId() {
    return platform::Guid::NewV4().ToString();
}

// The rows follow the order of the checks: match and seat, signatures, commitment, nonce, then
// board and dice. A row has to satisfy the checks before its own, otherwise it would halt with an
// earlier message. The row names become test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Snapshots, TamperedSnapshots,
    ::testing::Values(
        SnapshotTamper{"AnotherMatch", [](MatchReply& r, OnlineMatchFixture&) { r.id = OtherId(); },
                       "online.wrong_account"},
        SnapshotTamper{"SeatsOfOtherAccounts",
                       [](MatchReply& r, OnlineMatchFixture&) {
                           // Both seats change, so the player's account is found in neither. The
                           // reply is not signed again, yet the expected message is the one about
                           // the account, so the seat is checked before the signatures.
                           r.whiteId = OtherId();
                           r.blackId = OtherId();
                       },
                       "online.wrong_account"},
        SnapshotTamper{"CommitmentSignatureOfOtherBytes",
                       [](MatchReply& r, OnlineMatchFixture&) { r.commitmentSignature = r.startSignature; },
                       "online.signature_failed"},
        SnapshotTamper{"ActiveWithoutStartSignature",
                       [](MatchReply& r, OnlineMatchFixture&) { r.startSignature.reset(); },
                       "online.signature_failed"},
        SnapshotTamper{"StartSignatureOverOtherNonces",
                       [](MatchReply& r, OnlineMatchFixture&) { r.blackNonce = FairDice::NewNonce(); },
                       "online.signature_failed"},
        SnapshotTamper{"ChangedCommitmentValidlySigned",
                       [](MatchReply& r, OnlineMatchFixture& f) {
                           // As long as the 'a' and 'c' digests used in these tests, and validly
                           // signed by the next line. Only the comparison with the commitment seen
                           // at the start of the match can reject it.
                           r.commitment = std::string(64, 'b');
                           // The downcast holds because this table is instantiated for
                           // TamperedSnapshots alone, and the test passes its own fixture.
                           static_cast<TamperedSnapshots&>(f).Resign(r);
                       },
                       "online.commitment_changed"},
        SnapshotTamper{"EchoedNonceDiffers",
                       [](MatchReply& r, OnlineMatchFixture& f) {
                           // White's nonce is the one the session compares here, so the case
                           // depends on the player holding White. The new signature keeps the
                           // start signature from failing first.
                           r.whiteNonce = FairDice::NewNonce();
                           static_cast<TamperedSnapshots&>(f).Resign(r);
                       },
                       "online.nonce_mismatch"},
        SnapshotTamper{"SixteenWhiteCheckers",
                       [](MatchReply& r, OnlineMatchFixture&) { (*r.position->points)[0] += 1; },
                       "online.position_invalid"},
        SnapshotTamper{"CheckersOfBothSidesOnOnePoint",
                       [](MatchReply& r, OnlineMatchFixture&) {
                           (*r.position->points)[0] -= 1;
                           (*r.position->points)[12] += 1;
                       },
                       "online.position_invalid"},
        SnapshotTamper{"DiceOutOfRange",
                       [](MatchReply& r, OnlineMatchFixture&) {
                           // There are two dice, as required, so it is the range from 1 to 6 that
                           // rejects them.
                           r.dice = std::vector<std::int32_t>{0, 0};
                       },
                       "online.position_invalid"},
        SnapshotTamper{"ADoubleForTheOpeningTurn",
                       [](MatchReply& r, OnlineMatchFixture&) {
                           // The board goes back to the start because the rule against doubles
                           // holds for the opening turn only. On a later turn 3-3 would be an
                           // ordinary roll.
                           r.position =
                               backend::MatchStore::ToPositionReply(*GameState::CreateInitial(Player::White));
                           r.dice = std::vector<std::int32_t>{3, 3};
                       },
                       "online.position_invalid"},
        SnapshotTamper{"OneDie",
                       [](MatchReply& r, OnlineMatchFixture&) { r.dice = std::vector<std::int32_t>{3}; },
                       "online.position_invalid"}),
    [](const auto& info) { return std::string(info.param.name); });

class OnlineMatchChecks : public OnlineMatchFixture {};

// A missing position counts as a passing failure and not as a contradiction: the session keeps its
// board, blocks input and asks again.
TEST_F(OnlineMatchChecks, AnActiveSnapshotWithoutAPositionIsRetriedOnTheFailureSchedule) {
    auto* player = StartAgainstHouse(0);
    const auto held = player->Session().Snapshot();
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{
                      .body = TamperedSnapshot(matchId, [](MatchReply& reply) { reply.position.reset(); }),
                      .times = 3});
    // Read before the connection is resumed, so the first failing fetch is part of the count.
    // Three scripted failures and one genuine reply make the four requests expected below.
    const auto before = server.CountRequests("GET", Path("/snapshot"));
    player->Session().ResumeConnection();
    ASSERT_TRUE(RunUntil(
        [&] { return player->Session().Status() == L::T("online.position_retry").Resolve(); }, {player}));
    EXPECT_FALSE(player->Session().IsHalted());
    EXPECT_FALSE(player->Session().Snapshot()->InputEnabled);
    EXPECT_EQ(player->Session().Snapshot()->Points, held->Points);
    // Retries after 2, 3 and 4 s, then the real snapshot is accepted again. Short frames keep the
    // time the requests themselves take small beside the waits.
    player->clock.SetFrameStep(0.02);
    // The first failure has already been handled here, so the measured span begins with the wait
    // of 2 s.
    const double start = player->clock.RealtimeSinceStartup();
    ASSERT_TRUE(RunUntil([&] { return player->Session().IsConnected(); }, {player}));
    EXPECT_EQ(server.CountRequests("GET", Path("/snapshot")) - before, 4u);
    // 2 + 3 + 4 s of waiting, plus the frames each request takes.
    const double waited = player->clock.RealtimeSinceStartup() - start;
    EXPECT_GE(waited, 9.0);
    // The upper bound leaves 1.5 s for the requests themselves, which is 75 frames of 0.02 s. A
    // further retry step would not fit into it.
    EXPECT_LT(waited, 10.5);
}

TEST_F(OnlineMatchChecks, AnOlderSnapshotChangesNothingAndTheSameOneOnlyRefreshesTheClocks) {
    auto* player = StartAgainstHouse(0);
    int published = 0;
    // Subscribed after the match has started, so only changes published during the two fetches are
    // counted.
    player->Session().Changed().Subscribe([&] { ++published; });
    const auto held = player->Session().Snapshot();
    const auto heldTime = player->Session().Document()->serverTime;
    const auto before = server.CountRequests("GET", Path("/snapshot"));
    server.Script("GET", Path("/snapshot"),
                  backend::ScriptedReply{
                      .body = TamperedSnapshot(matchId, [](MatchReply& reply) {
                          // One below the sequence held. The dice are invalid as well, so a
                          // session that checked them before comparing sequences would halt.
                          reply.sequence -= 1;
                          reply.dice = std::vector<std::int32_t>{0, 0};  // would halt if it were looked at
                      })});
    // Two scheduled fetches: the older snapshot, then the current one again.
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("GET", Path("/snapshot")) >= before + 2; }, {player}));
    // The server counts a request before the session has handled the answer. The extra frames let
    // the second reply arrive.
    RunFrames(5, {player});
    EXPECT_FALSE(player->Session().IsHalted());
    EXPECT_EQ(published, 0);
    EXPECT_EQ(player->Session().Snapshot(), held);
    // The server time is the one thing that moves, which proves that the repeated snapshot was
    // taken in although nothing was published.
    EXPECT_NE(player->Session().Document()->serverTime, heldTime);
}

// Each case fills at most one of the two hooks. An empty std::function tests false, and the
// matching reply then stays genuine.
struct RevealTamper {
    const char* name;
    // Changes the final snapshot (with the fixture, for re-signing); none leaves it as it is.
    std::function<void(MatchReply&, OnlineMatchFixture&)> snapshot;
    // Changes the logged events (a JSON array) the audit reads; none leaves them.
    std::function<void(nlohmann::json&)> events;
    // Expected both from the session's flag and from the wording of its final status.
    bool verified;
};

void PrintTo(const RevealTamper& value, std::ostream* out) {
    *out << value.name;
}

class TamperedReveals : public OnlineMatchFixture, public ::testing::WithParamInterface<RevealTamper> {
public:
    using OnlineMatchFixture::ResignFinal;
};

// The match ends directly in the store, and no frame runs between that and the installation of the
// altered replies. The audit then runs on whichever of snapshot and log the case replaced.
TEST_P(TamperedReveals, LeaveTheAuditUnverified) {
    const auto& tamper = GetParam();
    auto* player = StartAgainstHouse(0);
    // Play a few turns so the log holds more than the opening.
    autoPlay = true;
    // Six plies give the log enough turn_started entries for the cases that look up the second and
    // the third of them.
    ASSERT_TRUE(RunUntil([&] { return player->Session().State()->Ply() >= 6; }, {player}));
    autoPlay = false;
    // With automatic play off and the player to move, the match waits for the player while the
    // resignation is prepared.
    ASSERT_TRUE(RunUntilOwnTurn(*player));
    server.Exclusive([&] {
        ResignRequest request;
        request.commandId = platform::Guid::NewV4().ToString();
        // Read in the same exclusive section as the resignation, so no other command can advance
        // the sequence in between.
        request.expectedSequence = store.Sequence(matchId);
        ASSERT_TRUE(store.Resign(matchId, AccountOf(*player), request).Ok());
    });
    if (tamper.snapshot)
        server.Script(
            "GET", Path("/snapshot"),
            backend::ScriptedReply{
                .body = TamperedSnapshot(matchId, [&](MatchReply& reply) { tamper.snapshot(reply, *this); }),
                .times = -1});
    if (tamper.events) {
        std::string body;
        server.Exclusive([&] {
            auto log = nlohmann::json::array();
            // Starts from sequence 0 to take the whole log. The edit is applied to real events in
            // their wire form, so everything but the altered field stays as the backend wrote it.
            for (const auto& event : store.EventsAfter(matchId, 0))
                log.push_back(nlohmann::json::parse(ToJson(event)));
            tamper.events(log);
            body = log.dump();
        });
        server.Script("GET", Path("/events"), backend::ScriptedReply{.body = body, .times = -1});
    }
    // Waits for the audit to end, not to succeed. Waiting for a verified result would time out in
    // nearly every case.
    ASSERT_TRUE(RunUntil([&] { return player->Session().FinalRandomAuditComplete(); }, {player}))
        << player->Session().Status();
    EXPECT_EQ(player->Session().FinalRandomVerified(), tamper.verified);
    // The match is already decided, so a failed audit only changes the status text. A running
    // match would halt instead.
    EXPECT_FALSE(player->Session().IsHalted());
    EXPECT_EQ(player->Session().Status(), tamper.verified
                                              ? "Your opponent won · dice verified"
                                              : "Your opponent won · dice verification incomplete");
}

// Counts nth from zero and lowers it only on events of the wanted kind, because the && skips the
// decrement for the others. With nth = 2, two matches take it to 0 and the third is returned. The
// pointer leads into the array and is valid until the array changes.
nlohmann::json* FindEvent(nlohmann::json& log, const std::string& kind, int nth = 0) {
    for (auto& event : log)
        if (event["kind"] == kind && nth-- == 0) return &event;
    return nullptr;
}

// The first row is the control: without it, an audit that always failed would pass the others.
INSTANTIATE_TEST_SUITE_P(
    Reveals, TamperedReveals,
    ::testing::Values(
        RevealTamper{"Untouched", {}, {}, true},
        RevealTamper{"AnotherSeed",
                     [](MatchReply& r, OnlineMatchFixture&) { r.revealedSeed = std::string(64, 'c'); },
                     {},
                     false},
        RevealTamper{"AnotherSeedSignedAgain",
                     [](MatchReply& r, OnlineMatchFixture& f) {
                         // The final signature is valid again after the next line, so the audit
                         // has to reject the seed itself.
                         r.revealedSeed = std::string(64, 'c');
                         static_cast<TamperedReveals&>(f).ResignFinal(r);
                     },
                     {},
                     false},
        RevealTamper{"FinalSignatureOfOtherBytes",
                     [](MatchReply& r, OnlineMatchFixture&) { r.finalSignature = r.commitmentSignature; },
                     {},
                     false},
        RevealTamper{"StreamOffsetSignedAgain",
                     [](MatchReply& r, OnlineMatchFixture& f) {
                         // Signed again as well, so a valid signature alone must not be enough for
                         // the stated offset.
                         r.finalRngByteOffset += 2;
                         static_cast<TamperedReveals&>(f).ResignFinal(r);
                     },
                     {},
                     false},
        RevealTamper{"FinishedWithoutStartSignature",
                     [](MatchReply& r, OnlineMatchFixture&) { r.startSignature.reset(); },
                     {},
                     false},
        RevealTamper{"ARollChanged",
                     {},
                     [](nlohmann::json& log) {
                         auto& dice = (*FindEvent(log, "turn_started", 1))["payload"]["dice"];
                         // Always yields another valid die: 3 becomes 4 and 6 becomes 1. A range
                         // check cannot notice the change, only a comparison with the rolls from
                         // the seed.
                         dice[0] = dice[0].get<int>() % 6 + 1;
                     },
                     false},
        RevealTamper{
            "AnOpeningRollWithoutDice",
            {},
            [](nlohmann::json& log) { (*FindEvent(log, "opening_roll"))["payload"]["dice"] = nullptr; },
            false},
        RevealTamper{"ARollMissing",
                     {},
                     [](nlohmann::json& log) {
                         auto* roll = FindEvent(log, "turn_started", 2);
                         // Array elements lie next to each other, so the pointer difference is the
                         // index to erase. The pointer must not be used afterwards.
                         log.erase(log.begin() + (roll - &log[0]));
                     },
                     false},
        RevealTamper{"SequencesGoingBack", {}, [](nlohmann::json& log) { log[2]["sequence"] = 1; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The audit has to finish even when the log cannot be fetched. Otherwise the session would wait
// for a result that never comes.
TEST_F(OnlineMatchChecks, AFailedEventPageLeavesTheAuditUnverified) {
    auto* player = StartAgainstHouse(0);
    server.Script("GET", Path("/events"), backend::ScriptedReply{.status = 500, .times = -1});
    player->Session().Resign();
    ASSERT_TRUE(RunUntil([&] { return player->Session().FinalRandomAuditComplete(); }, {player}));
    EXPECT_FALSE(player->Session().FinalRandomVerified());
}

}  // namespace
}  // namespace velmo::testing
