/*
 * Turns the store's ranked results into ranking tables and serves them by three routes. Nothing is
 * cached: a request that gets past its checks computes the standings anew, sorts them into a
 * provisional and a qualified table, and reads places and neighbours from those. The same
 * standings feed a hook on account records, so both views of a rating come from one source.
 */
#include "backend/standings_routes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "backend/match_store.h"
#include "backend/ranked_standings.h"
#include "backend/test_backend.h"
#include "services/meta_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

constexpr std::size_t TablePage = 100;
constexpr int QualifyingGames = 20;
constexpr int QualifyingOpponents = 10;
constexpr int CalibrationGames = 10;

using Standing = RankedStandings::Standing;

// Each limit belongs to the league above it: 1099 is bronze, 1100 is silver. Callers pass the
// rounded rating, so 1099.6 already counts as silver.
const char* League(int rating) {
    if (rating < 1100) return "bronze";
    if (rating < 1300) return "silver";
    if (rating < 1500) return "gold";
    if (rating < 1700) return "platinum";
    if (rating < 1900) return "diamond";
    return "master";
}

// The tables of one request. An account can stand in both with different places: sixth among
// everyone may be second among the qualified.
struct Tables {
    std::map<std::string, Standing> players;
    std::vector<MetaRankingEntry> provisional;  // everyone with a game, best first
    std::vector<MetaRankingEntry> season;       // the qualified, best first

    // Both limits must hold: 25 games against 9 opponents do not qualify.
    bool Qualified(const Standing& s) const {
        return s.games >= QualifyingGames && static_cast<int>(s.opponents.size()) >= QualifyingOpponents;
    }
};

Tables Compute(TestBackend& backend, MatchStore& store) {
    Tables tables;
    tables.players = RankedStandings::Compute(store).Players();
    std::vector<std::pair<std::string, const Standing*>> order;
    // The pointers refer into `tables.players`, which must not change until both tables are built.
    for (const auto& [account, standing] : tables.players) order.emplace_back(account, &standing);
    // Compares the rounded ratings, the ones the entries show, so 1500.4 and 1499.6 tie at 1500.
    // The stable sort leaves tied accounts in the map's order, by account id, which keeps places
    // the same from one request to the next.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
        return std::lround(a.second->rating) > std::lround(b.second->rating);
    });
    auto entry = [&](const std::string& account, const Standing& s, int place) {
        MetaRankingEntry e;
        e.accountId = account;
        // An account that is not found keeps its place and goes without a display name.
        if (auto* found = backend.Auth().FindAccount(account)) e.displayName = found->displayName;
        e.rating = static_cast<std::int32_t>(std::lround(s.rating));
        e.games = s.games;
        e.place = place;
        e.appearance = MetaAppearance{};
        return e;
    };
    for (const auto& [account, standing] : order) {
        // The place is the table's size before the push plus one, so places run from 1 without
        // gaps and tied players still get different ones.
        tables.provisional.push_back(
            entry(account, *standing, static_cast<int>(tables.provisional.size()) + 1));
        if (tables.Qualified(*standing))
            tables.season.push_back(entry(account, *standing, static_cast<int>(tables.season.size()) + 1));
    }
    return tables;
}

// Up to two entries on either side of the account and its own. The window shrinks at the ends of
// the table: first place gets itself and the two below. An account outside the table gets an empty
// list.
std::vector<MetaRankingEntry> Around(const std::vector<MetaRankingEntry>& table, const std::string& account) {
    auto at = std::find_if(table.begin(), table.end(), [&](const auto& e) { return e.accountId == account; });
    if (at == table.end()) return {};
    const auto index = at - table.begin();
    const auto from = std::max<std::ptrdiff_t>(0, index - 2);
    // One past the last entry taken, hence 3 for two neighbours below.
    const auto to = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(table.size()), index + 3);
    return {table.begin() + from, table.begin() + to};
}

// Places start at 1, so 0 stands for an account that is not in the table.
int PlaceIn(const std::vector<MetaRankingEntry>& table, const std::string& account) {
    for (const auto& e : table)
        if (e.accountId == account) return e.place;
    return 0;
}

std::string Array(const std::vector<MetaRankingEntry>& entries) {
    auto out = nlohmann::ordered_json::array();
    for (const auto& e : entries) out.push_back(ToJsonValue(e));
    return out.dump();
}

