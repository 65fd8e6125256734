#pragma once
// A WebSocket client connection for worker threads, over Boost.Beast. Every call except Abort blocks
// the calling thread until it completes, fails, is cancelled through its stop token, or the
// connection is aborted. Abort may be called from any thread at any time, also while another thread
// is blocked in Connect's handshake or in Receive; the blocked call then fails at once.
//
// "wss" uses TLS through OpenSSL with the peer's certificate chain verified and the host name
// checked against the certificate; "ws" is plain TCP (whether it may be used is the caller's
// decision). Pings are sent on an idle connection at the keep-alive interval, and pongs are
// answered; neither reaches the caller.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::platform {

// Why a connect, receive or send failed.
class WebSocketError : public std::runtime_error {
public:
    enum class Kind {
        Address,    // the address does not parse or names no "ws"/"wss" scheme
        Transport,  // name resolution, TCP, TLS, handshake or a broken connection
        TimedOut,   // the connect deadline passed
        Cancelled,  // the stop token was triggered
        Aborted,    // Abort was called
    };
    WebSocketError(Kind kind, const std::string& message) : std::runtime_error(message), kind(kind) {}
    Kind ErrorKind() const noexcept { return kind; }

private:
    Kind kind;
};

// A parsed "ws" or "wss" address.
struct WebSocketAddress {
    bool secure = false;
    std::string host{};    // without brackets for IPv6 literals
    std::string port{};    // always set: the default port of the scheme when the address names none
    std::string target{};  // path and query, at least "/"

    // Parses "ws://host[:port][/path][?query]" or "wss://...". None for anything else, including
    // user information or a fragment.
    static std::optional<WebSocketAddress> Parse(std::string_view url);
};

struct WebSocketOptions {
    std::string url{};
    std::vector<std::pair<std::string, std::string>> headers{};  // added to the upgrade request
    std::chrono::milliseconds keepAlive{20000};                  // ping after this much silence
    std::size_t bufferBytes = 8192;                              // read and write buffer size
    std::size_t maxMessageBytes = 0;                             // 0 = no limit of our own
    // PEM file of the certificate authorities to trust for "wss"; empty = the system's store.
    std::string certificateAuthorityFile{};
};

// What one Receive delivered.
struct WebSocketReceiveResult {
    enum class Kind { Text, Binary, Close };
    Kind kind = Kind::Text;
    std::size_t bytes = 0;     // bytes copied into the buffer (0 for Close)
    bool endOfMessage = true;  // this was the last part of its message
};

class WebSocketConnection {
public:
    virtual ~WebSocketConnection() = default;

    // Resolves, connects, runs TLS (for "wss") and the upgrade handshake. Throws WebSocketError on
    // failure, on `cancel` and once `deadline` has passed.
    static std::shared_ptr<WebSocketConnection> Connect(const WebSocketOptions& options,
                                                        std::stop_token cancel,
                                                        std::chrono::steady_clock::time_point deadline);

    // Receives the next part of a message (at most buffer.size() bytes) or the peer's close. Throws
    // WebSocketError when the connection fails, is aborted or `cancel` is triggered.
    virtual WebSocketReceiveResult Receive(std::span<char> buffer, std::stop_token cancel) = 0;
    // Sends one whole text message. Throws WebSocketError like Receive.
    virtual void SendText(std::string_view text, std::stop_token cancel) = 0;
    // True until the connection failed, was closed by either side or was aborted.
    virtual bool IsOpen() const = 0;
    // Tears the connection down at once, without a close handshake. Safe from any thread; a second
    // call, or a call after the connection ended, does nothing.
    virtual void Abort() noexcept = 0;

protected:
    WebSocketConnection() = default;
};

}  // namespace velmo::platform
