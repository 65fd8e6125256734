#pragma once
// The ranking routes of the test backend: ratings, places and leagues of one season, computed from
// the ranked matches the store finished (Elo from 1000, K = 32, in the order the matches were made).

#include <cstdint>
#include <string>

namespace velmo::backend {

class MatchStore;
class TestBackend;

struct StandingsSeason {
    std::int64_t id = 1;
    std::string startsAt = "2026-12-01T00:00:00Z";
    std::string endsAt = "2027-01-31T00:00:00Z";
};

// GET "/api/v1/ranking/me", "/api/v1/leaderboard" (the qualified top 100) and
// "/api/v1/leaderboard/provisional?[afterPlace=p&]seasonId=s" (100 a page, places after p).
// Call before the backend serves; the store must outlive its serving.
void RegisterStandingsRoutes(TestBackend& backend, MatchStore& store, StandingsSeason season = {});

}  // namespace velmo::backend
