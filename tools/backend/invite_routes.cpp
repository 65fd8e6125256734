/*
 * Keeps invitations in a vector and moves each from "open" to "joined", "cancelled" or "expired",
 * with no way back to "open". No timer runs: Refresh applies the deadline when an invitation is
 * touched, so the handlers call it before they trust a status. Joining turns an invitation into a
 * match in the store, whose id the owner then finds by polling. Ended invitations stay in the
 * vector, which is why codes can recur in it.
 */
#include "backend/invite_routes.h"

#include <chrono>
#include <string_view>

#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "common/iso8601.h"
#include "platform/core/guid.h"
#include "services/meta_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

// The comparison is exact, so a code typed in lower case is malformed and gives 400, not 404.
bool IsCode(std::string_view code) {
    if (code.size() != InviteRoutes::CodeLength) return false;
    for (char c : code)
        if (std::string_view(InviteRoutes::CodeAlphabet).find(c) == std::string_view::npos) return false;
    return true;
}

// Whether the account sits in a match that is not over yet.
bool InMatch(const MatchStore& store, const std::string& account) {
    // An account may have many past matches, so all of them are looked at until one is still
    // running; a status not named here counts as over.
    for (const auto& id : store.MatchesOf(account)) {
        const auto status = store.Status(id);
        if (status == "preparing" || status == "active" || status == "paused_by_incident") return true;
    }
    return false;
}

}  // namespace

InviteRoutes::InviteRoutes(TestBackend& owner, MatchStore& matches, NowMs clock)
    : backend(owner), store(matches), now(std::move(clock)), random(std::random_device{}()) {
    backend.Route("POST", "/api/v1/invites", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto request = ParseRecord<MetaInviteTarget>(call.body);
        if (!request) return HttpAnswer::Problem(400, "invalid_opponent");
        Invite invite;
        invite.owner = *who.accountId;
        // Nobody could join it while the owner plays (a join finds the owner busy).
        if (InMatch(store, invite.owner)) return HttpAnswer::Problem(409, "active_match_exists");
        if (request->targetAccountId) {
            const auto& target = *request->targetAccountId;
            if (!platform::Guid::IsCanonicalNonZero(target) || target == invite.owner)
                return HttpAnswer::Problem(400, "invalid_opponent");
            // Existence is checked before MayInvite, so an unknown account gives 404 and not the
            // 403 of a refused one.
            if (!backend.Auth().FindAccount(target)) return HttpAnswer::Problem(404, "profile_not_found");
            if (MayInvite && !MayInvite(invite.owner, target))
                return HttpAnswer::Problem(403, "invalid_opponent");
            invite.target = target;
        }
        invite.id = backend.Auth().NewId();
        // Drawn before the invitation is stored, so the search for a taken code does not meet the
        // new entry.
        invite.code = NewCode();
        invite.expiresMs = Now() + lifetimeMs;
        // Growing the vector can move its elements, so pointers from Find or Of must not be kept
        // across this.
        invites.push_back(invite);
        MetaInviteReceipt receipt;
        receipt.id = invite.id;
        receipt.code = invite.code;
        receipt.expiresAt = Iso8601::FormatRoundTrip(invite.expiresMs);
        return HttpAnswer::Json(200, ToJson(receipt));
    });

    backend.Route("GET", "/api/v1/invites/{id}", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        Invite* invite = Find(call.Param("id"));
        // Another player's invitation answers just like an unknown id, so its existence is not
        // revealed.
        if (!invite || invite->owner != *who.accountId) return HttpAnswer::Problem(404, "invite_not_found");
        Refresh(*invite);
        MetaInviteStatus status;
        status.status = invite->status;
        if (!invite->matchId.empty()) status.matchId = invite->matchId;
        return HttpAnswer::Json(200, ToJson(status));
    });

    backend.Route("DELETE", "/api/v1/invites/{id}", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        Invite* invite = Find(call.Param("id"));
        if (!invite || invite->owner != *who.accountId) return HttpAnswer::Problem(404, "invite_not_found");
        // Without this, an invitation past its deadline but still marked "open" would be cancelled
        // with 204 instead of answering 410.
        Refresh(*invite);
        if (invite->status == "joined") return HttpAnswer::Problem(409, "invite_already_joined");
        if (invite->status == "expired") return HttpAnswer::Problem(410, "invite_expired");
        invite->status = "cancelled";  // cancelling twice answers the same
        return HttpAnswer::Empty(204);
    });

    backend.Route("POST", "/api/v1/invites/join", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        auto request = ParseRecord<MetaJoinInvite>(call.body);
        if (!request || !request->code || !IsCode(*request->code))
            return HttpAnswer::Problem(400, "invalid_invite_code");
        // The newest invitation with the code: older ones may have used it before it was free again.
        Invite* invite = nullptr;
        for (auto it = invites.rbegin(); it != invites.rend() && !invite; ++it)
            if (it->code == *request->code) invite = &*it;
        // An invitation addressed to someone else does not exist for this player.
        if (!invite || (invite->target && *invite->target != *who.accountId))
            return HttpAnswer::Problem(404, "invite_not_found");
        Refresh(*invite);
        if (invite->status == "joined") return HttpAnswer::Problem(409, "invite_already_joined");
        if (invite->status != "open") return HttpAnswer::Problem(410, "invite_expired");
        if (invite->owner == *who.accountId) return HttpAnswer::Problem(409, "invalid_opponent");
        // Both players are checked at this point because the owner may have started another match
        // since making the invitation.
        if (InMatch(store, *who.accountId)) return HttpAnswer::Problem(409, "active_match_exists");
        if (InMatch(store, invite->owner)) return HttpAnswer::Problem(409, "player_busy");
        invite->matchId = store.Create(invite->owner, *who.accountId, false);
        // Set as soon as the match exists, so a second join with the code gets 409 and does not
        // create another match.
        invite->status = "joined";
        auto snapshot = store.Snapshot(invite->matchId);
        if (!snapshot) return HttpAnswer::Problem(500, "match_not_found");
        return HttpAnswer::Json(200, ToJson(*snapshot));
    });
}

