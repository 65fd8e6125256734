#include "backend/test_backend.h"

#include <algorithm>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <deque>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "backend/account_routes.h"
#include "backend/connection_takeover.h"
#include "backend/event_socket.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// Splits at every slash and keeps empty pieces: "/a/b" gives "", "a", "b", and "/a/" gives "",
// "a", "", so a trailing slash makes a different path. The views point into `path`, which must
// outlive them.
std::vector<std::string_view> Segments(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    // `<=` lets a path that ends in a slash yield its last, empty segment.
    while (start <= path.size()) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        out.push_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return out;
}

struct RouteEntry {
    std::string method;
    std::vector<std::string> pattern;  // segments; "{name}" captures
    RouteHandler handler;

    // `params` is replaced only on a full match, so a route that fails halfway leaves no captures
    // behind for the next one tried.
    bool Match(std::string_view m, std::string_view path,
               std::map<std::string, std::string, std::less<>>& params) const {
        if (m != method) return false;
        const auto segments = Segments(path);
        if (segments.size() != pattern.size()) return false;
        std::map<std::string, std::string, std::less<>> captured;
        for (std::size_t i = 0; i < segments.size(); ++i) {
            const auto& p = pattern[i];
            // A name needs at least one character; "{}" is compared as plain text.
            if (p.size() > 2 && p.front() == '{' && p.back() == '}') {
                // A capture is never empty, so "/matches//replay" does not match a pattern with an
                // id in the middle.
                if (segments[i].empty()) return false;
                // Decoded after the split, so an encoded slash stays within one value and does not
                // change the number of segments.
                captured[p.substr(1, p.size() - 2)] = PercentDecode(segments[i]);
            } else if (p != segments[i]) {
                return false;
            }
        }
        params = std::move(captured);
        return true;
    }
};

struct TakeoverEntry {
    RouteEntry route;  // its handler is unused
    TakeoverHandler handler;
};

struct ScriptEntry {
    std::string method;
    std::string path;
    ScriptedReply reply;
};

// What the server does with one request.
struct Plan {
    HttpAnswer answer;
    double delaySeconds = 0;
    bool drop = false;
    // Above 0 this replaces the answer's body with that many filler bytes.
    std::uint64_t fillerBodyBytes = 0;
    double trickleBytesPerSecond = 0;
    // Cuts the bytes sent, not the length announced.
    std::optional<std::size_t> cutBodyAfterBytes;

    // Tests whether a cut is set, not its size: a cut after 0 bytes is a fault too, with headers
    // and no body.
    bool Faulty() const { return fillerBodyBytes > 0 || trickleBytesPerSecond > 0 || cutBodyAfterBytes; }
};

}  // namespace

// State shared by two kinds of thread. `lock` guards the routes, takeovers, scripts, stop hooks
// and log, which tests reach from their own threads; the sessions and `stopping` belong to the
// server thread while it runs and need no lock.
struct TestBackend::Impl : std::enable_shared_from_this<TestBackend::Impl> {
    explicit Impl(TestBackend& owner) : owner(owner) {}

    TestBackend& owner;
    mutable std::recursive_mutex lock;  // recursive: Exclusive() work may register routes
    std::vector<RouteEntry> routes;
    std::vector<TakeoverEntry> takeovers;
    std::vector<std::function<void()>> stopHooks;
    std::deque<ScriptEntry> scripts;
    std::vector<LoggedRequest> log;

    std::unique_ptr<asio::io_context> io;  // a fresh one for every Start, so nothing stale runs
    std::optional<tcp::acceptor> acceptor;
    std::thread thread;
    std::uint16_t port = 0;
    bool running = false;
    bool stopping = false;  // touched only on the server thread
    EventSocketHub* eventSocket = nullptr;

    class Session;
    std::set<std::shared_ptr<Session>> sessions;  // touched only on the server thread

