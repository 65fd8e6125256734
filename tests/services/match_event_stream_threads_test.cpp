// The match event stream against the test backend's event socket over real loopback sockets. The
// back-off waits are recorded and released by the test, and the monotonic clock is the test's, so
// the reconnect schedule runs without sleeping.

#include <gtest/gtest.h>

#include <atomic>
#include <boost/asio.hpp>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "backend/event_socket.h"
#include "common/errors.h"
#include "services/match_event_stream.h"

namespace velmo {
namespace {

using backend::EventSocketHub;
using backend::SocketFrame;
using namespace std::chrono_literals;

constexpr const char* MatchId = "5f0c3c1e-8a2b-4c1d-9e7f-0123456789ab";
constexpr std::int64_t TicksPerSecond = 1000000;

// Waits that block until the test releases them, a clock that moves only when told, fixed jitter.
class SteppedTiming {
public:
    MatchStreamTiming Make(std::chrono::milliseconds connectTimeout = 10s) {
        MatchStreamTiming timing;
        timing.ticksPerSecond = TicksPerSecond;
        timing.monotonicTicks = [this] { return ticks.load(); };
        timing.jitter = [this] { return jitter.load(); };
        timing.connectTimeout = connectTimeout;
        timing.wait = [this](std::chrono::milliseconds duration, std::stop_token stop) {
            std::unique_lock hold(gate);
            waits.push_back(duration.count());
            changed.notify_all();
            if (!changed.wait(hold, stop, [this] { return releases > 0; })) return false;
            --releases;
            return true;
        };
        return timing;
    }

    void Advance(double seconds) { ticks.fetch_add(static_cast<std::int64_t>(seconds * TicksPerSecond)); }

    // Blocks until at least `count` back-off waits have begun; their durations in ms.
    std::vector<std::int64_t> WaitForWaits(std::size_t count) {
        std::unique_lock hold(gate);
        changed.wait_for(hold, 5s, [&] { return waits.size() >= count; });
        return waits;
    }
    std::vector<std::int64_t> Waits() {
        std::lock_guard hold(gate);
        return waits;
    }
    void Release() {
        std::lock_guard hold(gate);
        ++releases;
        changed.notify_all();
    }

    std::atomic<int> jitter{137};

private:
    std::atomic<std::int64_t> ticks{TicksPerSecond};
    std::mutex gate;
    std::condition_variable_any changed;
    std::vector<std::int64_t> waits;
    int releases = 0;
};

class MatchEventStreamTest : public ::testing::Test {
protected:
    MatchEventStreamTest()
        : hub([](std::string_view token) -> std::optional<std::string> {
              if (token == "token-a") return std::string("account-a");
              return std::nullopt;
          }) {
        hub.SetHeartbeatSeconds(0);
        hub.Listen();
        SetCredentials(StreamCredentials{"account-a", "token-a"});
    }
    ~MatchEventStreamTest() override {
        if (stream) stream->Dispose();
        hub.Stop();
    }

    std::string ApiOrigin() const { return "http://127.0.0.1:" + std::to_string(hub.Port()); }

    void SetCredentials(std::optional<StreamCredentials> value) {
        std::lock_guard hold(credentialsGate);
        credentials = std::move(value);
    }

    MatchEventStream::CredentialsRead Credentials() {
        return [this] {
            std::lock_guard hold(credentialsGate);
            return credentials;
        };
    }

    void OpenStream(std::int64_t afterSequence = 0, std::chrono::milliseconds connectTimeout = 10s) {
        stream = MatchEventStream::Open(ApiOrigin(), Credentials(), MatchId, afterSequence, true,
                                        timing.Make(connectTimeout));
    }

    bool WaitFor(const std::function<bool()>& done) { return hub.WaitUntil(done, 5000ms); }

    // The next message, waiting for it to arrive.
    std::optional<std::string> ReadOne() {
        std::string message;
        if (!WaitFor([&] { return stream->TryRead(message); })) return std::nullopt;
        return message;
    }

    std::size_t ConnectionCount() const { return hub.Connections().size(); }

