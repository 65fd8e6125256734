/*
 * Parses a WebSocket URL and drives a Beast stream, plain or over TLS, through blocking calls
 * built on asynchronous operations. Connect parses the address, builds the matching stream type
 * and has Open resolve, connect, secure and upgrade it. Open, Receive and SendText all go through
 * Run, which starts one operation and turns the connection's own io_context on the calling thread
 * until that operation's handler has fired. Abort and the stop token reach a running call by
 * posting Shutdown to that context. Since Run drives one shared context and timer, blocking calls
 * on the same connection must not overlap; Abort may come in between.
 */
#include "platform/net/web_socket.h"

#include <openssl/ssl.h>

#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <functional>
#include <optional>

namespace velmo::platform {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

namespace {

bool IsAsciiAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Changes only A to Z, so the result does not depend on the locale.
std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

}  // namespace

std::optional<WebSocketAddress> WebSocketAddress::Parse(std::string_view url) {
    const auto colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    for (char c : url.substr(0, colon))
        if (!IsAsciiAlpha(c)) return std::nullopt;
    const auto scheme = LowerAscii(url.substr(0, colon));
    WebSocketAddress address;
    if (scheme == "wss") {
        address.secure = true;
    } else if (scheme != "ws") {
        return std::nullopt;
    }
    auto rest = url.substr(colon + 3);
    if (rest.find('#') != std::string_view::npos) return std::nullopt;
    // A query may follow the host without a path, so either character ends the authority. With
    // neither, the npos makes substr take all the rest.
    const auto targetStart = rest.find_first_of("/?");
    auto authority = rest.substr(0, targetStart);
    if (authority.empty() || authority.find('@') != std::string_view::npos) return std::nullopt;
    std::string_view port;
    // An IPv6 literal has colons of its own, so the port is looked for only behind the closing
    // bracket. A `close` of 1 is the empty "[]".
    if (authority.front() == '[') {
        const auto close = authority.find(']');
        if (close == std::string_view::npos || close == 1) return std::nullopt;
        address.host = std::string(authority.substr(1, close - 1));
        const auto after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            port = after.substr(1);
        }
    } else {
        // An IPv6 literal without brackets is refused: "::1" is cut at its last colon into ":" and
        // "1", and the colon left in the host part rejects it.
        const auto portColon = authority.rfind(':');
        if (portColon != std::string_view::npos) {
            port = authority.substr(portColon + 1);
            authority = authority.substr(0, portColon);
        }
        if (authority.empty() || authority.find(':') != std::string_view::npos) return std::nullopt;
        address.host = std::string(authority);
    }
    // Also reached by "host:" with nothing after the colon.
    if (port.empty()) {
        address.port = address.secure ? "443" : "80";
    } else {
        // Five digits give at most 99999, so the sum below cannot overflow before the range check.
        if (port.size() > 5) return std::nullopt;
        unsigned value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (value == 0 || value > 65535) return std::nullopt;
        // Writing the number back drops leading zeros ("0443" becomes "443"), which the
        // default-port comparison in Open relies on.
        address.port = std::to_string(value);
    }
    address.target = targetStart == std::string_view::npos ? "/" : std::string(rest.substr(targetStart));
    if (address.target.front() == '?') address.target.insert(address.target.begin(), '/');
    return address;
}

namespace {

// One connection with its own I/O context. The context only runs on the thread that is inside one
// of the blocking calls; Abort and cancellation reach it by posting, which is thread-safe, so the
// socket itself is only ever touched from that one running thread.
template <typename Ws>
class BeastConnection final : public WebSocketConnection {
public:
    BeastConnection() : ws(io), timer(io) {}
    // The parameter has been moved from by the time the stream is built, so the stream takes the
    // member. This needs tlsContext to be declared before ws.
    explicit BeastConnection(std::shared_ptr<ssl::context> context)
        : tlsContext(std::move(context)), ws(io, *tlsContext), timer(io) {}

