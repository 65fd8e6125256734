/*
 * Serves a signed-in player's own data: renaming, export, deletion and the restriction list. Each
 * handler authenticates the call first and returns the ready-made failure when no account comes
 * back. Account records live in the backend's auth service, while restrictions and deleted ids
 * live in the routes object, so deletion has to update both.
 */
#include "backend/account_data_routes.h"

#include <nlohmann/json.hpp>

#include "backend/test_backend.h"
#include "services/account_rules.h"
#include "services/meta_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

// Handlers that use the maps capture `this`, so the object must stay at its address while the
// backend can still call them; a copy would not receive their changes.
AccountDataRoutes::AccountDataRoutes(TestBackend& backend) {
    backend.Route("PATCH", "/api/v1/me/profile", [&backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto body = ParseRecord<MetaRename>(call.body);
        if (!body || !body->displayName) return HttpAnswer::Problem(400, "invalid_request");
        auto name = account::ValidDisplayName(*body->displayName);
        // The backend keeps names exactly as the client trims them.
        if (!name || *name != *body->displayName) return HttpAnswer::Problem(400, "invalid_display_name");
        // Needs no null check: authentication succeeds only for an account that is still stored.
        auto* found = backend.Auth().FindAccount(*who.accountId);
        found->displayName = *name;
        return HttpAnswer::Json(200, ToJson(backend.Auth().AccountRecord(*who.accountId)));
    });

    backend.Route("GET", "/api/v1/me/export", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        nlohmann::ordered_json json;
        // ToJson gives text, so it is parsed again to nest as an object instead of an escaped
        // string.
        json["account"] = nlohmann::ordered_json::parse(ToJson(backend.Auth().AccountRecord(*who.accountId)));
        auto& list = json["restrictions"] = nlohmann::ordered_json::array();
        if (auto it = restrictions.find(*who.accountId); it != restrictions.end())
            for (const auto& r : it->second) list.push_back(nlohmann::ordered_json::parse(ToJson(r)));
        return HttpAnswer::Json(200, json.dump());
    });

    backend.Route("DELETE", "/api/v1/me", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto body = ParseRecord<DeletionRequest>(call.body);
        if (!body || !body->confirmPermanentDeletion) return HttpAnswer::Problem(400, "confirmation_required");
        backend.Auth().DeleteAccount(*who.accountId);
        restrictions.erase(*who.accountId);
        deleted.push_back(*who.accountId);
        return HttpAnswer::Empty(204);
    });

    backend.Route("GET", "/api/v1/me/restrictions", [this, &backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        SocialRestrictions reply;
        // The optional list must exist before it is assigned through below; an account without
        // restrictions thus gets an empty list.
        reply.restrictions.emplace();
        if (auto it = restrictions.find(*who.accountId); it != restrictions.end()) *reply.restrictions = it->second;
        return HttpAnswer::Json(200, ToJson(reply));
    });
}

}  // namespace velmo::backend
