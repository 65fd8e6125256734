// The test backend itself: routing, scripting, the request log and token expiry, driven over
// loopback while tests change its state from their own thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "backend/test_backend.h"

#include <boost/asio/write.hpp>
#include "backend/connection_takeover.h"
#include "platform/net/http_client.h"
#include "services/api_records.h"
#include "services/wire_json.h"

namespace velmo::backend {
namespace {

class TestBackendTest : public ::testing::Test {
protected:
    void SetUp() override { server.Start(); }

    // Sends one request and polls the client on the calling thread until it is done or five
    // seconds have passed. A timeout is a non-fatal failure, so the test goes on with whatever
    // response the exchange holds.
    platform::HttpResponse Call(std::string method, std::string path, std::optional<std::string> body = {},
                                std::optional<std::string> token = {}) {
        platform::HttpRequest request{.method = std::move(method), .url = server.Origin() + path};
        request.body = std::move(body);
        if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
        auto exchange = http.Start(std::move(request));
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!exchange->IsDone() && std::chrono::steady_clock::now() < limit) http.PollFor(10);
        EXPECT_TRUE(exchange->IsDone());
        return exchange->Response();
    }

    // The client is declared after the server and is therefore destroyed before it.
    TestBackend server;
    platform::HttpClient http;
};

TEST_F(TestBackendTest, PatternsCaptureDecodedSegmentsAndTheLastRegistrationWins) {
    // The handler echoes what it was given as id|x, with "-" standing in for an absent x.
    server.Route("GET", "/api/v1/matches/{id}/snapshot", [](const HttpCall& call) {
        return HttpAnswer::Json(200, "\"" + call.Param("id") + "|" + call.Query("x").value_or("-") + "\"");
    });
    // The path is split before it is decoded: a%2Fb stays one segment and is captured as a/b, %20
    // in the query becomes a space, and y without a value does no harm. The body is therefore
    // "a/b|1 2".
    auto response = Call("GET", "/api/v1/matches/a%2Fb/snapshot?x=1%202&y");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "\"a/b|1 2\"");

    EXPECT_EQ(Call("GET", "/api/v1/matches//snapshot").status, 404);        // empty capture
    EXPECT_EQ(Call("GET", "/api/v1/matches/a/snapshot/more").status, 404);  // segment count
    EXPECT_EQ(Call("POST", "/api/v1/matches/a/snapshot").status, 404);      // method

    // The same method and pattern registered again replaces the earlier answer, so the call gets
    // 204 instead of 200.
    server.Route("GET", "/api/v1/matches/{id}/snapshot",
                 [](const HttpCall&) { return HttpAnswer::Empty(204); });
    EXPECT_EQ(Call("GET", "/api/v1/matches/a/snapshot").status, 204);

    // An exception leaving a handler is turned into a 500 reply, and the client still gets an
    // answer.
    server.Route("GET", "/boom", [](const HttpCall&) -> HttpAnswer { throw std::runtime_error("bad"); });
    EXPECT_EQ(Call("GET", "/boom").status, 500);
}

TEST_F(TestBackendTest, ScriptsApplyInOrderForTheirCountThenTheRouteAnswers) {
    // Two scripts queue up for one path. Calls one and two use up the 503, the third takes the
    // 429, whose count is left at its default of one use, and the fourth reaches the real route.
    server.Script("GET", "/api/v1/me", ScriptedReply{.status = 503, .times = 2});
    // The body says 4 seconds and the header says 9, so the checks below can tell that the two are
    // set independently.
    server.Script(
        "GET", "/api/v1/me",
        ScriptedReply{
            .status = 429, .problemCode = "slow", .problemRetryAfterSeconds = 4, .retryAfterHeader = "9"});
    EXPECT_EQ(Call("GET", "/api/v1/me").status, 503);
    EXPECT_EQ(Call("GET", "/api/v1/me?ignored=1").status, 503);  // the query is not part of the match
    auto limited = Call("GET", "/api/v1/me");
    EXPECT_EQ(limited.status, 429);
    EXPECT_EQ(limited.Header("Retry-After"), "9");
    auto problem = ParseRecord<ApiProblem>(limited.body);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->code, "slow");
    EXPECT_EQ(problem->retryAfterSeconds, 4);
    EXPECT_EQ(Call("GET", "/api/v1/me").status, 401);  // the real route: no token

    // Deliberately cut JSON: a scripted body is sent as it stands, without being parsed or
    // completed.
    server.Script("GET", "/api/v1/me", ScriptedReply{.body = "[1,2"});
    EXPECT_EQ(Call("GET", "/api/v1/me").body, "[1,2");
    // A count of -1 is not used up by a call; the script answers until ClearScripts removes it.
    server.Script("GET", "/api/v1/me", ScriptedReply{.status = 500, .times = -1});
    EXPECT_EQ(Call("GET", "/api/v1/me").status, 500);
    EXPECT_EQ(Call("GET", "/api/v1/me").status, 500);
    server.ClearScripts();
    EXPECT_EQ(Call("GET", "/api/v1/me").status, 401);
}

