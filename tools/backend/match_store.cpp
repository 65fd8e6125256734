/*
 * Runs matches in memory, from "preparing" through "active" to "finished" or "void", with
 * "paused_by_incident" as a detour. Create commits to a secret dice seed, two Ready calls add the
 * players' nonces and start the game, and each accepted turn goes through BeginTurn, which rolls
 * for the next mover, and PlaySeats, which moves for accounts with an automatic player. Changes
 * are logged as numbered events, and clients name the last number they saw to prove their view is
 * current. Clocks are settled only when a call looks at them, through CheckDeadline.
 */
#include "backend/match_store.h"

#include <algorithm>
#include <array>
#include <chrono>

#include "common/errors.h"
#include "common/iso8601.h"
#include "platform/core/guid.h"
#include "platform/crypto/secure_memory.h"
#include "platform/crypto/secure_random.h"
#include "rules/fair_dice.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"
#include "services/wire_json.h"
#include "support/test_signing_key.h"

namespace velmo::backend {

// Seat indexes run through the whole struct: 0 is White and 1 is Black. The code casts Player
// straight to such an index, so the enum values must agree with it.
struct MatchStore::Match {
    std::string id;
    std::array<std::string, 2> seats;  // account ids, White then Black
    std::array<std::string, 2> nonces;
    std::array<bool, 2> ready{};
    // Lowered when a turn is charged, not while it runs. During a turn the true time left is this
    // value minus the time since `turnStartMs`.
    std::array<std::int64_t, 2> remainingMs{};
    bool ranked = true;
    std::string status = "preparing";
    std::array<std::uint8_t, 32> seed{};
    std::string commitment;
    std::string commitmentSignature;
    std::string startSignature;
    std::string finishReason;
    std::optional<int> winner;
    std::string revealedSeed;
    std::string finalSignature;
    std::int64_t finalOffset = 0;
    std::unique_ptr<DiceStream> dice;
    GameStatePtr state;
    std::optional<Dice> roll;
    std::int64_t turnStartMs = 0;
    std::int64_t createdMs = 0;
    std::optional<std::int64_t> finishedMs;
    std::vector<MetaReplayEvent> events;
    // Accepted commands by their id, shared by both players and all command kinds. A repeated id
    // gets the stored outcome and changes nothing.
    std::map<std::string, CommandOutcome, std::less<>> commands;

    // The seed determines the dice, so it is wiped from memory along with the match.
    ~Match() { platform::crypto::SecureCleanse(seed); }