    // Runs on the server thread and holds the lock through the handler, so a handler may use
    // shared state directly, and a slow one holds up every connection.
    Plan Handle(HttpCall call) {
        std::lock_guard guard(lock);
        // Logged before anything is decided, so scripted, dropped and unrouted requests are
        // counted as well.
        log.push_back(LoggedRequest{call.method, call.path, call.target, call.body, call.headers});

        // The first queued script for this method and path applies.
        for (auto it = scripts.begin(); it != scripts.end(); ++it) {
            if (it->method != call.method || it->path != call.path) continue;
            // A copy, because the next line may erase the entry it comes from.
            const ScriptedReply reply = it->reply;
            // A script with `times` 2 serves two requests and is then removed. A negative count is
            // never lowered, so that script stays until ClearScripts.
            if (it->reply.times > 0 && --it->reply.times == 0) scripts.erase(it);
            Plan plan;
            plan.delaySeconds = reply.delaySeconds;
            plan.drop = reply.dropConnection;
            plan.fillerBodyBytes = reply.fillerBodyBytes;
            plan.trickleBytesPerSecond = reply.trickleBytesPerSecond;
            plan.cutBodyAfterBytes = reply.cutBodyAfterBytes;
            // The real route runs, with all its effects, and the delay, drop and body faults set
            // above still apply to its answer.
            if (reply.passThrough) {
                plan.answer = Route(call);
                return plan;
            }
            // A given body wins over a problem code, and with neither the answer is a bare status.
            if (reply.body) {
                plan.answer = HttpAnswer{reply.status, *reply.body, {{"Content-Type", "application/json"}}};
            } else if (reply.problemCode || reply.problemRetryAfterSeconds) {
                ApiProblem problem{.code = reply.problemCode,
                                   .retryAfterSeconds = reply.problemRetryAfterSeconds.value_or(0)};
                plan.answer = HttpAnswer::Json(reply.status, ToJson(problem));
            } else {
                plan.answer = HttpAnswer::Empty(reply.status);
            }
            if (reply.retryAfterHeader)
                plan.answer.headers.emplace_back("Retry-After", *reply.retryAfterHeader);
            return plan;
        }
        Plan plan;
        plan.answer = Route(call);
        return plan;
    }

    // Searches from the newest route back, so a test can replace a built-in route by registering
    // the same pattern again.
    HttpAnswer Route(HttpCall& call) {
        for (auto it = routes.rbegin(); it != routes.rend(); ++it) {
            if (!it->Match(call.method, call.path, call.params)) continue;
            // An exception leaving the server thread would end the process, so it becomes a 500
            // here.
            try {
                return it->handler(call);
            } catch (...) {
                return HttpAnswer::Problem(500, "handler_failed");
            }
        }
        return HttpAnswer::Problem(404, "route_not_found");
    }

    void Accept();
};

// One connection. Each pending operation holds a shared pointer to the session, so the session
// outlives its removal from the set until its last callback has run. One request is handled at a
// time: the next read starts after the answer is written.
class TestBackend::Impl::Session : public std::enable_shared_from_this<Session> {
public:
    Session(Impl& impl, tcp::socket socket) : impl(impl), socket(std::move(socket)), timer(*impl.io) {}