TEST_F(TestBackendTest, DelayedRepliesDoNotHoldOthersUp) {
    // With passThrough the script adds the delay and the real route then answers. The script
    // serves one request, so the second call to the same path is not delayed.
    server.Script("POST", "/api/v1/auth/guest", ScriptedReply{.delaySeconds = 0.5, .passThrough = true});
    auto slow = http.Start(
        {.method = "POST", .url = server.Origin() + "/api/v1/auth/guest", .body = std::string("{}")});
    while (server.CountRequests("POST", "/api/v1/auth/guest") == 0) http.PollFor(5);  // it took the delay
    const auto start = std::chrono::steady_clock::now();
    auto quick = Call("POST", "/api/v1/auth/guest", std::string("{}"));
    EXPECT_EQ(quick.status, 200);
    // The bound lies below the 500 ms delay, so a quick call queued behind the slow one would
    // normally miss it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
    while (!slow->IsDone()) http.PollFor(10);
    EXPECT_EQ(slow->Response().status, 200);
    // An account in the body shows that the delayed request was answered by the real guest route.
    EXPECT_TRUE(ParseRecord<SessionReply>(slow->Response().body)->account);
}

TEST_F(TestBackendTest, TokensExpireOnCommandAndRefreshRotates) {
    auto session = ParseRecord<SessionReply>(Call("POST", "/api/v1/auth/guest", std::string("{}")).body);
    ASSERT_TRUE(session && session->accessToken && session->refreshToken);
    EXPECT_EQ(Call("GET", "/api/v1/me", {}, session->accessToken).status, 200);
    server.ExpireAccessTokens();
    EXPECT_EQ(Call("GET", "/api/v1/me", {}, session->accessToken).status, 401);

    // The body is kept because it is sent twice: the first use renews the session, the second must
    // be refused.
    const auto body = ToJson(RefreshRequest{.refreshToken = session->refreshToken});
    auto renewed = ParseRecord<SessionReply>(Call("POST", "/api/v1/auth/refresh", body).body);
    ASSERT_TRUE(renewed && renewed->account);
    EXPECT_EQ(renewed->account->id, session->account->id);
    EXPECT_EQ(Call("GET", "/api/v1/me", {}, renewed->accessToken).status, 200);
    EXPECT_EQ(Call("POST", "/api/v1/auth/refresh", body).status, 401);  // a used refresh token is spent

    server.ExpireRefreshTokens();
    EXPECT_EQ(
        Call("POST", "/api/v1/auth/refresh", ToJson(RefreshRequest{.refreshToken = renewed->refreshToken}))
            .status,
        401);
    // The renewed access token got 200 above; after the logout the same token gets 401.
    EXPECT_EQ(Call("POST", "/api/v1/auth/logout", std::string("{}"), renewed->accessToken).status, 204);
    EXPECT_EQ(Call("GET", "/api/v1/me", {}, renewed->accessToken).status, 401);
}

