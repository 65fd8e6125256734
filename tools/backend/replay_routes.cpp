/*
 * Serves a match's events after a given sequence together with its current snapshot, once the
 * caller is authenticated and the store grants access to the match.
 */
#include "backend/replay_routes.h"

#include <charconv>

#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "services/wire_json.h"

namespace velmo::backend {

void RegisterReplayRoutes(TestBackend& backend, MatchStore& store) {
    backend.Route("GET", "/api/v1/matches/{id}/replay", [&backend, &store](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        const std::string id = call.Param("id");
        const auto access = store.Access(id, *who.accountId);
        if (!access.Ok()) return HttpAnswer::Problem(access.status, access.code);
        std::int64_t after = 0;
        if (auto text = call.Query("afterSequence")) {
            // The whole text must be one non-negative number, so "12x" or an empty value is
            // answered with 400.
            auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), after);
            if (error != std::errc() || end != text->data() + text->size() || after < 0)
                return HttpAnswer::Problem(400, "invalid_request");
        }
        MetaReplayPage page;
        page.snapshot = store.Snapshot(id);
        page.events = store.EventsAfter(id, after);
        const std::int64_t last = page.events->empty() ? after : page.events->back().sequence;
        // Nonzero means more is left: with the last event at 40 and the snapshot at 55 it is 40,
        // with both at 55 it is 0.
        page.nextAfterSequence = last < page.snapshot->sequence ? last : 0;
        return HttpAnswer::Json(200, ToJson(page));
    });
}

}  // namespace velmo::backend