    int SeatOf(const std::string& account) const {
        if (account == seats[0]) return 0;
        if (account == seats[1]) return 1;
        return -1;
    }
    // Follows the last event rather than counting them: after a raw event numbered 10, the next
    // appended one is 11.
    std::int64_t Sequence() const { return events.empty() ? 0 : events.back().sequence; }
};

namespace {

// Uses the system clock because these times are also sent to clients as dates.
std::int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

CommandOutcome Refused(int status, std::string code) {
    return CommandOutcome{status, std::move(code)};
}

}  // namespace

MatchStore::MatchStore(const platform::crypto::TestSigningKey& key, NowMs now)
    : key(key), now(now ? std::move(now) : NowMs(SystemNowMs)) {
    keyId = FairDice::PublicKeyId(key.PublicKeyPem()).value_or("");
}

// Defined here because destroying the owned matches needs the full Match type, which only this
// file has.
MatchStore::~MatchStore() = default;

std::int64_t MatchStore::Now() const {
    return now();
}

MatchStore::Match* MatchStore::Find(const std::string& matchId) {
    auto found = matches.find(matchId);
    return found == matches.end() ? nullptr : found->second.get();
}

const MatchStore::Match* MatchStore::Find(const std::string& matchId) const {
    auto found = matches.find(matchId);
    return found == matches.end() ? nullptr : found->second.get();
}

PositionReply MatchStore::ToPositionReply(const GameState& state) {
    PositionReply position;
    std::vector<std::int32_t> points(GameState::PointCount);
    for (int i = 0; i < GameState::PointCount; ++i) points[static_cast<std::size_t>(i)] = state[i];
    position.points = std::move(points);
    position.whiteOff = state.WhiteOff();
    position.blackOff = state.BlackOff();
    position.toMove = static_cast<std::int32_t>(state.ToMove());
    position.firstPlayer = static_cast<std::int32_t>(state.FirstPlayer());
    position.whiteTurns = state.WhiteTurns();
    position.blackTurns = state.BlackTurns();
    return position;
}

// Copies whatever the match holds at this moment, and stages not reached yet stay empty. A caller
// that signs must therefore first set the match fields its payload covers, or patch the returned
// proof as Create and StartMatch do.
RandomProof MatchStore::ProofOf(const Match& match) const {
    RandomProof proof;
    proof.MatchId = match.id;
    proof.WhiteId = match.seats[0];
    proof.BlackId = match.seats[1];
    proof.Commitment = match.commitment;
    proof.CommitmentSignature = match.commitmentSignature;
    proof.SigningKeyId = keyId;
    proof.WhiteNonce = match.nonces[0];
    proof.BlackNonce = match.nonces[1];
    proof.StartSignature = match.startSignature;
    proof.Status = match.status;
    proof.FinishReason = match.finishReason;
    proof.RevealedSeed = match.revealedSeed;
    proof.FinalSignature = match.finalSignature;
    if (match.status == "finished") proof.Winner = match.winner;
    proof.FinalRngByteOffset = match.finalOffset;
    return proof;
}

std::string MatchStore::Create(const std::string& whiteId, const std::string& blackId, bool ranked,
                               std::int64_t seatMilliseconds) {
    auto match = std::make_unique<Match>();
    match->id = platform::Guid::NewV4().ToString();
    match->seats = {whiteId, blackId};
    match->ranked = ranked;
    match->createdMs = Now();
    match->remainingMs = {seatMilliseconds, seatMilliseconds};
    // The seed is fixed and committed to before either nonce is known, so neither side can choose
    // its part after seeing the other's.
    platform::crypto::FillRandom(match->seed);
    RandomProof proof = ProofOf(*match);
    match->commitment = FairDice::ComputeCommitment(proof, match->seed);
    proof.Commitment = match->commitment;
    match->commitmentSignature = key.SignBase64(FairDice::CommitmentPayload(proof));

    const std::string id = match->id;
    // The map owns the match through a pointer, so this reference stays valid after the move.
    Match& added = *match;
    matches.emplace(id, std::move(match));
    order.push_back(id);
    Append(added, "created", {});
    // Runs last because marking ready logs events and may start the match, which must already be
    // stored with "created" as its first event. If both seats have automatic players, the whole
    // game is played before Create returns.
    for (int seat = 0; seat < 2; ++seat)
        if (seatPlayers.contains(added.seats[static_cast<std::size_t>(seat)]))
            MarkReady(added, seat, FairDice::NewNonce());
    return id;
}

// Does not move a match already waiting on this account; the player is used the next time
// PlaySeats runs. In later matches Create also marks the seat ready.
void MatchStore::SetSeatPlayer(const std::string& accountId, SeatPlayer player) {
    seatPlayers[accountId] = std::move(player);
}

void MatchStore::Append(Match& match, std::string kind, MetaReplayPayload payload) {
    MetaReplayEvent event;
    event.sequence = match.Sequence() + 1;
    event.kind = std::move(kind);
    event.payload = std::move(payload);
    match.events.push_back(event);
    if (eventSink) eventSink(match.id, ToJson(event));
}

// Keeps the sequence the caller chose, gaps and repeats included, and ignores an unknown match.
void MatchStore::AppendRawEvent(const std::string& matchId, MetaReplayEvent event) {
    if (auto* match = Find(matchId)) {
        match->events.push_back(event);
        if (eventSink) eventSink(match->id, ToJson(event));
    }
}

// The seat must not be ready yet, which Ready checks first. The second seat to get here starts the
// match within the same call, so both "ready" events come before the first "opening_roll".
void MatchStore::MarkReady(Match& match, int seat, std::string nonce) {
    const auto s = static_cast<std::size_t>(seat);
    match.nonces[s] = std::move(nonce);
    match.ready[s] = true;
    MetaReplayPayload payload;
    payload.player = seat;
    Append(match, "ready", payload);
    if (match.ready[0] && match.ready[1]) StartMatch(match);
}

// Needs both nonces in place. The start signature is put into the proof before the dice stream is
// created from it, and anyone recomputing the stream must follow the same order.
void MatchStore::StartMatch(Match& match) {
    RandomProof proof = ProofOf(match);
    match.startSignature = key.SignBase64(FairDice::StartPayload(proof));
    proof.StartSignature = match.startSignature;
    match.dice = std::make_unique<DiceStream>(FairDice::CreateStream(proof, match.seed));
    int white = 0;
    int black = 0;
    // Each attempt is logged, ties too, since they consume dice from the stream. A 4-4 is rolled
    // again; a following 5-2 makes White the first mover with 5 and 2 to play, while 2-5 would
    // give Black the move.
    do {
        white = match.dice->NextDie();
        black = match.dice->NextDie();
        MetaReplayPayload payload;
        payload.dice = std::vector<std::int32_t>{white, black};
        Append(match, "opening_roll", payload);
    } while (white == black);
    match.state = GameState::CreateInitial(white > black ? Player::White : Player::Black);
    match.roll = Dice(white, black);
    match.status = "active";
    match.turnStartMs = Now();
    MetaReplayPayload started;
    started.position = ToPositionReply(*match.state);
    started.dice = std::vector<std::int32_t>{white, black};  // the first mover's roll, as replays read it
    Append(match, "started", started);
    // The opening roll is the first mover's roll; a mover who cannot play it passes at once.
    auto turns = RulesEngine::GetLegalTurns(match.state, *match.roll);
    // A lone pass among the legal turns means nothing can be played. Passing here spares the
    // client a pointless command and costs no clock time, because BeginTurn restarts the turn
    // timer.
    if (turns->size() == 1 && (*turns)[0].IsPass()) {
        MetaReplayPayload pass;
        pass.player = static_cast<std::int32_t>(match.state->ToMove());
        Append(match, "forced_pass", pass);
        BeginTurn(match, RulesEngine::ApplyTurn(match.state, *match.roll, TurnMove::Pass()));
        return;
    }
    PlaySeats(match);
}

// Takes the position after a turn and loops until someone has a real choice or the game ends. If
// the next mover is blocked, the log reads "turn_started", "forced_pass", "turn_started" without
// any request in between.
void MatchStore::BeginTurn(Match& match, GameStatePtr next) {
    while (true) {
        match.state = std::move(next);
        // Checked before rolling, so no dice are drawn after the winning turn and the final stream
        // offset stops at the last roll used.
        if (match.state->IsFinished()) {
            const auto& result = *match.state->Result();
            Finish(match, static_cast<int>(result.Winner()),
                   result.Kind() == GameResultKind::Mars ? "mars" : "oin");
            return;
        }
        const int first = match.dice->NextDie();
        const int second = match.dice->NextDie();
        match.roll = Dice(first, second);
        match.turnStartMs = Now();
        MetaReplayPayload started;
        started.position = ToPositionReply(*match.state);
        started.dice = std::vector<std::int32_t>{first, second};
        Append(match, "turn_started", started);
        auto turns = RulesEngine::GetLegalTurns(match.state, *match.roll);
        if (!(turns->size() == 1 && (*turns)[0].IsPass())) break;
        MetaReplayPayload pass;
        pass.player = static_cast<std::int32_t>(match.state->ToMove());
        Append(match, "forced_pass", pass);
        next = RulesEngine::ApplyTurn(match.state, *match.roll, TurnMove::Pass());
    }
    PlaySeats(match);
}

// Plays for automatic seats until the mover has no such player or the match stops being active.
// BeginTurn calls back into this method, so when it returns one of those already holds and the
// loop ends.
void MatchStore::PlaySeats(Match& match) {
    while (match.status == "active") {
        const auto mover = static_cast<std::size_t>(match.state->ToMove());
        auto player = seatPlayers.find(match.seats[mover]);
        if (player == seatPlayers.end()) return;
        // The player runs inside this call, and the time it takes is charged to its own clock
        // below. It must return a legal turn, since a rejection by ApplyTurn is passed on to the
        // caller.
        TurnMove turn = player->second(match.state, *match.roll);
        ChargeClock(match);
        MetaReplayPayload payload;
        payload.player = static_cast<std::int32_t>(mover);
        std::vector<MetaStep> steps;
        for (const auto& step : turn.Steps()) steps.push_back(MetaStep{step.From(), step.To(), step.Die()});
        payload.steps = std::move(steps);
        auto next = RulesEngine::ApplyTurn(match.state, *match.roll, turn);
        Append(match, "turn", payload);
        BeginTurn(match, std::move(next));
    }
}

// Must run once per turn, before the state moves on: it reads the mover from the current state and
// does not restart the timer. With 60000 ms left and 8000 spent, 52000 remain. A clock that steps
// backwards counts as 0 spent.
void MatchStore::ChargeClock(Match& match) {
    const auto mover = static_cast<std::size_t>(match.state->ToMove());
    const std::int64_t spent = std::max<std::int64_t>(0, Now() - match.turnStartMs);
    match.remainingMs[mover] = std::max<std::int64_t>(0, match.remainingMs[mover] - spent);
}

// The order matters: status, winner, reason, seed and offset are set first because the final
// signature is made from ProofOf, which reads them. The seed becomes public here, so others can
// check the dice against the commitment. The closing event comes last, when a reader of the log
// can already fetch the finished data.
void MatchStore::Finish(Match& match, std::optional<int> winner, std::string reason, std::string status) {
    match.status = std::move(status);
    match.finishedMs = Now();
    match.winner = match.status == "finished" ? winner : std::nullopt;
    match.finishReason = std::move(reason);
    match.revealedSeed = FairDice::Hex(match.seed);
    match.finalOffset = match.dice ? match.dice->ByteOffset() : 0;
    match.finalSignature = key.SignBase64(FairDice::FinalPayload(ProofOf(match)));
    MetaReplayPayload payload;
    if (match.state) payload.position = ToPositionReply(*match.state);
    Append(match, match.status == "finished" ? "finished" : "void", payload);
}

// Ends an overrun turn as a loss for the mover. A turn begun at 1000 with 5000 ms left is still
// open at 5999 and lost at 6000.
void MatchStore::CheckDeadline(Match& match) {
    if (match.status != "active") return;
    const auto mover = static_cast<std::size_t>(match.state->ToMove());
    if (Now() < match.turnStartMs + match.remainingMs[mover]) return;
    match.remainingMs[mover] = 0;
    Finish(match, 1 - static_cast<int>(mover), "timeout");
}

// Settles the clocks of all matches at once, for readers such as EventsAfter that are const and
// cannot do it themselves.
void MatchStore::Tick() {
    for (auto& [id, match] : matches) CheckDeadline(*match);
}

// Only successes are kept, so a refused command may be sent again under the same id and is judged
// afresh.
CommandOutcome MatchStore::Remember(Match& match, const std::string& commandId, CommandOutcome outcome) {
    if (outcome.Ok()) match.commands[commandId] = outcome;
    return outcome;
}

CommandOutcome MatchStore::Access(const std::string& matchId, const std::string& accountId) const {
    const Match* match = Find(matchId);
    if (!match) return Refused(404, "match_not_found");
    if (match->SeatOf(accountId) < 0) return Refused(403, "not_participant");
    return {};
}

CommandOutcome MatchStore::Ready(const std::string& matchId, const std::string& accountId,
                                 const ReadyRequest& request) {
    Match* match = Find(matchId);
    if (!match) return Refused(404, "match_not_found");
    const int seat = match->SeatOf(accountId);
    if (seat < 0) return Refused(403, "not_participant");
    if (!request.commandId || !platform::Guid::IsCanonicalNonZero(*request.commandId) || !request.nonce ||
        !FairDice::ValidNonce(*request.nonce))
        return Refused(400, "invalid_request");
    // Looked up before the state checks, so a retry after a lost reply succeeds even though the
    // match has moved on since.
    if (auto known = match->commands.find(*request.commandId); known != match->commands.end())
        return known->second;
    // The client must repeat the commitment it was shown, which ties its nonce to that seed.
    if (!request.commitment || *request.commitment != match->commitment)
        return Refused(409, "state_conflict");
    const auto s = static_cast<std::size_t>(seat);
    // A nonce cannot be replaced once given. The same nonce under a new command id is accepted,
    // even after the match has started, because this test comes before the status check.
    if (match->ready[s]) {
        if (match->nonces[s] != *request.nonce) return Refused(409, "state_conflict");
        return Remember(*match, *request.commandId, {});
    }
    if (match->status != "preparing") return Refused(409, "state_conflict");
    MarkReady(*match, seat, *request.nonce);
    return Remember(*match, *request.commandId, {});
}

CommandOutcome MatchStore::Turn(const std::string& matchId, const std::string& accountId,
                                const TurnRequest& request) {
    Match* match = Find(matchId);
    if (!match) return Refused(404, "match_not_found");
    const int seat = match->SeatOf(accountId);
    if (seat < 0) return Refused(403, "not_participant");
    if (!request.commandId || !platform::Guid::IsCanonicalNonZero(*request.commandId) || !request.steps)
        return Refused(400, "invalid_request");
    if (auto known = match->commands.find(*request.commandId); known != match->commands.end())
        return known->second;
    // Comes before the status check, so a turn sent after the time ran out first ends the match
    // and then gets "match_not_active".
    CheckDeadline(*match);
    if (match->status != "active") return Refused(409, "match_not_active");
    if (static_cast<int>(match->state->ToMove()) != seat) return Refused(409, "not_your_turn");
    // Guards against acting on an old view: with the log at 12, a request that expects 11 is
    // refused.
    if (request.expectedSequence != match->Sequence()) return Refused(409, "state_conflict");
    std::vector<CheckerMove> steps;
    GameStatePtr next;
    // Clock, log and position are still untouched here, so a rejected turn leaves the match as it
    // was and the player may try another.
    try {
        for (const auto& step : *request.steps) steps.emplace_back(step.from, step.to, step.die);
        if (steps.size() > 4) return Refused(422, "state_conflict");
        next = RulesEngine::ApplyTurn(match->state, *match->roll, TurnMove(steps));
    } catch (const InvalidMoveException&) {
        return Refused(422, "state_conflict");
    } catch (const ArgumentError&) {
        return Refused(422, "state_conflict");
    }
    ChargeClock(*match);
    MetaReplayPayload payload;
    payload.player = seat;
    std::vector<MetaStep> wireSteps;
    for (const auto& step : steps) wireSteps.push_back(MetaStep{step.From(), step.To(), step.Die()});
    payload.steps = std::move(wireSteps);
    Append(*match, "turn", payload);
    // Recorded before BeginTurn, which may play automatic turns or finish the match. The "turn"
    // event likewise comes first, so the log shows the move before the roll that follows it.
    auto outcome = Remember(*match, *request.commandId, {});
    BeginTurn(*match, std::move(next));
    return outcome;
}

// Allowed on either player's turn, unlike Turn. The clock charge still goes to the mover, who need
// not be the one resigning.
CommandOutcome MatchStore::Resign(const std::string& matchId, const std::string& accountId,
                                  const ResignRequest& request) {
    Match* match = Find(matchId);
    if (!match) return Refused(404, "match_not_found");
    const int seat = match->SeatOf(accountId);
    if (seat < 0) return Refused(403, "not_participant");
    if (!request.commandId || !platform::Guid::IsCanonicalNonZero(*request.commandId))
        return Refused(400, "invalid_request");
    if (auto known = match->commands.find(*request.commandId); known != match->commands.end())
        return known->second;
    CheckDeadline(*match);
    if (match->status != "active") return Refused(409, "match_not_active");
    if (request.expectedSequence != match->Sequence()) return Refused(409, "state_conflict");
    auto outcome = Remember(*match, *request.commandId, {});
    ChargeClock(*match);
    Finish(*match, 1 - seat, "resign");
    return outcome;
}

// Works only on an active match and returns false for one being prepared, paused or ended. No
// winner is set, and the clocks are not charged.
bool MatchStore::Void(const std::string& matchId) {
    Match* match = Find(matchId);
    if (!match || match->status != "active") return false;
    Finish(*match, std::nullopt, "void", "void");
    return true;
}

bool MatchStore::PauseByIncident(const std::string& matchId) {
    Match* match = Find(matchId);
    if (!match || match->status != "active") return false;
    // Charges the time used so far, and resuming restarts the timer, so the pause itself is free:
    // 10 seconds into a turn with 60 left, the player resumes with 50 however long the break. The
    // roll stays the same.
    ChargeClock(*match);
    match->status = "paused_by_incident";
    MetaReplayPayload payload;
    payload.position = ToPositionReply(*match->state);
    Append(*match, "paused", payload);
    return true;
}

bool MatchStore::ResumeFromIncident(const std::string& matchId) {
    Match* match = Find(matchId);
    if (!match || match->status != "paused_by_incident") return false;
    match->status = "active";
    match->turnStartMs = Now();
    MetaReplayPayload payload;
    payload.position = ToPositionReply(*match->state);
    Append(*match, "resumed", payload);
    // Covers a mover whose automatic player was registered during the pause.
    PlaySeats(*match);
    return true;
}

// Not const, because reading may end an overrun match first. The remaining times leave out the
// running turn; a client counts down from `deadline` against `serverTime` instead.
std::optional<MatchReply> MatchStore::Snapshot(const std::string& matchId) {
    Match* match = Find(matchId);
    if (!match) return std::nullopt;
    CheckDeadline(*match);
    MatchReply reply;
    reply.id = match->id;
    reply.whiteId = match->seats[0];
    reply.blackId = match->seats[1];
    reply.status = match->status;
    reply.rulesVersion = std::string(GameState::RulesetVersion);
    reply.rngVersion = std::string("velmo-rng-1");
    reply.serverTime = Iso8601::FormatRoundTrip(Now());
    reply.commitment = match->commitment;
    reply.commitmentSignature = match->commitmentSignature;
    reply.signingKeyId = keyId;
    if (match->ready[0]) reply.whiteNonce = match->nonces[0];
    if (match->ready[1]) reply.blackNonce = match->nonces[1];
    if (!match->startSignature.empty()) reply.startSignature = match->startSignature;
    reply.sequence = match->Sequence();
    reply.whiteRemainingMs = match->remainingMs[0];
    reply.blackRemainingMs = match->remainingMs[1];
    reply.whiteReady = match->ready[0];
    reply.blackReady = match->ready[1];
    reply.ranked = match->ranked;
    if (match->state) {
        reply.position = ToPositionReply(*match->state);
        // The roll is set together with the state in StartMatch, so it exists here. After the end
        // it still shows the last roll.
        reply.dice = std::vector<std::int32_t>{match->roll->First(), match->roll->Second()};
    }
    if (match->status == "active") {
        const auto mover = static_cast<std::size_t>(match->state->ToMove());
        reply.deadline = Iso8601::FormatRoundTrip(match->turnStartMs + match->remainingMs[mover]);
    }
    // The seed is held back until the match is over, since with it and the nonces the coming dice
    // could be computed.
    if (match->status == "finished" || match->status == "void") {
        reply.finishReason = match->finishReason;
        reply.revealedSeed = match->revealedSeed;
        reply.finalSignature = match->finalSignature;
        reply.finalRngByteOffset = match->finalOffset;
        if (match->winner) reply.winner = *match->winner;
    }
    return reply;
}

std::vector<MetaReplayEvent> MatchStore::EventsAfter(const std::string& matchId,
                                                     std::int64_t afterSequence) const {
    std::vector<MetaReplayEvent> out;
    const Match* match = Find(matchId);
    if (!match) return out;
    for (const auto& event : match->events) {
        if (event.sequence <= afterSequence) continue;
        out.push_back(event);
        // A full page may not be the end of the log; the caller asks again with the last sequence
        // it received.
        if (out.size() >= EventPageSize) break;
    }
    return out;
}

// Walks `order` to list the oldest match first, since the ids are random and say nothing about
// age. Create fills both containers, so Find does not return null here.
std::vector<std::string> MatchStore::MatchesOf(const std::string& accountId) const {
    std::vector<std::string> out;
    for (const auto& id : order)
        if (Find(id)->SeatOf(accountId) >= 0) out.push_back(id);
    return out;
}

std::int64_t MatchStore::Sequence(const std::string& matchId) const {
    const Match* match = Find(matchId);
    return match ? match->Sequence() : 0;
}

GameStatePtr MatchStore::Position(const std::string& matchId) const {
    const Match* match = Find(matchId);
    return match ? match->state : nullptr;
}

std::optional<Dice> MatchStore::CurrentDice(const std::string& matchId) const {
    const Match* match = Find(matchId);
    return match ? match->roll : std::nullopt;
}

// Gives an empty string for an unknown match. It does not check the clock, so an overrun match
// reads "active" until Tick or another call settles it.
std::string MatchStore::Status(const std::string& matchId) const {
    const Match* match = Find(matchId);
    return match ? match->status : std::string();
}

// Returns 1 for an accepted command and 0 for a refused or unknown one; repeats do not raise it.
int MatchStore::AppliedCommands(const std::string& matchId, const std::string& commandId) const {
    const Match* match = Find(matchId);
    return match && match->commands.contains(commandId) ? 1 : 0;
}

}  // namespace velmo::backend

namespace velmo::backend {

// The finish time is absent until Finish runs, and a void match has one too.
std::optional<MatchStore::Times> MatchStore::TimesOf(const std::string& matchId) const {
    const Match* match = Find(matchId);
    if (!match) return std::nullopt;
    return Times{match->createdMs, match->finishedMs};
}

}  // namespace velmo::backend