    EventSocketHub hub;
    SteppedTiming timing;
    std::unique_ptr<MatchEventStream> stream;
    std::mutex credentialsGate;
    std::optional<StreamCredentials> credentials;
};

TEST_F(MatchEventStreamTest, ArgumentsAreChecked) {
    auto connect = [](std::int64_t, std::stop_token,
                      std::chrono::steady_clock::time_point) -> MatchEventStream::Socket {
        throw std::runtime_error("unused");
    };
    try {
        MatchEventStream s(nullptr, 0, timing.Make());
        FAIL() << "no connect operation was accepted";
    } catch (const ArgumentNullError& error) {
        EXPECT_EQ(error.ParamName(), "connect");
    }
    try {
        MatchEventStream s(connect, -1, timing.Make());
        FAIL() << "a negative cursor was accepted";
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_EQ(error.ParamName(), "afterSequence");
    }
    MatchEventStream zero(connect, 0, timing.Make());
    try {
        zero.AcknowledgeSnapshot(-1);
        FAIL() << "a negative sequence was accepted";
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_EQ(error.ParamName(), "sequence");
    }
    EXPECT_EQ(zero.SilenceSeconds(), 0);
}

TEST_F(MatchEventStreamTest, ConnectsWithBearerAndResumesFromTheAcknowledgedCursor) {
    OpenStream(7);
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    auto first = hub.Connections();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].afterSequence, 7);
    EXPECT_TRUE(first[0].social);
    EXPECT_EQ(first[0].authorization, "Bearer token-a");
    EXPECT_EQ(first[0].accountId, "account-a");
    EXPECT_EQ(first[0].target,
              std::string("/api/v1/matches/") + MatchId + "/events?afterSequence=7&social=1");

    // A smaller acknowledgement never lowers the cursor, and the open connection is not touched.
    stream->AcknowledgeSnapshot(12);
    stream->AcknowledgeSnapshot(3);
    EXPECT_EQ(ConnectionCount(), 1u);
    EXPECT_FALSE(stream->TakeResyncRequired());

    hub.Push(MatchId, SocketFrame::Close());
    ASSERT_EQ(timing.WaitForWaits(1).size(), 1u);
    EXPECT_FALSE(stream->Connected());
    EXPECT_TRUE(stream->TakeResyncRequired());
    EXPECT_FALSE(stream->TakeResyncRequired());
    timing.Release();
    ASSERT_TRUE(WaitFor([&] { return ConnectionCount() == 2 && stream->Connected(); }));
    EXPECT_EQ(hub.Connections()[1].afterSequence, 12);
}

TEST_F(MatchEventStreamTest, FailedAttemptsBackOffOneTwoThenFourSeconds) {
    hub.RefuseNext(503, 5);
    OpenStream();
    EXPECT_EQ(timing.WaitForWaits(1), (std::vector<std::int64_t>{1137}));
    EXPECT_EQ(stream->State(), MatchStreamState::Reconnecting);
    for (int i = 0; i < 4; ++i) timing.Release(), timing.WaitForWaits(2 + i);
    EXPECT_EQ(timing.Waits(), (std::vector<std::int64_t>{1137, 2137, 4000, 4000, 4000}));
    EXPECT_TRUE(stream->TakeResyncRequired());
    timing.Release();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    EXPECT_EQ(ConnectionCount(), 6u);
}

TEST_F(MatchEventStreamTest, JitterStaysWithinItsRange) {
    // The largest jitter still keeps the first two waits below the next step.
    timing.jitter = 249;
    hub.RefuseNext(503, 3);
    OpenStream();
    timing.WaitForWaits(1);
    timing.Release();
    timing.WaitForWaits(2);
    timing.Release();
    EXPECT_EQ(timing.WaitForWaits(3), (std::vector<std::int64_t>{1249, 2249, 4000}));
}

TEST_F(MatchEventStreamTest, ALongLivedConnectionResetsTheBackOff) {
    hub.RefuseNext(503, 2);
    OpenStream();
    timing.WaitForWaits(1);
    timing.Release();
    timing.WaitForWaits(2);
    timing.Release();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));

    // Ten seconds open count as healthy: the next wait is the first step again.
    timing.Advance(10);
    hub.Push(MatchId, SocketFrame::Close());
    EXPECT_EQ(timing.WaitForWaits(3).back(), 1137);
    timing.Release();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected() && ConnectionCount() == 4; }));

    // A connection that ends sooner keeps counting failures.
    timing.Advance(9.9);
    hub.Push(MatchId, SocketFrame::Drop());
    EXPECT_EQ(timing.WaitForWaits(4).back(), 2137);
}

