#pragma once
// The test backend's WebSocket side: the match event socket
// "/api/v1/matches/{id}/events?afterSequence=c&social=1".
//
// A client upgrades with "Authorization: Bearer <access token>"; the hub checks the token, records
// the connection (match id, resume cursor, headers) and keeps it open. While open it sends a
// "heartbeat" message {"sequence":n,"kind":"heartbeat"} every HeartbeatSeconds, and whatever the
// test pushes: text messages, binary messages, messages split over several frames, close messages,
// or a dropped TCP connection without any close. Frames queued with OnNextConnection go out as soon
// as the next connection to that match is accepted, which lets a test script a burst that arrives
// before the client reads anything.
//
// The hub either serves upgrades that the HTTP server hands over (Serve), so HTTP and the socket
// share one port, or listens on a port of its own (Listen), for tests that need only the socket.
// Thread-safe: every public method may be called from any thread.

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::backend {

// One thing the server sends on a socket.
struct SocketFrame {
    enum class Kind {
        Text,        // one text message
        Binary,      // one binary message
        Fragmented,  // one text message split into frames of `fragmentBytes`
        Close,       // a close message (normal closure)
        Drop,        // the TCP connection is closed without a close message
    };
    Kind kind = Kind::Text;
    std::string payload{};
    std::size_t fragmentBytes = 0;
    double delaySeconds = 0;  // waited before this frame; later frames wait behind it

    static SocketFrame Text(std::string text) { return {Kind::Text, std::move(text)}; }
    static SocketFrame Binary(std::string bytes) { return {Kind::Binary, std::move(bytes)}; }
    static SocketFrame Fragmented(std::string text, std::size_t partBytes) {
        return {Kind::Fragmented, std::move(text), partBytes};
    }
    static SocketFrame Close() { return {Kind::Close}; }
    static SocketFrame Drop() { return {Kind::Drop}; }
    SocketFrame After(double seconds) && {
        delaySeconds = seconds;
        return std::move(*this);
    }
};

// One accepted (or refused) upgrade, in arrival order.
struct SocketConnectionRecord {
    std::string target{};   // path and query as sent
    std::string matchId{};  // the percent-decoded {id} segment
    std::optional<std::int64_t> afterSequence{};
    bool social = false;  // "social=1" was asked for
    std::optional<std::string> authorization{};
    std::optional<std::string> accountId{};  // who the bearer token belongs to; none = refused
    int refusedStatus = 0;                   // 0 = upgraded, else the HTTP status sent instead
};

class EventSocketHub {
public:
    // Maps an access token to its account id; none refuses the upgrade with 401.
    using Authenticator = std::function<std::optional<std::string>(std::string_view token)>;

    explicit EventSocketHub(Authenticator authenticate);
    ~EventSocketHub();
    EventSocketHub(const EventSocketHub&) = delete;
    EventSocketHub& operator=(const EventSocketHub&) = delete;

    // Whether a request is an upgrade to the event socket (method, path and upgrade headers).
    static bool IsEventSocketUpgrade(
        const boost::beast::http::request<boost::beast::http::string_body>& request);

    // Takes over a connection whose upgrade request the HTTP server has already read. `leftover`
    // holds bytes read past the request, if any.
    void Serve(boost::asio::ip::tcp::socket socket,
               boost::beast::http::request<boost::beast::http::string_body> request,
               boost::beast::flat_buffer leftover = {});

    // Listens on 127.0.0.1 with an ephemeral port of its own, on one server thread.
    void Listen();
    // Closes every open socket (without a close message); new upgrades are still served.
    void CloseAll();
    // Closes every socket and, after Listen, stops the server thread. Safe to call twice.
    void Stop();
    std::uint16_t Port() const;
    // "ws://127.0.0.1:" + port, after Listen.
    std::string SocketOrigin() const;

    // Scripting.
    void Push(std::string_view matchId, SocketFrame frame);  // to every open socket of it
    void OnNextConnection(std::string_view matchId, std::vector<SocketFrame> frames);
    void RefuseNext(int status, int times = 1);  // the next upgrades get this HTTP status
    void SetHeartbeatSeconds(double seconds);    // 15 by default; 0 = none
    void SetSequence(std::string_view matchId, std::int64_t sequence);  // what heartbeats carry

    // What happened.
    std::vector<SocketConnectionRecord> Connections() const;
    std::size_t OpenCount(std::string_view matchId) const;
    // Number of messages the clients sent to the server.
    std::size_t ReceivedCount() const;
    // Waits (polling) until `done` holds or the time runs out; answers `done()`.
    bool WaitUntil(const std::function<bool()>& done,
                   std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) const;

private:
    struct Impl;
    std::shared_ptr<Impl> impl;
};

}  // namespace velmo::backend
