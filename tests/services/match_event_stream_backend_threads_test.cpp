// The match event stream opened from the API client, against the test backend serving HTTP and the
// event socket on one port, with the backend's own bearer check.

#include <gtest/gtest.h>

#include "api_client_fixture.h"
#include "backend/event_socket.h"
#include "backend/http_types.h"
#include "services/match_event_stream.h"

namespace velmo {
namespace {

using backend::SocketFrame;
using namespace std::chrono_literals;

constexpr const char* MatchId = "0d6b9a52-3c5e-4d8f-9a41-6f2e8b7c1d90";

class EventSocketOnTheApiPortTest : public testing::ApiClientFixture {
protected:
    void SetUp() override {
        hub.SetHeartbeatSeconds(0);
        server.AttachEventSocket(&hub);
        ApiClientFixture::SetUp();
    }
    void TearDown() override {
        if (stream) stream->Dispose();
        server.Stop();
        hub.Stop();
    }

    std::optional<std::string> AccountOf(std::string_view token) {
        std::optional<std::string> id;
        server.Exclusive([&] {
            backend::HttpCall call;
            call.headers.emplace_back("Authorization", "Bearer " + std::string(token));
            id = server.Auth().Authenticate(call).accountId;
        });
        return id;
    }

    // Back-off waits end at once: the schedule itself is covered elsewhere.
    static MatchStreamTiming QuickTiming() {
        auto timing = MatchStreamTiming::System();
        timing.wait = [](std::chrono::milliseconds, std::stop_token stop) {
            std::this_thread::sleep_for(5ms);
            return !stop.stop_requested();
        };
        return timing;
    }

    bool WaitFor(const std::function<bool()>& done) { return hub.WaitUntil(done, 5000ms); }

    backend::EventSocketHub hub{[this](std::string_view token) { return AccountOf(token); }};
    std::unique_ptr<MatchEventStream> stream;
};

TEST_F(EventSocketOnTheApiPortTest, TheClientsStreamConnectsWithItsSignInAndHttpGoesOn) {
    SignInGuest();
    stream = MatchEventStream::Open(*client, MatchId, 3, QuickTiming());
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    const auto records = hub.Connections();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].matchId, MatchId);
    EXPECT_EQ(records[0].afterSequence, 3);
    EXPECT_EQ(records[0].accountId, client->Account()->id);

    hub.Push(MatchId, SocketFrame::Text("{\"sequence\":4,\"kind\":\"turn\"}"));
    std::string message;
    ASSERT_TRUE(WaitFor([&] { return stream->TryRead(message); }));
    EXPECT_EQ(message, "{\"sequence\":4,\"kind\":\"turn\"}");

    // Plain HTTP on the same port is unaffected.
    MeResult me;
    ASSERT_TRUE(RunUntilDone(SendMe(me)));
    ASSERT_TRUE(me.reply);
    EXPECT_EQ(me.reply->id, client->Account()->id);
}

TEST_F(EventSocketOnTheApiPortTest, AnExpiredTokenIsRefusedAndASignOutStopsReachingTheNetwork) {
    SignInGuest();
    stream = MatchEventStream::Open(*client, MatchId, 0, QuickTiming());
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));

    server.ExpireAccessTokens();
    hub.Push(MatchId, SocketFrame::Drop());
    ASSERT_TRUE(WaitFor([&] {
        const auto records = hub.Connections();
        return records.size() >= 2 && records.back().refusedStatus == 401;
    }));
    EXPECT_FALSE(stream->Connected());
    EXPECT_TRUE(stream->TakeResyncRequired());

    client->ClearSession();
    // Give attempts in flight time to finish, then no further attempt may reach the backend.
    std::this_thread::sleep_for(100ms);
    const auto attempts = hub.Connections().size();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(hub.Connections().size(), attempts);
    EXPECT_EQ(stream->State(), MatchStreamState::Reconnecting);
}

TEST_F(EventSocketOnTheApiPortTest, AnUnauthenticatedUpgradeIsRefused) {
    SignInGuest();
    const auto endpoint = MatchEventStream::EventsEndpoint(client->BaseUrl(), MatchId, true);
    const auto credentials = [] {
        return std::optional<StreamCredentials>(StreamCredentials{"someone", "forged"});
    };
    EXPECT_THROW(MatchEventStream::ConnectMatchEvents(credentials, endpoint, "someone", 0, {},
                                                      std::chrono::steady_clock::now() + 5s),
                 std::exception);
    ASSERT_EQ(hub.Connections().size(), 1u);
    EXPECT_EQ(hub.Connections()[0].refusedStatus, 401);
    EXPECT_FALSE(hub.Connections()[0].accountId);
}

}  // namespace
}  // namespace velmo