    void Run() { Read(); }
    // Errors are ignored, since the peer may have closed first. Operations still pending complete
    // with an error, and their callbacks then call End.
    void Close() {
        beast::error_code ignored;
        timer.cancel();
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }

private:
    void Read() {
        // Clears the fields and body of the previous request. `buffer` is kept, because it may
        // already hold the start of the next one.
        request = {};
        http::async_read(
            socket, buffer, request,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
    }

    void OnRead(beast::error_code ec) {
        // Also the normal way out, when the client closes an idle connection.
        if (ec) return End();
        // Tested before routing, so an event socket upgrade is neither logged nor open to scripts.
        if (impl.eventSocket && EventSocketHub::IsEventSocketUpgrade(request)) {
            // The socket leaves HTTP for good: the hub owns it from here.
            auto self = shared_from_this();
            impl.eventSocket->Serve(std::move(socket), std::move(request), std::move(buffer));
            timer.cancel();
            impl.sessions.erase(self);
            return;
        }
        HttpCall call = Describe();
        // Takeovers come before Handle, so scripts do not apply to them and TryTakeover writes its
        // own log entry.
        if (TryTakeover(call)) return;
        keepAlive = request.keep_alive();
        plan = impl.Handle(std::move(call));
        // The wait is a timer, not a sleep, so other connections are served meanwhile. The handler
        // has already run by now; it is the answer that is late.
        if (plan.delaySeconds > 0) {
            timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(plan.delaySeconds)));
            timer.async_wait([self = shared_from_this()](beast::error_code waitError) {
                if (waitError) return self->End();
                self->Answer();
            });
        } else {
            Answer();
        }
    }

    // Hands the connection to a takeover route when one matches; the session then ends without
    // closing the socket, which now belongs to the handler.
    bool TryTakeover(HttpCall& call) {
        std::lock_guard guard(impl.lock);
        for (auto it = impl.takeovers.rbegin(); it != impl.takeovers.rend(); ++it) {
            if (!it->route.Match(call.method, call.path, call.params)) continue;
            impl.log.push_back(LoggedRequest{call.method, call.path, call.target, call.body, call.headers});
            timer.cancel();
            // A copy, because the handler may register another takeover, and the growing vector
            // would move the function while it runs.
            auto handler = it->handler;
            auto self = shared_from_this();
            // `self` keeps the session alive past this, as its members are still moved from below.
            impl.sessions.erase(self);
            try {
                handler(ConnectionTakeover{std::move(socket), std::move(request), std::move(buffer),
                                           std::move(call)});
            } catch (...) {
                // The handler owns the socket now; a failure there is its own.
            }
            return true;
        }
        return false;
    }

    HttpCall Describe() const {
        HttpCall call;
        call.method = std::string(request.method_string());
        call.target = std::string(request.target());
        const auto q = call.target.find('?');
        // "/a?b=1" gives the path "/a" and the query "b=1"; without a question mark `q` is npos
        // and the path is the whole target.
        call.path = call.target.substr(0, q);
        if (q != std::string::npos) call.query = call.target.substr(q + 1);
        for (const auto& field : request)
            call.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        call.body = request.body();
        return call;
    }

    void Answer() {
        // Comes after any delay: the client waits, then sees the connection close without a byte
        // of an answer.
        if (plan.drop) return End();
        if (plan.Faulty()) return AnswerWithFault();
        response = {};
        response.version(11);
        response.result(static_cast<unsigned>(plan.answer.status));
        // `set` replaces a field of the same name, so of two equal headers the last one remains.
        for (const auto& [name, value] : plan.answer.headers) response.set(name, value);
        response.body() = plan.answer.body;
        response.keep_alive(keepAlive);
        // Sets Content-Length from the body, so it must follow the body's assignment.
        response.prepare_payload();
        // `response` is a member because it has to stay in place until the write completes.
        http::async_write(socket, response, [self = shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec || !self->keepAlive) return self->End();
            self->Read();
        });
    }

    // The status line and headers go out whole, then the body as the fault says; the connection
    // closes after it, so nothing more is read on it.
    void AnswerWithFault() {
        const std::uint64_t bodyBytes =
            plan.fillerBodyBytes > 0 ? plan.fillerBodyBytes : plan.answer.body.size();
        // With a body of 500 bytes and a cut at 100, the head announces 500, 100 are sent and the
        // connection closes, so the client sees a body that breaks off. A cut beyond the body
        // sends all of it.
        faultBodyEnd =
            plan.cutBodyAfterBytes ? std::min<std::uint64_t>(*plan.cutBodyAfterBytes, bodyBytes) : bodyBytes;
        faultBodySent = 0;
        const auto status = static_cast<unsigned>(plan.answer.status);
        // The head is built by hand, so that it can announce a length the body will not reach.
        faultHead = "HTTP/1.1 " + std::to_string(status) + " " +
                    std::string(http::obsolete_reason(http::int_to_status(status))) + "\r\n";
        for (const auto& [name, value] : plan.answer.headers) faultHead += name + ": " + value + "\r\n";
        faultHead += "Content-Length: " + std::to_string(bodyBytes) + "\r\nConnection: close\r\n\r\n";
        asio::async_write(socket, asio::buffer(faultHead),
                          [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec) return self->End();
                              self->WriteFaultBody();
                          });
    }

    // Sends one piece and is called again by its completion until `faultBodyEnd` is reached. A
    // trickle sends single bytes with a pause after each: 4 bytes a second means 0.25 seconds.
    // Otherwise pieces are at most 64 KiB, so a large filler body is never held in memory whole.
    void WriteFaultBody() {
        if (faultBodySent >= faultBodyEnd) return End();
        const bool trickle = plan.trickleBytesPerSecond > 0;
        const std::uint64_t left = faultBodyEnd - faultBodySent;
        const std::size_t piece =
            trickle ? 1 : static_cast<std::size_t>(std::min<std::uint64_t>(left, 64 * 1024));
        if (plan.fillerBodyBytes > 0)
            faultPiece.assign(piece, 'x');
        else
            faultPiece = plan.answer.body.substr(static_cast<std::size_t>(faultBodySent), piece);
        // `faultPiece` must not change during the write; the next piece is made only after this
        // one completes.
        asio::async_write(
            socket, asio::buffer(faultPiece),
            [self = shared_from_this(), trickle](beast::error_code ec, std::size_t written) {
                if (ec) return self->End();
                self->faultBodySent += written;
                if (!trickle) return self->WriteFaultBody();
                self->timer.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                    std::chrono::duration<double>(1.0 / self->plan.trickleBytesPerSecond)));
                self->timer.async_wait([self](beast::error_code waitError) {
                    if (waitError) return self->End();
                    self->WriteFaultBody();
                });
            });
    }

    // The caller's shared pointer keeps the session alive past the erase. Coming here again after
    // Stop has emptied the set does nothing more.
    void End() {
        Close();
        impl.sessions.erase(shared_from_this());
    }

    Impl& impl;
    tcp::socket socket;
    asio::steady_timer timer;
    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    http::response<http::string_body> response;
    Plan plan;
    bool keepAlive = false;
    std::string faultHead;
    std::string faultPiece;
    std::uint64_t faultBodySent = 0;
    std::uint64_t faultBodyEnd = 0;
};

