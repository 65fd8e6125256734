#pragma once
// The test backend's online matches: made with a dice commitment signed by the run's key, readied
// by both seats with their nonces (the start signature covers both), opened by the opening rolls,
// played by turns that the rules engine checks, timed by seat clocks, ended by the last checker off,
// a resignation or a timeout, and closed with the revealed seed and the final signature. Every
// change is one event of the match's log; a snapshot's sequence is its last event's.
//
// Not locked by itself: the backend calls it under its lock (see test_backend.h). Seats may be
// played by the store itself (the house opponent): such a seat is ready at once and plays as soon
// as it is to move. Refusals carry problem codes the client knows ("state_conflict",
// "not_your_turn", "match_not_active", "match_not_found").

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/dice_stream.h"
#include "rules/game_state.h"
#include "rules/random_proof.h"
#include "rules/types.h"
#include "services/api_records.h"
#include "services/meta_records.h"
#include "sessions/online_match_records.h"

namespace velmo::platform::crypto {
class TestSigningKey;
}

namespace velmo::backend {

// What a command route answers: 200 or a problem status with its code.
struct CommandOutcome {
    int status = 200;
    std::string code{};

    bool Ok() const { return status < 400; }
};

class MatchStore {
public:
    using NowMs = std::function<std::int64_t()>;
    // Called with every new event (its JSON text) of a match.
    using EventSink = std::function<void(const std::string& matchId, const std::string& message)>;
    // Picks the turn of a seat that the store plays itself.
    using SeatPlayer = std::function<TurnMove(const GameStatePtr& state, Dice dice)>;

    static constexpr std::int64_t DefaultSeatMilliseconds = 600000;
    static constexpr std::size_t EventPageSize = 256;

    // `now` gives the server's time in Unix milliseconds (default: the system clock).
    explicit MatchStore(const platform::crypto::TestSigningKey& key, NowMs now = {});
    ~MatchStore();
    MatchStore(const MatchStore&) = delete;
    MatchStore& operator=(const MatchStore&) = delete;

    // A new "preparing" match between two accounts; answers its id. Seats played by the store are
    // ready at once.
    std::string Create(const std::string& whiteId, const std::string& blackId, bool ranked = true,
                       std::int64_t seatMilliseconds = DefaultSeatMilliseconds);
    // The account's seat will be played by `player` in every match it sits in from now on.
    void SetSeatPlayer(const std::string& accountId, SeatPlayer player);
    void SetEventSink(EventSink sink) { eventSink = std::move(sink); }

    CommandOutcome Ready(const std::string& matchId, const std::string& accountId,
                         const ReadyRequest& request);
    CommandOutcome Turn(const std::string& matchId, const std::string& accountId, const TurnRequest& request);
    CommandOutcome Resign(const std::string& matchId, const std::string& accountId,
                          const ResignRequest& request);
    // Ends an active match as void (a server decision).
    bool Void(const std::string& matchId);
    // Stops an active match's clocks ("paused_by_incident") and starts them again.
    bool PauseByIncident(const std::string& matchId);
    bool ResumeFromIncident(const std::string& matchId);

    // The snapshot as a participant sees it; none for an unknown match or a stranger (404 / 403).
    CommandOutcome Access(const std::string& matchId, const std::string& accountId) const;
    std::optional<MatchReply> Snapshot(const std::string& matchId);
    // The events after `afterSequence`, ascending, at most EventPageSize.
    std::vector<MetaReplayEvent> EventsAfter(const std::string& matchId, std::int64_t afterSequence) const;
    // When a match was made and when it ended, in Unix milliseconds.
    struct Times {
        std::int64_t createdMs = 0;
        std::optional<std::int64_t> finishedMs{};
    };
    std::optional<Times> TimesOf(const std::string& matchId) const;
    // Every match's id, oldest first.
    const std::vector<std::string>& MatchIds() const { return order; }
    // The ids of the matches the account sits in, newest last.
    std::vector<std::string> MatchesOf(const std::string& accountId) const;

    // Ends every active match whose turn deadline has passed.
    void Tick();

    // For tests.
    std::int64_t Sequence(const std::string& matchId) const;
    GameStatePtr Position(const std::string& matchId) const;
    std::optional<Dice> CurrentDice(const std::string& matchId) const;
    std::string Status(const std::string& matchId) const;
    // How many commands with this id the match has applied (0 or 1).
    int AppliedCommands(const std::string& matchId, const std::string& commandId) const;
    // Appends an event as it stands, for tests that break the log on purpose.
    void AppendRawEvent(const std::string& matchId, MetaReplayEvent event);

    static PositionReply ToPositionReply(const GameState& state);

private:
    struct Match;

    Match* Find(const std::string& matchId);
    const Match* Find(const std::string& matchId) const;
    RandomProof ProofOf(const Match& match) const;
    void Append(Match& match, std::string kind, MetaReplayPayload payload);
    void MarkReady(Match& match, int seat, std::string nonce);
    void StartMatch(Match& match);
    // Rolls the next dice and announces the turn; passes forced turns on.
    void BeginTurn(Match& match, GameStatePtr next);
    void Finish(Match& match, std::optional<int> winner, std::string reason, std::string status = "finished");
    void ChargeClock(Match& match);
    void CheckDeadline(Match& match);
    void PlaySeats(Match& match);
    CommandOutcome Remember(Match& match, const std::string& commandId, CommandOutcome outcome);
    std::int64_t Now() const;

    const platform::crypto::TestSigningKey& key;
    NowMs now;
    std::string keyId;
    EventSink eventSink;
    std::map<std::string, SeatPlayer, std::less<>> seatPlayers;
    std::map<std::string, std::unique_ptr<Match>, std::less<>> matches;
    std::vector<std::string> order;
};

}  // namespace velmo::backend
