/*
 * Runs an API client against a test backend through guest sign-in, email linking, account
 * switching and restart, and checks what it keeps in memory and in secure storage. A call reports
 * through a callback, mostly into an Outcome, and RunUntilDone carries it to its end before the
 * test looks at the result. The email flow has a fixed order: a request yields a challenge id, the
 * backend yields the mailed code, and the verification sends both. Where the backend would not
 * give the wanted answer by itself, a test scripts the reply before making the call. The identity
 * revision and the AccountChanged count tell a change of account from an update of the same one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "api_client_fixture.h"
#include "common/log.h"

namespace velmo {
namespace {

using backend::ScriptedReply;
using testing::ApiClientFixture;

class SignIn : public ApiClientFixture {
protected:
    // What one callback reported. The reported flag separates a call that failed from one that
    // never called back, as ok is false in both.
    struct Outcome {
        bool reported = false;
        bool ok = false;
        ApiErrorText error;
    };

    // The callback keeps a reference, so the Outcome must outlive the call. Use a fresh Outcome
    // for each call: a second report into the same one fails the test.
    VelmoApiClient::Done Into(Outcome& outcome) {
        return [&outcome](bool ok, ApiErrorText error) {
            EXPECT_FALSE(outcome.reported) << "reported twice";
            outcome = Outcome{true, ok, std::move(error)};
        };
    }

    // Requests a code for the address and verifies it; answers the verification's outcome.
    Outcome RequestAndVerify(const std::string& email, bool link) {
        // Empty when nobody is signed in; RequestEmail then signs in a guest before it asks for
        // the code.
        const WireText expected = client->Account() ? client->Account()->id : WireText{};
        std::optional<EmailChallengeReply> challenge;
        ApiErrorText requestError;
        auto request = client->RequestEmail(
            email,
            [&](std::optional<EmailChallengeReply> reply, ApiErrorText error) {
                challenge = std::move(reply);
                requestError = std::move(error);
            },
            link, expected);
        EXPECT_TRUE(RunUntilDone(request));
        // Without a challenge id there is nothing to verify, so the request's own error becomes
        // the outcome. Callers therefore see a failure of either step in the same place.
        if (!challenge || !challenge->challengeId) return Outcome{true, false, requestError};
        const auto code = server.MailedCode(email);
        EXPECT_TRUE(code);
        // If the flow began signed out, the account exists only since the request above, so its id
        // is read now and not at the start.
        const WireText verifyExpected = expected ? expected : client->Account()->id;
        Outcome outcome;
        auto verify = client->VerifyEmail(*challenge->challengeId, code.value_or(""), Into(outcome),
                                          verifyExpected, link);
        EXPECT_TRUE(RunUntilDone(verify));
        return outcome;
    }
};

// The backend mails nothing; its mailbox hook sees every code it would send, and that code signs in.
TEST_F(SignIn, TheMailboxHearsEachCodeTheBackendWouldSend) {
    std::vector<std::pair<std::string, std::string>> mailbox;
    server.Exclusive([&] {
        // The hook writes into the local mailbox by reference and is installed before the first
        // request, so the single entry expected below is the code of this flow.
        server.Auth().OnMailed([&](const backend::EmailChallenge& challenge) {
            mailbox.emplace_back(challenge.email, challenge.code);
        });
    });
    SignInGuest();
    const Outcome linked = RequestAndVerify("mo@example.test", true);
    EXPECT_TRUE(linked.ok);
    ASSERT_EQ(mailbox.size(), 1u);
    EXPECT_EQ(mailbox[0].first, "mo@example.test");
    EXPECT_EQ(mailbox[0].second, server.MailedCode("mo@example.test"));
    EXPECT_EQ(mailbox[0].second.size(), 6u);
}

TEST_F(SignIn, GuestIsStoredAndRestoredOnTheNextStart) {
    int accountChanges = 0;
    ScopedSubscription<> sub(client->AccountChanged, [&] { ++accountChanges; });
    Outcome outcome;
    ASSERT_TRUE(RunUntilDone(client->EnsureGuest(Into(outcome))));
    ASSERT_TRUE(outcome.ok) << ApiErrorKey(outcome.error);
    EXPECT_EQ(accountChanges, 1);
    ASSERT_TRUE(client->Account() && client->Account()->id);
    const auto id = *client->Account()->id;
    EXPECT_EQ(client->CurrentIdentity().accountId, id);

    // Stored under the origin's scope as the sign-in record.
    ASSERT_EQ(storage.Entries().size(), 1u);
    EXPECT_EQ(storage.Entries().begin()->first, SecureSessionStore::Scope(server.Origin()));
    auto record = ParseRecord<SessionReply>(storage.Entries().begin()->second);
    ASSERT_TRUE(record && record->account);
    EXPECT_EQ(record->account->id, id);
    // The refresh token has to be in the record, since a stored sign-in without one is deleted at
    // the next start.
    EXPECT_EQ(record->refreshToken.value_or("").empty(), false);

    // A second guest request with a token held sends nothing.
    Outcome again;
    ASSERT_TRUE(RunUntilDone(client->EnsureGuest(Into(again))));
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/guest"), 1u);

    // The next start restores it without a request, and it works.
    auto restarted = MakeClient();
    // The account is there straight after construction, before any call has been run on the new
    // client.
    ASSERT_TRUE(restarted->Account());
    EXPECT_EQ(restarted->Account()->id, id);
    EXPECT_EQ(restarted->CurrentIdentity().accountId, id);
    // The subscription belongs to the old client's event, so it is released before the assignment
    // below destroys that client.
    sub.Reset();
    client = std::move(restarted);
    MeResult me;
    ASSERT_TRUE(RunUntilDone(SendMe(me)));
    ASSERT_TRUE(me.reply) << ApiErrorKey(me.error);
    EXPECT_EQ(me.reply->id, id);
    // Still the one guest request from the start: the restored token was accepted, and no new
    // guest was made to get the answer.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/guest"), 1u);
}

TEST_F(SignIn, IncompleteStoredRecordsAreDeletedAtStart) {
    const auto scope = server.Origin();
    // In order: an empty refresh token, no account, an empty account id, an object without its
    // closing brace, and text that is not JSON. All are non-empty and short, so TryWrite takes
    // them and the client is the one to reject them.
    const std::string records[] = {
        R"({"account":{"id":"7d1e2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b"},"accessToken":"a","refreshToken":""})",
        R"({"account":null,"accessToken":"a","refreshToken":"r"})",
        R"({"account":{"id":""},"accessToken":"a","refreshToken":"r"})",
        R"({"account":{"id":"x"},"accessToken":"a","refreshToken":"r")",
        "not json",
    };
    for (const auto& record : records) {
        ASSERT_TRUE(SecureSessionStore(storage).TryWrite(scope, record));
        auto started = MakeClient();
        EXPECT_FALSE(started->Account()) << record;
        EXPECT_FALSE(started->HasAccessToken()) << record;
        // Construction alone removes the record, so a damaged sign-in is not read again at each
        // later start.
        EXPECT_TRUE(storage.Entries().empty()) << record;
    }
}

TEST_F(SignIn, UnavailableSecureStorageKeepsTheSignInInMemory) {
    storage.SetAvailable(false);
    std::vector<std::string> warnings;
    auto previous = Log::SetSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Warning) warnings.emplace_back(text);
    });
    Outcome outcome;
    ASSERT_TRUE(RunUntilDone(client->EnsureGuest(Into(outcome))));
    Log::SetSink(previous);
    // A store that cannot be written does not fail the sign-in; the one warning is the only sign
    // of it.
    EXPECT_TRUE(outcome.ok);
    EXPECT_TRUE(client->Account());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "Secure session storage is unavailable. This session remains in memory.");
    // Turned on again first, so that the missing account below means nothing was saved, not that
    // the store could not be read.
    storage.SetAvailable(true);
    EXPECT_FALSE(MakeClient()->Account());  // the next start has nothing to restore
}

// A store that says it is there but may refuse to write, as a locked keyring does.
class RefusingStorage final : public platform::ISecureStringStorage {
public:
    bool available = true;
    // Write needs both flags while IsAvailable looks at the first alone. With available true and
    // writes false, the store looks usable until something is saved.
    bool writes = true;
    bool IsAvailable() const override { return available; }
    // Finds nothing, so a client built on this store starts signed out.
    std::optional<std::string> Read(std::string_view) override { return std::nullopt; }
    bool Write(std::string_view, std::string_view) override { return available && writes; }
    bool Delete(std::string_view) override { return available; }
};

// Whether a sign-in outlives the run: the store must be there and must have taken the last sign-in.
TEST_F(SignIn, TheSignInIsKeptOnlyWhereTheStoreIsThereAndTookTheLastWrite) {
    // In the third case the store is there and no write has failed yet, so keptBefore is true; the
    // guest sign-in then gets false from Write, and keptAfter is false. Without a store both are
    // false from the start.
    const struct {
        const char* name;
        bool available;
        bool writes;
        bool keptBefore;  // before any sign-in
        bool keptAfter;   // after a guest signed in
    } cases[] = {
        {"a working store", true, true, true, true},
        {"no store on the device", false, false, false, false},
        {"a store that refuses the write", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the client that holds a pointer to it, so that it is destroyed after
        // that client.
        RefusingStorage store;
        store.available = c.available;
        store.writes = c.writes;
        VelmoApiClient fresh(
            VelmoApiClientSetup{.appConfig = AppConfig(), .clock = &clock, .secureStorage = &store});
        EXPECT_EQ(fresh.KeepsSignIn(), c.keptBefore);
        Outcome outcome;
        // The call belongs to fresh and not to the fixture's client, so RunUntilDone is told which
        // client to run.
        ASSERT_TRUE(RunUntilDone(fresh.EnsureGuest(Into(outcome)), &fresh));
        ASSERT_TRUE(outcome.ok);
        EXPECT_EQ(fresh.KeepsSignIn(), c.keptAfter);
        // A store that takes the next sign-in keeps it again.
        store.available = store.writes = true;
        // Needed before the second sign-in: with a token held, EnsureGuest sends nothing, and no
        // new write would reach the store.
        fresh.ClearSession();
        Outcome again;
        ASSERT_TRUE(RunUntilDone(fresh.EnsureGuest(Into(again)), &fresh));
        EXPECT_TRUE(fresh.KeepsSignIn());
    }
}

TEST_F(SignIn, GuestReplyWithoutBothTokensIsRefused) {
    // One body lacks the refresh token, one the access token, one the account, and the last lacks
    // all three.
    const char* bodies[] = {
        R"({"account":{"id":"7d1e2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b"},"accessToken":"a"})",
        R"({"account":{"id":"7d1e2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b"},"refreshToken":"r"})",
        R"({"accessToken":"a","refreshToken":"r"})",
        R"({})",
    };
    // One client serves all the bodies. A refused reply leaves it signed out, so the next
    // EnsureGuest sends a request again and meets the next script.
    for (const char* body : bodies) {
        server.Script("POST", "/api/v1/auth/guest", ScriptedReply{.body = body});
        Outcome outcome;
        ASSERT_TRUE(RunUntilDone(client->EnsureGuest(Into(outcome))));
        EXPECT_FALSE(outcome.ok) << body;
        EXPECT_EQ(ApiErrorKey(outcome.error), "api.invalid_response") << body;
        EXPECT_FALSE(client->Account()) << body;
        EXPECT_TRUE(storage.Entries().empty()) << body;
    }
}

TEST_F(SignIn, GuestGuardsAndFailures) {
    Outcome cancelled;
    // The second argument is asked whether to go on. Its false ends the call with a cancelled
    // error, distinct from the changed error below.
    ASSERT_TRUE(RunUntilDone(client->EnsureGuest(Into(cancelled), [] { return false; })));
    EXPECT_EQ(ApiErrorKey(cancelled.error), "api.auth_flow_cancelled");

    // The identity changes while the guest request is on its way.
    server.Script("POST", "/api/v1/auth/guest", ScriptedReply{.delaySeconds = 0.2, .passThrough = true});
    Outcome changed;
    auto call = client->EnsureGuest(Into(changed));
    client->Update();
    client->Update();
    // Clearing raises the identity revision even when nobody is signed in. The guest reply then
    // belongs to an older identity, and the client must not adopt it although the backend answered
    // well.
    client->ClearSession();
    ASSERT_TRUE(RunUntilDone(call));
    EXPECT_FALSE(changed.ok);
    EXPECT_EQ(ApiErrorKey(changed.error), "api.auth_flow_changed");
    EXPECT_FALSE(client->Account());

    server.Script("POST", "/api/v1/auth/guest",
                  ScriptedReply{.status = 503, .problemCode = "maintenance_active"});
    Outcome failed;
    ASSERT_TRUE(RunUntilDone(client->EnsureGuest(Into(failed))));
    EXPECT_EQ(ApiErrorKey(failed.error), "api.maintenance");
}

TEST_F(SignIn, ClearSessionAlwaysRaisesAccountChangedAndForgetsTheRecord) {
    int accountChanges = 0;
    ScopedSubscription<> sub(client->AccountChanged, [&] { ++accountChanges; });
    const auto revision = client->IdentityRevision();
    client->ClearSession();  // nobody signed in
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(client->IdentityRevision(), revision + 1);

    SignInGuest();
    ASSERT_FALSE(storage.Entries().empty());
    client->ClearSession();
    // Three changes: the clear while signed out, the guest sign-in, and the clear after it.
    EXPECT_EQ(accountChanges, 3);
    EXPECT_TRUE(storage.Entries().empty());
    EXPECT_FALSE(client->Account());
    EXPECT_EQ(client->CurrentIdentity().accessToken, "");
}

TEST_F(SignIn, LinkingTheGuestKeepsTheAccount) {
    SignInGuest();
    const auto guestId = *client->Account()->id;
    const auto revision = client->IdentityRevision();
    int accountChanges = 0;
    ScopedSubscription<> sub(client->AccountChanged, [&] { ++accountChanges; });

    auto outcome = RequestAndVerify("ann@example.test", true);
    ASSERT_TRUE(outcome.ok) << ApiErrorKey(outcome.error);
    EXPECT_TRUE(client->IsLinked());
    EXPECT_EQ(client->Account()->id, guestId);
    // Verifying a link keeps the account id, so it counts as an update: the revision stays and the
    // event is silent. Code that must notice linking cannot rely on AccountChanged. The stored
    // record is still rewritten, now with linked set.
    EXPECT_EQ(client->IdentityRevision(), revision);
    EXPECT_EQ(accountChanges, 0);
    auto stored =
        ParseRecord<SessionReply>(*SecureSessionStore(storage).TryRead(client->SessionStorageScope()));
    ASSERT_TRUE(stored && stored->account);
    EXPECT_TRUE(stored->account->linked);

    // Kept in a local so that the iterators below come from the same list and stay valid.
    const auto log = server.Requests();
    const auto request = std::find_if(log.begin(), log.end(),
                                      [](const auto& r) { return r.path == "/api/v1/auth/email/request"; });
    ASSERT_NE(request, log.end());
    EXPECT_EQ(request->body, R"({"email":"ann@example.test","linkCurrentAccount":true})");
}

TEST_F(SignIn, EmailSignInOnAnotherDeviceSwitchesAccount) {
    SignInGuest();
    ASSERT_TRUE(RequestAndVerify("bo@example.test", true).ok);
    const auto linkedId = *client->Account()->id;

    // Another device: a fresh guest, then sign in by the same address without linking.
    platform::MemorySecureStorage otherStorage;
    auto other = std::make_unique<VelmoApiClient>(
        VelmoApiClientSetup{.appConfig = AppConfig(), .clock = &clock, .secureStorage = &otherStorage});
    // SignInGuest works on the fixture's client, so the second device takes that place for a
    // while. The swap at the end puts the first client back and lets the second be destroyed here,
    // ahead of the otherStorage it points to.
    std::swap(client, other);
    SignInGuest();
    const auto revision = client->IdentityRevision();
    int accountChanges = 0;
    ScopedSubscription<> sub(client->AccountChanged, [&] { ++accountChanges; });
    // The form opened on an account that is not linked would link; this one signs in instead.
    std::optional<EmailChallengeReply> challenge;
    ASSERT_TRUE(RunUntilDone(client->RequestEmail(
        "bo@example.test", [&](std::optional<EmailChallengeReply> r, ApiErrorText) { challenge = r; }, false,
        client->Account()->id)));
    ASSERT_TRUE(challenge && challenge->challengeId);
    Outcome outcome;
    // The expected account is the guest that is signed in now, not the one the address belongs to.
    // With linking off, the reply may bring another account, and the client switches to it; with
    // linking on, a different account would be refused.
    ASSERT_TRUE(
        RunUntilDone(client->VerifyEmail(*challenge->challengeId, *server.MailedCode("bo@example.test"),
                                         Into(outcome), client->Account()->id, false)));
    ASSERT_TRUE(outcome.ok) << ApiErrorKey(outcome.error);
    EXPECT_EQ(client->Account()->id, linkedId);
    EXPECT_EQ(accountChanges, 1);
    EXPECT_GT(client->IdentityRevision(), revision);
    std::swap(client, other);
}

TEST_F(SignIn, LinkingAnAddressOfAnotherAccountIsAConflict) {
    SignInGuest();
    ASSERT_TRUE(RequestAndVerify("cy@example.test", true).ok);
    // Signing out and in again gives a new guest, while the address stays linked to the first
    // account.
    client->ClearSession();
    SignInGuest();
    const auto guestId = client->Account()->id;
    auto outcome = RequestAndVerify("cy@example.test", true);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(ApiErrorKey(outcome.error), "api.email_already_linked");
    // A conflict costs the guest nothing: it stays signed in and unlinked, and can try another
    // address.
    EXPECT_EQ(client->Account()->id, guestId);
    EXPECT_FALSE(client->IsLinked());
}

TEST_F(SignIn, LinkWithAnExpiredSessionRefreshesAndResendsTheVerification) {
    SignInGuest();
    std::optional<EmailChallengeReply> challenge;
    ASSERT_TRUE(RunUntilDone(client->RequestEmail(
        "di@example.test", [&](std::optional<EmailChallengeReply> r, ApiErrorText) { challenge = r; }, true,
        client->Account()->id)));
    ASSERT_TRUE(challenge && challenge->challengeId);
    // Expired only after the challenge was issued, so that the request goes through and the
    // verification is the first call to meet the old token.
    server.ExpireAccessTokens();  // the verification meets "link_session_required"
    Outcome outcome;
    ASSERT_TRUE(
        RunUntilDone(client->VerifyEmail(*challenge->challengeId, *server.MailedCode("di@example.test"),
                                         Into(outcome), client->Account()->id, true)));
    ASSERT_TRUE(outcome.ok) << ApiErrorKey(outcome.error);
    EXPECT_TRUE(client->IsLinked());
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 1u);
    // The first verification is refused, one refresh renews the token, and the second sends the
    // same challenge and code. The refusal must therefore not use up the code.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/email/verify"), 2u);
}

TEST_F(SignIn, VerificationRepliesThatAreNotALinkedSessionOfTheSameAccountAreRefused) {
    SignInGuest();
    const auto guestId = *client->Account()->id;
    const auto guestToken = client->CurrentIdentity().accessToken;
    const std::string other = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    // The first reply names the right account but is not linked, and the second is linked but has
    // an empty access token; both are invalid. The third is complete but for another account, so
    // it reports a changed flow instead.
    const struct {
        std::string body;
        const char* error;
    } cases[] = {
        {R"({"account":{"id":")" + guestId + R"(","linked":false},"accessToken":"a","refreshToken":"r"})",
         "api.invalid_response"},
        {R"({"account":{"id":")" + guestId + R"(","linked":true},"accessToken":"","refreshToken":"r"})",
         "api.invalid_response"},
        {R"({"account":{"id":")" + other + R"(","linked":true},"accessToken":"a","refreshToken":"r"})",
         "api.auth_flow_changed"},
    };
    for (const auto& c : cases) {
        // The reply is scripted, so the made-up challenge and code below need not exist on the
        // backend.
        server.Script("POST", "/api/v1/auth/email/verify", ScriptedReply{.body = c.body});
        Outcome outcome;
        ASSERT_TRUE(RunUntilDone(client->VerifyEmail("challenge", "123456", Into(outcome), guestId, true)));
        EXPECT_FALSE(outcome.ok);
        EXPECT_EQ(ApiErrorKey(outcome.error), c.error) << c.body;
        EXPECT_EQ(client->Account()->id, guestId);  // the guest stays signed in, unchanged
        EXPECT_FALSE(client->IsLinked());
        // The scripted replies carry the token "a" or an empty one, so an unchanged token shows
        // that nothing was taken from them.
        EXPECT_EQ(client->CurrentIdentity().accessToken, guestToken);
    }
}

TEST_F(SignIn, EmailFlowGuardsAndBackendErrors) {
    // A request for an expected account that is not the signed-in one.
    ApiErrorText error;
    // Nobody is signed in yet, so no account can match the expected id. Naming one also stops the
    // request from creating a guest, unlike the empty expectation below.
    ASSERT_TRUE(RunUntilDone(client->RequestEmail(
        "ed@example.test", [&](std::optional<EmailChallengeReply>, ApiErrorText e) { error = e; }, false,
        std::string("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9"))));
    EXPECT_EQ(ApiErrorKey(error), "api.auth_flow_changed");

    // Signed out with no expectation: the request signs in a guest first.
    std::optional<EmailChallengeReply> challenge;
    ASSERT_TRUE(RunUntilDone(client->RequestEmail(
        "ed@example.test", [&](std::optional<EmailChallengeReply> r, ApiErrorText) { challenge = r; }, true,
        {})));
    ASSERT_TRUE(challenge && challenge->challengeId);
    EXPECT_TRUE(client->Account());

    Outcome wrongCode;
    // Mailed codes have six characters and this one has seven, so it can never match by chance.
    ASSERT_TRUE(RunUntilDone(client->VerifyEmail(*challenge->challengeId, "000000x", Into(wrongCode),
                                                 client->Account()->id, true)));
    EXPECT_EQ(ApiErrorKey(wrongCode.error), "api.invalid_code");

    // Cleared because it still holds the error of the first request, which would hide a callback
    // that did not come.
    error = {};
    ASSERT_TRUE(RunUntilDone(client->RequestEmail(
        "not-an-address", [&](std::optional<EmailChallengeReply>, ApiErrorText e) { error = e; }, true,
        client->Account()->id)));
    EXPECT_EQ(ApiErrorKey(error), "api.invalid_email");

    Outcome noAccount;
    client->ClearSession();
    // Unlike RequestEmail, a verification does not create a guest when signed out: with no account
    // and no expected id it reports a changed flow.
    ASSERT_TRUE(RunUntilDone(client->VerifyEmail("c", "1", Into(noAccount), {}, true)));
    EXPECT_EQ(ApiErrorKey(noAccount.error), "api.auth_flow_changed");
}

TEST_F(SignIn, LinkRequiredWithoutRefreshTokenReportsFlowChanged) {
    // A signed-in request whose verification meets "link_session_required" and has no refresh token
    // to renew with: the table's text applies.
    client->Adopt(
        SessionReply{.account = ApiAccount{.id = std::string("0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9")},
                     .accessToken = std::string("stale"),
                     .refreshToken = std::nullopt},
        false);
    server.Script("POST", "/api/v1/auth/email/verify",
                  ScriptedReply{.status = 403, .problemCode = "link_session_required"});
    Outcome outcome;
    ASSERT_TRUE(RunUntilDone(client->VerifyEmail("c", "1", Into(outcome), {}, true)));
    EXPECT_EQ(ApiErrorKey(outcome.error), "api.auth_flow_changed");
    // With no refresh token held, the client must stop at the refusal and send no refresh at all.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 0u);
}

}  // namespace
}  // namespace velmo