    ~BeastConnection() override {
        // Handlers still queued in `io` refer to this object; they are destroyed with it, never run.
        beast::error_code ignored;
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    // Every step is a Run with the same absolute deadline, so the steps share one time budget: if
    // the look-up takes 3 of 10 seconds, 7 are left for the rest. A failed step throws, so the
    // next one starts only after success.
    void Open(const WebSocketOptions& options, const WebSocketAddress& address, std::stop_token cancel,
              std::chrono::steady_clock::time_point deadline) {
        tcp::resolver resolver(io);
        tcp::resolver::results_type endpoints;
        Run(
            [&](auto done) {
                // The handler writes to locals by reference, which works because Run keeps this
                // frame alive until the handler has run.
                resolver.async_resolve(address.host, address.port,
                                       [&, done](beast::error_code ec, tcp::resolver::results_type results) {
                                           endpoints = std::move(results);
                                           done(ec);
                                       });
            },
            [&] { resolver.cancel(); }, cancel, deadline);
        Run(
            [&](auto done) {
                asio::async_connect(beast::get_lowest_layer(ws).socket(), endpoints,
                                    [done](beast::error_code ec, const tcp::endpoint&) { done(ec); });
            },
            [] {}, cancel, deadline);
        // A plain stream's next layer is the tcp_stream itself, which has no TLS calls, so this
        // branch must be dropped at compile time.
        if constexpr (!std::is_same_v<typename Ws::next_layer_type, beast::tcp_stream>) {
            auto& tls = ws.next_layer();
            // Server name indication, and the certificate must name this host (or address).
            if (!SSL_set_tlsext_host_name(tls.native_handle(), address.host.c_str()))
                throw WebSocketError(WebSocketError::Kind::Transport,
                                     "The TLS server name could not be set.");
            // Both settings must be in place before the handshake, because that is when the
            // certificate is checked.
            tls.set_verify_mode(ssl::verify_peer);
            tls.set_verify_callback(ssl::host_name_verification(address.host));
            if (Run([&](auto done) { tls.async_handshake(ssl::stream_base::client, done); }, [] {}, cancel,
                    deadline))
                throw WebSocketError(WebSocketError::Kind::Transport, "The connection was closed.");
        }

        // Beast's handshake timeout is off because Run's deadline already limits the upgrade. A
        // keepAlive of zero or less turns the idle timeout off, and the pings with it.
        websocket::stream_base::timeout timeouts{};
        timeouts.handshake_timeout = websocket::stream_base::none();
        timeouts.idle_timeout =
            options.keepAlive.count() > 0
                ? std::chrono::duration_cast<websocket::stream_base::duration>(options.keepAlive)
                : websocket::stream_base::none();
        timeouts.keep_alive_pings = true;
        ws.set_option(timeouts);
        auto headers = options.headers;
        // The stream stores this function, so it holds its own copy of the headers. `set` replaces
        // a field of the same name: a header listed twice is sent once, with the last value.
        ws.set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
            for (const auto& [name, value] : headers) request.set(name, value);
        }));
        // With 0 the call is skipped and Beast's built-in limit stays in force.
        if (options.maxMessageBytes > 0) ws.read_message_max(options.maxMessageBytes);
        // Beast refuses a write buffer under 8 bytes, so a setting of 3 becomes 8.
        if (options.bufferBytes > 0) ws.write_buffer_bytes(std::max<std::size_t>(options.bufferBytes, 8));
        ws.auto_fragment(false);

