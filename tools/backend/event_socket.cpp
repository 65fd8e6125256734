/*
 * Checks match event upgrades, turns each accepted one into a session that streams scripted frames
 * and heartbeats, and records every request that gets as far as Begin. Requests reach Begin from
 * Serve or from the hub's own Accept loop; Begin either answers with an HTTP error or registers a
 * Session and starts it. State shared between threads sits in Impl behind one mutex, while a
 * session's own fields have no lock and rely on its socket's executor running handlers one at a
 * time. Public methods therefore post work to a session instead of touching it directly.
 */
#include "backend/event_socket.h"

#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <charconv>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "common/hex.h"

namespace velmo::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

namespace {

constexpr std::string_view Prefix = "/api/v1/matches/";
constexpr std::string_view Suffix = "/events";

// The match id segment of an event socket path, still percent-encoded; none for other paths.
std::optional<std::string_view> MatchSegment(std::string_view path) {
    // The slash test runs on the encoded text, so "/api/v1/matches/m%2F1/events" gives the segment
    // "m%2F1", while "/api/v1/matches/m/1/events" is turned away.
    if (!path.starts_with(Prefix) || !path.ends_with(Suffix)) return std::nullopt;
    auto id = path.substr(Prefix.size(), path.size() - Prefix.size() - Suffix.size());
    if (id.empty() || id.find('/') != std::string_view::npos) return std::nullopt;
    return id;
}

// Accepts only a complete, non-negative decimal number: "42" gives 42, while "", "42x", "-1" and a
// value beyond 64 bits give none, which Begin answers with 400.
std::optional<std::int64_t> ParseCursor(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    std::int64_t value = 0;
    const auto* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0) return std::nullopt;
    return value;
}

// Percent-decoding; a malformed escape stays as it is.
std::string Decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign: "%2F" becomes 2 * 16 + 15 = 47, a
        // slash, while "%2" and "%zz" are copied through unchanged. A plus sign is not turned into
        // a space.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out.push_back(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

// The decoded value of the first query parameter with that name.
std::optional<std::string> QueryValue(std::string_view query, std::string_view name) {
    // Each pass cuts one pair off the front. In "social&afterSequence=7", "social" has no equals
    // sign and counts as present with an empty value, which differs from a missing name.
    while (!query.empty()) {
        const auto amp = query.find('&');
        const auto pair = query.substr(0, amp);
        const auto eq = pair.find('=');
        if (Decode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : Decode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        query = query.substr(amp + 1);
    }
    return std::nullopt;
}

std::optional<std::string> HeaderValue(const http::request<http::string_body>& request,
                                       std::string_view name) {
    // Beast matches field names without regard to case. A header that is present but empty gives
    // an empty string, not none.
    const auto found = request.find(beast::string_view(name.data(), name.size()));
    if (found == request.end()) return std::nullopt;
    return std::string(found->value());
}

}  // namespace

// Held by shared_ptr because sessions, pending handlers and the listener thread each keep it
// alive. Sessions and hub point at each other until Forget or Stop removes the session from the
// set.
struct EventSocketHub::Impl : std::enable_shared_from_this<EventSocketHub::Impl> {
    class Session;

    explicit Impl(Authenticator authenticate) : authenticate(std::move(authenticate)) {}

    Authenticator authenticate;
    // Guards the containers, the heartbeat interval and the stopped flag. It is not recursive, and
    // Session::End takes it through Forget, so no code may hold it while calling anything that can
    // end a session.
    mutable std::mutex lock;
    std::vector<SocketConnectionRecord> records;
    // Weak entries, keyed by decoded match id, that serve only to find push targets; ownership
    // lies in the sessions set.
    std::map<std::string, std::vector<std::weak_ptr<Session>>, std::less<>> open;
    std::map<std::string, std::deque<std::vector<SocketFrame>>, std::less<>> nextFrames;
    std::map<std::string, std::int64_t, std::less<>> sequences;
    std::set<std::shared_ptr<Session>> sessions;
    // Statuses for the coming requests whatever their match, used from the front, one for each
    // request.
    std::deque<int> refusals;
    double heartbeatSeconds = 15;
    std::atomic<std::size_t> received{0};
    bool stopped = false;

