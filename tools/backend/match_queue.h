#pragma once
// The test backend's ranked matchmaking queue. A player joins with the protocol version and a
// measured round trip, keeps the entry alive with heartbeats and polls it; two players waiting at
// once are paired into one ranked match, and a player left alone for `HouseAfterSeconds` is paired
// with the house opponent (when one is set). An entry that misses its heartbeats for
// `DropAfterSeconds` is dropped, and its next poll reads "expired".
//
// Statuses of GET "/queue": "waiting", "matched" (with `matchId`), "expired" (the backend dropped
// the entry) and "idle" (no entry). Not locked by itself: its routes run under the backend's lock.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmo::backend {

class MatchStore;
class TestBackend;

struct MatchQueueSettings {
    int ProtocolVersion = 1;
    double HouseAfterSeconds = 30;  // <= 0: never pair with the house
    double DropAfterSeconds = 25;   // without a heartbeat (or a join)
};

class MatchQueue {
public:
    using Seconds = std::function<double()>;

    // `now` gives seconds of steady time (default: the steady clock).
    MatchQueue(TestBackend& backend, MatchStore& store, MatchQueueSettings settings = {}, Seconds now = {});
    // Registers the four queue routes. Call before the backend serves; the queue must outlive it.
    void RegisterRoutes();

    // The account the house opponent plays (see HouseOpponent); empty: nobody.
    void SetHouseOpponent(std::string accountId) { house = std::move(accountId); }
    MatchQueueSettings& Settings() { return settings; }

    // For tests, under the backend's lock (Exclusive).
    // Drops an entry as a backend that lost it would.
    void Drop(const std::string& accountId);
    std::vector<std::string> Waiting() const;
    std::optional<std::string> MatchOf(const std::string& accountId) const;

private:
    struct Entry {
        double joined = 0;
        double lastHeartbeat = 0;
        int measuredRttMs = 0;
        std::string matchId;  // empty while waiting
    };

    // Drops stale entries, pairs waiting players and hands lone ones to the house.
    void Sweep();
    void Pair(const std::string& white, const std::string& black);
    double Now() const;

    TestBackend& backend;
    MatchStore& store;
    MatchQueueSettings settings;
    Seconds now;
    std::string house;
    std::map<std::string, Entry, std::less<>> entries;
    std::vector<std::string> order;  // waiting accounts, earliest first
    std::map<std::string, bool, std::less<>> expired;
};

}  // namespace velmo::backend
