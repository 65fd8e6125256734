/*
 * Drives an HTTP client over real connections to a test server that the fixture owns. A test first
 * gives the server a route or a scripted reply, then sends a request and polls the client until
 * the exchange is done or a time limit passes. The assertions read the response and, where the
 * reply can't show what was sent, the server's own request log. Tests about one exchange go
 * through a helper with a client of its own, while those about aborting and overlap hold the
 * client themselves, because they need several exchanges on it at once.
 */
#include "platform/net/http_client.h"

#include <gtest/gtest.h>

#include <chrono>

#include "backend/test_backend.h"

namespace velmo::platform {
namespace {

using backend::HttpAnswer;
using backend::HttpCall;
using backend::ScriptedReply;

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Echoes the body and puts what the server saw into reply headers, so a test can check the
        // request from the response alone. A missing content type comes back as "-".
        server.Route("POST", "/echo/{name}", [](const HttpCall& call) {
            HttpAnswer answer = HttpAnswer::Json(201, call.body);
            answer.headers.emplace_back("X-Name", call.Param("name"));
            answer.headers.emplace_back("X-Type", call.Header("content-type").value_or("-"));
            answer.headers.emplace_back("X-Method", call.method);
            return answer;
        });
        server.Start();
    }

    // Client and exchange are both local to this call; the response is returned by value and so
    // outlives them.
    HttpResponse Run(HttpRequest request, HttpClientOptions options = {}) {
        HttpClient client(options);
        auto exchange = client.Start(std::move(request));
        // The ten-second limit turns an exchange that never finishes into a failed expectation
        // instead of a hung test program. It has to stay above the timeouts that the tests ask
        // for.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!exchange->IsDone() && std::chrono::steady_clock::now() < until) client.PollFor(20);
        EXPECT_TRUE(exchange->IsDone());
        return exchange->Response();
    }

    std::string Url(const std::string& path) { return server.Origin() + path; }

    backend::TestBackend server;
};

TEST_F(HttpClientTest, SendsMethodHeadersAndBodyAndReadsTheReply) {
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"}) {
        // SetUp has already routed POST for this pattern. Both handlers set the two headers
        // checked below, so the result doesn't depend on which one answers.
        server.Route(method, "/echo/{name}", [](const HttpCall& call) {
            HttpAnswer answer = HttpAnswer::Json(201, call.body);
            answer.headers.emplace_back("X-Method", call.method);
            answer.headers.emplace_back("X-Type", call.Header("content-type").value_or("-"));
            return answer;
        });
        auto response = Run({.method = method,
                             .url = Url("/echo/a%20b"),
                             .headers = {{"Content-Type", "application/json"}},
                             .body = std::string(3000, 'x')});
        EXPECT_EQ(response.status, 201) << method;
        EXPECT_TRUE(response.Succeeded());
        EXPECT_EQ(response.body, std::string(3000, 'x'));
        // The names are looked up in another letter case than the one the handler used, which pins
        // down that header lookup ignores case.
        EXPECT_EQ(response.Header("x-method"), method);
        EXPECT_EQ(response.Header("X-TYPE"), "application/json");
    }
    const auto log = server.Requests();
    ASSERT_EQ(log.size(), 4u);
    // The log keeps the path as it was sent, with %20 still encoded.
    EXPECT_EQ(log[0].path, "/echo/a%20b");
}

// A request without a body says nothing about a body's type: a POST without one must not claim to
// carry a form.
TEST_F(HttpClientTest, RequestsWithoutABodyCarryNoContentType) {
    for (const char* method : {"POST", "PUT", "DELETE"}) {
        server.Route(method, "/plain", [](const HttpCall&) { return HttpAnswer::Empty(204); });
        auto response = Run({.method = method, .url = Url("/plain")});
        EXPECT_EQ(response.status, 204) << method;
    }
    // A 204 reply carries nothing back about the request, so the check reads the server's log.
    for (const auto& request : server.Requests()) {
        EXPECT_FALSE(request.Header("Content-Type")) << request.method;
        EXPECT_EQ(request.body, "") << request.method;
    }
}

TEST_F(HttpClientTest, ErrorStatusKeepsBodyAndHeaders) {
    server.Script("GET", "/limited",
                  ScriptedReply{.status = 429, .problemCode = "slow", .retryAfterHeader = "30"});
    auto response = Run({.method = "GET", .url = Url("/limited")});
    EXPECT_EQ(response.status, 429);
    EXPECT_FALSE(response.Succeeded());
    EXPECT_EQ(response.Header("Retry-After"), "30");
    // Looks for the quoted code inside the body instead of comparing the whole text, so the rest
    // of the error body may change freely.
    EXPECT_NE(response.body.find("\"slow\""), std::string::npos);
}

