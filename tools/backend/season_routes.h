#pragma once
// The season routes of the test backend: each account's awards, the reward art of current and
// coming seasons, and the final tables of closed seasons, as tests set them in a SeasonBook.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "services/season_records.h"

namespace velmo::backend {

class TestBackend;

struct SeasonBook {
    std::map<std::string, std::vector<SeasonAwardReply>> awards;  // by account id
    std::vector<SeasonArtReply> art;
    // Closed seasons by id; `ownEntry` is filled per request from the leaders and `places`.
    std::map<std::int64_t, ClosedSeasonReply> closed;
    // Final entries of players outside the top of a closed season, by season and account.
    std::map<std::int64_t, std::map<std::string, ClosedSeasonEntryReply>> places;
};

// GET "/api/v1/me/season-awards", "/api/v1/seasons/art" and "/api/v1/seasons/{id}/results". The
// book is read under the backend's lock (change it through Exclusive once serving) and must outlive
// the serving.
void RegisterSeasonRoutes(TestBackend& backend, SeasonBook& book);

}  // namespace velmo::backend