    // Standalone listener.
    std::optional<asio::io_context> io;
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;
    std::uint16_t port = 0;

    void Accept();
    void Begin(tcp::socket socket, http::request<http::string_body> request, beast::flat_buffer leftover);
    void Forget(const std::shared_ptr<Session>& session);
};

// One upgraded connection. Each pending handler captures a shared pointer to the session, so it
// outlives its removal from the hub until the last handler has finished.
class EventSocketHub::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(std::shared_ptr<Impl> hub, tcp::socket socket, beast::flat_buffer leftover, std::string matchId)
        : hub(std::move(hub)),
          ws(std::move(socket)),
          incoming(std::move(leftover)),
          heartbeat(ws.get_executor()),
          delay(ws.get_executor()),
          matchId(std::move(matchId)) {}

    const std::string& MatchId() const { return matchId; }

    void Start(http::request<http::string_body> upgrade, std::vector<SocketFrame> first) {
        // Kept as a member so the request outlives this call while the handshake is running.
        request = std::move(upgrade);
        ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        // 1 << 20 is 1,048,576 bytes; a longer client message fails the read, and that ends the
        // session.
        ws.read_message_max(1u << 20);
        // Without this Beast may split a large message by itself. Turning it off keeps a Text
        // frame in one piece and leaves splitting to WriteFragment.
        ws.auto_fragment(false);
        // Scripted frames enter the queue before the handshake starts, so they are sent ahead of
        // the first heartbeat.
        for (auto& frame : first) queue.push_back(std::move(frame));
        ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
            if (ec) return self->End();
            self->accepted = true;
            self->Read();
            self->ScheduleHeartbeat();
            self->Pump();
        });
    }

    // Runs on the socket's executor.
    void Enqueue(SocketFrame frame) {
        // Frames that arrive before the handshake completes only wait in the queue; the accept
        // handler's Pump sends them.
        if (ended) return;
        queue.push_back(std::move(frame));
        if (accepted) Pump();
    }

    // The way in from other threads: the frame travels inside the handler, and the queue is
    // touched only on the executor.
    void Post(SocketFrame frame) {
        asio::post(ws.get_executor(), [self = shared_from_this(), frame = std::move(frame)]() mutable {
            self->Enqueue(std::move(frame));
        });
    }

    void Shutdown() {
        asio::post(ws.get_executor(), [self = shared_from_this()] { self->End(); });
    }

