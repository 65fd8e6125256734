/*
 * Runs the rematch offer between the two players of a match, holding at most one invitation per
 * source match. An offer starts as "offered" and ends as accepted, declined, cancelled or expired;
 * only acceptance creates a new match. Every route about a match first passes the shared
 * participant check, then lets an overdue offer lapse before judging its status. Replies are built
 * from the stored invitation, so both players read the same state.
 */
#include "backend/rematch_routes.h"

#include <chrono>
#include <cmath>

#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "common/iso8601.h"
#include "platform/core/guid.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

struct AnswerRequest {
    bool accept = false;
    VELMO_WIRE_FIELDS(accept)
};

HttpAnswer Problem(const CommandOutcome& outcome) {
    return HttpAnswer::Problem(outcome.status, outcome.code);
}

}  // namespace

RematchBook::RematchBook(TestBackend& backend, MatchStore& store, NowMs now)
    : backend(backend), store(store), now(std::move(now)) {}

std::int64_t RematchBook::Now() const {
    if (now) return now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Expiry has no timer: it is applied whenever an invitation is looked at, so code that reads
// `status` must call this first. The deadline itself already counts as expired, and statuses other
// than "offered" never change here.
void RematchBook::Lapse(Invitation& invitation) const {
    if (invitation.status == "offered" && Now() >= invitation.expiresMs) invitation.status = "expired";
}

// A null invitation means nothing was ever offered for this match and gives the status "none" with
// the other fields unset. The new match's id appears only once there is one.
SocialRematchState RematchBook::ToState(const std::string& source, const Invitation* invitation) const {
    SocialRematchState state;
    state.sourceMatchId = source;
    state.status = invitation ? invitation->status : "none";
    if (invitation) {
        state.requestedBy = invitation->requestedBy;
        if (!invitation->matchId.empty()) state.matchId = invitation->matchId;
        state.expiresAt = Iso8601::FormatRoundTrip(invitation->expiresMs);
    }
    return state;
}

SocialRematchState RematchBook::StateOf(const std::string& sourceMatchId) {
    auto found = invitations.find(sourceMatchId);
    if (found == invitations.end()) return ToState(sourceMatchId, nullptr);
    Lapse(found->second);
    return ToState(sourceMatchId, &found->second);
}

// The source must be known to the store, as the snapshot is used without a check. The routes
// guarantee this by running the participant check before they get here.
std::string RematchBook::NewMatchAfter(const std::string& source) {
    // Same opponents, the seats swapped; a rematch never moves the rating.
    const auto snapshot = store.Snapshot(source);
    return store.Create(snapshot->blackId.value_or(""), snapshot->whiteId.value_or(""), false);
}

void RematchBook::RegisterRoutes() {
    // Who may speak of a source match: a participant, once it has ended with a winner. Answers the
    // participant's opponent.
    auto participant = [this](const HttpCall& call, const std::string& account, std::string& opponent,
                              bool needResult) -> std::optional<HttpAnswer> {
        const std::string source = call.Param("id");
        // A malformed id gets the same 404 as an unknown match, before the store is asked.
        if (!platform::Guid::IsCanonicalNonZero(source)) return HttpAnswer::Problem(404, "match_not_found");
        const auto access = store.Access(source, account);
        if (!access.Ok()) return Problem(access);
        const auto snapshot = store.Snapshot(source);
        if (!snapshot) return HttpAnswer::Problem(404, "match_not_found");
        opponent =
            snapshot->whiteId == account ? snapshot->blackId.value_or("") : snapshot->whiteId.value_or("");
        // Reading and cancelling pass `needResult` as false, while offering and answering pass
        // true. A match that ended as void does not have the status "finished" and so cannot lead
        // to a rematch.
        if (needResult && snapshot->status != "finished")
            return HttpAnswer::Problem(409, "rematch_requires_result");
        return std::nullopt;
    };
    auto reply = [this](const std::string& source) { return HttpAnswer::Json(200, ToJson(StateOf(source))); };

    // The helper lambdas are captured by value because the handlers run after RegisterRoutes has
    // returned and its locals are gone.
    backend.Route("GET", "/api/v1/matches/{id}/rematch", [this, participant, reply](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        std::string opponent;
        if (auto refused = participant(call, *who.accountId, opponent, false)) return *refused;
        return reply(call.Param("id"));
    });
    backend.Route("POST", "/api/v1/matches/{id}/rematch", [this, participant, reply](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        std::string opponent;
        if (auto refused = participant(call, *who.accountId, opponent, true)) return *refused;
        auto request = ParseRecord<SocialRematchRequest>(call.body);
        if (!request || !request->commandId || !platform::Guid::IsCanonicalNonZero(*request->commandId))
            return HttpAnswer::Problem(400, "invalid_request");
        const std::string source = call.Param("id");
        auto found = invitations.find(source);
        if (found != invitations.end()) {
            Invitation& open = found->second;
            Lapse(open);
            // The same offer again (a resend) or an answered one: the state as it stands.
            if (open.status == "offered" && open.requestedBy != *who.accountId)
                return HttpAnswer::Problem(409, "rematch_pending");
            // A declined, cancelled or expired invitation falls through and is replaced by a fresh
            // one below. An accepted one is final, so a source match leads to one new match at
            // most.
            if (open.status == "offered" || open.status == "accepted") return reply(source);
        }
        Invitation invitation;
        invitation.status = "offered";
        invitation.requestedBy = *who.accountId;
        invitation.addressee = opponent;
        invitation.commandId = *request->commandId;
        invitation.offeredMs = Now();
        // Scaled to milliseconds before rounding, so a fraction of a second in OfferSeconds is
        // kept: 0.25 gives 250 ms.
        invitation.expiresMs =
            invitation.offeredMs + static_cast<std::int64_t>(std::llround(OfferSeconds * 1000));
        // An opponent set as `autoAccept` never has to answer: the new match is made at once and
        // the invitation is stored as already accepted. An empty `autoAccept` turns this off.
        if (!autoAccept.empty() && opponent == autoAccept) {
            invitation.matchId = NewMatchAfter(source);
            invitation.status = "accepted";
        }
        invitations[source] = invitation;
        return reply(source);
    });
    backend.Route("POST", "/api/v1/matches/{id}/rematch/answer",
                  [this, participant, reply](const HttpCall& call) {
                      auto who = backend.Auth().Authenticate(call);
                      if (!who.accountId) return who.failure;
                      std::string opponent;
                      if (auto refused = participant(call, *who.accountId, opponent, true)) return *refused;
                      auto request = ParseRecord<AnswerRequest>(call.body);
                      if (!request) return HttpAnswer::Problem(400, "invalid_request");
                      const std::string source = call.Param("id");
                      auto found = invitations.find(source);
                      if (found == invitations.end()) return HttpAnswer::Problem(404, "rematch_not_found");
                      Invitation& open = found->second;
                      Lapse(open);
                      // An acceptance that is resent after it went through answers the same new match.
                      if (open.status == "accepted" && request->accept && open.addressee == *who.accountId)
                          return reply(source);
                      if (open.status == "expired") return HttpAnswer::Problem(409, "rematch_expired");
                      // Only the addressee may answer, and only while the offer is open. The
                      // requester accepting their own offer, or a decline sent after acceptance,
                      // ends here with a conflict.
                      if (open.status != "offered" || open.addressee != *who.accountId)
                          return HttpAnswer::Problem(409, "state_conflict");
                      if (request->accept) {
                          // The match is made before the status changes, so an accepted invitation
                          // always carries its match id.
                          open.matchId = NewMatchAfter(source);
                          open.status = "accepted";
                      } else {
                          open.status = "declined";
                      }
                      return reply(source);
                  });
    backend.Route("DELETE", "/api/v1/matches/{id}/rematch", [this, participant, reply](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        std::string opponent;
        if (auto refused = participant(call, *who.accountId, opponent, false)) return *refused;
        const std::string source = call.Param("id");
        auto found = invitations.find(source);
        if (found == invitations.end()) return HttpAnswer::Problem(404, "rematch_not_found");
        Invitation& open = found->second;
        Lapse(open);
        // A cancel sent twice by the requester gets the same answer both times instead of a
        // conflict.
        if (open.status == "cancelled" && open.requestedBy == *who.accountId) return reply(source);
        if (open.status == "expired") return HttpAnswer::Problem(409, "rematch_expired");
        if (open.status != "offered" || open.requestedBy != *who.accountId)
            return HttpAnswer::Problem(409, "state_conflict");
        open.status = "cancelled";
        return reply(source);
    });
    backend.Route("GET", "/api/v1/me/rematch", [this](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // Points at a key inside `invitations`, which stays valid because nothing is added or
        // removed before the reply is built.
        const std::string* newest = nullptr;
        std::int64_t newestMs = -1;
        for (auto& [source, invitation] : invitations) {
            Lapse(invitation);
            if (invitation.status != "offered" || invitation.addressee != *who.accountId) continue;
            // The latest offer wins; of two made in the same millisecond, the one met first in the
            // map stays.
            if (invitation.offeredMs > newestMs) {
                newestMs = invitation.offeredMs;
                newest = &source;
            }
        }
        auto body = nlohmann::ordered_json::object();
        // Without an open offer the field is still present, as null, so the client can tell "no
        // invitation" from a failed call.
        body["invitation"] = newest ? ToJsonValue(StateOf(*newest)) : nlohmann::ordered_json();
        return HttpAnswer::Json(200, wire::Dump(body));
    });
}

}  // namespace velmo::backend
