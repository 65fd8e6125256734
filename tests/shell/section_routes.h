#pragma once
// The test backend's routes the history, the replay, the ladder and the seasons read, on one match
// store and one season book.
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/replay_routes.h"
#include "backend/season_routes.h"
#include "backend/standings_routes.h"
#include "backend/test_backend.h"

namespace velmo::testing {

inline void RegisterSectionRoutes(backend::TestBackend& server, backend::MatchStore& store,
                                  backend::SeasonBook& book) {
    backend::RegisterMatchRoutes(server, store);
    backend::RegisterReplayRoutes(server, store);
    backend::RegisterStandingsRoutes(server, store);
    backend::RegisterSeasonRoutes(server, book);
}

}  // namespace velmo::testing