TEST_F(MatchEventStreamTest, SeventeenMessagesBeforeAReadKeepTheFirstSixteen) {
    std::vector<SocketFrame> burst;
    for (int i = 1; i <= 17; ++i)
        burst.push_back(SocketFrame::Text("{\"sequence\":" + std::to_string(i) + "}"));
    hub.OnNextConnection(MatchId, std::move(burst));
    OpenStream();
    ASSERT_TRUE(WaitFor([&] { return stream->TakeResyncRequired(); }));
    EXPECT_FALSE(stream->TakeResyncRequired());
    for (int i = 1; i <= 16; ++i) {
        std::string message;
        ASSERT_TRUE(stream->TryRead(message)) << i;
        EXPECT_EQ(message, "{\"sequence\":" + std::to_string(i) + "}");
    }
    std::string none;
    EXPECT_FALSE(stream->TryRead(none));
    // The dropped message cost no connection, and the queue takes new messages again.
    EXPECT_TRUE(stream->Connected());
    hub.Push(MatchId, SocketFrame::Text("{\"sequence\":18}"));
    EXPECT_EQ(ReadOne(), "{\"sequence\":18}");
    EXPECT_EQ(ConnectionCount(), 1u);
}

struct FrameCase {
    const char* name;
    SocketFrame frame;
    bool delivered;  // comes out as one text; otherwise the connection is broken and re-opened
};

class MatchEventStreamFrameTest : public MatchEventStreamTest, public ::testing::WithParamInterface<int> {};

const std::vector<FrameCase>& FrameCases() {
    static const std::vector<FrameCase> cases = {
        {"largest", SocketFrame::Text(std::string(MatchEventStream::MaximumMessageBytes, 'a')), true},
        {"one byte too large", SocketFrame::Text(std::string(MatchEventStream::MaximumMessageBytes + 1, 'a')),
         false},
        {"fragmented", SocketFrame::Fragmented(std::string(20000, 'f') + "\xD0\x96", 1001), true},
        {"fragmented too large",
         SocketFrame::Fragmented(std::string(MatchEventStream::MaximumMessageBytes + 1, 'g'), 4096), false},
        {"binary", SocketFrame::Binary("{\"sequence\":1}"), false},
        {"empty text", SocketFrame::Text(""), true},
    };
    return cases;
}

TEST_P(MatchEventStreamFrameTest, FrameIsDeliveredOrBreaksTheConnection) {
    const auto& c = FrameCases()[static_cast<std::size_t>(GetParam())];
    SCOPED_TRACE(c.name);
    OpenStream();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    hub.Push(MatchId, c.frame);
    hub.Push(MatchId, SocketFrame::Text("after"));
    if (c.delivered) {
        EXPECT_EQ(ReadOne(), c.frame.payload);
        EXPECT_EQ(ReadOne(), "after");
        EXPECT_FALSE(stream->TakeResyncRequired());
        EXPECT_TRUE(timing.Waits().empty());
        return;
    }
    ASSERT_EQ(timing.WaitForWaits(1).size(), 1u);
    EXPECT_TRUE(stream->TakeResyncRequired());
    std::string message;
    EXPECT_FALSE(stream->TryRead(message));
    timing.Release();
    EXPECT_TRUE(WaitFor([&] { return ConnectionCount() == 2 && stream->Connected(); }));
}

INSTANTIATE_TEST_SUITE_P(Frames, MatchEventStreamFrameTest, ::testing::Range(0, 6));

TEST_F(MatchEventStreamTest, SilenceCountsFromOpeningAndFromEachMessage) {
    OpenStream();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    EXPECT_EQ(stream->SilenceSeconds(), 0);
    timing.Advance(3.5);
    EXPECT_DOUBLE_EQ(stream->SilenceSeconds(), 3.5);
    hub.Push(MatchId, SocketFrame::Text("{}"));
    ASSERT_TRUE(ReadOne());
    EXPECT_EQ(stream->SilenceSeconds(), 0);
}

