#pragma once
// MatchEventStream: the one long-lived WebSocket of an online match. A worker thread connects,
// receives whole text messages, queues them for the main thread, and reconnects with a jittered
// back-off whenever the connection fails or ends, resuming from the highest snapshot sequence that
// the session has acknowledged. It never parses a message: the online session polls it once per
// frame (TryRead, TakeResyncRequired, Connected, SilenceSeconds) and decides what a message means.
//
// Guarantees the session relies on: messages come out in arrival order, each one whole text
// message; a lost message (full queue, broken or closed connection) is always signalled by
// TakeResyncRequired; Connected is true only while a connection is open; no public member blocks
// on the network (only Dispose waits, for the worker to notice that it was stopped).

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>

namespace velmo {

namespace platform {
class WebSocketConnection;
}
class VelmoApiClient;

enum class MatchStreamState : std::int32_t { Connecting = 0, Open = 1, Reconnecting = 2, Stopped = 3 };

// The clock, waits and randomness of the connection loop. The defaults are the steady clock, a real
// cancellable sleep and a seeded pseudo-random source; tests substitute their own so that back-off
// schedules run without sleeping. Every function is called on the worker thread only.
struct MatchStreamTiming {
    // Monotonic clock ticks, and how many make one second.
    std::function<std::int64_t()> monotonicTicks{};
    std::int64_t ticksPerSecond = 1;
    // Waits `duration` or until `stop` is triggered; answers false when it was triggered.
    std::function<bool(std::chrono::milliseconds duration, std::stop_token stop)> wait{};
    // A uniform integer from 0 to 249.
    std::function<int()> jitter{};
    // How long one connect attempt may take.
    std::chrono::milliseconds connectTimeout{10000};

    static MatchStreamTiming System();
};

// Account id and access token, read together so that the two always belong to one sign-in.
struct StreamCredentials {
    std::string accountId{};
    std::string accessToken{};
};

class MatchEventStream {
public:
    static constexpr std::int32_t MaximumMessageBytes = 131072;
    static constexpr std::int32_t MaximumQueuedMessages = 16;

    using Socket = std::shared_ptr<platform::WebSocketConnection>;
    // Opens one connection resuming after `cursor`; throws on any failure. Runs on the worker; must
    // give up when `cancellation` is triggered or `deadline` has passed.
    using ConnectOperation = std::function<Socket(std::int64_t cursor, std::stop_token cancellation,
                                                  std::chrono::steady_clock::time_point deadline)>;
    // Reads the signed-in account and token as one snapshot; none when signed out. Thread-safe.
    using CredentialsRead = std::function<std::optional<StreamCredentials>()>;

    // Starts the connection loop at once. Throws ArgumentNullError("connect") without a connect
    // operation and ArgumentOutOfRangeError("afterSequence") for a negative cursor.
    MatchEventStream(ConnectOperation connect, std::int64_t afterSequence,
                     MatchStreamTiming timing = MatchStreamTiming::System());
    virtual ~MatchEventStream();
    MatchEventStream(const MatchEventStream&) = delete;
    MatchEventStream& operator=(const MatchEventStream&) = delete;

    MatchStreamState State() const { return static_cast<MatchStreamState>(state.load()); }
    bool Connected() const { return State() == MatchStreamState::Open; }
    // Seconds since the current (or last) connection opened or delivered its last whole message,
    // whichever is later; 0 before the first connection opened. Pings and pongs do not count.
    double SilenceSeconds() const;

    // Raises the resume cursor to `sequence` when larger; the next connection attempt uses it.
    // Throws ArgumentOutOfRangeError("sequence") for a negative value.
    void AcknowledgeSnapshot(std::int64_t sequence);
    // Removes the oldest queued message; false when none is queued.
    bool TryRead(std::string& message);
    // Whether messages may have been lost since the last call; several losses are reported once.
    bool TakeResyncRequired();
    // Asks for resync and breaks the current connection; the loop reconnects after its back-off.
    void Reconnect();
    // Stops the stream for good: the worker ends, every queued message is dropped, State becomes
    // Stopped. Waits for the worker thread. A second call does nothing.
    virtual void Dispose();

    // The socket address of a match's events for an API origin: "wss" for https (and "ws" for http
    // only when `allowPlainTransport`), the origin's path without trailing "/", then
    // "/api/v1/matches/" + id + "/events", no query, and no port when it is the scheme's default.
    // Throws InvalidOperationError for a malformed origin, an origin with user information, a query
    // or a fragment, or a transport that is not allowed.
    static std::string EventsEndpoint(std::string_view baseUrl, std::string_view matchId,
                                      bool allowPlainTransport);

    // Opens the stream of a match for the account signed in now: the connect operation adds the
    // bearer token on every attempt and fails with "The account changed before reconnect." without
    // touching the network once the credentials no longer name `boundAccount`. Throws
    // InvalidOperationError("A current authenticated match is required.") unless `matchId` is a
    // canonical non-zero GUID and `credentials` names an account with a token, and the errors of
    // EventsEndpoint. `certificateAuthorityFile` (empty = the system's store) is for tests.
    static std::unique_ptr<MatchEventStream> Open(std::string_view baseUrl, CredentialsRead credentials,
                                                  std::string_view matchId, std::int64_t afterSequence,
                                                  bool allowPlainTransport = AllowsDevelopmentTransport,
                                                  MatchStreamTiming timing = MatchStreamTiming::System(),
                                                  std::string certificateAuthorityFile = {});

    // Open for the client's origin and sign-in, as VelmoApiClient.OpenMatchEvents: the worker reads
    // the client's account id and token through CurrentIdentity, one snapshot per attempt. The
    // client must outlive the stream.
    static std::unique_ptr<MatchEventStream> Open(const VelmoApiClient& client, std::string_view matchId,
                                                  std::int64_t afterSequence,
                                                  MatchStreamTiming timing = MatchStreamTiming::System());

    // One connect attempt as Open's connect operation makes it.
    static Socket ConnectMatchEvents(const CredentialsRead& credentials, const std::string& endpoint,
                                     const std::string& boundAccount, std::int64_t cursor,
                                     std::stop_token cancellation,
                                     std::chrono::steady_clock::time_point deadline,
                                     const std::string& certificateAuthorityFile = {});

#ifdef VELMO_DEVELOPMENT_BUILD
    static constexpr bool AllowsDevelopmentTransport = true;
#else
    static constexpr bool AllowsDevelopmentTransport = false;
#endif

private:
    void Run();
    void Receive(platform::WebSocketConnection& active, std::stop_token token);
    void DrainMessages();
    void AbortSocket();
    // Lets go of the connection the loop is done with: dropping the last reference closes it.
    // An abort only takes effect inside a blocking call, so a loop that stops between calls
    // would otherwise keep the socket open until the stream itself is destroyed.
    void ReleaseSocket();
    std::int64_t Now() const {
        return timing.monotonicTicks();
    }

    ConnectOperation connect;
    MatchStreamTiming timing;
    mutable std::mutex messagesGate;  // guards `messages`
    std::deque<std::string> messages;
    std::stop_source stop;
    std::mutex socketGate;  // guards `socket`
    Socket socket;
    std::atomic<std::int32_t> queued{0};
    std::atomic<std::int32_t> resyncRequired{0};
    std::atomic<std::int32_t> disposed{0};
    std::atomic<std::int32_t> state{static_cast<std::int32_t>(MatchStreamState::Connecting)};
    std::atomic<std::int64_t> cursor{0};
    std::atomic<std::int64_t> lastMessageTimestamp{0};
    std::thread lifetime;  // last: starts once everything above exists
};

}  // namespace velmo