        const bool defaultPort = address.port == (address.secure ? "443" : "80");
        std::string hostHeader =
            address.host.find(':') != std::string::npos ? "[" + address.host + "]" : address.host;
        if (!defaultPort) hostHeader += ":" + address.port;
        if (Run([&](auto done) { ws.async_handshake(hostHeader, address.target, done); }, [] {}, cancel,
                deadline))
            throw WebSocketError(WebSocketError::Kind::Transport, "The connection was closed.");
        open.store(true);
    }

    // Returns as soon as some bytes are there, so a message may need several calls: 10000 bytes
    // into a 4096-byte buffer take at least three, and only the last sets endOfMessage.
    WebSocketReceiveResult Receive(std::span<char> buffer, std::stop_token cancel) override {
        WebSocketReceiveResult result;
        std::size_t received = 0;
        const bool closed = Run(
            [&](auto done) {
                ws.async_read_some(asio::buffer(buffer.data(), buffer.size()),
                                   [&, done](beast::error_code ec, std::size_t bytes) {
                                       received = bytes;
                                       done(ec);
                                   });
            },
            [] {}, cancel, std::nullopt);
        if (closed) {
            result.kind = WebSocketReceiveResult::Kind::Close;
            return result;
        }
        result.kind =
            ws.got_binary() ? WebSocketReceiveResult::Kind::Binary : WebSocketReceiveResult::Kind::Text;
        result.bytes = received;
        result.endOfMessage = ws.is_message_done();
        return result;
    }

    void SendText(std::string_view text, std::stop_token cancel) override {
        ws.text(true);
        const bool closed = Run(
            [&](auto done) {
                // The buffer only points at the caller's text, which must stay unchanged until the
                // call returns.
                ws.async_write(asio::buffer(text.data(), text.size()),
                               [done](beast::error_code ec, std::size_t) { done(ec); });
            },
            [] {}, cancel, std::nullopt);
        if (closed) throw WebSocketError(WebSocketError::Kind::Transport, "The connection was closed.");
    }

    // `aborted` is tested too, because an Abort may come just before Open stores true in `open`.
    bool IsOpen() const override { return open.load() && !aborted.load(); }

    void Abort() noexcept override {
        // The flag is set before the post, so a Run woken by the closing socket finds it and
        // reports Aborted. Only the first call posts. With no Run in progress the handler stays
        // queued, later calls throw on the flag, and the destructor closes the socket.
        if (aborted.exchange(true)) return;
        open.store(false);
        try {
            asio::post(io, [this] { Shutdown(); });
        } catch (...) {
            // Posting only fails when memory runs out; the running call then ends with its socket.
        }
    }

