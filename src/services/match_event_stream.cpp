/*
 * Keeps one match's event socket alive on a worker thread and hands its text messages to a polling
 * thread. Run repeats connect, Receive and a back-off wait until a stop is requested; whatever
 * goes wrong on the way becomes a raised resync flag and another attempt. The two threads share a
 * mutex-guarded queue, a mutex-guarded socket pointer and atomics for the counters, cursor and
 * state. Open checks the sign-in and builds the address before the thread exists, so bad arguments
 * fail in the caller. Dispose must stop and join the worker before the members go away.
 */
#include "services/match_event_stream.h"

#include <algorithm>
#include <condition_variable>
#include <random>
#include <stdexcept>
#include <vector>

#include "common/errors.h"
#include "platform/core/guid.h"
#include "platform/net/web_socket.h"
#include "services/api_uri.h"
#include "services/velmo_api_client.h"

namespace velmo {

namespace {

constexpr std::size_t ReceiveBufferBytes = 8192;
// A connection that lasted at least this long clears the failure count, so its loss is retried
// with the shortest back-off.
constexpr std::int64_t HealthySeconds = 10;

// Thrown by Receive for a binary part or an oversized message; Run's catch-all turns it into a
// resync and a reconnect.
class UnexpectedMessage : public std::runtime_error {
public:
    UnexpectedMessage() : std::runtime_error("Unexpected websocket message.") {}
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated sequence.
bool IsValidUtf8(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int length;
        std::uint32_t code;
        // 0xC0 and 0xC1 are left out because they could only start overlong two-byte forms.
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            code = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            code = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            code = c & 0x07u;
        } else {
            return false;
        }
        if (end - p < length) return false;
        for (int i = 1; i < length; ++i) {
            if ((p[i] & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (p[i] & 0x3Fu);
        }
        // The lead byte alone can't exclude these. E0 80 80 decodes to 0, which is overlong; ED A0
        // 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000, past the last code point.
        if ((length == 3 && code < 0x800) || (length == 4 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        p += length;
    }
    return true;
}

struct Origin {
    std::string scheme;
    std::string authority;  // host[:port] as written, default port removed
    std::string path;
};

// Reads the API origin as the client's requests do (ParseApiOrigin). Throws InvalidOperationError
// with the URL reader's message when it is malformed.
Origin ParseOrigin(std::string_view url) {
    const auto malformed = [] {
        return InvalidOperationError("Invalid URI: The format of the URI could not be determined.");
    };
    // Must come first: a successful parse means "://" is present, which the find and the +3 below
    // depend on.
    if (!ParseAbsoluteUri(url)) throw malformed();
    const auto rest = url.substr(url.find("://") + 3);
    const auto authorityEnd = rest.find_first_of("/?#");
    const auto tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    // Checked ahead of ParseApiOrigin, which answers none for these too, so that the caller gets
    // the more specific message. An '@' in the path is no user information and passes this test.
    if (rest.substr(0, authorityEnd).find('@') != std::string_view::npos ||
        tail.find_first_of("?#") != std::string_view::npos)
        throw InvalidOperationError("The API origin cannot include credentials, a query or a fragment.");
    // Still rejects what the looser parse let through, such as a written port 0.
    const auto uri = ParseApiOrigin(url);
    if (!uri) throw malformed();
    return {uri->scheme, uri->authority, uri->path};
}

}  // namespace

MatchStreamTiming MatchStreamTiming::System() {
    MatchStreamTiming timing;
    timing.monotonicTicks = [] { return std::chrono::steady_clock::now().time_since_epoch().count(); };
    // Inverts the tick period: a period of 1/1000000000 second gives 1000000000 ticks per second.
    timing.ticksPerSecond = std::chrono::steady_clock::period::den / std::chrono::steady_clock::period::num;
    // The predicate stays false, so a spurious wake-up doesn't end the wait; only the timeout or
    // the stop does. The final stop check then tells those two apart.
    timing.wait = [](std::chrono::milliseconds duration, std::stop_token stop) {
        std::mutex gate;
        std::condition_variable_any woken;
        std::unique_lock hold(gate);
        return !woken.wait_for(hold, stop, duration, [] { return false; }) && !stop.stop_requested();
    };
    // Copies of the timing object share this one generator, which has no lock, so jitter must not
    // be called from several threads at once.
    auto random = std::make_shared<std::mt19937>(std::random_device{}());
    timing.jitter = [random] { return std::uniform_int_distribution<int>(0, 249)(*random); };
    return timing;
}

MatchEventStream::MatchEventStream(ConnectOperation connect, std::int64_t afterSequence,
                                   MatchStreamTiming timing)
    : connect(std::move(connect)), timing(std::move(timing)) {
    // The parameters share the members' names and have been moved from, so these checks need
    // "this->". They run before the thread starts, so a throw leaves no worker behind.
    if (!this->connect) throw ArgumentNullError("connect");
    if (afterSequence < 0) throw ArgumentOutOfRangeError("afterSequence");
    if (!this->timing.monotonicTicks || !this->timing.wait || !this->timing.jitter ||
        this->timing.ticksPerSecond <= 0)
        throw ArgumentError("Every timing function is required.", "timing");
    // Has to precede the thread start, since the first connect attempt reads the cursor.
    cursor.store(afterSequence);
    lifetime = std::thread([this] { Run(); });
}

MatchEventStream::~MatchEventStream() {
    Dispose();
}

// Now() runs on the caller's thread here, so a substituted clock must cope with calls from that
// thread and the worker. With 1000 ticks per second, a last stamp of 5000 and a clock at 7500, the
// answer is 2.5.
double MatchEventStream::SilenceSeconds() const {
    const auto last = lastMessageTimestamp.load();
    if (last == 0) return 0;
    return static_cast<double>(Now() - last) / static_cast<double>(timing.ticksPerSecond);
}

void MatchEventStream::AcknowledgeSnapshot(std::int64_t sequence) {
    if (sequence < 0) throw ArgumentOutOfRangeError("sequence");
    auto held = cursor.load();
    // A failed exchange reloads `held`, so the loop ends once the cursor is at least `sequence`.
    // With the cursor at 10, acknowledging 7 changes nothing and 12 raises it to 12.
    while (held < sequence && !cursor.compare_exchange_weak(held, sequence)) {
    }
}

bool MatchEventStream::TryRead(std::string& message) {
    {
        std::lock_guard guard(messagesGate);
        if (messages.empty()) return false;
        message = std::move(messages.front());
        messages.pop_front();
    }
    // Lowered only after the message has left the queue, as Receive raises it before adding one.
    // The count therefore never falls below the real queue length, and the limit holds without a
    // shared lock.
    queued.fetch_sub(1);
    return true;
}

bool MatchEventStream::TakeResyncRequired() {
    // Reading and clearing in one step keeps a loss that the worker flags at the same moment from
    // being wiped unseen.
    return resyncRequired.exchange(0) != 0;
}

// During a back-off or a connect attempt there is no socket to abort; the resync flag is raised
// all the same.
void MatchEventStream::Reconnect() {
    resyncRequired.store(1);
    AbortSocket();
}

void MatchEventStream::AbortSocket() {
    std::lock_guard guard(socketGate);
    if (socket) socket->Abort();
}

void MatchEventStream::ReleaseSocket() {
    // Declared outside the locked block so that the connection, if this is the last reference, is
    // destroyed after socketGate is free and AbortSocket isn't held up by the closing.
    Socket done;
    {
        std::lock_guard guard(socketGate);
        done = std::move(socket);
    }
}

void MatchEventStream::Dispose() {
    // The flag goes up before anything else, so Receive stops queueing. The stop request must
    // precede the abort: when the abort breaks a receive, Run then finds the stop and leaves
    // instead of reconnecting.
    if (disposed.exchange(1) != 0) return;
    stop.request_stop();
    AbortSocket();
    DrainMessages();
    // The loop notices the stop at its next wait, which ends at once; joining keeps every thread
    // and the stop source alive exactly as long as the loop may observe them.
    if (lifetime.joinable() && lifetime.get_id() != std::this_thread::get_id()) lifetime.join();
}

void MatchEventStream::DrainMessages() {
    std::string dropped;
    while (TryRead(dropped)) {
    }
}

void MatchEventStream::Run() {
    int failures = 0;
    const auto token = stop.get_token();
    while (!token.stop_requested()) {
        // Stays 0 when the attempt fails before opening, which keeps such an attempt from counting
        // as healthy below.
        std::int64_t opened = 0;
        state.store(static_cast<std::int32_t>(failures != 0 ? MatchStreamState::Reconnecting
                                                            : MatchStreamState::Connecting));
        try {
            // Uses the real steady clock, not timing.monotonicTicks, so a substituted clock
            // doesn't move this deadline.
            const auto deadline = std::chrono::steady_clock::now() + timing.connectTimeout;
            Socket active = connect(cursor.load(), token, deadline);
            if (token.stop_requested()) break;
            if (!active) throw std::runtime_error("The connect operation gave no socket.");
            {
                // Publishing the socket lets Reconnect and Dispose abort it. A Dispose that comes
                // just before this finds nothing to abort, but its stop request still reaches
                // Receive through the token.
                std::lock_guard guard(socketGate);
                socket = active;
            }
            opened = Now();
            lastMessageTimestamp.store(opened);
            state.store(static_cast<std::int32_t>(MatchStreamState::Open));
            Receive(*active, token);
        } catch (...) {
            // Catches everything, since an exception leaving the thread function would terminate
            // the process. A failed connect lands here too and also asks for a resync.
            ReleaseSocket();
            if (token.stop_requested()) break;
            resyncRequired.store(1);
        }
        ReleaseSocket();
        if (token.stop_requested()) break;
        state.store(static_cast<std::int32_t>(MatchStreamState::Reconnecting));
        if (opened != 0 && Now() - opened >= HealthySeconds * timing.ticksPerSecond) failures = 0;
        failures = std::min(failures + 1, 5);
        // The first failure waits 1000 to 1249 ms, the second 2000 to 2249, and from the third on
        // the cap makes it exactly 4000. Limiting `failures` to 5 keeps the shift small.
        const auto backoff = std::min<std::int64_t>(4000, timing.jitter() + 500LL * (1LL << failures));
        if (!timing.wait(std::chrono::milliseconds(backoff), token)) break;
    }
    ReleaseSocket();
    state.store(static_cast<std::int32_t>(MatchStreamState::Stopped));
    // The worker may have queued a message after Dispose drained the queue; this second pass
    // removes it.
    if (disposed.load() != 0) DrainMessages();
}

void MatchEventStream::Receive(platform::WebSocketConnection& active, std::stop_token token) {
    std::vector<char> buffer(ReceiveBufferBytes);
    std::string assembled;
    assembled.reserve(ReceiveBufferBytes);
    while (active.IsOpen() && !token.stop_requested()) {
        const auto part = active.Receive(buffer, token);
        if (part.kind == platform::WebSocketReceiveResult::Kind::Close) {
            resyncRequired.store(1);
            return;
        }
        if (part.kind == platform::WebSocketReceiveResult::Kind::Binary) throw UnexpectedMessage();
        // Tested before appending and over all parts so far: 130000 bytes held plus 2000 more is
        // refused, while a total of exactly 131072 passes.
        if (assembled.size() + part.bytes > static_cast<std::size_t>(MaximumMessageBytes))
            throw UnexpectedMessage();
        assembled.append(buffer.data(), part.bytes);
        if (!part.endOfMessage) continue;
        // Validated on the whole message because a multi-byte character may be split between two
        // parts.
        if (!IsValidUtf8(assembled)) throw std::runtime_error("The message is not valid UTF-8.");
        std::string text(assembled);
        assembled.clear();
        if (disposed.load() != 0) return;
        // Stamped before the queue check, so a message dropped for lack of room still counts as a
        // sign of life.
        lastMessageTimestamp.store(Now());
        // Claims a slot first and gives it back when there is none. With 16 queued, the next
        // message makes 17 and is dropped; the older ones stay and the connection remains open.
        if (queued.fetch_add(1) + 1 <= MaximumQueuedMessages) {
            std::lock_guard guard(messagesGate);
            messages.push_back(std::move(text));
        } else {
            queued.fetch_sub(1);
            resyncRequired.store(1);
        }
    }
}

std::string MatchEventStream::EventsEndpoint(std::string_view baseUrl, std::string_view matchId,
                                             bool allowPlainTransport) {
    const auto origin = ParseOrigin(baseUrl);
    std::string scheme;
    if (origin.scheme == "https") {
        scheme = "wss";
    } else if (origin.scheme == "http" && allowPlainTransport) {
        scheme = "ws";
    } else {
        throw InvalidOperationError("Secure websocket transport is required.");
    }
    // An origin path of "/base/" becomes "/base", and "/" becomes empty, so the joined path has no
    // double slash.
    auto path = origin.path;
    while (!path.empty() && path.back() == '/') path.pop_back();
    // The id goes in unescaped. Open has already required a canonical GUID; another caller must
    // make sure of that itself.
    return scheme + "://" + origin.authority + path + "/api/v1/matches/" + std::string(matchId) + "/events";
}

MatchEventStream::Socket MatchEventStream::ConnectMatchEvents(
    const CredentialsRead& credentials, const std::string& endpoint, const std::string& boundAccount,
    std::int64_t cursor, std::stop_token cancellation, std::chrono::steady_clock::time_point deadline,
    const std::string& certificateAuthorityFile) {
    // One read of both values, so the token always belongs to the account that was checked.
    const auto current = credentials ? credentials() : std::nullopt;
    // Inside Run this throw is just another failed attempt, so the loop keeps retrying after its
    // back-off until the stream is disposed or the bound account is back.
    if (!current || current->accountId != boundAccount || current->accessToken.empty())
        throw InvalidOperationError("The account changed before reconnect.");
    platform::WebSocketOptions options;
    options.url = endpoint + "?afterSequence=" + std::to_string(cursor) + "&social=1";
    options.headers.emplace_back("Authorization", "Bearer " + current->accessToken);
    options.keepAlive = std::chrono::seconds(20);
    options.bufferBytes = ReceiveBufferBytes;
    options.certificateAuthorityFile = certificateAuthorityFile;
    return platform::WebSocketConnection::Connect(options, cancellation, deadline);
}

std::unique_ptr<MatchEventStream> MatchEventStream::Open(std::string_view baseUrl,
                                                         CredentialsRead credentials,
                                                         std::string_view matchId, std::int64_t afterSequence,
                                                         bool allowPlainTransport, MatchStreamTiming timing,
                                                         std::string certificateAuthorityFile) {
    // Only the account id from this read is kept. The token is read again at each attempt, so a
    // renewed one is picked up.
    const auto current = credentials ? credentials() : std::nullopt;
    if (!platform::Guid::IsCanonicalNonZero(matchId) || !current || current->accountId.empty() ||
        current->accessToken.empty())
        throw InvalidOperationError("A current authenticated match is required.");
    auto endpoint = EventsEndpoint(baseUrl, matchId, allowPlainTransport);
    auto boundAccount = current->accountId;
    // The closure owns its strings and the credentials reader because it runs on the worker long
    // after this call has returned.
    auto connect = [credentials = std::move(credentials), endpoint = std::move(endpoint),
                    boundAccount = std::move(boundAccount), caFile = std::move(certificateAuthorityFile)](
                       std::int64_t cursor, std::stop_token cancellation,
                       std::chrono::steady_clock::time_point deadline) {
        return ConnectMatchEvents(credentials, endpoint, boundAccount, cursor, cancellation, deadline,
                                  caFile);
    };
    return std::make_unique<MatchEventStream>(std::move(connect), afterSequence, std::move(timing));
}

std::unique_ptr<MatchEventStream> MatchEventStream::Open(const VelmoApiClient& client,
                                                         std::string_view matchId, std::int64_t afterSequence,
                                                         MatchStreamTiming timing) {
    CredentialsRead credentials = [&client]() -> std::optional<StreamCredentials> {
        auto identity = client.CurrentIdentity();
        if (identity.accountId.empty()) return std::nullopt;
        return StreamCredentials{std::move(identity.accountId), std::move(identity.accessToken)};
    };
    return Open(client.BaseUrl(), std::move(credentials), matchId, afterSequence,
                VelmoApiClient::AllowsDevelopmentTransport(), std::move(timing));
}

}  // namespace velmo