private:
    // One read stays pending for the whole session, because Beast handles pings and close messages
    // only during a read, and a failed read is how a vanished client is noticed. Message contents
    // are dropped and only counted; emptying the buffer keeps it from growing.
    void Read() {
        ws.async_read(incoming, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) return self->End();
            self->hub->received.fetch_add(1);
            self->incoming.consume(self->incoming.size());
            self->Read();
        });
    }

    void ScheduleHeartbeat() {
        double seconds;
        {
            std::lock_guard guard(hub->lock);
            // Read afresh for each beat, so a new interval applies after the wait already running.
            // Once zero is seen, this session schedules no more heartbeats, even if the interval
            // is raised later.
            seconds = hub->heartbeatSeconds;
        }
        if (seconds <= 0 || ended) return;
        heartbeat.expires_after(
            std::chrono::duration_cast<asio::steady_timer::duration>(std::chrono::duration<double>(seconds)));
        heartbeat.async_wait([self = shared_from_this()](beast::error_code ec) {
            if (ec || self->ended) return;
            std::int64_t sequence = 0;
            {
                // The lock is released before Enqueue, which can lead to End and Forget, where the
                // same lock is taken. A match with no sequence set reports 0.
                std::lock_guard guard(self->hub->lock);
                const auto found = self->hub->sequences.find(self->matchId);
                if (found != self->hub->sequences.end()) sequence = found->second;
            }
            // The heartbeat joins the same queue as other frames. If a frame is waiting out a 20
            // second delay, a beat due after 15 seconds goes out behind it, with the sequence read
            // when it was queued.
            self->Enqueue(
                SocketFrame::Text("{\"sequence\":" + std::to_string(sequence) + ",\"kind\":\"heartbeat\"}"));
            self->ScheduleHeartbeat();
        });
    }

    // Sends queued frames one at a time.
    void Pump() {
        // Beast permits one write at a time. The flag is raised before any delay starts, so a
        // later frame cannot overtake a delayed one.
        if (writing || ended || queue.empty()) return;
        writing = true;
        // Moved into a member because the asynchronous write refers to the payload without copying
        // it; it must stay unchanged until the write's handler runs.
        current = std::move(queue.front());
        queue.pop_front();
        if (current.delaySeconds > 0) {
            delay.expires_after(std::chrono::duration_cast<asio::steady_timer::duration>(
                std::chrono::duration<double>(current.delaySeconds)));
            delay.async_wait([self = shared_from_this()](beast::error_code ec) {
                if (ec) return self->End();
                self->Write();
            });
        } else {
            Write();
        }
    }

    void Write() {
        // Text and Binary finish through this handler, which lowers the flag and pumps again.
        // Close and Drop leave the flag raised, so nothing queued behind them is sent.
        auto self = shared_from_this();
        auto next = [self](beast::error_code ec, std::size_t = 0) {
            if (ec) return self->End();
            self->writing = false;
            self->Pump();
        };
        switch (current.kind) {
            case SocketFrame::Kind::Text:
                ws.text(true);
                ws.async_write(asio::buffer(current.payload), next);
                break;
            case SocketFrame::Kind::Binary:
                ws.binary(true);
                ws.async_write(asio::buffer(current.payload), next);
                break;
            case SocketFrame::Kind::Fragmented:
                ws.text(true);
                offset = 0;
                WriteFragment();
                break;
            case SocketFrame::Kind::Close:
                ws.async_close(websocket::close_code::normal, [self](beast::error_code) { self->End(); });
                break;
            case SocketFrame::Kind::Drop:
                End();
                break;
        }
    }

    void WriteFragment() {
        // Ten bytes with a fragment size of 4 go out as 4, 4 and 2, the last marked final because
        // 8 + 2 reaches 10. A size of 0 is treated as 1, and an empty payload sends a single empty
        // final frame.
        const auto part = std::max<std::size_t>(1, current.fragmentBytes);
        const auto size = std::min(part, current.payload.size() - offset);
        const bool last = offset + size >= current.payload.size();
        ws.async_write_some(last, asio::buffer(current.payload.data() + offset, size),
                            [self = shared_from_this(), size, last](beast::error_code ec, std::size_t) {
                                if (ec) return self->End();
                                self->offset += size;
                                if (!last) return self->WriteFragment();
                                self->writing = false;
                                self->Pump();
                            });
    }

    void End() {
        // Several paths lead here: read, write and timer errors, Shutdown, and the Close and Drop
        // frames. Closing the socket also makes the pending read fail and call End again, so the
        // flag must be set before anything else.
        if (ended) return;
        ended = true;
        beast::error_code ignored;
        heartbeat.cancel();
        delay.cancel();
        auto& socket = beast::get_lowest_layer(ws).socket();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
        // Takes the hub's lock, so End must never run while that lock is held by the caller.
        hub->Forget(shared_from_this());
    }

    std::shared_ptr<Impl> hub;
    websocket::stream<beast::tcp_stream> ws;
    beast::flat_buffer incoming;
    asio::steady_timer heartbeat;
    asio::steady_timer delay;
    std::string matchId;
    http::request<http::string_body> request;
    std::deque<SocketFrame> queue;
    SocketFrame current;
    std::size_t offset = 0;
    bool accepted = false;
    bool writing = false;
    bool ended = false;
};