// Has three outcomes: none when the parameter is absent, -1 when it is malformed, negative or too
// large, and otherwise the number. Callers must test for -1 themselves.
std::optional<std::int64_t> Number(const HttpCall& call, std::string_view name) {
    auto text = call.Query(name);
    if (!text) return std::nullopt;
    std::int64_t value = -1;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    if (error != std::errc() || end != text->data() + text->size() || value < 0) return -1;
    return value;
}

}  // namespace

void RegisterStandingsRoutes(TestBackend& backend, MatchStore& store, StandingsSeason season) {
    // One rating everywhere: the account record carries the standings' figures, the same the
    // ranking routes and the match result report.
    backend.Exclusive([&backend, &store] {
        // The standings are computed each time a record passes through the hook, so a match
        // finished in between shows up at once.
        backend.Auth().OnAccountRecord([&store](ApiAccount& record) {
            const auto standings = RankedStandings::Compute(store);
            const std::string id = record.id.value_or("");
            record.rating = standings.RatingOf(id);
            const auto found = standings.Players().find(id);
            record.ratedGames = found == standings.Players().end() ? 0 : found->second.games;
            record.wins = found == standings.Players().end() ? 0 : found->second.wins;
        });
    });
    backend.Route("GET", "/api/v1/ranking/me", [&backend, &store, season](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const auto tables = Compute(backend, store);
        MetaRanking own;
        own.seasonId = season.id;
        own.startsAt = season.startsAt;
        own.endsAt = season.endsAt;
        // The answer for a caller without a ranked game; the block below replaces these figures
        // once there is one. Both neighbour lists are present but empty.
        own.rating = static_cast<std::int32_t>(RankedStandings::StartRating);
        own.calibrationRemaining = CalibrationGames;
        own.league = League(own.rating);
        own.neighbors.emplace();
        own.provisionalNeighbors.emplace();
        if (auto found = tables.players.find(*who.accountId); found != tables.players.end()) {
            const auto& s = found->second;
            own.rating = static_cast<std::int32_t>(std::lround(s.rating));
            own.league = League(own.rating);
            own.seasonGames = own.ratedGames = s.games;
            own.uniqueOpponents = static_cast<std::int32_t>(s.opponents.size());
            // Four games leave 6 to play; from the tenth on it stays 0.
            own.calibrationRemaining = std::max(0, CalibrationGames - s.games);
            own.qualified = tables.Qualified(s);
            own.place = PlaceIn(tables.season, *who.accountId);
            own.provisionalPlace = PlaceIn(tables.provisional, *who.accountId);
            own.neighbors = Around(tables.season, *who.accountId);
            own.provisionalNeighbors = Around(tables.provisional, *who.accountId);
            if (!s.lastOpponent.empty()) {
                MetaRecentOpponentRanking recent;
                // `at` throws for an unknown id, so a last opponent must have a standing of its
                // own.
                const auto& opponent = tables.players.at(s.lastOpponent);
                recent.qualified = tables.Qualified(opponent);
                // The entry comes from the table in which the opponent's place counts: a qualified
                // opponent is shown with the season place, another with the provisional one.
                const auto& table = recent.qualified ? tables.season : tables.provisional;
                for (const auto& e : table)
                    if (e.accountId == s.lastOpponent) recent.entry = e;
                own.recentOpponent = recent;
            }
        }
        return HttpAnswer::Json(200, ToJson(own));
    });
    backend.Route("GET", "/api/v1/leaderboard", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto tables = Compute(backend, store);
        // The places were given before the cut, so shortening the table changes none of them.
        if (tables.season.size() > TablePage) tables.season.resize(TablePage);
        return HttpAnswer::Json(200, Array(tables.season));
    });
    backend.Route("GET", "/api/v1/leaderboard/provisional", [&backend, &store, season](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const auto seasonId = Number(call, "seasonId");
        const auto after = Number(call, "afterPlace");
        // `seasonId` is required and `afterPlace` is optional, but a malformed value of either is
        // a 400.
        if (!seasonId || *seasonId < 0 || (after && *after < 0))
            return HttpAnswer::Problem(400, "invalid_request");
        if (*seasonId != season.id) return HttpAnswer::Problem(404, "season_not_found");
        const auto tables = Compute(backend, store);
        std::vector<MetaRankingEntry> page;
        // With `afterPlace` 100 the page holds places 101 to 200; without it the page starts at
        // place 1.
        for (const auto& e : tables.provisional)
            if (e.place > after.value_or(0) && page.size() < TablePage) page.push_back(e);
        return HttpAnswer::Json(200, Array(page));
    });
}

}  // namespace velmo::backend
