// The online session's snapshot fetch: every check in order, applying an accepted snapshot, and
// publishing board snapshots and presentations.

#include <algorithm>

#include "common/errors.h"
#include "common/iso8601.h"
#include "localisation/l.h"
#include "rules/fair_dice.h"
#include "rules/invalid_move_exception.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_awaited.h"
#include "sessions/online_match_controller.h"

namespace velmo {

using platform::NextFrame;
using platform::Routine;

// A fetch runs as a routine stepped by frames: it requests the bound match's snapshot, waits for
// the reply, passes it with the current pins to CheckSnapshot and acts on the verdict. For an
// accepted change the motion is worked out while state and dice still hold the old position; then
// state, dice and document are replaced together, and legal turns, presentation and status are
// derived from them and published. The generation taken at the start tells after each wait whether
// the result may still touch the session. Position and Proof convert reply records for the rules
// engine and the dice proof.
GameStatePtr OnlineMatchController::Position(const PositionReply& value) {
    // This has to come first, because points is dereferenced below without another test.
    if (!value.HasFullBoard()) throw InvalidOperationError("A position needs exactly 24 points.");
    const auto toMove = static_cast<Player>(value.toMove);
    const auto first = static_cast<Player>(value.firstPlayer);
    return GameState::CreatePosition(std::span<const std::int32_t>(*value.points), value.whiteOff,
                                     value.blackOff, toMove, first, value.whiteTurns, value.blackTurns);
}

// An absent text becomes an empty string, so code that reads the proof needs no separate case for
// a missing field.
RandomProof OnlineMatchController::Proof(const MatchReply& value) {
    RandomProof proof;
    proof.MatchId = value.id.value_or("");
    proof.WhiteId = value.whiteId.value_or("");
    proof.BlackId = value.blackId.value_or("");
    proof.RulesVersion = value.rulesVersion.value_or("");
    proof.RngVersion = value.rngVersion.value_or("");
    proof.Commitment = value.commitment.value_or("");
    proof.CommitmentSignature = value.commitmentSignature.value_or("");
    proof.SigningKeyId = value.signingKeyId.value_or("");
    proof.Status = value.status.value_or("");
    proof.WhiteNonce = value.whiteNonce.value_or("");
    proof.BlackNonce = value.blackNonce.value_or("");
    proof.StartSignature = value.startSignature.value_or("");
    proof.FinishReason = value.finishReason.value_or("");
    proof.RevealedSeed = value.revealedSeed.value_or("");
    proof.FinalSignature = value.finalSignature.value_or("");
    // A winner sent with any other status is left out, and the proof keeps its default.
    if (proof.Status == "finished") proof.Winner = value.winner;
    proof.FinalRngByteOffset = value.finalRngByteOffset;
    return proof;
}

// Publish comes last so that a listener to Changed already finds the session halted, disconnected
// and showing the message.
void OnlineMatchController::Halt(UiText message) {
    binding = Binding::Halted;
    connected = false;
    StopEvents();
    status = std::move(message);
    Publish();
}

// The new dice and player are read from the members, so state and dice must already hold the new
// position when this is called. The old board comes from `before`; without it the current one
// serves as the starting board too, and nothing appears to move.
std::shared_ptr<BoardPresentation> OnlineMatchController::NewPresentation(BoardPresentationKind kind,
                                                                          const BoardSnapshot* before,
                                                                          std::vector<BoardMoveStep> steps,
                                                                          bool roll) {
    auto made = std::make_shared<BoardPresentation>();
    made->SessionId = presentationSession;
    // Raised before it is stored: from 0 the next presentation gets 1, so two in a row differ even
    // when their contents are equal.
    made->Revision = ++presentationRevision;
    made->Kind = kind;
    if (before) {
        made->BeforePoints = before->Points;
        made->BeforeWhiteOff = before->WhiteOff;
        made->BeforeBlackOff = before->BlackOff;
        made->BeforeFirstDie = before->FirstDie;
        made->BeforeSecondDie = before->SecondDie;
    } else {
        if (state) {
            for (int i = 0; i < GameState::PointCount; ++i)
                made->BeforePoints[static_cast<std::size_t>(i)] = (*state)[i];
            made->BeforeWhiteOff = state->WhiteOff();
            made->BeforeBlackOff = state->BlackOff();
        } else {
            made->BeforePoints = BoardSnapshot::Initial().Points;
        }
        made->BeforeFirstDie = dice.First();
        made->BeforeSecondDie = dice.Second();
    }
    made->Steps = std::move(steps);
    made->RollDice = roll;
    made->FirstDie = dice.First();
    made->SecondDie = dice.Second();
    // At most one of the two fields names a player: an opening tells who starts, every other kind
    // tells who is to move in the new position. Without a state both are -1.
    if (kind == BoardPresentationKind::Opening) {
        made->RollingPlayer = -1;
        made->FirstPlayer = state ? static_cast<int>(state->FirstPlayer()) : -1;
    } else {
        made->RollingPlayer = state ? static_cast<int>(state->ToMove()) : -1;
        made->FirstPlayer = -1;
    }
    return made;
}

void OnlineMatchController::Publish() {
    if (!state) {
        auto initial = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
        initial->Status = Status();
        initial->Presentation = presentation;
        snapshot = std::move(initial);
        changed.Raise();
        return;
    }
    // The current presentation goes along with each publish, so one that changes only the status
    // or the input carries the earlier presentation again with its Revision unchanged.
    snapshot = turnDraft.Compose(presentation);
    changed.Raise();
}

// Takes the phase without testing it, so the caller must have found it Idle.
OnlineMatchController::FetchGuard::FetchGuard(OnlineMatchController& session, int owner)
    : session(session), owner(owner) {
    session.fetchPhase = FetchPhase::Fetching;
}

// If a fetch of generation 4 ends when the session is at 5, setting Idle here could let a second
// fetch start beside the one that generation 5 is running.
OnlineMatchController::FetchGuard::~FetchGuard() {
    // A newer binding has reset the phase itself; this fetch no longer owns it.
    if (session.generation == owner) session.fetchPhase = FetchPhase::Idle;
}

// Call this once the reply is there, so that StillOwner reflects the binding at that moment and
// not at the request. Accepted points into `document`, so the pins must be used up before the
// document is replaced.
SnapshotPins OnlineMatchController::Pins(int owner) const {
    SnapshotPins pins;
    pins.StillOwner = generation == owner && CurrentAccountId() == std::optional<std::string>(boundAccount);
    pins.Account = boundAccount;
    pins.MatchId = matchId;
    pins.Accepted = document ? &*document : nullptr;
    pins.Connected = connected;
    pins.Commitment = originalCommitment;
    pins.OwnNonce = ownNonce;
    pins.State = state;
    pins.Dice = dice;
    pins.FairnessKey = [client = api](const std::string& keyId) { return client->FairnessKeyFor(keyId); };
    return pins;
}

// The order decides: a pause or preparation outranks a turn awaiting its answer, and that outranks
// whose turn it is. The last line catches every remaining case, so callers rule out a finished
// match first.
UiText OnlineMatchController::SettledStatus() const {
    if (documentStatus == MatchStatus::PausedByIncident) return L::T("online.server_recovery");
    if (documentStatus == MatchStatus::Preparing) return L::T("online.waiting_ready");
    if (pending) return L::T("online.checking_turn");
    if (MayInput()) return L::T("online.your_turn");
    return L::T("online.opponent_turn");
}

Routine OnlineMatchController::Fetch() {
    // Returning before the guard exists matters: a guard built here would set the phase to Idle on
    // leaving, while the other fetch is still running.
    if (fetchPhase != FetchPhase::Idle) {
        resyncRequested = true;
        co_return;
    }
    const int owner = generation;
    // Releases the fetch on every way out, a stopped routine included.
    const FetchGuard guard(*this, owner);

    // The completion holds its own share of this object, so a reply that arrives after the routine
    // was stopped still has somewhere to write.
    auto reply = std::make_shared<Awaited<MatchReply>>();
    api->Send<MatchReply>("GET", "/matches/" + *matchId + "/snapshot", std::nullopt,
                          [reply](std::optional<MatchReply> value, ApiErrorText error) {
                              reply->Complete(std::move(value), std::move(error));
                          });
    while (!reply->done) co_await NextFrame{};
    // Taken before the motion read, which may wait for frames. If that read takes 2 seconds, an
    // anchor taken after it would put the estimated server time 2 seconds behind.
    const double received = Now();

    SnapshotVerdict verdict = CheckSnapshot(reply->value, reply->error, Pins(owner));
    // The commitment and the seat are stored before the verdict's kind is looked at, so they are
    // kept even if the snapshot itself is not applied.
    if (verdict.Commitment) {
        originalCommitment = *verdict.Commitment;
        services.Preferences->SetString(CommitmentKey(), *originalCommitment);
    }
    if (verdict.Seat) {
        ownPlayer = *verdict.Seat;
        // Only ever set here: a seat not yet shown as ready does not undo a ready mark already
        // made.
        if (verdict.SeatReady) readySent = true;
    }
    switch (verdict.Kind) {
        case SnapshotVerdict::Action::Ignore:
            co_return;
        case SnapshotVerdict::Action::Halt:
            Halt(std::move(verdict.Message));
            co_return;
        case SnapshotVerdict::Action::Retry:
            status = std::move(verdict.Message);
            connected = false;
            // Outlasts the reconnection: an unchanged snapshot sets `connected` again but leaves
            // this mark, so the next changed one is still shown without replayed motion.
            resetPresentation = true;
            Publish();
            co_return;
        case SnapshotVerdict::Action::Accept:
            break;
    }
    MatchReply next = std::move(*reply->value);
    const bool isChanged = verdict.Changed;
    const GameStatePtr nextState = verdict.State;
    const velmo::Dice nextDice = verdict.Dice;
    const TurnListPtr nextTurns = verdict.Turns;
    // 13. what was shown before
    const std::optional<MatchReply> oldDocument = document;
    const MatchStatus oldStatus = documentStatus;
    const GameStatePtr oldState = state;
    const velmo::Dice oldDice = dice;
    // Kept before the publish below replaces it, since the motion has to start from the board that
    // was on display.
    const BoardSnapshotPtr before = snapshot;
    std::vector<BoardMoveStep> motion;
    std::vector<BoardPassNotice> passes;
    bool rolled = false;
    bool hasMotion = false;
    // 14. motion
    if (isChanged) {
        fetchPhase = FetchPhase::Applying;
        Publish();
        // Going from sequence 40 to 43 gives 3, and the events after 40 through 43 are read. From
        // 40 to 105 gives 65, above the limit of 64, so no log is read. A first snapshot gives 0
        // and is not replayed either.
        const std::int64_t gap = oldDocument ? next.sequence - oldDocument->sequence : 0;
        if (connected && !resetPresentation && oldDocument && oldState && nextState && gap > 0 &&
            gap <= MaxMotionGap) {
            auto page = std::make_shared<std::optional<std::vector<MetaReplayEvent>>>();
            co_await ReadMotionEvents(oldDocument->sequence, page);
            // The binding or the account may have changed during the wait. Nothing of the new
            // snapshot has been applied yet, so leaving here keeps the old position whole.
            if (generation != owner || CurrentAccountId() != std::optional<std::string>(boundAccount))
                co_return;
            hasMotion = TryMotion(*page ? &**page : nullptr, oldDocument->sequence, next.sequence, oldState,
                                  oldDice, before.get(), nextState, nextDice, motion, rolled, passes);
        }
    }
    // 15. apply
    if (!oldDocument || next.sequence != oldDocument->sequence) {
        turnDraft.Clear();
        turnDraft.ClearChoices();
        if (pending && pending->expectedSequence < next.sequence) pending.reset();
    }
    std::optional<ApiErrorText> refusal;
    // Runs after the step above: if the match has moved on, the pending turn is already gone and
    // the refusal text is discarded unseen. Either way, one accepted snapshot settles it.
    if (pendingRefusal) {
        // A refused turn is dropped once the match is seen unmoved: the draft stays for another try.
        if (pending && next.sequence == pending->expectedSequence) {
            pending.reset();
            refusal = pendingRefusal;
        }
        pendingRefusal.reset();
    }
    state = nextState;
    dice = nextDice;
    document = std::move(next);
    documentStatus = verdict.Status;
    // Input waits while a snapshot is being applied, so the phase must change before MayInput is
    // asked below.
    fetchPhase = FetchPhase::Fetching;
    // Has to be read before the next line overwrites the old value.
    const bool relinked = !connected;
    connected = true;
    if (documentStatus == MatchStatus::Active || documentStatus == MatchStatus::PausedByIncident ||
        documentStatus == MatchStatus::Finished || !document->startSignature.value_or("").empty())
        seenStarted = true;
    deadlineMilliseconds = Iso8601::TryParseUnixMs(document->deadline.value_or(""));
    // The newest pass replaces the notice. Without motion it survives only if the ply is the same:
    // a repeat of ply 7 keeps it, a jump from 7 to 9 clears it.
    if (hasMotion && !passes.empty()) {
        lastForcedPass = passes.back();
    } else if (!hasMotion && !(oldState && state && oldState->Ply() == state->Ply())) {
        lastForcedPass.reset();
    }
    // If the text does not parse, both anchors keep their earlier values, so they always stem from
    // the same reply.
    if (auto serverTime = Iso8601::TryParseUnixMs(document->serverTime.value_or(""))) {
        serverAnchor = static_cast<double>(*serverTime);
        monotonicAnchor = received;
    }
    if (!isChanged && !refusal && !IsFinished() &&
        (relinked || !snapshot || snapshot->InputEnabled != MayInput())) {
        // The same snapshot again after the link broke and came back: what the board allows and
        // the status line were last published while the link was down, so both are shown anew. Without this the board kept refusing every gesture of the player's turn until the
        // opponent's next move, which never came before the clock ran out.
        status = SettledStatus();
        Publish();
    }
    // A refused turn enters here even with an unchanged snapshot, so that the board and the reason
    // are published again.
    if (isChanged || refusal) {
        const MatchStatus current = documentStatus;
        // Turns exist only in an active, undecided position with dice thrown. Those found by the
        // check are reused, and the engine is asked only when it supplied none.
        if (current == MatchStatus::Active && state && !state->IsFinished() && dice.First() >= 1)
            legalTurns = nextTurns ? nextTurns : RulesEngine::GetLegalTurns(state, dice);
        else
            legalTurns.reset();
        std::shared_ptr<BoardPresentation> made;
        // The opening roll is shown only at ply 0, on the first snapshot or on the step from
        // Preparing to Active. A later snapshot of the same position does not repeat it.
        const bool opening = allowOpening && state && state->Ply() == 0 && current == MatchStatus::Active &&
                             (!oldDocument || oldStatus == MatchStatus::Preparing);
        if (opening) {
            made = NewPresentation(BoardPresentationKind::Opening, nullptr, {}, true);
        } else if (hasMotion) {
            // A replay without checker steps, such as a mere roll, is shown as dice only.
            const auto kind = motion.empty() ? BoardPresentationKind::Dice : BoardPresentationKind::Moves;
            made = NewPresentation(kind, before.get(), motion, rolled);
        } else {
            made = NewPresentation(BoardPresentationKind::Reset, nullptr, {}, false);
        }
        made->ForcedPasses = passes;
        presentation = made;
        if (current != MatchStatus::Preparing) allowOpening = false;
        resetPresentation = false;
        // The result outranks a refusal, so a turn refused as the match ends does not hide the
        // outcome.
        if (IsFinished()) {
            if (current == MatchStatus::Finished)
                status = L::T(document->winner == static_cast<int>(ownPlayer) ? "online.won" : "online.lost");
            else
                status = L::T("online.void");
        } else if (refusal) {
            status = *refusal;
        } else {
            status = SettledStatus();
        }
        Publish();
    }
    // Reached for unchanged snapshots too, but not for ignored, failed or dropped ones, which have
    // returned above.
    if (events) events->AcknowledgeSnapshot(document->sequence);
}

}  // namespace velmo
