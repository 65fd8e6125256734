#pragma once
// The local test backend: an HTTP server on 127.0.0.1 (ephemeral port) that speaks the game's API,
// started in-process by tests. It serves on one worker thread; tests talk to it over real loopback
// sockets.
//
// Growing it
// ----------
// Routes are handlers registered by method and path pattern:
//
//     backend.Route("GET", "/api/v1/matches/{id}/snapshot", [&](const HttpCall& call) {
//         auto id = call.Param("id");            // the captured, percent-decoded segment
//         auto who = backend.Auth().Authenticate(call);   // bearer check, see AuthService
//         if (!who.accountId) return who.failure;
//         return HttpAnswer::Json(200, ToJson(reply));
//     });
//
// A pattern is a path whose segments are literal or "{name}"; the query is not part of the match
// and is read with HttpCall::Query. The route registered last wins, so a test may replace a
// built-in route. Every handler runs on the server thread while the backend's lock is held: a
// handler may use Auth() and any state of its own module without further locking, and must not
// call the public methods below that take the lock (they say so). Code outside handlers reaches
// the same state through Exclusive(). A new module (matches, queue, event stream...) is a class
// holding its state plus a function that registers its routes, in its own files, like
// auth_routes.h.
//
// Scripting
// ---------
// Script(method, path, reply) queues a scripted reply for an exact path (query ignored): the next
// matching requests get it instead of the route's answer (status, problem body, Retry-After,
// replacement body, a dropped connection, a reply that is huge, trickles or is cut short),
// optionally after a delay. With `passThrough` the real route answers after the delay (its answer
// may still be made huge, slow or short). Scripts are consumed in the order queued, each `times`
// times.
//
// The request log records every request as it arrives, before any delay.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/auth_service.h"
#include "backend/http_types.h"
#include "support/test_signing_key.h"

namespace velmo::backend {

class EventSocketHub;
struct ConnectionTakeover;
using TakeoverHandler = std::function<void(ConnectionTakeover takeover)>;

struct ScriptedReply {
    int status = 200;
    std::optional<std::string> problemCode{};  // with either problem field set, the body is a problem
    std::optional<int> problemRetryAfterSeconds{};
    std::optional<std::string> retryAfterHeader{};  // "Retry-After" header value
    std::optional<std::string> body{};              // replaces everything else as the body
    double delaySeconds = 0;                        // before answering; other requests go on meanwhile
    bool dropConnection = false;                    // close without answering (a transport failure)
    bool passThrough = false;                       // only delay: the route answers as usual
    int times = 1;                                  // how many requests it applies to; < 0 = all
    // Faults of an answer under way (the status line and headers always go out whole first):
    // a body of this many filler bytes, written as the client takes them (a reply too large to
    // hold; nothing that size is ever in memory here);
    std::uint64_t fillerBodyBytes = 0;
    // the body written this many bytes a second (a reply that trickles in);
    double trickleBytesPerSecond = 0;
    // the connection closed once this many bytes of the body are out (a reply cut short).
    std::optional<std::size_t> cutBodyAfterBytes{};
};

class TestBackend {
public:
    TestBackend();
    ~TestBackend();
    TestBackend(const TestBackend&) = delete;
    TestBackend& operator=(const TestBackend&) = delete;

    // Binds 127.0.0.1 on the port (0: an ephemeral one, what tests use) and starts serving. The
    // auth and account routes are registered by the constructor. Throws when the port is taken.
    void Start(std::uint16_t port = 0);
    // Stops serving and closes every connection; requests in flight get no answer.
    void Stop();
    std::uint16_t Port() const;
    // "http://127.0.0.1:" + port, the value for the client's "apiBaseUrl".
    std::string Origin() const;

    // Serves the match event socket's WebSocket upgrades on this port through `hub` (none: plain
    // HTTP only). The hub must outlive the backend's serving. Call before Start.
    void AttachEventSocket(EventSocketHub* hub);

    // Registers a handler (see above). Takes the lock.
    void Route(std::string method, std::string pattern, RouteHandler handler);
    // Registers a handler that takes the whole connection (see connection_takeover.h). Takes the
    // lock.
    void RouteTakeover(std::string method, std::string pattern, TakeoverHandler handler);
    // Registers work that runs on the server thread when Stop begins, under the lock: modules close
    // the connections they keep. Takes the lock.
    void OnStop(std::function<void()> hook);

    // Queues a scripted reply for method + exact path. Takes the lock.
    void Script(std::string method, std::string path, ScriptedReply reply);
    // Drops every queued script. Takes the lock.
    void ClearScripts();

    // The request log. Takes the lock.
    std::vector<LoggedRequest> Requests() const;
    std::size_t CountRequests(std::string_view method, std::string_view path) const;
    void ClearRequests();

    // The sign-in state: accounts, tokens, e-mail challenges. Inside a handler use it directly;
    // elsewhere through Exclusive.
    AuthService& Auth() { return auth; }
    // This run's dice-signing key, made fresh for every backend. Its PEM is what GET
    // "/configuration" serves until SetSigningKeys says otherwise, and what a test puts in the
    // client's "AppConfig".
    const platform::crypto::TestSigningKey& SigningKey() const { return signingKey; }
    std::string SigningKeyPem() const { return signingKey.PublicKeyPem(); }
    // The reply of GET "/configuration". Same locking as Auth().
    ConfigurationReply& Configuration() { return configuration; }

    // Runs `work` under the backend's lock, for tests that read or change module state.
    void Exclusive(const std::function<void()>& work);

    // Conveniences over Auth() that take the lock.
    void ExpireAccessTokens();
    void ExpireRefreshTokens();
    std::optional<std::string> MailedCode(std::string_view email) const;
    void SetSigningKeys(std::optional<std::string> primaryPem, std::vector<std::string> morePems);

private:
    struct Impl;
    friend struct Impl;
    std::unique_ptr<Impl> impl;
    AuthService auth;
    platform::crypto::TestSigningKey signingKey;
    ConfigurationReply configuration;
};

}  // namespace velmo::backend
