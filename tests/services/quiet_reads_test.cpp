/*
 * Exercises the client's quiet reads, which hand their callback a parsed reply or nothing, and
 * neither refresh a token nor end the sign-in. The fixture adds three read routes to the loopback
 * server; two echo a query parameter, so a reply also proves what was asked. Social reads are
 * bound to the signed-in account, while match events can be read signed out. The tests then
 * provoke the failures one at a time: an expired token, a malformed body, the caller's own test, a
 * deadline, an identity change and a transport timeout.
 */
#include <gtest/gtest.h>

#include <string>

#include "api_client_fixture.h"

namespace velmo {
namespace {

using backend::HttpAnswer;
using backend::HttpCall;
using backend::ScriptedReply;
using testing::ApiClientFixture;

class QuietReads : public ApiClientFixture {
protected:
    static constexpr const char* MatchId = "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d";

    void SetUp() override {
        ApiClientFixture::SetUp();
        server.Route("GET", "/api/v1/matches/{id}/reactions", [this](const HttpCall& call) {
            auto who = server.Auth().Authenticate(call);
            // Passes on the authenticator's refusal, so an expired token meets a real 401 here.
            if (!who.accountId) return who.failure;
            return HttpAnswer::Json(200, R"({"reactions":[{"id":3,"reaction":"wave"}],"cursor":)" +
                                             call.Query("after").value_or("0") + "}");
        });
        server.Route("GET", "/api/v1/matches/history", [](const HttpCall&) {
            return HttpAnswer::Json(
                200, R"({"matches":[{"id":"m","opponentName":"Ann","won":true}],"nextBeforeId":"c"})");
        });
        // Needs no sign-in, and copies afterSequence into the body as text, so a large number
        // comes back digit for digit.
        server.Route("GET", "/api/v1/matches/{id}/events", [](const HttpCall& call) {
            return HttpAnswer::Json(200,
                                    R"([{"sequence":)" + call.Query("afterSequence").value_or("?") + "}]");
        });
    }

    // Tells "called back with nothing" from "not called back at all", which an empty page alone
    // cannot do.
    struct Delivery {
        bool delivered = false;
        std::optional<SocialReactionPage> page;
    };
    // The callback keeps a reference to d, so the Delivery has to outlive the call. An empty test
    // adds no condition of the caller's own.
    ApiCall Social(Delivery& d, VelmoApiClient::StillCurrent test = {}) {
        return client->TryGetSocial<SocialReactionPage>(
            std::string("/matches/") + MatchId + "/reactions?after=2",
            [&d](std::optional<SocialReactionPage> page) {
                // Catches a read that calls back twice.
                EXPECT_FALSE(d.delivered);
                d.delivered = true;
                d.page = std::move(page);
            },
            std::move(test));
    }
};

TEST_F(QuietReads, OwnerBoundReadsDeliverParsedReplies) {
    SignInGuest();
    const int roundTrip = client->LastRoundTripMs();
    Delivery d;
    ASSERT_TRUE(RunUntilDone(Social(d)));
    ASSERT_TRUE(d.page);
    EXPECT_EQ(d.page->cursor, 2);
    ASSERT_TRUE(d.page->reactions);
    EXPECT_EQ(d.page->reactions->at(0).reaction, "wave");

    std::optional<MetaHistoryPage> history;
    ASSERT_TRUE(
        RunUntilDone(client->TryGetMatchHistory([&](std::optional<MetaHistoryPage> p) { history = p; })));
    ASSERT_TRUE(history && history->matches);
    EXPECT_EQ(history->matches->at(0).opponentName, "Ann");
    EXPECT_EQ(client->LastRoundTripMs(), roundTrip);  // quiet reads do not measure
}

TEST_F(QuietReads, NeverRefreshAndDeliverNoneOnFailure) {
    SignInGuest();
    server.ExpireAccessTokens();
    Delivery d;
    ASSERT_TRUE(RunUntilDone(Social(d)));
    EXPECT_TRUE(d.delivered);
    EXPECT_FALSE(d.page);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 0u);
    EXPECT_TRUE(client->Account());  // a 401 here ends nothing