TEST_F(MatchEventStreamTest, ReconnectBreaksTheConnectionAndAsksForResync) {
    OpenStream(4);
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    stream->Reconnect();
    ASSERT_EQ(timing.WaitForWaits(1).size(), 1u);
    EXPECT_TRUE(stream->TakeResyncRequired());
    timing.Release();
    ASSERT_TRUE(WaitFor([&] { return ConnectionCount() == 2 && stream->Connected(); }));
    EXPECT_EQ(hub.Connections()[1].afterSequence, 4);
}

TEST_F(MatchEventStreamTest, SignedOutAttemptsNeverReachTheNetwork) {
    OpenStream();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    SetCredentials(std::nullopt);
    hub.Push(MatchId, SocketFrame::Close());
    timing.WaitForWaits(1);
    timing.Release();
    timing.WaitForWaits(2);
    // Another account with a token of its own is refused just the same.
    SetCredentials(StreamCredentials{"account-b", "token-b"});
    timing.Release();
    EXPECT_EQ(timing.WaitForWaits(3), (std::vector<std::int64_t>{1137, 2137, 4000}));
    EXPECT_EQ(ConnectionCount(), 1u);
    EXPECT_EQ(stream->State(), MatchStreamState::Reconnecting);
}

TEST_F(MatchEventStreamTest, ARefreshedTokenIsUsedOnTheNextAttempt) {
    OpenStream();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    SetCredentials(StreamCredentials{"account-a", "token-a2"});
    hub.Push(MatchId, SocketFrame::Drop());
    timing.WaitForWaits(1);
    timing.Release();
    ASSERT_TRUE(WaitFor([&] { return ConnectionCount() == 2; }));
    EXPECT_EQ(hub.Connections()[1].authorization, "Bearer token-a2");
}

TEST_F(MatchEventStreamTest, DisposeEmptiesTheQueueStopsAndIsIdempotent) {
    hub.OnNextConnection(MatchId, {SocketFrame::Text("1"), SocketFrame::Text("2")});
    OpenStream();
    ASSERT_TRUE(WaitFor([&] { return stream->Connected(); }));
    std::string message;
    ASSERT_TRUE(WaitFor([&] { return stream->TryRead(message); }));
    stream->Dispose();
    EXPECT_EQ(stream->State(), MatchStreamState::Stopped);
    EXPECT_FALSE(stream->Connected());
    EXPECT_FALSE(stream->TryRead(message));
    stream->Dispose();
    EXPECT_EQ(stream->State(), MatchStreamState::Stopped);
    EXPECT_TRUE(WaitFor([&] { return hub.OpenCount(MatchId) == 0; }));
}

// A peer that accepts TCP connections and never answers, so connects hang in the handshake.
class SilentPeer {
public:
    SilentPeer() : acceptor(io, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        Accept();
        thread = std::thread([this] { io.run(); });
    }
    ~SilentPeer() {
        boost::asio::post(io, [this] {
            acceptor.close();
            sockets.clear();
        });
        io.stop();
        thread.join();
    }
    std::uint16_t Port() const { return acceptor.local_endpoint().port(); }
    std::atomic<int> accepted{0};

private:
    void Accept() {
        acceptor.async_accept([this](boost::system::error_code ec, boost::asio::ip::tcp::socket socket) {
            if (ec) return;
            sockets.push_back(std::move(socket));
            accepted.fetch_add(1);
            Accept();
        });
    }
    boost::asio::io_context io;
    boost::asio::ip::tcp::acceptor acceptor;
    std::vector<boost::asio::ip::tcp::socket> sockets;
    std::thread thread;
};

TEST_F(MatchEventStreamTest, DisposeDuringAConnectEndsTheWorker) {
    SilentPeer peer;
    stream = MatchEventStream::Open("http://127.0.0.1:" + std::to_string(peer.Port()), Credentials(), MatchId,
                                    0, true, timing.Make());
    ASSERT_TRUE(WaitFor([&] { return peer.accepted.load() == 1; }));
    EXPECT_EQ(stream->State(), MatchStreamState::Connecting);
    stream->Dispose();
    EXPECT_EQ(stream->State(), MatchStreamState::Stopped);
    EXPECT_TRUE(timing.Waits().empty());
}

