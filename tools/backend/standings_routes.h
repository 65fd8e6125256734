#pragma once
// The ranking routes of the test backend: ratings, places and leagues of one season, read from the
// standings of the ranked matches the store finished (RankedStandings).

#include <cstdint>
#include <string>

#include "backend/ranked_standings.h"

namespace velmo::backend {

class MatchStore;
class TestBackend;


// GET "/api/v1/ranking/me", "/api/v1/leaderboard" (the qualified top 100) and
// "/api/v1/leaderboard/provisional?[afterPlace=p&]seasonId=s" (100 a page, places after p).
// Call before the backend serves; the store must outlive its serving.
void RegisterStandingsRoutes(TestBackend& backend, MatchStore& store, StandingsSeason season = {});

}  // namespace velmo::backend