void EventSocketHub::Impl::Forget(const std::shared_ptr<Session>& session) {
    std::lock_guard guard(lock);
    sessions.erase(session);
    auto found = open.find(session->MatchId());
    if (found == open.end()) return;
    auto& list = found->second;
    // Removes this session's entry and, in passing, entries whose session no longer exists.
    // Finding nothing is fine, since Stop may have cleared the map already.
    std::erase_if(list, [&](const std::weak_ptr<Session>& entry) {
        const auto held = entry.lock();
        return !held || held == session;
    });
}

void EventSocketHub::Impl::Begin(tcp::socket socket, http::request<http::string_body> request,
                                 beast::flat_buffer leftover) {
    SocketConnectionRecord record;
    record.target = std::string(request.target());
    const auto q = record.target.find('?');
    // The segment found below is a view into this string, which therefore has to stay in scope
    // until the id is decoded.
    const std::string path = record.target.substr(0, q);
    const std::string query = q == std::string::npos ? std::string() : record.target.substr(q + 1);
    record.authorization = HeaderValue(request, "Authorization");
    record.afterSequence = ParseCursor(QueryValue(query, "afterSequence"));
    record.social = QueryValue(query, "social") == std::optional<std::string>("1");
    const auto segment = MatchSegment(path);
    if (segment) record.matchId = Decode(*segment);

    int status = 0;
    std::vector<SocketFrame> first;
    {
        std::lock_guard guard(lock);
        // A stopped hub answers 503 without using up a scripted refusal. Otherwise a refusal is
        // taken before the request is examined, so even a malformed request consumes one.
        if (stopped) {
            status = 503;
        } else if (!refusals.empty()) {
            status = refusals.front();
            refusals.pop_front();
        }
    }
    // The first failing check decides the status: a request lacking both cursor and token gets
    // 400, and the authenticator is not asked. The standalone listener passes on whatever it
    // reads, so the upgrade and path tests are needed here too.
    if (status == 0 && !websocket::is_upgrade(request)) status = 400;
    if (status == 0 && !segment) status = 404;
    if (status == 0 && !record.afterSequence) status = 400;
    if (status == 0) {
        std::optional<std::string> token;
        // The scheme and its space take 7 characters, so a longer header has at least one token
        // character. Only these two spellings are recognised; "BEARER x" ends in 401.
        if (record.authorization && record.authorization->size() > 7) {
            const auto scheme = record.authorization->substr(0, 7);
            if (scheme == "Bearer " || scheme == "bearer ") token = record.authorization->substr(7);
        }
        // Called without the lock, so the callback may itself use the hub.
        record.accountId = token && !token->empty() ? authenticate(*token) : std::nullopt;
        if (!record.accountId) status = 401;
    }

    if (status != 0) {
        record.refusedStatus = status;
        {
            std::lock_guard guard(lock);
            records.push_back(std::move(record));
        }
        // Answer in plain HTTP and close; the response owns itself until written.
        auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
        auto response =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
        response->set(http::field::content_type, "application/json");
        response->body() = status == 401 ? "{\"code\":\"unauthorized\"}" : "{\"code\":\"refused\"}";
        response->keep_alive(false);
        response->prepare_payload();
        // The handler's copies keep stream and response alive during the write; releasing them
        // afterwards frees both.
        http::async_write(*stream, *response, [stream, response](beast::error_code, std::size_t) {
            beast::error_code ignored;
            stream->socket().shutdown(tcp::socket::shutdown_both, ignored);
            stream->socket().close(ignored);
        });
        return;
    }

    auto session =
        std::make_shared<Session>(shared_from_this(), std::move(socket), std::move(leftover), record.matchId);
    {
        // Scripted frames are taken only here, so a refused attempt leaves them for the next one.
        // Registration and record share one lock, so whoever sees an upgraded connection in
        // Connections can already push to it. The record is moved last because its match id is
        // used above.
        std::lock_guard guard(lock);
        auto scripted = nextFrames.find(record.matchId);
        if (scripted != nextFrames.end() && !scripted->second.empty()) {
            first = std::move(scripted->second.front());
            scripted->second.pop_front();
        }
        open[record.matchId].push_back(session);
        sessions.insert(session);
        records.push_back(std::move(record));
    }
    session->Start(std::move(request), std::move(first));
}

