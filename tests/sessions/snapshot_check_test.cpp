// The snapshot check without a backend: one signed snapshot, changed one way per case, against the
// session's pins; each case names the verdict and, for a halt or a retry, the text shown.
#include "sessions/snapshot_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "localisation/game_locale.h"
#include "rules/fair_dice.h"
#include "sessions/online_match_controller.h"
#include "support/test_signing_key.h"

namespace velmo {
namespace {

using Action = SnapshotVerdict::Action;

// Calls CheckSnapshot directly with a reply and a set of pins, which hold what the session already
// knows, and examines the verdict. The fixture builds one valid match, signs it with a key
// generated for the test and supplies pins that accept it; each case then changes the reply before
// or after signing, or changes the pins. Further tests look at transport failures, at the data an
// accepted verdict carries and at the reading of status texts.
constexpr const char* MatchId = "6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a51";
constexpr const char* Own = "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d";
constexpr const char* Other = "1b2c3d4e-5f6a-4b7c-8d9e-0f1a2b3c4d5e";

// Counts are signed, positive for White and negative for Black, over 24 points. Both sides start
// with 15 checkers stacked on one point, White on 0 and Black on 12.
std::vector<std::int32_t> StartingPoints() {
    std::vector<std::int32_t> points(24, 0);
    points[0] = 15;
    points[12] = -15;
    return points;
}

class SnapshotCheck : public ::testing::Test {
protected:
    void SetUp() override { GameLocale::Initialize(UiLanguage::English, nullptr, true); }

    // An active match at its opening roll, changed by `beforeSigning`, then signed the way the backend
    // signs it.
    MatchReply Reply(const std::function<void(MatchReply&)>& beforeSigning = {}) const {
        MatchReply reply;
        reply.id = MatchId;
        reply.whiteId = Own;
        reply.blackId = Other;
        reply.status = "active";
        // Taken from the rules code, so the fixture does not go stale when the ruleset version
        // changes.
        reply.rulesVersion = GameState::RulesetVersion;
        reply.rngVersion = "velmo-rng-1";
        reply.commitment = std::string(64, 'a');
        reply.signingKeyId = keyId;
        reply.whiteNonce = ownNonce;
        reply.blackNonce = otherNonce;
        // Lies below the 7 of the accepted snapshot in the stale case, and equals itself in the
        // test that checks the same snapshot twice.
        reply.sequence = 5;
        reply.dice = std::vector<std::int32_t>{5, 3};
        reply.position = PositionReply{.points = StartingPoints()};
        // Runs before Sign, so the signatures cover the change. A case that wants a broken
        // signature edits the returned reply instead.
        if (beforeSigning) beforeSigning(reply);
        Sign(reply);
        return reply;
    }
    // Replaces both signatures with ones over the current fields. It also writes a start signature
    // for a match that is still being prepared.
    void Sign(MatchReply& reply) const {
        reply.commitmentSignature =
            key.SignBase64(FairDice::CommitmentPayload(OnlineMatchController::Proof(reply)));
        reply.startSignature = key.SignBase64(FairDice::StartPayload(OnlineMatchController::Proof(reply)));
    }

    // Pins for a session that has accepted nothing yet: there is no earlier snapshot and no
    // commitment to compare with. The key lookup captures this, so the pins must not outlive the
    // fixture.
    SnapshotPins Pins() const {
        SnapshotPins pins;
        pins.Account = Own;
        pins.MatchId = MatchId;
        pins.OwnNonce = ownNonce;
        pins.FairnessKey = [this](const std::string& id) -> std::optional<std::string> {
            if (id == keyId) return pem;
            return std::nullopt;
        };
        return pins;
    }