// Each accept starts the next, so one is pending at a time. Run merely starts a read and returns,
// so a quiet client does not delay others. An accept error ends the chain.
void TestBackend::Impl::Accept() {
    acceptor->async_accept([this](beast::error_code ec, tcp::socket socket) {
        if (ec || stopping) return;  // closed by Stop; a connection accepted meanwhile is dropped
        auto session = std::make_shared<Session>(*this, std::move(socket));
        sessions.insert(session);
        session->Run();
        Accept();
    });
}

// The account routes are registered first, so any route added later with the same pattern takes
// precedence.
TestBackend::TestBackend()
    : impl(std::make_unique<Impl>(*this)), signingKey(platform::crypto::TestSigningKey::Generate()) {
    configuration.signingPublicKeyPem = signingKey.PublicKeyPem();
    RegisterAccountRoutes(*this);
}

// The server thread must be joined before `impl` goes, since its callbacks use it.
TestBackend::~TestBackend() {
    Stop();
}

// Does nothing while running. Port 0 lets the system choose a free one. Opening or binding throws
// on failure, for instance when the port is taken, and `running` is still false then.
void TestBackend::Start(std::uint16_t port) {
    if (impl->running) return;
    impl->io = std::make_unique<asio::io_context>();
    impl->stopping = false;
    impl->acceptor.emplace(*impl->io);
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), port);
    impl->acceptor->open(endpoint.protocol());
    // Allows a restart on the same port while old connections linger in the system.
    impl->acceptor->set_option(asio::socket_base::reuse_address(true));
    impl->acceptor->bind(endpoint);
    impl->acceptor->listen();
    // Read back from the socket, as the requested port may have been 0.
    impl->port = impl->acceptor->local_endpoint().port();
    impl->running = true;
    // Queued before the thread starts, because `run` returns at once when the io_context has no
    // work.
    impl->Accept();
    impl->thread = std::thread([io = impl->io.get()] { io->run(); });
}

// Must not be called from a handler, as the server thread cannot join itself, nor inside
// Exclusive, because the posted work needs the lock that the caller would hold while joining.
void TestBackend::Stop() {
    if (!impl->running) return;
    if (impl->eventSocket) impl->eventSocket->CloseAll();
    // Posted, because `stopping`, the sessions and the acceptor's pending accept belong to the
    // server thread.
    asio::post(*impl->io, [this] {
        impl->stopping = true;
        {
            std::lock_guard guard(impl->lock);
            for (auto& hook : impl->stopHooks) {
                // A hook that throws must not keep the remaining hooks or the closes from running.
                try {
                    hook();
                } catch (...) {
                }
            }
        }
        beast::error_code ignored;
        impl->acceptor->close(ignored);
        for (const auto& session : std::set(impl->sessions)) session->Close();
        impl->sessions.clear();
    });
    // Let the closes run, then stop whatever is left.
    asio::post(*impl->io, [io = impl->io.get()] { io->stop(); });
    // After the join no other thread touches the sessions, so the rest can run here.
    impl->thread.join();
    // Whatever the last handlers opened is closed too, so no client waits on a silent socket; then
    // the handlers still queued are dropped with their io_context.
    for (const auto& session : impl->sessions) session->Close();
    impl->sessions.clear();
    // The acceptor is built on the io_context and has to go first.
    impl->acceptor.reset();
    impl->io.reset();
    impl->running = false;
}

