#pragma once
// The one rating computation of the test backend: Elo from 1000 with K = 32 over the ranked matches
// the store finished, in the order they were made. The ranking routes read the standings from it and
// the match result route reads each match's settlement from it, so the two always agree.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace velmo::backend {

class MatchStore;

// The season the test backend plays in.
struct StandingsSeason {
    std::int64_t id = 1;
    std::string startsAt = "2026-12-01T00:00:00Z";
    std::string endsAt = "2027-01-31T00:00:00Z";
};

class RankedStandings {
public:
    static constexpr double StartRating = 1000;
    static constexpr double K = 32;

    struct Standing {
        double rating = StartRating;
        int games = 0;
        int wins = 0;
        std::set<std::string> opponents;
        std::string lastOpponent;
    };
    // One seat's rating before and after a rated match, as shown (rounded to whole points).
    struct Settlement {
        int before = 0;
        int after = 0;
        int Delta() const { return after - before; }
    };

    // Reads every finished ranked match of the store (call under the backend's lock).
    static RankedStandings Compute(MatchStore& store);

    const std::map<std::string, Standing>& Players() const { return players; }
    // The rounded rating an account holds now (the start rating without a rated match).
    int RatingOf(const std::string& accountId) const;
    // The settlement of a rated match for a seat (0 white, 1 black); none for a match that was not
    // rated (unranked, not finished, void).
    std::optional<Settlement> SettlementOf(const std::string& matchId, int seat) const;

private:
    std::map<std::string, Standing> players;
    std::map<std::string, std::array<Settlement, 2>> settlements;
};

}  // namespace velmo::backend
