#include "backend/match_routes.h"

#include <charconv>

#include "backend/match_store.h"
#include "backend/test_backend.h"

namespace velmo::backend {

namespace {

HttpAnswer Answer(const CommandOutcome& outcome) {
    if (outcome.Ok()) return HttpAnswer::Json(200, "{}");
    return HttpAnswer::Problem(outcome.status, outcome.code);
}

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
        std::int64_t after = 0;
        if (auto text = call.Query("afterSequence")) {
            auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), after);
            if (error != std::errc() || end != text->data() + text->size() || after < 0)
                return HttpAnswer::Problem(400, "invalid_request");
        }
        store.Tick();
        auto out = nlohmann::ordered_json::array();
        for (const auto& event : store.EventsAfter(call.Param("id"), after))
            out.push_back(ToJsonValue(event));
        return HttpAnswer::Json(200, out.dump());
    });
    backend.Route("GET", "/api/v1/matches/history", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        MetaHistoryPage page;
        std::vector<MetaHistoryEntry> entries;
        auto ids = store.MatchesOf(*who.accountId);
        for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
            auto snapshot = store.Snapshot(*it);
            MetaHistoryEntry entry;
            entry.id = *it;
            entry.status = snapshot->status;
            entry.opponentId = snapshot->whiteId == who.accountId ? snapshot->blackId : snapshot->whiteId;
            if (auto* opponent = backend.Auth().FindAccount(*entry.opponentId))
                entry.opponentName = opponent->displayName;
            entry.ranked = snapshot->ranked;
            entry.sequence = snapshot->sequence;
            entries.push_back(std::move(entry));
        }
        page.matches = std::move(entries);
        return HttpAnswer::Json(200, ToJson(page));
    });
}

}  // namespace velmo::backend