    // Members are initialised in the order of declaration, and the next two are derived from the
    // key. Moving them above it would read an object that does not exist yet.
    platform::crypto::TestSigningKey key = platform::crypto::TestSigningKey::Generate();
    std::string pem = key.PublicKeyPem();
    std::string keyId = FairDice::PublicKeyId(pem).value_or("");
    std::string ownNonce = FairDice::NewNonce();
    std::string otherNonce = FairDice::NewNonce();
};

// The rows run in the order of the checks, and each breaks one thing only, so the verdict shows
// which check answered. Missing data, such as a board of 23 points, gives a retry, while data that
// contradicts the rules, such as 14 white checkers, gives a halt.
TEST_F(SnapshotCheck, EachCheckInItsOrderGivesItsVerdict) {
    // Its sequence of 7 makes the reply with 5 an older one. The pins keep a pointer to it, so it
    // has to live as long as the loop.
    const MatchReply accepted = Reply([](MatchReply& r) { r.sequence = 7; });
    struct Case {
        const char* name;
        std::function<void(MatchReply&)> reply;         // changed after signing, so signatures still hold
        std::function<void(MatchReply&)> signedChange;  // changed before signing
        std::function<void(SnapshotPins&)> pins;
        Action expected;
        // Compared for halts and retries only; the empty text in the other rows is never looked
        // at.
        const char* message;  // the key shown for a halt or a retry
    };
    const std::vector<Case> cases = {
        {"accepted as it is", {}, {}, {}, Action::Accept, ""},
        {"a fetch that outlived its binding",
         {},
         {},
         [](SnapshotPins& p) { p.StillOwner = false; },
         Action::Ignore,
         ""},
        {"another match",
         [](MatchReply& r) { r.id = "7d2b0a1f-3c8e-4d4f-9a6b-1e0f9d8c7b62"; },
         {},
         {},
         Action::Halt,
         "online.wrong_account"},
        {"not our seat",
         {},
         {},
         [](SnapshotPins& p) { p.Account = "2c3d4e5f-6a7b-4c8d-9e0f-1a2b3c4d5e6f"; },
         Action::Halt,
         "online.wrong_account"},
        {"older than the one shown",
         {},
         {},
         [&](SnapshotPins& p) { p.Accepted = &accepted; },
         Action::Ignore,
         ""},
        {"a changed field breaks the commitment signature",
         [](MatchReply& r) { r.blackId = Own; },
         {},
         {},
         Action::Halt,
         "online.signature_failed"},
        {"unknown signing key",
         {},
         {},
         [](SnapshotPins& p) { p.FairnessKey = {}; },
         Action::Halt,
         "online.signature_failed"},
        {"an active match needs its start signature",
         [](MatchReply& r) { r.startSignature.reset(); },
         {},
         {},
         Action::Halt,
         "online.signature_failed"},
        {"another commitment than the pinned one",
         {},
         {},
         [](SnapshotPins& p) { p.Commitment = std::string(64, 'b'); },
         Action::Halt,
         "online.commitment_changed"},
        {"our seat shows another nonce",
         {},
         {},
         [](SnapshotPins& p) { p.OwnNonce = FairDice::NewNonce(); },
         Action::Halt,
         "online.nonce_mismatch"},
        {"active without a full board",
         {},
         [](MatchReply& r) { r.position->points->pop_back(); },
         {},
         Action::Retry,
         "online.position_retry"},
        {"a board the rules refuse",
         {},
         [](MatchReply& r) { (*r.position->points)[0] = 14; },
         {},
         Action::Halt,
         "online.position_invalid"},
        {"one die",
         {},
         [](MatchReply& r) { r.dice = std::vector<std::int32_t>{5}; },
         {},
         Action::Halt,
         "online.position_invalid"},
        {"a die out of range",
         {},
         [](MatchReply& r) {
             r.dice = std::vector<std::int32_t>{7, 3};
         },
         {},
         Action::Halt,
         "online.position_invalid"},
        {"a double for the opening turn",
         {},
         [](MatchReply& r) {
             // The starting board has no turns behind it, so this is the opening roll, where a
             // double cannot occur.
             r.dice = std::vector<std::int32_t>{4, 4};
         },
         {},
         Action::Halt,
         "online.position_invalid"},
        {"a match still being prepared needs no board",
         {},
         [](MatchReply& r) {
             // Without a board and dice an active match would be retried. The status is changed
             // before signing and decides that none are needed yet.
             r.status = "preparing";
             r.position.reset();
             r.dice.reset();
         },
         {},
         Action::Accept,
         ""},
    };
    for (const auto& c : cases) {
        MatchReply reply = Reply(c.signedChange);
        // Applied after signing, which is what makes the row with the changed seat fail its
        // signature.
        if (c.reply) c.reply(reply);
        SnapshotPins pins = Pins();
        if (c.pins) c.pins(pins);
        const SnapshotVerdict verdict = CheckSnapshot(reply, {}, pins);
        // EXPECT together with the case name lets the remaining rows run when one fails.
        EXPECT_EQ(verdict.Kind, c.expected) << c.name;
        if (c.expected == Action::Halt || c.expected == Action::Retry) {
            EXPECT_EQ(verdict.Message.Key(), c.message) << c.name;
        }
    }
}

// A missing reply never halts. Without an error the general key is shown, and with one the error's
// own key is passed on.
TEST_F(SnapshotCheck, ATransportFailureRetriesWithTheRequestsOwnText) {
    const SnapshotVerdict lost = CheckSnapshot(std::nullopt, {}, Pins());
    EXPECT_EQ(lost.Kind, Action::Retry);
    EXPECT_EQ(lost.Message.Key(), "api.request_failed");
    const SnapshotVerdict refused = CheckSnapshot(std::nullopt, ApiError("api.offline"), Pins());
    EXPECT_EQ(refused.Kind, Action::Retry);
    EXPECT_EQ(refused.Message.Key(), "api.offline");
}

TEST_F(SnapshotCheck, AnAcceptedSnapshotBringsItsSeatPositionTurnsAndPins) {
    const SnapshotVerdict verdict =
        CheckSnapshot(Reply([](MatchReply& r) { r.whiteReady = true; }), {}, Pins());
    ASSERT_EQ(verdict.Kind, Action::Accept);
    EXPECT_EQ(verdict.Status, MatchStatus::Active);
    // No snapshot is pinned as accepted, so the first one always counts as a change.
    EXPECT_TRUE(verdict.Changed);
    // The account is listed as White, so the seat is White and its readiness comes from
    // whiteReady.
    EXPECT_EQ(verdict.Seat, Player::White);
    EXPECT_TRUE(verdict.SeatReady);
    EXPECT_EQ(verdict.Commitment, std::string(64, 'a'));
    ASSERT_TRUE(verdict.State);
    EXPECT_EQ(verdict.State->Ply(), 0);
    EXPECT_EQ(verdict.Dice, Dice(5, 3));
    ASSERT_TRUE(verdict.Turns);
    EXPECT_FALSE(verdict.Turns->empty());

    // The same sequence again while connected: nothing new, and the position shown stays.
    const MatchReply shown = Reply();
    // The repeat is recognised by an equal sequence while connected. State and dice are pinned
    // too, because the verdict hands the shown position back and does not build it again.
    SnapshotPins pins = Pins();
    pins.Accepted = &shown;
    pins.Connected = true;
    pins.State = verdict.State;
    pins.Dice = verdict.Dice;
    const SnapshotVerdict again = CheckSnapshot(shown, {}, pins);
    ASSERT_EQ(again.Kind, Action::Accept);
    EXPECT_FALSE(again.Changed);
    EXPECT_EQ(again.State, verdict.State);
    // No legal turns are worked out for an unchanged snapshot, so a caller must keep the ones it
    // has.
    EXPECT_FALSE(again.Turns);
}

TEST_F(SnapshotCheck, ChecksPastTheCommitmentKeepTheirPinsEvenWhenALaterOneHalts) {
    SnapshotPins pins = Pins();
    // Fits neither seat, so the nonce check halts whichever seat the account holds.
    pins.OwnNonce = FairDice::NewNonce();
    // The seats are swapped before signing, so the signatures hold and the check gets as far as
    // the nonce.
    const SnapshotVerdict verdict = CheckSnapshot(Reply([](MatchReply& r) {
                                                      r.whiteId = Other;
                                                      r.blackId = Own;
                                                  }),
                                                  {}, pins);
    EXPECT_EQ(verdict.Kind, Action::Halt);
    // The commitment and the seat were settled before the halt and are still filled in, so a
    // halting verdict is not an empty one.
    EXPECT_EQ(verdict.Commitment, std::string(64, 'a'));
    EXPECT_EQ(verdict.Seat, Player::Black);
}

// The text must match exactly: "Active" with a capital is Other, like any unknown word. Only an
// empty or absent text gives None.
TEST(MatchStatusTest, EveryStatusTheBackendWritesIsReadOnce) {
    const std::map<std::string, MatchStatus> known = {
        {"preparing", MatchStatus::Preparing},
        {"active", MatchStatus::Active},
        {"paused_by_incident", MatchStatus::PausedByIncident},
        {"finished", MatchStatus::Finished},
        {"void", MatchStatus::Void},
        {"cancelled_before_start", MatchStatus::CancelledBeforeStart},
        {"", MatchStatus::None},
        {"Active", MatchStatus::Other},
        {"archived", MatchStatus::Other},
    };
    for (const auto& [text, status] : known) EXPECT_EQ(ParseMatchStatus(text), status) << text;
    EXPECT_EQ(ParseMatchStatus(std::nullopt), MatchStatus::None);
}

}  // namespace
}  // namespace velmo