TEST_F(MatchEventStreamTest, AConnectThatHangsTimesOutAndRetries) {
    SilentPeer peer;
    stream = MatchEventStream::Open("http://127.0.0.1:" + std::to_string(peer.Port()), Credentials(), MatchId,
                                    0, true, timing.Make(150ms));
    EXPECT_EQ(timing.WaitForWaits(1), (std::vector<std::int64_t>{1137}));
    EXPECT_TRUE(stream->TakeResyncRequired());
    timing.Release();
    EXPECT_TRUE(WaitFor([&] { return peer.accepted.load() == 2; }));
}

TEST_F(MatchEventStreamTest, ServerHeartbeatsCarryTheMatchSequence) {
    hub.SetSequence(MatchId, 42);
    hub.SetHeartbeatSeconds(0.02);
    OpenStream();
    EXPECT_EQ(ReadOne(), "{\"sequence\":42,\"kind\":\"heartbeat\"}");
}

TEST(MatchEventStreamOpen, RefusesWithoutACanonicalMatchOrSignIn) {
    const auto signedIn = [] { return std::optional<StreamCredentials>(StreamCredentials{"a", "t"}); };
    const auto noToken = [] { return std::optional<StreamCredentials>(StreamCredentials{"a", ""}); };
    const auto signedOut = [] { return std::optional<StreamCredentials>(); };
    struct Case {
        std::string matchId;
        MatchEventStream::CredentialsRead credentials;
    };
    const std::vector<Case> cases = {
        {"not-a-guid", signedIn},
        {"5F0C3C1E-8A2B-4C1D-9E7F-0123456789AB", signedIn},
        {"00000000-0000-0000-0000-000000000000", signedIn},
        {MatchId, noToken},
        {MatchId, signedOut},
        {MatchId, nullptr},
    };
    for (const auto& c : cases) {
        try {
            MatchEventStream::Open("https://api.example.com", c.credentials, c.matchId, 0, false);
            ADD_FAILURE() << c.matchId << " was opened";
        } catch (const InvalidOperationError& error) {
            EXPECT_STREQ(error.what(), "A current authenticated match is required.") << c.matchId;
        }
    }
}

TEST(MatchEventStreamEndpoint, SocketAddressOfAnOrigin) {
    const std::string id = MatchId;
    const std::string tail = "/api/v1/matches/" + id + "/events";
    struct Case {
        const char* origin;
        bool allowPlain;
        std::string endpoint;  // empty = refused with `error`
        const char* error;
    };
    const std::vector<Case> cases = {
        {"https://api.example.com", false, "wss://api.example.com" + tail, nullptr},
        {"https://api.example.com:443/", false, "wss://api.example.com" + tail, nullptr},
        {"HTTPS://API.Example.com:8443/base//", false, "wss://api.example.com:8443/base" + tail, nullptr},
        {"http://127.0.0.1:5188", true, "ws://127.0.0.1:5188" + tail, nullptr},
        {"http://localhost:80/", true, "ws://localhost" + tail, nullptr},
        {"https://[::1]:9000", false, "wss://[::1]:9000" + tail, nullptr},
        {"http://127.0.0.1:5188", false, "", "Secure websocket transport is required."},
        {"ftp://files.example.com", true, "", "Secure websocket transport is required."},
        {"https://user:secret@api.example.com", false, "",
         "The API origin cannot include credentials, a query or a fragment."},
        {"https://api.example.com/?x=1", false, "",
         "The API origin cannot include credentials, a query or a fragment."},
        {"https://api.example.com#top", false, "",
         "The API origin cannot include credentials, a query or a fragment."},
        {"api.example.com", false, "", "Invalid URI: The format of the URI could not be determined."},
        {"https://:443", false, "", "Invalid URI: The format of the URI could not be determined."},
        {"https://api.example.com:99999", false, "",
         "Invalid URI: The format of the URI could not be determined."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.origin);
        if (!c.error) {
            EXPECT_EQ(MatchEventStream::EventsEndpoint(c.origin, id, c.allowPlain), c.endpoint);
            continue;
        }
        try {
            MatchEventStream::EventsEndpoint(c.origin, id, c.allowPlain);
            ADD_FAILURE() << "accepted";
        } catch (const InvalidOperationError& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

}  // namespace
}  // namespace velmo
