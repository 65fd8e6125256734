/*
 * Exposes a MatchStore over HTTP: each handler authenticates the caller first, then turns the
 * request into store calls and the outcome into JSON or a problem reply. The ready, turn and
 * resign commands share one template and leave the participant check to the store, while the
 * snapshot, events and result routes call Access themselves before reading. The store has no
 * timer, so the reads go through Snapshot or Tick, which end a match whose clock has run out
 * before its data is sent.
 */
#include "backend/match_routes.h"

#include <algorithm>
#include <charconv>

#include "common/iso8601.h"

#include "backend/match_store.h"
#include "backend/ranked_standings.h"
#include "backend/test_backend.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

HttpAnswer Answer(const CommandOutcome& outcome) {
    if (outcome.Ok()) return HttpAnswer::Json(200, "{}");
    return HttpAnswer::Problem(outcome.status, outcome.code);
}

// `run` is the MatchStore method for this request type. A body that does not parse gives 400
// before the store is asked, so even an unknown match id reads "invalid_request" then.
template <typename Request>
HttpAnswer Command(TestBackend& backend, MatchStore& store, const HttpCall& call,
                   CommandOutcome (MatchStore::*run)(const std::string&, const std::string&,
                                                     const Request&)) {
    auto who = backend.Auth().Authenticate(call);
    if (!who.accountId) return who.failure;
    auto request = ParseRecord<Request>(call.body);
    if (!request) return HttpAnswer::Problem(400, "invalid_request");
    return Answer((store.*run)(call.Param("id"), *who.accountId, *request));
}

}  // namespace

void RegisterMatchRoutes(TestBackend& backend, MatchStore& store) {
    backend.Route("GET", "/api/v1/matches/{id}/snapshot", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const auto access = store.Access(call.Param("id"), *who.accountId);
        if (!access.Ok()) return Answer(access);
        // The dereference relies on the Access check above: it has shown that the match exists,
        // and the store does not remove matches.
        return HttpAnswer::Json(200, ToJson(*store.Snapshot(call.Param("id"))));
    });
    backend.Route("POST", "/api/v1/matches/{id}/ready", [&backend, &store](const HttpCall& call) {
        return Command<ReadyRequest>(backend, store, call, &MatchStore::Ready);
    });
    backend.Route("POST", "/api/v1/matches/{id}/turns", [&backend, &store](const HttpCall& call) {
        return Command<TurnRequest>(backend, store, call, &MatchStore::Turn);
    });
    backend.Route("POST", "/api/v1/matches/{id}/resign", [&backend, &store](const HttpCall& call) {
        return Command<ResignRequest>(backend, store, call, &MatchStore::Resign);
    });
    backend.Route("GET", "/api/v1/matches/{id}/events", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const auto access = store.Access(call.Param("id"), *who.accountId);
        if (!access.Ok()) return Answer(access);
        // Sequences start at 1, so 0 reads the log from its beginning when the query is absent.
        std::int64_t after = 0;
        if (auto text = call.Query("afterSequence")) {
            auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), after);
            // The whole text must be a number: "12x", an empty value and "-1" all give 400.
            if (error != std::errc() || end != text->data() + text->size() || after < 0)
                return HttpAnswer::Problem(400, "invalid_request");
        }
        // EventsAfter does not look at the clock, so without this a client polling only events
        // would not see a timeout.
        store.Tick();
        auto out = nlohmann::ordered_json::array();
        for (const auto& event : store.EventsAfter(call.Param("id"), after))
            out.push_back(ToJsonValue(event));
        return HttpAnswer::Json(200, out.dump());
    });
    // The rating settlement of a finished match, from the same standings the ranking routes read: a
    // rated (ranked, finished) match moves the player from the rating before it to the rating after
    // it in the current season; any other match leaves the rating as it is. A match that has not
    // ended yet has no result (409 "match_not_finished").
    backend.Route("GET", "/api/v1/matches/{id}/result", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const auto access = store.Access(call.Param("id"), *who.accountId);
        if (!access.Ok()) return Answer(access);
        // Taking the snapshot first may finish a match whose time is up, so the status below and
        // the standings computed after it already reflect that.
        const auto snapshot = store.Snapshot(call.Param("id"));
        const std::string status = snapshot->status.value_or("");
        if (status == "preparing" || status == "active" || status == "paused_by_incident")
            return HttpAnswer::Problem(409, "match_not_finished");
        // Access has shown that the caller holds a seat, so whoever is not White is Black.
        const int seat = snapshot->whiteId == who.accountId ? 0 : 1;
        const auto standings = RankedStandings::Compute(store);
        const auto settled = standings.SettlementOf(call.Param("id"), seat);
        nlohmann::ordered_json reply;
        reply["ratingAvailable"] = settled.has_value();
        // Without a settlement, as in a void or unranked match, the reply carries the player's
        // present rating, a delta of 0 and season 0.
        reply["ratingAfter"] = settled ? settled->after : standings.RatingOf(*who.accountId);
        reply["ratingDelta"] = settled ? settled->Delta() : 0;
        reply["seasonId"] = settled ? StandingsSeason{}.id : 0;
        return HttpAnswer::Json(200, reply.dump());
    });
    // Newest first, HistoryPageSize a page; "beforeId" continues after that match.
    backend.Route("GET", "/api/v1/matches/history", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto ids = store.MatchesOf(*who.accountId);
        // MatchesOf lists matches in creation order, so reversing gives newest first.
        std::reverse(ids.begin(), ids.end());
        auto at = ids.begin();
        if (auto before = call.Query("beforeId"); before && !before->empty()) {
            // The search covers only the caller's own matches, so another player's match id gets
            // 400. Stepping past the hit keeps that match from appearing on two pages.
            at = std::find(ids.begin(), ids.end(), *before);
            if (at == ids.end()) return HttpAnswer::Problem(400, "invalid_request");
            ++at;
        }
        MetaHistoryPage page;
        std::vector<MetaHistoryEntry> entries;
        for (; at != ids.end() && entries.size() < HistoryPageSize; ++at) {
            auto snapshot = store.Snapshot(*at);
            // Read after Snapshot, which may just have finished the match and set its finish time.
            const auto times = store.TimesOf(*at);
            MetaHistoryEntry entry;
            entry.id = *at;
            entry.status = snapshot->status;
            const int seat = snapshot->whiteId == who.accountId ? 0 : 1;
            entry.opponentId = seat == 0 ? snapshot->blackId : snapshot->whiteId;
            if (auto* opponent = backend.Auth().FindAccount(*entry.opponentId))
                entry.opponentName = opponent->displayName;
            entry.ranked = snapshot->ranked;
            entry.sequence = snapshot->sequence;
            entry.reason = snapshot->finishReason;
            entry.winner = snapshot->winner;
            // A void match has no winner, so it counts as not won for both players.
            entry.won = snapshot->status == "finished" && snapshot->winner == seat;
            entry.createdAt = Iso8601::FormatRoundTrip(times->createdMs);
            if (times->finishedMs) entry.finishedAt = Iso8601::FormatRoundTrip(*times->finishedMs);
            entries.push_back(std::move(entry));
        }
        // Set only when older matches remain. With 45 matches the pages hold 20, 20 and 5, and the
        // third has no continuation id; exactly 20 matches give one page without it.
        if (at != ids.end() && !entries.empty()) page.nextBeforeId = entries.back().id;
        page.matches = std::move(entries);
        return HttpAnswer::Json(200, ToJson(page));
    });
}

}  // namespace velmo::backend