private:
    // Must run on the thread inside Run. Closing the socket makes a pending socket operation
    // complete with an error, which is what ends Run's loop. Errors are ignored, so calling it
    // twice does no harm.
    void Shutdown() {
        beast::error_code ignored;
        timer.cancel();
        beast::get_lowest_layer(ws).socket().cancel(ignored);
        beast::get_lowest_layer(ws).socket().close(ignored);
    }

    // Starts one asynchronous operation and runs the context on this thread until it completes,
    // with the stop token and the deadline (if any) able to end it early. Answers true when the
    // peer closed the connection with a close message; throws for every other failure.
    template <typename Start, typename OnCancel>
    bool Run(Start&& start, OnCancel&& onCancel, const std::stop_token& cancel,
             std::optional<std::chrono::steady_clock::time_point> deadline) {
        if (aborted.load())
            throw WebSocketError(WebSocketError::Kind::Aborted, "The connection was aborted.");
        if (cancel.stop_requested())
            throw WebSocketError(WebSocketError::Kind::Cancelled, "The operation was cancelled.");
        bool finished = false;
        bool timedOut = false;
        beast::error_code result;
        // A context that ran out of work stays stopped, and run_one would return 0 at once without
        // this.
        io.restart();
        start([&](beast::error_code ec) {
            result = ec;
            finished = true;
            timer.cancel();
        });
        if (deadline) {
            timer.expires_at(*deadline);
            timer.async_wait([&, this](beast::error_code ec) {
                // The timer's handler may already be queued when the operation completes, too late
                // for cancel to recall it. `finished` then keeps it from closing a working
                // connection.
                if (ec || finished) return;
                timedOut = true;
                onCancel();
                Shutdown();
            });
        }
        // Set before the stop callback is registered, because a stop that was already requested
        // runs the callback inside its constructor.
        currentCancel = onCancel;
        {
            // The callback runs on whichever thread requests the stop, so it only posts. Its
            // destructor waits for a callback still running elsewhere, so none can post after this
            // block.
            std::stop_callback onStop(cancel, [this] {
                try {
                    asio::post(io, [this] {
                        // The operation's own cancel (a pending name look-up has no socket to close).
                        if (currentCancel) currentCancel();
                        Shutdown();
                    });
                } catch (...) {
                }
            });
            while (!finished) {
                // One handler at a time, so `finished` is looked at after each. A timeout or stop
                // does not leave the loop itself; the operation's own handler must still run,
                // since it refers to locals here.
                if (io.run_one() == 0) io.restart();
            }
        }
        // A stop handler may still be queued, and the function refers to the caller's locals, such
        // as the resolver.
        currentCancel = nullptr;
        // Let the timer's cancelled wait finish while its captures are still alive.
        if (deadline) {
            timer.cancel();
            io.poll();
        }
        if (!result) return false;
        open.store(false);
        if (result == websocket::error::closed) return true;
        // Abort, stop and deadline all end the operation by closing its socket, so the error code
        // cannot tell them apart. The flags do, in this order: an abort together with a stop
        // reports Aborted.
        if (aborted.load())
            throw WebSocketError(WebSocketError::Kind::Aborted, "The connection was aborted.");
        if (cancel.stop_requested())
            throw WebSocketError(WebSocketError::Kind::Cancelled, "The operation was cancelled.");
        if (timedOut)
            throw WebSocketError(WebSocketError::Kind::TimedOut, "The connection attempt timed out.");
        throw WebSocketError(WebSocketError::Kind::Transport, result.message());
    }

    // Declared first so that it is built before the stream and the timer, which refer to it, and
    // destroyed after them.
    asio::io_context io;
    std::function<void()> currentCancel;       // only touched on the thread running `io`
    std::shared_ptr<ssl::context> tlsContext;  // outlives the stream that uses it
    Ws ws;
    asio::steady_timer timer;
    std::atomic<bool> open{false};
    std::atomic<bool> aborted{false};
};

using PlainWs = websocket::stream<beast::tcp_stream>;
using SecureWs = websocket::stream<beast::ssl_stream<beast::tcp_stream>>;

}  // namespace

std::shared_ptr<WebSocketConnection> WebSocketConnection::Connect(
    const WebSocketOptions& options, std::stop_token cancel, std::chrono::steady_clock::time_point deadline) {
    const auto address = WebSocketAddress::Parse(options.url);
    if (!address) throw WebSocketError(WebSocketError::Kind::Address, "The WebSocket address is not valid.");
    try {
        if (!address->secure) {
            auto connection = std::make_shared<BeastConnection<PlainWs>>();
            // If Open throws, the only owner goes away and the destructor closes the socket.
            connection->Open(options, *address, cancel, deadline);
            return connection;
        }
        auto context = std::make_shared<ssl::context>(ssl::context::tls_client);
        // With these versions ruled out, TLS 1.2 is the oldest that can be agreed on.
        context->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                             ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        if (options.certificateAuthorityFile.empty()) {
            context->set_default_verify_paths();
        } else {
            context->load_verify_file(options.certificateAuthorityFile);
        }
        context->set_verify_mode(ssl::verify_peer);
        auto connection = std::make_shared<BeastConnection<SecureWs>>(context);
        connection->Open(options, *address, cancel, deadline);
        return connection;
    } catch (const WebSocketError&) {
        throw;
    } catch (const boost::system::system_error& error) {
        // Setup calls such as load_verify_file throw system_error, for example when the PEM file
        // cannot be read.
        throw WebSocketError(WebSocketError::Kind::Transport, error.what());
    }
}

}  // namespace velmo::platform
