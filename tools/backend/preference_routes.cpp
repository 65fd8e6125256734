/*
 * Serves each account's saved preferences and takes in diagnostics batches, keeping both in plain
 * members that tests can read or preset. Every handler authenticates first and returns the
 * authentication failure unchanged, so state is only touched for a known account. What a PUT
 * stores is the first thing a later GET looks for.
 */
#include "backend/preference_routes.h"

#include "backend/test_backend.h"
#include "services/meta_records.h"
#include "services/play_diagnostics.h"
#include "services/wire_json.h"

namespace velmo::backend {

PreferenceRoutes::PreferenceRoutes(TestBackend& backend) {
    backend.Route("GET", "/api/v1/me/preferences", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // The PUT text wins over the preset `initial` text, and the built-in defaults come last,
        // so one PUT hides a preset for good.
        if (const auto found = stored.find(*who.accountId); found != stored.end())
            return HttpAnswer::Json(200, found->second);
        if (const auto found = initial.find(*who.accountId); found != initial.end())
            return HttpAnswer::Json(200, found->second);
        MetaPreferences defaults;
        defaults.soundEnabled = defaults.musicEnabled = defaults.hapticsEnabled = true;
        return HttpAnswer::Json(200, ToJson(defaults));
    });

    backend.Route("PUT", "/api/v1/me/preferences", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto body = ParseRecord<MetaPreferences>(call.body);
        if (!body) return HttpAnswer::Problem(400, "invalid_request");
        // Stored only after parsing succeeded, so a refused body leaves the earlier text in place.
        stored.insert_or_assign(*who.accountId, call.body);
        return HttpAnswer::Json(200, ToJson(*body));
    });

    backend.Route("POST", "/api/v1/me/diagnostics", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto batch = ParseRecord<PlayDiagnostics::Batch>(call.body);
        if (!batch || !batch->events) return HttpAnswer::Problem(400, "invalid_request");
        // Counted before the accept check: a refused batch of 3 events adds a 3 here but no ids
        // below, and still gets a 200 with `accepted` false.
        batchSizes.push_back(batch->events->size());
        if (acceptDiagnostics)
            for (const auto& event : *batch->events) acceptedEventIds.push_back(event.eventId.value_or(""));
        PlayDiagnostics::Reply reply;
        reply.accepted = acceptDiagnostics;
        return HttpAnswer::Json(200, ToJson(reply));
    });
}

}  // namespace velmo::backend