TEST_F(HttpClientTest, TransportFailuresHaveNoStatus) {
    server.Script("GET", "/slow", ScriptedReply{.delaySeconds = 5});
    // The reply is held back for 5 s against a 0.2 s timeout, so the margin is wide even on a slow
    // machine.
    auto timedOut = Run({.method = "GET", .url = Url("/slow"), .timeoutSeconds = 0.2});
    EXPECT_FALSE(timedOut.HasStatus());
    EXPECT_FALSE(timedOut.transportError.empty());

    server.Script("GET", "/drop", ScriptedReply{.dropConnection = true});
    auto dropped = Run({.method = "GET", .url = Url("/drop")});
    EXPECT_FALSE(dropped.HasStatus());

    server.Script("GET", "/big", ScriptedReply{.body = std::string(5000, 'z')});
    // 5000 bytes against a limit of 1000: the server did answer, yet the response has neither a
    // status nor the part of the body that fitted.
    auto tooLarge = Run({.method = "GET", .url = Url("/big")}, {.maxResponseBytes = 1000});
    EXPECT_FALSE(tooLarge.HasStatus());
    EXPECT_TRUE(tooLarge.body.empty());

    // Relies on nothing listening on port 1 of the loopback address.
    auto refused = Run({.method = "GET", .url = "http://127.0.0.1:1/none"});
    EXPECT_FALSE(refused.HasStatus());

    // A scheme other than HTTP has to end as a failed exchange, not as a read of the local file.
    auto otherScheme = Run({.method = "GET", .url = "file:///etc/hostname"});
    EXPECT_FALSE(otherScheme.HasStatus());
}

// Whether the server had begun to answer when an exchange failed: what tells a server whose reply
// could not be read from one that was never reached.
TEST_F(HttpClientTest, AFailedExchangeSaysWhetherTheServerHadBegunToAnswer) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool started;
    };
    // With the options used below, the third case offers 300 MiB against a limit of 1 MiB, and the
    // trickling body would need about 200 s against a 0.5 s timeout. The last case sends a 503 and
    // none of its 400 body bytes: the reply counts as started, but the status is not reported,
    // since the reply never became whole.
    const Case cases[] = {
        {"no answer in time", {.delaySeconds = 5}, false},
        {"connection closed unanswered", {.dropConnection = true}, false},
        {"a reply far over the limit", {.fillerBodyBytes = 300ull << 20}, true},
        {"a body that trickles in", {.body = std::string(200, 'a'), .trickleBytesPerSecond = 1}, true},
        {"a body cut short", {.body = std::string(4000, 'a'), .cutBodyAfterBytes = 100}, true},
        {"an error status cut short",
         {.status = 503, .body = std::string(400, 'a'), .cutBodyAfterBytes = 0},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.Script("GET", "/fault", c.reply);
        const auto start = std::chrono::steady_clock::now();
        auto response = Run({.method = "GET", .url = Url("/fault"), .timeoutSeconds = 0.5},
                            {.maxResponseBytes = 1u << 20});
        EXPECT_FALSE(response.HasStatus());
        EXPECT_TRUE(response.body.empty());
        EXPECT_FALSE(response.transportError.empty());
        EXPECT_EQ(response.replyStarted, c.started);
        // Nothing waits for a huge reply to arrive whole.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
        // The cases share one path, so a reply left over from one must not answer the next.
        server.ClearScripts();
    }
    auto refused = Run({.method = "GET", .url = "http://127.0.0.1:1/none"});
    EXPECT_FALSE(refused.replyStarted);

    // The flag is set for a successful exchange too, so it doesn't signal a failure by itself.
    server.Route("GET", "/whole", [](const HttpCall&) { return HttpAnswer::Json(200, "{}"); });
    auto whole = Run({.method = "GET", .url = Url("/whole")});
    EXPECT_EQ(whole.status, 200);
    EXPECT_TRUE(whole.replyStarted);
}

TEST_F(HttpClientTest, AbortAndAbandonStopTheExchange) {
    server.Script("GET", "/slow", ScriptedReply{.delaySeconds = 5, .times = -1});
    HttpClient client;
    auto kept = client.Start({.method = "GET", .url = Url("/slow")});
    client.Start({.method = "GET", .url = Url("/slow")});  // nobody holds this one
    client.PollFor(50);
    // The client doesn't keep an exchange running for its own sake: once the caller's pointer is
    // dropped, polling removes it, and just the held one is counted.
    EXPECT_EQ(client.ActiveCount(), 1u);  // the abandoned one is gone
    client.Abort(kept);
    // Abort finishes the exchange at once; no further poll is needed before IsDone is true.
    EXPECT_TRUE(kept->IsDone());
    EXPECT_TRUE(kept->Response().aborted);
    EXPECT_FALSE(kept->Response().HasStatus());
    EXPECT_EQ(client.ActiveCount(), 0u);
}

TEST_F(HttpClientTest, ManyExchangesRunSideBySide) {
    // The script supplies the delay and passes the request on to the route below, which supplies
    // the 200.
    server.Script("GET", "/slow", ScriptedReply{.delaySeconds = 0.3, .passThrough = true, .times = -1});
    server.Route("GET", "/slow", [](const HttpCall&) { return HttpAnswer::Json(200, "{}"); });
    HttpClient client;
    std::vector<std::shared_ptr<HttpExchange>> exchanges;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 8; ++i) exchanges.push_back(client.Start({.method = "GET", .url = Url("/slow")}));
    auto allDone = [&] {
        for (auto& e : exchanges)
            if (!e->IsDone()) return false;
        return true;
    };
    // One loop polls a single client for all eight. If the limit passes first, the status checks
    // below fail for the unfinished ones.
    while (!allDone() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        client.PollFor(20);
    for (auto& e : exchanges) EXPECT_EQ(e->Response().status, 200);
    // Delays overlap: eight 0.3 s replies do not take 2.4 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2000));
}

}  // namespace
}  // namespace velmo::platform
