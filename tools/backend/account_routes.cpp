/*
 * Turns the sign-in HTTP calls into operations on the backend's auth service. A handler parses and
 * checks its input, answers 400, 401, 403 or 409 when a check fails, and otherwise replies with a
 * session, a record or an empty 204. E-mail sign-in takes two calls: the request stores a
 * challenge and returns its id, then verify matches the code and either signs in or links the
 * address to the account that asked.
 */
#include "backend/account_routes.h"

#include "backend/test_backend.h"
#include "services/api_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

HttpAnswer SessionAnswer(const SessionReply& session) {
    return HttpAnswer::Json(200, ToJson(session));
}

// Checks shape only: exactly one '@' with text on both sides. "a@b" passes (position 1, and 2 is
// below size 3), while "@b", "a@" and "a@b@c" fail.
bool LooksLikeEmail(const std::string& email) {
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && at + 1 < email.size() &&
           email.find('@', at + 1) == std::string::npos;
}

}  // namespace

void RegisterAccountRoutes(TestBackend& backend) {
    constexpr const char* base = "/api/v1";
    // Captures locals by reference, which is fine only because it runs during registration; the
    // stored handlers capture just the backend.
    auto path = [&](const char* p) { return std::string(base) + p; };

    backend.Route("POST", path("/auth/guest"),
                  [&backend](const HttpCall&) { return SessionAnswer(backend.Auth().CreateGuest()); });

    backend.Route("POST", path("/auth/refresh"), [&backend](const HttpCall& call) {
        auto body = ParseRecord<RefreshRequest>(call.body);
        if (!body || !body->refreshToken) return HttpAnswer::Problem(400, "invalid_request");
        auto session = backend.Auth().Refresh(*body->refreshToken);
        if (!session) return HttpAnswer::Problem(401, "invalid_refresh_token");
        return SessionAnswer(*session);
    });

    backend.Route("POST", path("/auth/email/request"), [&backend](const HttpCall& call) {
        auto body = ParseRecord<EmailRequest>(call.body);
        if (!body) return HttpAnswer::Problem(400, "invalid_request");
        if (!body->email || !LooksLikeEmail(*body->email)) return HttpAnswer::Problem(400, "invalid_email");
        std::string accountId;
        // Linking is tied to the caller's account now, so verify can later insist on the same one.
        // For plain sign-in the id stays empty and no token is looked at.
        if (body->linkCurrentAccount) {
            auto who = backend.Auth().Authenticate(call);
            if (!who.accountId) return who.failure;
            accountId = *who.accountId;
        }
        const auto& challenge =
            backend.Auth().CreateChallenge(*body->email, body->linkCurrentAccount, accountId);
        // Only the id goes back to the client; the code leaves through the auth service's mail
        // callback or MailedCode.
        return HttpAnswer::Json(200, ToJson(EmailChallengeReply{.challengeId = challenge.id}));
    });

    backend.Route("POST", path("/auth/email/verify"), [&backend](const HttpCall& call) {
        auto& auth = backend.Auth();
        auto body = ParseRecord<EmailVerify>(call.body);
        if (!body || !body->challengeId || !body->code) return HttpAnswer::Problem(400, "invalid_request");
        const auto* found = auth.FindChallenge(*body->challengeId);
        if (!found || found->code != *body->code) return HttpAnswer::Problem(400, "invalid_code");
        // Copied because ConsumeChallenge erases the stored entry, and the account id and address
        // are still needed around that step.
        const EmailChallenge challenge = *found;
        const auto owner = auth.AccountForEmail(challenge.email);
        if (challenge.link) {
            // Linking needs a live session of the account that asked.
            auto who = auth.Authenticate(call);
            if (!who.accountId || *who.accountId != challenge.accountId)
                return HttpAnswer::Problem(403, "link_session_required");
            // An address already linked to this same account passes, so repeating a link is
            // harmless; only another owner is a conflict.
            if (owner && *owner != challenge.accountId) return HttpAnswer::Problem(409, "identity_conflict");
            auth.LinkEmail(challenge.accountId, challenge.email);
            auth.ConsumeChallenge(challenge.id);
            // Issued after LinkEmail so that the account record inside the reply already shows the
            // link.
            return SessionAnswer(auth.IssueSession(challenge.accountId));
        }
        // The first sign-in with an unknown address creates its account; later ones find it
        // through the e-mail map.
        const auto accountId = owner ? *owner : auth.CreateLinkedAccount(challenge.email);
        auth.ConsumeChallenge(challenge.id);
        return SessionAnswer(auth.IssueSession(accountId));
    });

    backend.Route("POST", path("/auth/logout"), [&backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        // Logout works by account, not by token: sessions opened elsewhere for the same account
        // end too.
        backend.Auth().RevokeSessionsOf(*who.accountId);
        return HttpAnswer::Empty(204);
    });

    backend.Route("GET", path("/me"), [&backend](const HttpCall& call) {
        auto who = backend.Auth().Authenticate(call);
        if (!who.accountId) return who.failure;
        return HttpAnswer::Json(200, ToJson(backend.Auth().AccountRecord(*who.accountId)));
    });

    backend.Route("GET", path("/configuration"), [&backend](const HttpCall&) {
        return HttpAnswer::Json(200, ToJson(backend.Configuration()));
    });
}

}  // namespace velmo::backend