TEST_F(TestBackendTest, RequestLogIsReadableWhileServing) {
    std::atomic<bool> stop = false;
    // A plain variable is enough: the reader thread alone writes it, and the test reads it after
    // join, which orders the two accesses.
    std::size_t seen = 0;
    std::thread reader([&] {
        while (!stop) seen = std::max(seen, server.Requests().size());
    });
    for (int i = 0; i < 20; ++i) Call("GET", "/api/v1/configuration", {}, std::string("t"));
    stop = true;
    reader.join();
    const auto log = server.Requests();
    // Each call in the loop finished before the next began, and the configuration request further
    // down is sent after this copy, so the count is exactly 20.
    ASSERT_EQ(log.size(), 20u);
    EXPECT_EQ(log[0].method, "GET");
    // Sent as "Authorization" and found in lower case: header lookup in the log ignores case.
    EXPECT_EQ(log[0].Header("authorization"), "Bearer t");
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/configuration"), 20u);
    // An upper bound is all that can be promised, since the reader may have run at any moment,
    // even before the first request.
    EXPECT_LE(seen, 20u);
    auto config = ParseRecord<ConfigurationReply>(Call("GET", "/api/v1/configuration").body);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->signingPublicKeyPem, server.SigningKeyPem());
}

TEST_F(TestBackendTest, TakeoverRoutesOwnTheConnectionAndStopHooksCloseIt) {
    // A module that answers by writing raw bytes, and one that keeps its connection open.
    std::vector<std::shared_ptr<boost::asio::ip::tcp::socket>> kept;
    // The handler and the stop hook refer to the local vector, so the server has to be stopped
    // before the test body ends.
    server.RouteTakeover("GET", "/api/v1/matches/{id}/events", [&](ConnectionTakeover takeover) {
        auto socket = std::make_shared<boost::asio::ip::tcp::socket>(std::move(takeover.socket));
        // Storing the pointer is what holds the connection open; otherwise the last reference
        // would go on return and the socket would close.
        if (takeover.call.Query("hold")) {
            kept.push_back(socket);
            return;
        }
        auto reply = std::make_shared<std::string>("HTTP/1.1 200 OK\r\nContent-Length: " +
                                                   std::to_string(takeover.call.Param("id").size()) +
                                                   "\r\nConnection: close\r\n\r\n" + takeover.call.Param("id"));
        // The completion handler captures the socket and the text, so both outlive this function
        // until the write ends. Dropping them then closes the connection, as the reply's header
        // announces. For m7 the content length is 2.
        boost::asio::async_write(*socket, boost::asio::buffer(*reply), [socket, reply](auto, auto) {});
    });
    server.OnStop([&] {
        for (auto& socket : kept) socket->close();
    });

    auto answered = Call("GET", "/api/v1/matches/m7/events?afterSequence=3");
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.body, "m7");
    EXPECT_EQ(Call("GET", "/api/v1/matches/m7/snapshot").status, 404);  // other routes unaffected
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/matches/m7/events"), 1u);

    auto held = http.Start({.method = "GET", .url = server.Origin() + "/api/v1/matches/m8/events?hold=1"});
    while (server.CountRequests("GET", "/api/v1/matches/m8/events") == 0) http.PollFor(5);
    // A few more polls after the request was logged give an unwanted reply time to show up.
    for (int i = 0; i < 5; ++i) http.PollFor(5);
    EXPECT_FALSE(held->IsDone());
    server.Stop();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!held->IsDone() && std::chrono::steady_clock::now() < limit) http.PollFor(10);
    ASSERT_TRUE(held->IsDone());
    // The stop hook closed the socket before a byte was written, so the exchange ends without a
    // status.
    EXPECT_FALSE(held->Response().HasStatus());
}

// Uses its own server instead of the fixture's, because starting and stopping is the subject here.
TEST(TestBackendLifetime, StopsWithRequestsInFlightAndRestarts) {
    TestBackend server;
    server.Start();
    server.Script("GET", "/slow", ScriptedReply{.delaySeconds = 10});
    platform::HttpClient http;
    auto pending = http.Start({.method = "GET", .url = server.Origin() + "/slow"});
    // Lets the request get under way before the stop. The scripted delay of 10 seconds is far
    // longer than these polls, so no reply can have come yet.
    for (int i = 0; i < 10; ++i) http.PollFor(5);
    server.Stop();
    while (!pending->IsDone()) http.PollFor(10);
    EXPECT_FALSE(pending->Response().HasStatus());
    server.Start();
    // The origin is read again after the restart, and the same client is used to show that it
    // recovers from the broken exchange.
    auto again = http.Start(
        {.method = "POST", .url = server.Origin() + "/api/v1/auth/guest", .body = std::string("{}")});
    while (!again->IsDone()) http.PollFor(10);
    EXPECT_EQ(again->Response().status, 200);
}

}  // namespace
}  // namespace velmo::backend