// 0 before the first Start. Stop leaves the value in place, so a test can start again on the same
// port.
std::uint16_t TestBackend::Port() const {
    return impl->port;
}

std::string TestBackend::Origin() const {
    return "http://127.0.0.1:" + std::to_string(impl->port);
}

// Takes no lock, and sessions read the pointer on the server thread, so attach the hub before
// Start. The hub is not owned.
void TestBackend::AttachEventSocket(EventSocketHub* hub) {
    impl->eventSocket = hub;
}

void TestBackend::Route(std::string method, std::string pattern, RouteHandler handler) {
    std::lock_guard guard(impl->lock);
    RouteEntry entry{std::move(method), {}, std::move(handler)};
    for (auto segment : Segments(pattern)) entry.pattern.emplace_back(segment);
    impl->routes.push_back(std::move(entry));
}

void TestBackend::RouteTakeover(std::string method, std::string pattern, TakeoverHandler handler) {
    std::lock_guard guard(impl->lock);
    // The entry's own handler stays empty, as takeovers use it for Match alone.
    RouteEntry entry{std::move(method), {}, {}};
    for (auto segment : Segments(pattern)) entry.pattern.emplace_back(segment);
    impl->takeovers.push_back(TakeoverEntry{std::move(entry), std::move(handler)});
}

void TestBackend::OnStop(std::function<void()> hook) {
    std::lock_guard guard(impl->lock);
    impl->stopHooks.push_back(std::move(hook));
}

void TestBackend::Script(std::string method, std::string path, ScriptedReply reply) {
    std::lock_guard guard(impl->lock);
    // Handle counts down positive values only, so a stored script with 0 would never be used up.
    if (reply.times == 0) return;
    impl->scripts.push_back(ScriptEntry{std::move(method), std::move(path), std::move(reply)});
}

void TestBackend::ClearScripts() {
    std::lock_guard guard(impl->lock);
    impl->scripts.clear();
}

// Returns a copy, which the caller can read without the lock while requests keep arriving.
std::vector<LoggedRequest> TestBackend::Requests() const {
    std::lock_guard guard(impl->lock);
    return impl->log;
}

// `path` is compared without the query, so "/a?b=1" counts for "/a".
std::size_t TestBackend::CountRequests(std::string_view method, std::string_view path) const {
    std::lock_guard guard(impl->lock);
    std::size_t count = 0;
    for (const auto& entry : impl->log)
        if (entry.method == method && entry.path == path) ++count;
    return count;
}

void TestBackend::ClearRequests() {
    std::lock_guard guard(impl->lock);
    impl->log.clear();
}

// Waits for a running handler to finish and keeps new ones out until `work` returns. It may also
// be called from within a handler, because the lock is recursive.
void TestBackend::Exclusive(const std::function<void()>& work) {
    std::lock_guard guard(impl->lock);
    work();
}

void TestBackend::ExpireAccessTokens() {
    Exclusive([&] { auth.ExpireAccessTokens(); });
}

void TestBackend::ExpireRefreshTokens() {
    Exclusive([&] { auth.ExpireRefreshTokens(); });
}

std::optional<std::string> TestBackend::MailedCode(std::string_view email) const {
    std::lock_guard guard(impl->lock);
    return auth.MailedCode(email);
}

// Both settings change under one lock, so no handler sees the new primary key with the old list.
// An empty `primaryPem` leaves no primary key set.
void TestBackend::SetSigningKeys(std::optional<std::string> primaryPem, std::vector<std::string> morePems) {
    Exclusive([&] {
        configuration.signingPublicKeyPem = std::move(primaryPem);
        configuration.signingPublicKeys = std::move(morePems);
    });
}

}  // namespace velmo::backend