void EventSocketHub::Impl::Accept() {
    acceptor->async_accept([self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor in Stop brings an error here and ends the accept loop.
        if (ec) return;
        // Read the upgrade request, then hand the socket over as the HTTP server would.
        struct Pending {
            tcp::socket socket;
            beast::flat_buffer buffer;
            http::request<http::string_body> request;
        };
        // Shared so that socket, buffer and request outlive this handler until the read completes.
        // If the read fails, the connection is dropped without a record.
        auto pending = std::make_shared<Pending>(Pending{std::move(socket), {}, {}});
        http::async_read(pending->socket, pending->buffer, pending->request,
                         [self, pending](beast::error_code readError, std::size_t) {
                             if (readError) return;
                             self->Begin(std::move(pending->socket), std::move(pending->request),
                                         std::move(pending->buffer));
                         });
        self->Accept();
    });
}

EventSocketHub::EventSocketHub(Authenticator authenticate)
    : impl(std::make_shared<Impl>(std::move(authenticate))) {}

EventSocketHub::~EventSocketHub() {
    // The listener thread must be joined before its std::thread is destroyed, or the program would
    // terminate.
    Stop();
}

// Looks only at method, headers and path. A bad token or cursor still counts as an event socket
// request, so Begin can refuse and record it.
bool EventSocketHub::IsEventSocketUpgrade(const http::request<http::string_body>& request) {
    if (request.method() != http::verb::get || !websocket::is_upgrade(request)) return false;
    const auto target = std::string_view(request.target().data(), request.target().size());
    return MatchSegment(target.substr(0, target.find('?'))).has_value();
}

void EventSocketHub::Serve(tcp::socket socket, http::request<http::string_body> request,
                           beast::flat_buffer leftover) {
    impl->Begin(std::move(socket), std::move(request), std::move(leftover));
}

void EventSocketHub::Listen() {
    // A repeated call does nothing while listening. Listening again after Stop is possible, but
    // the stopped flag stays set and each request gets 503.
    if (impl->io) return;
    impl->io.emplace();
    impl->acceptor.emplace(*impl->io);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl->acceptor->open(endpoint.protocol());
    impl->acceptor->set_option(asio::socket_base::reuse_address(true));
    impl->acceptor->bind(endpoint);
    impl->acceptor->listen();
    // Binding to port 0 lets the system choose, so the real number has to be read back.
    impl->port = impl->acceptor->local_endpoint().port();
    // An accept must be pending before the thread starts, because run returns at once when the
    // context has no work.
    impl->Accept();
    impl->thread = std::thread([impl = impl] { impl->io->run(); });
}

void EventSocketHub::Stop() {
    std::vector<std::shared_ptr<Impl::Session>> live;
    {
        std::lock_guard guard(impl->lock);
        impl->stopped = true;
        // Copied because ending a session erases it from the set on the executor, possibly while
        // this loop is still going.
        live.assign(impl->sessions.begin(), impl->sessions.end());
    }
    for (const auto& session : live) session->Shutdown();
    // These references must go before the context is destroyed, or sessions would outlive the
    // executor their timers and sockets use.
    live.clear();
    if (impl->io && impl->thread.joinable()) {
        asio::post(*impl->io, [impl = impl] {
            beast::error_code ignored;
            impl->acceptor->close(ignored);
        });
        // Let the shutdowns run, then stop whatever is left.
        asio::post(*impl->io, [impl = impl] { impl->io->stop(); });
        // Waits for the server thread, so Stop must not be called from a handler running on it.
        impl->thread.join();
        {
            std::lock_guard guard(impl->lock);
            impl->sessions.clear();
            impl->open.clear();
        }
        // Handlers that never ran hold the hub and its sessions; destroying the context frees them.
        impl->acceptor.reset();
        // Comes after the acceptor, which depends on the context. The hub's own pointer keeps Impl
        // alive while the destroyed handlers release theirs.
        impl->io.reset();
    }
    // With Serve alone there is no thread to join: the posted shutdowns run later on the HTTP
    // server's executor and hold their sessions until then, while OpenCount falls to 0 at once.
    std::lock_guard guard(impl->lock);
    impl->sessions.clear();
    impl->open.clear();
}

