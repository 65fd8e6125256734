/*
 * Decides whether a fetched match snapshot may replace the one the session holds. CheckSnapshot
 * works from the reply and the pins, which carry what was accepted before, and returns a verdict
 * for the caller to act on. Its checks run in a fixed order and the first that fails settles the
 * outcome: stale replies are ignored, passing troubles are retried, and contradictions in
 * identity, signatures or position halt the session. The position is built only after the
 * signatures and pins have held.
 */
#include "sessions/snapshot_check.h"

#include <span>
#include <utility>

#include "localisation/l.h"
#include "rules/fair_dice.h"
#include "sessions/online_match_controller.h"

namespace velmo {

namespace {

using Action = SnapshotVerdict::Action;

SnapshotVerdict Verdict(Action kind, UiText message = {}) {
    SnapshotVerdict verdict;
    verdict.Kind = kind;
    verdict.Message = std::move(message);
    return verdict;
}

bool ValidDie(std::int32_t value) {
    return value >= 1 && value <= 6;
}

}  // namespace

// Missing or empty text gives None and an unknown word gives Other, so a status added by the
// server later is not mistaken for an active match.
MatchStatus ParseMatchStatus(const std::optional<std::string>& text) noexcept {
    if (!text || text->empty()) return MatchStatus::None;
    if (*text == "preparing") return MatchStatus::Preparing;
    if (*text == "active") return MatchStatus::Active;
    if (*text == "paused_by_incident") return MatchStatus::PausedByIncident;
    if (*text == "finished") return MatchStatus::Finished;
    if (*text == "void") return MatchStatus::Void;
    if (*text == "cancelled_before_start") return MatchStatus::CancelledBeforeStart;
    return MatchStatus::Other;
}

SnapshotVerdict CheckSnapshot(const std::optional<MatchReply>& reply, const ApiErrorText& error,
                              const SnapshotPins& pins) {
    // owner: a fetch that outlived its binding changes nothing.
    if (!pins.StillOwner) return Verdict(Action::Ignore);
    // transport
    if (!reply) return Verdict(Action::Retry, HasApiError(error) ? error : L::T("api.request_failed"));
    const MatchReply& next = *reply;
    const MatchStatus status = ParseMatchStatus(next.status);

    // identity
    if (next.id != pins.MatchId || (next.whiteId != pins.Account && next.blackId != pins.Account))
        return Verdict(Action::Halt, L::T("online.wrong_account"));
    // order
    if (pins.Accepted && next.sequence < pins.Accepted->sequence) return Verdict(Action::Ignore);
    // A snapshot with the accepted sequence still counts as changed after a lost connection, so
    // its position is built anew. With 12 accepted and the connection up, another 12 is unchanged.
    const bool changed = !pins.Accepted || !pins.Connected || next.sequence != pins.Accepted->sequence;
    // signatures
    {
        const RandomProof proof = OnlineMatchController::Proof(next);
        const auto key = pins.FairnessKey ? pins.FairnessKey(proof.SigningKeyId) : std::nullopt;
        // An active match must carry a valid start signature. In other states it may be absent,
        // but one that is present must hold.
        const bool needsStart = status == MatchStatus::Active || !proof.StartSignature.empty();
        const bool valid = key && FairDice::VerifyCommitment(proof, *key) &&
                           (!needsStart || FairDice::VerifyStart(proof, *key));
        if (!valid) return Verdict(Action::Halt, L::T("online.signature_failed"));
    }
    // commitment pin
    if (pins.Commitment && *pins.Commitment != next.commitment.value_or(""))
        return Verdict(Action::Halt, L::T("online.commitment_changed"));
    SnapshotVerdict verdict;
    verdict.Commitment = next.commitment.value_or("");
    // seat
    const Player seat = next.whiteId == pins.Account ? Player::White : Player::Black;
    verdict.Seat = seat;
    verdict.SeatReady = seat == Player::White ? next.whiteReady : next.blackReady;
    // Moves the verdict out, so each use has to return at once. Commitment and seat data gathered
    // so far travel along with the refusal.
    auto stop = [&verdict](Action kind, const char* key) {
        verdict.Kind = kind;
        verdict.Message = L::T(key);
        return std::move(verdict);
    };
    // nonce pin
    {
        const std::string seatNonce =
            (seat == Player::White ? next.whiteNonce : next.blackNonce).value_or("");
        // An empty nonce for the seat passes; only a different one contradicts the pin.
        if (pins.OwnNonce && !seatNonce.empty() && seatNonce != *pins.OwnNonce)
            return stop(Action::Halt, "online.nonce_mismatch");
    }
    // position present
    const bool fullBoard = next.position && next.position->HasFullBoard();
    if (status == MatchStatus::Active && !fullBoard) return stop(Action::Retry, "online.position_retry");
    // position valid; a match still being prepared shows no position of its own.
    verdict.State = pins.State;
    verdict.Dice = pins.Dice;
    // When nothing changed and a state is pinned, the pinned state and dice are carried over and
    // no legal turns are computed.
    if (fullBoard && status != MatchStatus::Preparing && (changed || !pins.State)) {
        const PositionReply& position = *next.position;
        auto made = GameState::TryCreatePosition(
            std::span<const std::int32_t>(*position.points), position.whiteOff, position.blackOff,
            static_cast<Player>(position.toMove), static_cast<Player>(position.firstPlayer),
            position.whiteTurns, position.blackTurns);
        if (!made) return stop(Action::Halt, "online.position_invalid");
        if (!next.dice || next.dice->size() != 2 || !ValidDie((*next.dice)[0]) || !ValidDie((*next.dice)[1]))
            return stop(Action::Halt, "online.position_invalid");
        verdict.State = std::move(*made);
        verdict.Dice = velmo::Dice((*next.dice)[0], (*next.dice)[1]);
        // A roll the rules cannot play from this position (a double for the opening turn) is as
        // invalid as a die out of range.
        if (status == MatchStatus::Active && !verdict.State->IsFinished()) {
            // A 3-3 at ply 0 halts the session, while the same roll at ply 1 goes on to the legal
            // turns.
            if (verdict.State->Ply() == 0 && verdict.Dice.IsDouble())
                return stop(Action::Halt, "online.position_invalid");
            verdict.Turns = RulesEngine::GetLegalTurns(verdict.State, verdict.Dice);
        }
    }
    // Status and Changed are filled in only on acceptance, so callers should not read them from
    // other verdicts.
    verdict.Kind = Action::Accept;
    verdict.Status = status;
    verdict.Changed = changed;
    return verdict;
}

}  // namespace velmo
