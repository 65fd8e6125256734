/*
 * Replays the store's finished ranked matches from scratch into per-account ratings and per-match
 * settlements. Ratings stay unrounded while they accumulate and are rounded only when shown, so
 * rounding errors do not build up. The result is a copy that later matches do not change; callers
 * compute it again to see them.
 */
#include "backend/ranked_standings.h"

#include <cmath>

#include "backend/match_store.h"

namespace velmo::backend {

namespace {

int Shown(double rating) {
    return static_cast<int>(std::lround(rating));
}

}  // namespace

RankedStandings RankedStandings::Compute(MatchStore& store) {
    RankedStandings standings;
    for (const auto& id : store.MatchIds()) {
        auto snapshot = store.Snapshot(id);
        if (!snapshot || snapshot->status != "finished" || !snapshot->ranked) continue;
        const std::string white = snapshot->whiteId.value_or("");
        const std::string black = snapshot->blackId.value_or("");
        // Both references stay valid because inserting into a std::map never moves existing
        // entries. A first match creates the account at StartRating.
        auto& w = standings.players[white];
        auto& b = standings.players[black];
        const std::array<int, 2> before = {Shown(w.rating), Shown(b.rating)};
        // Two players at 1000 give 0.5, so a white win moves 32 * 0.5 = 16 points: 1016 and 984.
        // Both updates use this value, computed before either rating changes.
        const double expected = 1.0 / (1.0 + std::pow(10.0, (b.rating - w.rating) / 400.0));
        const double score = snapshot->winner == 0 ? 1.0 : 0.0;
        w.rating += K * (score - expected);
        b.rating -= K * (score - expected);
        ++w.games;
        ++b.games;
        ++(snapshot->winner == 0 ? w : b).wins;
        w.opponents.insert(black);
        b.opponents.insert(white);
        w.lastOpponent = black;
        b.lastOpponent = white;
        standings.settlements[id] = {Settlement{before[0], Shown(w.rating)},
                                     Settlement{before[1], Shown(b.rating)}};
    }
    return standings;
}

int RankedStandings::RatingOf(const std::string& accountId) const {
    auto found = players.find(accountId);
    return Shown(found == players.end() ? StartRating : found->second.rating);
}

std::optional<RankedStandings::Settlement> RankedStandings::SettlementOf(const std::string& matchId,
                                                                         int seat) const {
    auto found = settlements.find(matchId);
    if (found == settlements.end() || seat < 0 || seat > 1) return std::nullopt;
    return found->second[static_cast<std::size_t>(seat)];
}

}  // namespace velmo::backend
