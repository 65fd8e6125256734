// The service client's sign-in flows: the stored session, guests, e-mail codes and account
// linking.

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/clock.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "services/velmo_api_client.h"
#include "services/velmo_api_flow.h"

namespace velmo {

// Runs the sign-in flows as FlowTask objects that send a request, check that the identity has not
// moved meanwhile, and then report. Replies that pass go to Adopt, which replaces account and
// tokens together, stores them when asked and tells listeners. identityRevision ties the flows to
// this state: Adopt raises it on a change of account and ClearSession raises it every time, so a
// reply to a request started before that is refused. RequestEmail runs EnsureGuest first, while
// VerifyEmail works with the account as it stands.
ApiCall VelmoApiClient::StartFlow(std::function<void(FlowTask&)> start) {
    return ApiCall(Register(std::make_shared<FlowTask>(std::move(start))));
}

// ---------------------------------------------------------------------------------------------
// Sign-in.

void VelmoApiClient::LoadStoredSession() {
    if (!configured) return;
    auto stored = sessionStore.TryRead(SessionStorageScope());
    if (!stored) return;
    auto session = ParseRecord<SessionReply>(*stored);
    // A stored record needs an account id and a refresh token; a missing access token is accepted
    // and becomes an empty string in Adopt.
    if (session && session->account && session->account->id && !session->account->id->empty() &&
        session->refreshToken && !session->refreshToken->empty()) {
        // The record has just come from storage, so it is not written back.
        Adopt(*session, false);
        return;
    }
    // Text that does not parse or lacks those fields is deleted, so the next load does not meet it
    // again.
    sessionStore.Delete(SessionStorageScope());
}

// New tokens for the same account id leave identityRevision alone and raise no event, so flows
// under way stay valid; going from account g1 to u7 does both. The event comes last, after the
// fields are set and any write has been tried, so listeners read the new state.
void VelmoApiClient::Adopt(const SessionReply& session, bool persist) {
    const auto previous = AccountId();
    account = session.account;
    accessToken = session.accessToken.value_or("");
    refreshToken = session.refreshToken.value_or("");
    const bool changed = AccountId() != previous;
    if (changed) ++identityRevision;
    PublishIdentity();
    if (persist && SecureSessionStore::IsPersistent() && configured) {
        // Each attempted write sets the flag anew, so a later success clears an earlier failure
        // for KeepsSignIn.
        sessionWriteFailed = !sessionStore.TryWrite(SessionStorageScope(), ToJson(session));
        if (sessionWriteFailed)
            Log::Warning("Secure session storage is unavailable. This session remains in memory.");
    }
    if (changed) AccountChanged.Raise();
}

bool VelmoApiClient::KeepsSignIn() const {
    return !sessionWriteFailed && sessionStore.IsAvailable();
}

void VelmoApiClient::ClearSession() {
    // Raised even when no account was held, so that a guest request still under way is not adopted
    // after the clear.
    ++identityRevision;
    if (configured) sessionStore.Delete(SessionStorageScope());
    account.reset();
    refreshToken.clear();
    accessToken.clear();
    PublishIdentity();
    AccountChanged.Raise();
}

ApiCall VelmoApiClient::EnsureGuest(Done completed, StillCurrent stillCurrent) {
    return StartFlow([this, completed = std::move(completed), stillCurrent](FlowTask& flow) {
        auto report = [&flow, completed](bool ok, ApiErrorText error) {
            flow.Finish();
            if (completed) completed(ok, std::move(error));
        };
        if (stillCurrent && !stillCurrent()) return report(false, ApiError("api.auth_flow_cancelled"));
        if (!accessToken.empty()) return report(true, {});
        const auto revision = identityRevision;
        auto test = [this, stillCurrent, revision] {
            return IsCurrent(stillCurrent) && identityRevision == revision;
        };
        auto* self = &flow;
        flow.Follow(Send<SessionReply>(
            "POST", "/auth/guest", std::string("{}"),
            [this, self, completed, test](std::optional<SessionReply> reply, ApiErrorText error) {
                self->Finish();
                if (!completed) {
                    // Without a callback no failure is reported, but a complete and still current
                    // session is adopted all the same.
                    if (test() && IsCompleteSession(reply)) Adopt(*reply, true);
                    return;
                }
                // Staleness is tested before the reply's own error, so an overtaken flow reports
                // auth_flow_changed even if its request failed too.
                if (!test()) return completed(false, ApiError("api.auth_flow_changed"));
                if (!reply) return completed(false, std::move(error));
                if (!IsCompleteSession(reply)) return completed(false, ApiError("api.invalid_response"));
                // Must precede the callback, because RequestEmail reads AccountId and
                // identityRevision there.
                Adopt(*reply, true);
                completed(true, {});
            },
            true, test));
    });
}

ApiCall VelmoApiClient::RequestEmail(std::string email, Completed<EmailChallengeReply> completed,
                                     bool linkCurrentAccount, WireText expectedAccountId,
                                     StillCurrent stillCurrent) {
    return StartFlow([this, email = std::move(email), completed = std::move(completed), linkCurrentAccount,
                      expectedAccountId, stillCurrent](FlowTask& flow) {
        auto* self = &flow;
        auto report = [self, completed](std::optional<EmailChallengeReply> reply, ApiErrorText error) {
            self->Finish();
            if (completed) completed(std::move(reply), std::move(error));
        };
        if (stillCurrent && !stillCurrent()) return report(std::nullopt, ApiError("api.auth_flow_cancelled"));
        // Expecting a1 while b2 is signed in ends the flow before anything is sent; a null
        // expected id skips the check.
        if (expectedAccountId && *expectedAccountId != AccountId().value_or(""))
            return report(std::nullopt, ApiError("api.auth_flow_changed"));
        flow.Follow(EnsureGuest(
            [this, self, report, email, linkCurrentAccount, expectedAccountId, stillCurrent](
                bool ok, ApiErrorText error) {
                if (!self->Live()) return;
                if (!ok) return report(std::nullopt, std::move(error));
                const auto accountId = AccountId();
                // Taken only now because the guest sign-in may have raised the revision: if it
                // went from 4 to 5, a value captured at the start would make the test below fail.
                const auto revision = identityRevision;
                if (!accountId || accountId->empty() ||
                    (expectedAccountId && *expectedAccountId != *accountId))
                    return report(std::nullopt, ApiError("api.auth_flow_changed"));
                auto test = [this, stillCurrent, revision, accountId] {
                    return IsCurrent(stillCurrent) && identityRevision == revision &&
                           AccountId() == accountId;
                };
                self->Follow(Send<EmailChallengeReply>(
                    "POST", "/auth/email/request",
                    ToJson(EmailRequest{.email = email, .linkCurrentAccount = linkCurrentAccount}),
                    [report](std::optional<EmailChallengeReply> reply, ApiErrorText requestError) {
                        report(std::move(reply), std::move(requestError));
                    },
                    true, test));
            },
            stillCurrent));
    });
}

ApiCall VelmoApiClient::VerifyEmail(std::string challenge, std::string code, Done completed,
                                    WireText expectedAccountId, bool preserveAccount,
                                    StillCurrent stillCurrent) {
    return StartFlow([this, challenge = std::move(challenge), code = std::move(code),
                      completed = std::move(completed), expectedAccountId, preserveAccount,
                      stillCurrent](FlowTask& flow) {
        auto* self = &flow;
        auto report = [self, completed](bool ok, ApiErrorText error) {
            self->Finish();
            if (completed) completed(ok, std::move(error));
        };
        const auto accountId = AccountId();
        const auto revision = identityRevision;
        // preserveAccount needs an account to preserve, so without one nothing is sent.
        if ((expectedAccountId && *expectedAccountId != accountId.value_or("")) ||
            (preserveAccount && !accountId))
            return report(false, ApiError("api.auth_flow_changed"));
        auto test = [this, stillCurrent, revision, accountId] {
            return IsCurrent(stillCurrent) && identityRevision == revision && AccountId() == accountId;
        };
        flow.Follow(Send<SessionReply>(
            "POST", "/auth/email/verify", ToJson(EmailVerify{.challengeId = challenge, .code = code}),
            [this, report, test, preserveAccount, accountId](std::optional<SessionReply> reply,
                                                             ApiErrorText error) {
                if (!test()) return report(false, ApiError("api.auth_flow_changed"));
                if (!reply) return report(false, std::move(error));
                if (!IsCompleteSession(reply) || !reply->account->linked)
                    return report(false, ApiError("api.invalid_response"));
                // With preserveAccount, a reply for u7 while g1 is held is refused and g1 stays;
                // without it, the same reply switches the account to u7.
                if (preserveAccount && reply->account->id != accountId)
                    return report(false, ApiError("api.auth_flow_changed"));
                // Adopt may raise identityRevision, after which test() would answer false, so it
                // follows the checks.
                Adopt(*reply, true);
                report(true, {});
            },
            true, test));
    });
}

}  // namespace velmo