    // Valid JSON with an object where the page needs a list. The parse fails, and the callback
    // must still run, with nothing.
    server.Script("GET", "/api/v1/matches/history", ScriptedReply{.body = R"({"matches":{}})"});
    bool historyDelivered = false;
    std::optional<MetaHistoryPage> history;
    ASSERT_TRUE(RunUntilDone(client->TryGetMatchHistory([&](std::optional<MetaHistoryPage> p) {
        historyDelivered = true;
        history = p;
    })));
    EXPECT_TRUE(historyDelivered);
    EXPECT_FALSE(history);
}

TEST_F(QuietReads, OwnerBoundReadsNeedATokenAndAPassingTest) {
    Delivery signedOut;
    ASSERT_TRUE(RunUntilDone(Social(signedOut)));
    EXPECT_TRUE(signedOut.delivered);
    EXPECT_FALSE(signedOut.page);
    SignInGuest();
    // Drops the sign-in's own request from the log, so the empty log at the end speaks for the
    // refused read alone.
    server.ClearRequests();
    Delivery failing;
    ASSERT_TRUE(RunUntilDone(Social(failing, [] { return false; })));
    EXPECT_TRUE(failing.delivered);
    EXPECT_FALSE(failing.page);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(QuietReads, AbortAtTheDeadline) {
    SignInGuest();
    // The backend would answer after 4 s; the fake clock passes the 1.5 s abort deadline first.
    server.Script("GET", std::string("/api/v1/matches/") + MatchId + "/reactions",
                  ScriptedReply{.delaySeconds = 4, .passThrough = true});
    // The abort is noticed on a frame, so steps of 0.1 s end the call at 1.5 s or slightly later;
    // the upper bound of 1.8 leaves a few frames to spare.
    frameStep = 0.1;
    Delivery d;
    auto call = Social(d);
    const auto start = clock.RealtimeSinceStartup();
    ASSERT_TRUE(RunUntilDone(call));
    EXPECT_TRUE(d.delivered);
    EXPECT_FALSE(d.page);
    EXPECT_GE(clock.RealtimeSinceStartup() - start, 1.5);
    EXPECT_LT(clock.RealtimeSinceStartup() - start, 1.8);

    server.Script("GET", std::string("/api/v1/matches/") + MatchId + "/events",
                  ScriptedReply{.delaySeconds = 4, .passThrough = true});
    bool delivered = false;
    std::optional<ApiJsonReply> events;
    // Event reads give up sooner: the bounds below place their deadline at about 0.7 s, again long
    // before the 4 s reply.
    const auto eventsStart = clock.RealtimeSinceStartup();
    ASSERT_TRUE(RunUntilDone(client->TryGetPresentationEvents(MatchId, 5, [&](std::optional<ApiJsonReply> r) {
        delivered = true;
        events = r;
    })));
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(events);
    EXPECT_GE(clock.RealtimeSinceStartup() - eventsStart, 0.7);
    EXPECT_LT(clock.RealtimeSinceStartup() - eventsStart, 1.0);
}

TEST_F(QuietReads, IdentityChangeDuringAReadDeliversNone) {
    SignInGuest();
    server.Script("GET", std::string("/api/v1/matches/") + MatchId + "/reactions",
                  ScriptedReply{.delaySeconds = 0.2, .passThrough = true});
    // A still clock rules out the abort deadline, which leaves the identity change as the reason
    // for the missing page.
    frameStep = 0;
    Delivery d;
    auto call = Social(d);
    // Sends the request under the first account; without this step the session would be gone
    // before anything went out.
    client->Update();
    client->ClearSession();
    SignInGuest();  // another account by the time the reply could arrive
    ASSERT_TRUE(RunUntilDone(call));
    EXPECT_TRUE(d.delivered);
    EXPECT_FALSE(d.page);
}

TEST_F(QuietReads, TransportTimeOutDeliversNone) {
    // The abort is set far off and the clock stands still below, so the transport's own 0.2 s is
    // what ends the read before the 3 s reply.
    client = MakeClient(ApiTimeouts{.historyTimeoutSeconds = 0.2, .historyAbortSeconds = 100});
    SignInGuest();
    server.Script("GET", "/api/v1/matches/history", ScriptedReply{.delaySeconds = 3});
    frameStep = 0;
    bool delivered = false;
    std::optional<MetaHistoryPage> history;
    ASSERT_TRUE(RunUntilDone(client->TryGetMatchHistory([&](std::optional<MetaHistoryPage> p) {
        delivered = true;
        history = p;
    })));
    EXPECT_TRUE(delivered);
    EXPECT_FALSE(history);
}

TEST_F(QuietReads, PresentationEventsReadRawTextAndCheckTheMatchId) {
    // The sequence used here is 2^53 + 1, which a double cannot hold: a client that passed it
    // through one would send or return a number ending in 992.
    std::optional<ApiJsonReply> events;
    ASSERT_TRUE(RunUntilDone(client->TryGetPresentationEvents(
        MatchId, 9007199254740993LL, [&](std::optional<ApiJsonReply> r) { events = r; })));
    ASSERT_TRUE(events);  // no token needed
    EXPECT_EQ(events->json, R"([{"sequence":9007199254740993}])");
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].target,
              std::string("/api/v1/matches/") + MatchId + "/events?afterSequence=9007199254740993");
    EXPECT_FALSE(log[0].Header("Authorization"));

    SignInGuest();
    const auto token = client->CurrentIdentity().accessToken;
    ASSERT_TRUE(RunUntilDone(
        client->TryGetPresentationEvents(MatchId, 0, [&](std::optional<ApiJsonReply> r) { events = r; })));
    EXPECT_EQ(server.Requests().back().Header("Authorization"), "Bearer " + token);

    server.ClearRequests();
    // Turned down before sending: a path that climbs out of the route, upper-case hex, the
    // all-zero id, a trailing query and an empty id.
    for (const char* bad :
         {"../../me", "5B2C9A1E-3D4F-4A6B-9C8D-7E6F5A4B3C2D", "00000000-0000-0000-0000-000000000000",
          "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d?x=1", ""}) {
        bool delivered = false;
        // Filled beforehand, so an empty result means that the callback overwrote it, not that the
        // previous pass left it empty.
        events = ApiJsonReply{"left"};
        ASSERT_TRUE(RunUntilDone(client->TryGetPresentationEvents(bad, 0, [&](std::optional<ApiJsonReply> r) {
            delivered = true;
            events = r;
        })));
        EXPECT_TRUE(delivered) << bad;
        EXPECT_FALSE(events) << bad;
    }
    EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
}  // namespace velmo