void EventSocketHub::CloseAll() {
    std::vector<std::shared_ptr<Impl::Session>> live;
    {
        std::lock_guard guard(impl->lock);
        live.assign(impl->sessions.begin(), impl->sessions.end());
    }
    // Returns before the sockets are closed; OpenCount drops as each session ends on its executor.
    for (const auto& session : live) session->Shutdown();
}

std::uint16_t EventSocketHub::Port() const {
    // Stays 0 unless Listen has run, and keeps its last value after Stop.
    return impl->port;
}

std::string EventSocketHub::SocketOrigin() const {
    return "ws://127.0.0.1:" + std::to_string(impl->port);
}

void EventSocketHub::Push(std::string_view matchId, SocketFrame frame) {
    std::vector<std::shared_ptr<Impl::Session>> targets;
    {
        std::lock_guard guard(impl->lock);
        const auto found = impl->open.find(matchId);
        // With no open socket the frame is discarded, not saved; OnNextConnection is the way to
        // reach a future connection.
        if (found == impl->open.end()) return;
        for (const auto& entry : found->second)
            if (auto session = entry.lock()) targets.push_back(std::move(session));
    }
    for (const auto& session : targets) session->Post(frame);
}

void EventSocketHub::OnNextConnection(std::string_view matchId, std::vector<SocketFrame> frames) {
    std::lock_guard guard(impl->lock);
    auto found = impl->nextFrames.find(matchId);
    if (found == impl->nextFrames.end())
        found = impl->nextFrames.emplace(std::string(matchId), std::deque<std::vector<SocketFrame>>{}).first;
    // Each call scripts one connection: two calls serve the next two upgrades in turn, and an
    // empty list uses up a turn without sending anything.
    found->second.push_back(std::move(frames));
}

void EventSocketHub::RefuseNext(int status, int times) {
    std::lock_guard guard(impl->lock);
    // Added behind refusals already waiting; a count of zero or less adds none.
    for (int i = 0; i < times; ++i) impl->refusals.push_back(status);
}

void EventSocketHub::SetHeartbeatSeconds(double seconds) {
    std::lock_guard guard(impl->lock);
    impl->heartbeatSeconds = seconds;
}

void EventSocketHub::SetSequence(std::string_view matchId, std::int64_t sequence) {
    std::lock_guard guard(impl->lock);
    impl->sequences.insert_or_assign(std::string(matchId), sequence);
}

std::vector<SocketConnectionRecord> EventSocketHub::Connections() const {
    std::lock_guard guard(impl->lock);
    // Returns a copy, so the caller can go through it while new connections are recorded.
    return impl->records;
}

std::size_t EventSocketHub::OpenCount(std::string_view matchId) const {
    std::lock_guard guard(impl->lock);
    const auto found = impl->open.find(matchId);
    if (found == impl->open.end()) return 0;
    std::size_t count = 0;
    for (const auto& entry : found->second)
        if (!entry.expired()) ++count;
    return count;
}

std::size_t EventSocketHub::ReceivedCount() const {
    return impl->received.load();
}

bool EventSocketHub::WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) const {
    // The condition runs on the calling thread without the lock, so it may call the hub's methods.
    // Calling this on a session's executor thread would hold up the very work being waited for.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // One last check at the deadline catches a condition that became true during the final
        // sleep.
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace velmo::backend