// Changes the status alone and leaves expiresMs as it was; an invitation that has already ended,
// or an unknown id, is left alone.
void InviteRoutes::Expire(const std::string& id) {
    if (Invite* invite = Find(id); invite && invite->status == "open") invite->status = "expired";
}

InviteRoutes::Invite* InviteRoutes::Find(const std::string& id) {
    for (auto& invite : invites)
        if (invite.id == id) return &invite;
    return nullptr;
}

std::vector<const InviteRoutes::Invite*> InviteRoutes::Of(const std::string& owner) const {
    std::vector<const Invite*> own;
    for (const auto& invite : invites)
        if (invite.owner == owner) own.push_back(&invite);
    return own;
}

std::string InviteRoutes::NewCode() {
    // A forced code skips the uniqueness check. If it repeats one still open, joining finds the
    // newer invitation.
    if (NextCode) return NextCode();
    const std::string_view alphabet(CodeAlphabet);
    // Both bounds are inclusive, hence the minus one: 32 characters give indexes 0 to 31. Six of
    // them make 32^6, about 1.07 billion codes, so a second draw is rarely needed.
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    while (true) {
        std::string code;
        for (std::size_t i = 0; i < CodeLength; ++i) code += alphabet[pick(random)];
        bool taken = false;
        for (auto& invite : invites) {
            // Refreshed first so that an invitation whose time has run out frees its code even if
            // nobody has polled it.
            Refresh(invite);
            if (invite.code == code && invite.status == "open") taken = true;
        }
        if (!taken) return code;
    }
}

void InviteRoutes::Refresh(Invite& invite) {
    // The deadline itself is already too late: made at 1,000,000 with the default 600,000 ms, an
    // invitation is expired from 1,600,000 on.
    if (invite.status == "open" && Now() >= invite.expiresMs) invite.status = "expired";
}

// Creation and expiry both read this clock, so an injected one controls the whole lifetime.
std::int64_t InviteRoutes::Now() const {
    if (now) return now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace velmo::backend
