/*
 * Exercises the client's request path against the loopback backend: sending with a bearer,
 * refreshing after a 401, resending, and turning failures into catalogue keys. The fixture-based
 * tests typically script a reply, start one or more requests, step frames until they end, and
 * compare the callbacks with the server's log and the client's session. Order matters: tokens are
 * expired after the sign-in, and Update runs before an identity change so that the request is
 * already on its way. Two plain tests check the problem-code table and its texts without a server.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api_client_fixture.h"
#include "common/log.h"
#include "localisation/ui_catalog.h"

namespace velmo {
namespace {

using backend::ScriptedReply;
using testing::ApiClientFixture;

class RequestPipeline : public ApiClientFixture {};

TEST_F(RequestPipeline, SendsBearerJsonBodyAndParsesReply) {
    SignInGuest();
    const auto token = client->CurrentIdentity().accessToken;
    MeResult me;
    ASSERT_TRUE(RunUntilDone(SendMe(me)));
    ASSERT_TRUE(me.reply);
    EXPECT_FALSE(HasApiError(me.error));
    EXPECT_EQ(me.reply->id, client->Account()->id);

    const auto log = server.Requests();
    // The guest sign-in and the read of /me. A third entry would mean a needless refresh or
    // resend.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].path, "/api/v1/auth/guest");
    EXPECT_EQ(log[0].body, "{}");
    EXPECT_EQ(log[0].Header("Content-Type"), "application/json");
    EXPECT_FALSE(log[0].Header("Authorization"));  // signed out: no bearer
    EXPECT_EQ(log[1].Header("Authorization"), "Bearer " + token);
    EXPECT_FALSE(log[1].Header("Content-Type"));  // no body
}

TEST_F(RequestPipeline, ConcurrentUnauthorizedRequestsShareOneRefreshAndAreEachResentOnce) {
    SignInGuest();
    const auto oldToken = client->CurrentIdentity().accessToken;
    server.ExpireAccessTokens();
    // Leaves the sign-in out of the counts below.
    server.ClearRequests();
    int accountChanges = 0;
    ScopedSubscription<> sub(client->AccountChanged, [&] { ++accountChanges; });

    MeResult first, second;
    auto a = SendMe(first);
    auto b = SendMe(second);
    // Steps both requests together, so their 401s overlap. Running the first to its end before the
    // second was sent would leave nothing to share.
    ASSERT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone(); }));

    ASSERT_TRUE(first.reply) << ApiErrorKey(first.error);
    ASSERT_TRUE(second.reply) << ApiErrorKey(second.error);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 1u);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/me"), 4u);  // two originals, two resends
    EXPECT_EQ(accountChanges, 0);                              // same account, new tokens
    const auto newToken = client->CurrentIdentity().accessToken;
    EXPECT_NE(newToken, oldToken);
    // The refresh carried the old bearer and the refresh token; the renewed session was stored.
    for (const auto& request : server.Requests()) {
        if (request.path == "/api/v1/auth/refresh") {
            EXPECT_EQ(request.Header("Authorization"), "Bearer " + oldToken);
        }
    }
    // Reads through a second store over the same storage, so the check sees what was written and
    // not what the client holds in memory.
    auto stored = SecureSessionStore(storage).TryRead(client->SessionStorageScope());
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->find(newToken), std::string::npos);
}

// The second refusal arrives after the first request's refresh and resend have ended: the refused
// bearer is one the client has already renewed, so that request is sent again with the new one and
// nothing refreshes twice.
TEST_F(RequestPipeline, ARefusalArrivingAfterTheRefreshEndedIsResentWithoutASecondRefresh) {
    SignInGuest();
    const auto oldToken = client->CurrentIdentity().accessToken;
    server.ExpireAccessTokens();
    server.ClearRequests();
    // The scripts are used in order: the first read is refused at once, the second after 0.6 s,
    // when the first has already been refreshed and resent. With both used up, the resends meet
    // the plain route.
    server.Script("GET", "/api/v1/me", ScriptedReply{.passThrough = true});
    server.Script("GET", "/api/v1/me", ScriptedReply{.delaySeconds = 0.6, .passThrough = true});

    MeResult first, second;
    auto a = SendMe(first);
    auto b = SendMe(second);
    ASSERT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone(); }));

    ASSERT_TRUE(first.reply) << ApiErrorKey(first.error);
    ASSERT_TRUE(second.reply) << ApiErrorKey(second.error);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 1u);
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/me"), 4u);
    const auto newToken = client->CurrentIdentity().accessToken;
    EXPECT_NE(newToken, oldToken);
    // Both originals carried the old bearer, both resends the renewed one.
    int oldBearers = 0, newBearers = 0;
    for (const auto& request : server.Requests()) {
        if (request.path != "/api/v1/me") continue;
        if (request.Header("Authorization") == "Bearer " + oldToken) ++oldBearers;
        if (request.Header("Authorization") == "Bearer " + newToken) ++newBearers;
    }
    // Counting by bearer shows more than the total of four: a resend that still carried the old
    // token would give 3 and 1.
    EXPECT_EQ(oldBearers, 2);
    EXPECT_EQ(newBearers, 2);
}

TEST_F(RequestPipeline, RefreshFailingWithoutUnauthorizedLetsEachRequestReportItsOwnFailure) {
    SignInGuest();
    server.ExpireAccessTokens();
    // A 503 does not refuse the refresh token, so the sign-in is not given up; only the two
    // requests fail.
    server.Script("POST", "/api/v1/auth/refresh", ScriptedReply{.status = 503});
    MeResult first, second;
    auto a = SendMe(first);
    auto b = SendMe(second);
    ASSERT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone(); }));
    EXPECT_EQ(ApiErrorKey(first.error), "api.request_failed");
    EXPECT_EQ(ApiErrorKey(second.error), "api.request_failed");
    // The request that waited does not start a refresh of its own after the shared one failed.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 1u);
    EXPECT_TRUE(client->Account());  // the session is kept
    EXPECT_TRUE(client->HasAccessToken());
}

TEST_F(RequestPipeline, RefreshRepliesThatAreNotACompleteSessionOfTheSameAccountAreNotAdopted) {
    const std::string other = "0f1e2d3c-4b5a-4978-8695-a4b3c2d1e0f9";
    // In turn: another account, no account, an empty access token, and no refresh token. All four
    // arrive as successful replies, so only their contents can rule them out.
    const std::string bodies[] = {
        R"({"account":{"id":")" + other + R"("},"accessToken":"a","refreshToken":"r"})",
        R"({"account":null,"accessToken":"a","refreshToken":"r"})",
        R"({"account":{"id":"SAME"},"accessToken":"","refreshToken":"r"})",
        R"({"account":{"id":"SAME"},"accessToken":"a"})",
    };
    SignInGuest();
    const auto id = *client->Account()->id;
    // Each body is copied, because the placeholder SAME is replaced in it by the account id, which
    // is known only after the sign-in.
    for (auto body : bodies) {
        if (auto at = body.find("SAME"); at != std::string::npos) body.replace(at, 4, id);
        // Taken again on each pass. As no reply is adopted, the client keeps its first token
        // throughout, and each pass starts from the same session.
        const auto before = client->CurrentIdentity();
        server.ExpireAccessTokens();
        server.Script("POST", "/api/v1/auth/refresh", ScriptedReply{.body = body});
        int accountChanges = 0;
        ScopedSubscription<> changed(client->AccountChanged, [&] { ++accountChanges; });
        MeResult first, second;
        auto a = SendMe(first);
        auto b = SendMe(second);
        ASSERT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone(); })) << body;
        EXPECT_EQ(ApiErrorKey(first.error), "api.request_failed") << body;
        EXPECT_EQ(ApiErrorKey(second.error), "api.request_failed") << body;
        EXPECT_EQ(accountChanges, 0) << body;
        EXPECT_EQ(client->Account()->id, id) << body;
        EXPECT_EQ(client->CurrentIdentity().accessToken, before.accessToken) << body;
        // The stored session has to keep the old token as well. Writing the reply before checking
        // it would leave storage and memory holding different sessions.
        auto stored = SecureSessionStore(storage).TryRead(client->SessionStorageScope());
        ASSERT_TRUE(stored) << body;
        EXPECT_NE(stored->find(before.accessToken), std::string::npos) << body;
    }
}

TEST_F(RequestPipeline, UnauthorizedRefreshEndsTheSignInOnce) {
    SignInGuest();
    server.ExpireAccessTokens();
    // With the refresh token expired too, the refresh itself meets a 401. That ends the sign-in,
    // unlike the 503 and the incomplete replies above.
    server.ExpireRefreshTokens();
    int accountChanges = 0, expiries = 0;
    ScopedSubscription<> changed(client->AccountChanged, [&] { ++accountChanges; });
    ScopedSubscription<> expired(client->SessionExpired, [&] { ++expiries; });
    // Noted before the requests start, to show later that the end of the sign-in moved the
    // revision on.
    const auto revision = client->IdentityRevision();

    MeResult first, second;
    auto a = SendMe(first);
    auto b = SendMe(second);
    ASSERT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone(); }));

    // Both requests were bound to the identity that has just ended, so they report that it
    // changed. The expiry itself is told through the SessionExpired event.
    EXPECT_EQ(ApiErrorKey(first.error), "api.auth_flow_changed");
    EXPECT_EQ(ApiErrorKey(second.error), "api.auth_flow_changed");
    EXPECT_FALSE(first.reply);
    // Two refused requests end one sign-in: a listener hears of the change once and of the expiry
    // once.
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(expiries, 1);
    EXPECT_FALSE(client->Account());
    EXPECT_FALSE(client->HasAccessToken());
    EXPECT_GT(client->IdentityRevision(), revision);
    EXPECT_TRUE(client->CurrentIdentity().accountId.empty());
    // The stored session goes together with the one in memory.
    EXPECT_FALSE(SecureSessionStore(storage).TryRead(client->SessionStorageScope()));
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 1u);
}

TEST_F(RequestPipeline, UnauthorizedResendEndsTheSession) {
    SignInGuest();
    server.ExpireAccessTokens();
    // The refresh works, but the resend meets another 401.
    server.Script("GET", "/api/v1/me",
                  ScriptedReply{.status = 401, .problemCode = "unauthorized", .times = 3});
    int expiries = 0;
    ScopedSubscription<> expired(client->SessionExpired, [&] { ++expiries; });
    MeResult me;
    ASSERT_TRUE(RunUntilDone(SendMe(me)));
    // Here the request's own resend is refused after a working refresh, so it reports the expiry
    // itself and not a changed identity.
    EXPECT_EQ(ApiErrorKey(me.error), "api.session_expired");
    EXPECT_EQ(expiries, 1);
    EXPECT_FALSE(client->Account());
    // The original and one resend. A third 401 was scripted, so a further attempt would be refused
    // too and would raise this count to 3.
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/me"), 2u);
}

TEST_F(RequestPipeline, UnauthorizedWithoutRefreshOrTokens) {
    SignInGuest();
    // allowRefresh = false: the sign-in ends, unless the problem code is a mapped one, whose key wins.
    server.Script("GET", "/api/v1/me", ScriptedReply{.status = 401, .problemCode = "maintenance_active"});
    MeResult mapped;
    ASSERT_TRUE(RunUntilDone(SendMe(mapped, false)));
    EXPECT_EQ(ApiErrorKey(mapped.error), "api.maintenance");
    // The mapped code decides the text alone; the 401 still ends the sign-in.
    EXPECT_FALSE(client->Account());

    // Signed out, no refresh token: a 401 reports the plain failure and nothing is cleared again.
    int accountChanges = 0;
    ScopedSubscription<> changed(client->AccountChanged, [&] { ++accountChanges; });
    MeResult plain;
    ASSERT_TRUE(RunUntilDone(SendMe(plain)));
    EXPECT_EQ(ApiErrorKey(plain.error), "api.request_failed");
    EXPECT_EQ(accountChanges, 0);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 0u);
}

TEST_F(RequestPipeline, RateLimitWaitComesFromProblemThenHeader) {
    SignInGuest();
    // Each row gives the wait in the problem body, the wait in the Retry-After header and the
    // seconds expected. The body wins when it is above zero, so 12 against a header of 30 gives
    // 12, while 0 falls back to 30. A date or a negative number in the header counts as no wait.
    const struct {
        const char* name;
        std::optional<std::string> code;
        std::optional<int> problemSeconds;
        std::optional<std::string> header;
        int expectedSeconds;
    } cases[] = {
        {"problem wins", "reaction_limit", 12, "30", 12},
        {"problem zero, header", "reaction_limit", 0, "30", 30},
        {"header only", std::nullopt, std::nullopt, "7", 7},
        {"neither", std::nullopt, std::nullopt, std::nullopt, 0},
        {"header date", std::nullopt, std::nullopt, "Wed, 21 Oct 2015 07:28:00 GMT", 0},
        {"negative header", std::nullopt, std::nullopt, "-5", 0},
    };
    for (const auto& c : cases) {
        server.Script("POST", "/api/v1/matches/x/reactions",
                      ScriptedReply{.status = 429,
                                    .problemCode = c.code,
                                    .problemRetryAfterSeconds = c.problemSeconds,
                                    .retryAfterHeader = c.header});
        std::optional<WireText> limitedCode;
        // No row expects -1, so this value still standing would mean that the rate-limit callback
        // never ran.
        int limitedSeconds = -1;
        ApiErrorText error;
        // Two callbacks are in play: the usual one gets the error text, and the last argument gets
        // the server's code and the wait. A 429 has to reach both.
        auto call = client->Send<EmptyReply>(
            "POST", "/matches/x/reactions", std::string("{}"),
            [&](std::optional<EmptyReply>, ApiErrorText e) { error = std::move(e); }, true, {},
            [&](WireText code, int seconds) {
                limitedCode = std::move(code);
                limitedSeconds = seconds;
            });
        ASSERT_TRUE(RunUntilDone(call)) << c.name;
        EXPECT_EQ(ApiErrorKey(error), "api.too_many_attempts") << c.name;  // even for a mapped code
        EXPECT_EQ(limitedSeconds, c.expectedSeconds) << c.name;
        ASSERT_TRUE(limitedCode) << c.name;
        // The code is handed over as the server sent it, and stays absent when the problem had
        // none.
        EXPECT_EQ(*limitedCode, c.code) << c.name;
    }
}

TEST_F(RequestPipeline, FailuresMapToCatalogueKeys) {
    // The problem code picks the text, not the status: 409 gives one key for identity_conflict and
    // another for not_your_turn. With no known code, the 4xx and 5xx rows all end in
    // api.request_failed.
    const struct {
        ScriptedReply reply;
        const char* key;
    } cases[] = {
        {{.status = 409, .problemCode = "identity_conflict"}, "api.email_already_linked"},
        {{.status = 400, .problemCode = "invalid_code"}, "api.invalid_code"},
        {{.status = 403, .problemCode = "ranked_restricted"}, "social.restricted"},
        {{.status = 409, .problemCode = "not_your_turn"}, "api.state_changed"},
        {{.status = 400, .problemCode = "Invalid_Code"}, "api.request_failed"},  // case-sensitive
        {{.status = 400, .problemCode = "something_new"}, "api.request_failed"},
        {{.status = 500}, "api.request_failed"},
        {{.status = 502, .body = "<html>bad gateway</html>"}, "api.request_failed"},
        {{.status = 404, .body = R"({"code":42})"}, "api.request_failed"},  // unreadable problem
        // Every attempt dropped: curl retries once on a fresh connection when a reused one dies.
        {{.dropConnection = true, .times = -1}, "api.offline"},
    };
    for (const auto& c : cases) {
        // This test never signs in, so no refresh or session change can interfere with the
        // mapping.
        server.Script("GET", "/api/v1/queue", c.reply);
        ApiErrorText error;
        auto call = client->Send<QueueReply>("GET", "/queue", std::nullopt,
                                             [&](std::optional<QueueReply>, ApiErrorText e) { error = e; });
        ASSERT_TRUE(RunUntilDone(call));
        EXPECT_EQ(ApiErrorKey(error), c.key) << c.reply.status << " " << c.reply.problemCode.value_or("-");
        // A script with times = -1 does not run out by itself; without this, a row added after the
        // dropped connection would still meet it.
        server.ClearScripts();
    }
}

TEST(ProblemCodes, EveryCodeOfTheTableMapsAndOthersFallBack) {
    // Several codes may share one text, as invite_expired, invite_not_found and rematch_not_found
    // do, so a key cannot be traced back to a single code. A code added to the client's mapping
    // needs a row here to be covered.
    const std::pair<const char*, const char*> table[] = {
        {"active_match_exists", "api.active_match"},
        {"already_friends", "api.already_friends"},
        {"link_session_required", "api.auth_flow_changed"},
        {"identity_conflict", "api.email_already_linked"},
        {"invalid_code", "api.invalid_code"},
        {"invalid_email", "api.invalid_email"},
        {"invalid_invite_code", "api.invalid_invite"},
        {"invalid_display_name", "api.invalid_name"},
        {"invalid_appeal_context", "api.invalid_report"},
        {"invalid_report_target", "api.invalid_report"},
        {"invite_already_joined", "api.invite_joined"},
        {"invite_expired", "api.invite_unavailable"},
        {"invite_not_found", "api.invite_unavailable"},
        {"rematch_not_found", "api.invite_unavailable"},
        {"account_link_required", "api.link_required"},
        {"maintenance_active", "api.maintenance"},
        {"match_not_found", "api.match_unavailable"},
        {"player_busy", "api.player_busy"},
        {"profile_not_found", "api.player_unavailable"},
        {"invalid_opponent", "api.player_unavailable"},
        {"player_unavailable", "api.player_unavailable"},
        {"queue_cooldown", "api.queue_cooldown"},
        {"replay_not_ready", "api.replay_pending"},
        {"request_already_answered", "api.request_unavailable"},
        {"request_not_found", "api.request_unavailable"},
        {"restriction_not_found", "api.request_unavailable"},
        {"season_not_closed", "api.season_pending"},
        {"authentication_busy", "api.server_busy"},
        {"rematch_limit", "api.server_busy"},
        {"latency_too_high", "api.slow_connection"},
        {"state_conflict", "api.state_changed"},
        {"not_your_turn", "api.state_changed"},
        {"match_not_active", "api.state_changed"},
        {"rematch_requires_result", "api.state_changed"},
        {"invalid_support_message", "api.support_invalid"},
        {"support_limit", "api.support_limit"},
        {"ticket_resolved", "api.ticket_closed"},
        {"ticket_full", "api.ticket_full"},
        {"ticket_not_found", "api.ticket_unavailable"},
        {"protocol_update_required", "api.update_required"},
        {"reaction_limit", "social.reaction_limit"},
        {"reactions_unavailable", "social.reactions_unavailable"},
        {"invalid_reaction", "social.reactions_unavailable"},
        {"rematch_pending", "social.rematch_busy"},
        {"rematch_expired", "social.rematch_expired"},
        {"ranked_restricted", "social.restricted"},
    };
    for (const auto& [code, key] : table) {
        EXPECT_EQ(ApiErrorKey(VelmoApiClient::FailureForCode(std::string(code), ApiError("fallback"))), key)
            << code;
        // Every text the table names exists in both languages.
        const auto* entry = UiCatalog::Find(key);
        ASSERT_NE(entry, nullptr) << key;
    }
    // The match is exact: no code, an upper-case one or one with a trailing space leaves the
    // caller's fallback in place. "unauthorized" has no entry either.
    for (const char* other : {"", "STATE_CONFLICT", "state_conflict ", "unauthorized"})
        EXPECT_EQ(ApiErrorKey(VelmoApiClient::FailureForCode(std::string(other), ApiError("fallback"))),
                  "fallback")
            << other;
    EXPECT_EQ(ApiErrorKey(VelmoApiClient::FailureForCode(std::nullopt, ApiError("fallback"))), "fallback");
}

TEST(ProblemCodes, ThePipelinesOwnTextsExist) {
    for (const char* key :
         {"api.auth_flow_cancelled", "api.auth_flow_changed", "api.invalid_response", "api.offline",
          "api.request_failed", "api.session_expired", "api.too_many_attempts",
          "api.verification_key_unavailable", "api.configuration_invalid"}) {
        EXPECT_NE(UiCatalog::Find(key), nullptr) << key;
        // Resolved as well as found, because an entry could exist and still have an empty text in
        // one language.
        EXPECT_FALSE(ApiError(key).Resolve(UiLanguage::English).empty()) << key;
        EXPECT_FALSE(ApiError(key).Resolve(UiLanguage::Russian).empty()) << key;
    }
}

TEST_F(RequestPipeline, StaleRepliesAreNotDelivered) {
    SignInGuest();
    // A reply that arrives after the account changed.
    server.Script("GET", "/api/v1/me", ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    MeResult changed;
    auto call = SendMe(changed);
    client->Update();  // sent
    client->ClearSession();
    ASSERT_TRUE(RunUntilDone(call));
    EXPECT_FALSE(changed.reply);
    EXPECT_EQ(ApiErrorKey(changed.error), "api.auth_flow_changed");
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/me"), 1u);  // it went out, the reply was dropped

    // A reply that arrives after the caller's own test failed.
    SignInGuest();
    // Captured by reference in the test below, so setting it to false reaches a request that is
    // already on its way.
    bool screenLive = true;
    server.Script("GET", "/api/v1/me", ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    MeResult cancelled;
    auto second = SendMe(cancelled, true, [&] { return screenLive; });
    client->Update();
    screenLive = false;
    ASSERT_TRUE(RunUntilDone(second));
    EXPECT_FALSE(cancelled.reply);
    // The key tells the two causes apart: auth_flow_changed for another identity,
    // auth_flow_cancelled for the caller's own test.
    EXPECT_EQ(ApiErrorKey(cancelled.error), "api.auth_flow_cancelled");

    // A test that is already false: nothing is sent.
    server.ClearRequests();
    MeResult never;
    // The test is asked before sending as well as when the reply arrives; asking only at the end
    // would let this request reach the server.
    ASSERT_TRUE(RunUntilDone(SendMe(never, true, [] { return false; })));
    EXPECT_EQ(ApiErrorKey(never.error), "api.auth_flow_cancelled");
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(RequestPipeline, RequestsStartedSignedOutAreNotBoundToAnIdentity) {
    // The delay leaves room for a whole sign-in between the sending of this request and its reply.
    server.Script("POST", "/api/v1/auth/email/request",
                  ScriptedReply{.delaySeconds = 0.2, .passThrough = true});
    std::optional<EmailChallengeReply> reply;
    ApiErrorText error;
    auto call = client->Send<EmailChallengeReply>(
        "POST", "/auth/email/request",
        ToJson(EmailRequest{.email = "a@b.example", .linkCurrentAccount = false}),
        [&](std::optional<EmailChallengeReply> r, ApiErrorText e) {
            reply = std::move(r);
            error = std::move(e);
        });
    // Sends the request while there is no account. Had it been bound to that state, the sign-in
    // below would turn its reply into api.auth_flow_changed.
    client->Update();
    SignInGuest();  // the identity changes meanwhile
    ASSERT_TRUE(RunUntilDone(call));
    ASSERT_TRUE(reply) << ApiErrorKey(error);
    EXPECT_TRUE(reply->challengeId);
}

TEST_F(RequestPipeline, StoppedRequestReportsNothingAndReleasesTheRefresh) {
    SignInGuest();
    server.ExpireAccessTokens();
    // Holds the refresh long enough for the request that owns it to be stopped in the middle.
    server.Script("POST", "/api/v1/auth/refresh", ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    MeResult owner, waiter;
    auto a = SendMe(owner);
    auto b = SendMe(waiter);
    // Run until the refresh is on its way, then stop the request that owns it.
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("POST", "/api/v1/auth/refresh") == 1; }));
    RunFor(0.05);  // the other 401 has arrived meanwhile: that request now waits for the refresh
    a.Stop();
    // Stopping the owner has to release the waiting request. If the refresh stayed marked as
    // running, b would wait for an end that never comes.
    ASSERT_TRUE(RunUntilDone(b));
    EXPECT_FALSE(owner.reported);
    EXPECT_TRUE(waiter.reported);
    EXPECT_EQ(ApiErrorKey(waiter.error), "api.request_failed");  // the refresh it waited for never renewed
}

TEST_F(RequestPipeline, RoundTripIsMeasuredForFailedAndStaleExchangesToo) {
    // Frames add no time here, so the Advance calls alone move the clock and the round trips can
    // be compared exactly.
    frameStep = 0;
    SignInGuest();
    server.Script("GET", "/api/v1/me", ScriptedReply{.status = 500});
    MeResult failed;
    auto call = SendMe(failed);
    client->Update();       // sent at the current fake time
    clock.Advance(0.2501);  // the exchange takes 250.1 ms of real time
    ASSERT_TRUE(RunUntilDone(call));
    EXPECT_EQ(ApiErrorKey(failed.error), "api.request_failed");
    // 250.1 ms is reported as 251: a millisecond that has begun counts in full, where rounding to
    // the nearest would give 250.
    EXPECT_EQ(client->LastRoundTripMs(), 251);

    MeResult stale;
    auto second = SendMe(stale, true);
    // The measurement starts with the sending, so Update has to come before Advance; the other way
    // round the 40.5 ms would not be counted.
    client->Update();
    clock.Advance(0.0405);
    client->ClearSession();
    ASSERT_TRUE(RunUntilDone(second));
    EXPECT_EQ(ApiErrorKey(stale.error), "api.auth_flow_changed");
    // 40.5 ms becomes 41. The reply was dropped as stale, yet its round trip has replaced the 251
    // of the request before.
    EXPECT_EQ(client->LastRoundTripMs(), 41);
}

TEST_F(RequestPipeline, TimeOutReportsOffline) {
    // The transport gives up after 0.2 s while the server holds its reply for 3 s, so nothing has
    // been received when the request ends.
    client = MakeClient(ApiTimeouts{.requestSeconds = 0.2});
    server.Script("GET", "/api/v1/queue", ScriptedReply{.delaySeconds = 3});
    ApiErrorText error;
    auto call = client->Send<QueueReply>("GET", "/queue", std::nullopt,
                                         [&](std::optional<QueueReply>, ApiErrorText e) { error = e; });
    ASSERT_TRUE(RunUntilDone(call));
    EXPECT_EQ(ApiErrorKey(error), "api.offline");
}

// A server that answered but whose reply could not be read whole is not a network failure: the
// player is told the reply was unreadable, not to check the connection.
TEST_F(RequestPipeline, RepliesThatCannotBeReadWholeBlameTheReplyNotTheNetwork) {
    // Short enough to end the slow cases quickly, yet long enough for the sign-in that follows to
    // use the same client.
    client = MakeClient(ApiTimeouts{.requestSeconds = 0.6});
    SignInGuest();
    // The dividing line is whether a reply had begun to arrive. The trickled body is 10 bytes,
    // about 10 s at one byte a second, so the 0.6 s limit cuts it off midway and the reply is
    // blamed. The last two rows get no byte at all and count as offline. The filler is 300 ×
    // 1,048,576 = 314,572,800 bytes.
    const struct {
        const char* name;
        ScriptedReply reply;
        const char* key;
    } cases[] = {
        {"a 300 MB reply", {.fillerBodyBytes = 300ull << 20}, "api.invalid_response"},
        {"a reply at one byte a second",
         {.body = R"({"id":"a"})", .trickleBytesPerSecond = 1},
         "api.invalid_response"},
        {"a reply cut short",
         {.body = std::string(2000, ' '), .cutBodyAfterBytes = 10},
         "api.invalid_response"},
        // Only a whole reply's status counts: a cut-short 401 does not end the sign-in.
        {"a 401 cut short",
         {.status = 401, .body = std::string(200, ' '), .cutBodyAfterBytes = 0},
         "api.invalid_response"},
        {"no answer in time", {.delaySeconds = 3}, "api.offline"},
        {"closed unanswered", {.dropConnection = true, .times = -1}, "api.offline"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script("GET", "/api/v1/me", c.reply);
        MeResult me;
        ASSERT_TRUE(RunUntilDone(SendMe(me)));
        EXPECT_FALSE(me.reply);
        EXPECT_EQ(ApiErrorKey(me.error), c.key);
        // Checked after each row, because a failure to read a reply says nothing about the
        // account.
        EXPECT_TRUE(client->Account());
        EXPECT_TRUE(client->HasAccessToken());
        server.ClearScripts();
    }
    // Covers the cut-short 401 as well: treating it as a refusal would have started a refresh.
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 0u);

    // Nothing listens at the origin.
    auto nowhere =
        MakeClient(ApiTimeouts{.requestSeconds = 0.6},
                   std::string(R"({"apiBaseUrl":"http://127.0.0.1:1","fairnessPublicKeyPem":null})"));
    ApiErrorText error;
    auto call = nowhere->Send<QueueReply>("GET", "/queue", std::nullopt,
                                          [&](std::optional<QueueReply>, ApiErrorText e) { error = e; });
    // The call belongs to this second client, so the loop is given that client instead of the
    // fixture's.
    ASSERT_TRUE(RunUntilDone(call, nowhere.get()));
    EXPECT_EQ(ApiErrorKey(error), "api.offline");
}

TEST_F(RequestPipeline, MalformedRepliesReportInvalidResponse) {
    SignInGuest();
    // A parser that recursed once per bracket without a depth limit could run out of stack here;
    // the client has to report an ordinary failure.
    const std::string deep(200000, '[');
    // Covers a body that stops midway, values of the wrong type, a list in place of an object,
    // HTML, and numbers out of range: 99999999999 is beyond 32 bits, 1e400 beyond a double, and
    // 18446744073709551616 is 2^64. In the escaped row, byte C3 opens a two-byte UTF-8 sequence,
    // but 28 cannot continue it.
    const std::string cases[] = {
        R"({"id":"x","rating":)",
        R"({"id":5})",
        R"({"rating":"high"})",
        R"({"rating":99999999999})",
        R"({"badgeSeason":1e400})",
        R"({"outcomes":{"oinWins":18446744073709551616}})",
        R"([])",
        "<html></html>",
        std::string("{\"id\":\"\xc3\x28\"}"),
        deep,
    };
    for (const auto& body : cases) {
        server.Script("GET", "/api/v1/me", ScriptedReply{.body = body});
        MeResult me;
        ASSERT_TRUE(RunUntilDone(SendMe(me)));
        // The message shows at most 40 characters, since the deep body alone has 200,000.
        EXPECT_FALSE(me.reply) << body.substr(0, 40);
        EXPECT_EQ(ApiErrorKey(me.error), "api.invalid_response") << body.substr(0, 40);
    }
    EXPECT_TRUE(client->Account());  // a bad reply changes nothing
}

TEST_F(RequestPipeline, EmptyBodiesAndBareArrays) {
    // Four requests with different reply shapes are started first and then run together. No
    // content is a success here, and what the callback receives depends on the reply type.
    server.Script("GET", "/api/v1/queue", ScriptedReply{.status = 204});
    std::optional<QueueReply> queue;
    auto a =
        client->Send<QueueReply>("GET", "/queue", std::nullopt,
                                 [&](std::optional<QueueReply> r, ApiErrorText) { queue = std::move(r); });
    server.Script("GET", "/api/v1/matches/m/events", ScriptedReply{.status = 200, .body = "  "});
    std::optional<MatchEventsReply> noEvents;
    auto b = client->Send<MatchEventsReply>(
        "GET", "/matches/m/events?afterSequence=0", std::nullopt,
        [&](std::optional<MatchEventsReply> r, ApiErrorText) { noEvents = std::move(r); });
    // A bare array has no field names to match, so the friends list has to land in the items field
    // of its reply type.
    server.Script("GET", "/api/v1/friends", ScriptedReply{.body = R"([{"id":"f1","displayName":"Ann"}])"});
    std::optional<MetaFriends> friends;
    auto c = client->Send<MetaFriends>(
        "GET", "/friends", std::nullopt,
        [&](std::optional<MetaFriends> r, ApiErrorText) { friends = std::move(r); });
    server.Script("GET", "/api/v1/me/export", ScriptedReply{.status = 200});
    std::optional<ApiJsonReply> raw;
    auto d =
        client->Send<ApiJsonReply>("GET", "/me/export", std::nullopt,
                                   [&](std::optional<ApiJsonReply> r, ApiErrorText) { raw = std::move(r); });
    ASSERT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone() && c.IsDone() && d.IsDone(); }));
    ASSERT_TRUE(queue);
    // A 204 still delivers a reply object, with its fields unset, so a caller has to check the
    // field and not just the reply.
    EXPECT_FALSE(queue->status);
    ASSERT_TRUE(noEvents && noEvents->events);
    // For a list reply, a body of blanks gives a list that is present and empty, unlike the unset
    // field above.
    EXPECT_TRUE(noEvents->events->empty());
    ASSERT_TRUE(friends && friends->items);
    EXPECT_EQ(friends->items->at(0).displayName, "Ann");
    ASSERT_TRUE(raw);
    // The raw reply type hands over the body as text, so an empty body is an empty string and not
    // a parse failure.
    EXPECT_EQ(raw->json, "");
}

TEST_F(RequestPipeline, CallbackThatRaisesDoesNotStopOtherRequests) {
    // Silences the log while an exception is raised on purpose. The sink is shared by the whole
    // program, so the previous one is kept and put back at the end.
    auto previous = Log::SetSink([](LogLevel, std::string_view) {});
    bool otherReported = false;
    // The exception comes out of a callback that the client runs while it is being updated. The
    // request that raised it must still count as done, and the one started after it must still be
    // reported.
    auto a = client->Send<QueueReply>(
        "GET", "/queue", std::nullopt,
        [](std::optional<QueueReply>, ApiErrorText) { throw std::runtime_error("screen went away"); });
    auto b = client->Send<QueueReply>("GET", "/queue", std::nullopt,
                                      [&](std::optional<QueueReply>, ApiErrorText) { otherReported = true; });
    // EXPECT and not ASSERT, because a failed ASSERT would return at once and leave the silent
    // sink in place for the tests that follow.
    EXPECT_TRUE(RunUntil([&] { return a.IsDone() && b.IsDone(); }));
    EXPECT_TRUE(otherReported);
    Log::SetSink(previous);
}

}  // namespace
}  // namespace velmo
