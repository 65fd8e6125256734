/*
 * Runs HTTP requests on curl's multi interface. Start sets up a transfer and puts its exchange in
 * active; it advances only when Poll or PollFor drives curl, whose callbacks fill the exchange's
 * response. Poll passes completed transfers to Finish, which settles the status or the error, and
 * Remove then frees the transfer and marks the exchange done. A request that cannot start comes
 * back already done, with transportError set. There is no lock around active, so calls on one
 * client must not overlap.
 */
#include "platform/net/http_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace velmo::platform {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result is a view into the argument's text, which must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

}  // namespace

// When a header was received more than once, the first one wins.
std::optional<std::string> HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name)) return value;
    return std::nullopt;
}

// Holds what curl points to during a transfer. It does not copy the body, the header list or the
// error buffer, and the callbacks receive this object's address, so it must outlive the easy
// handle's use.
struct HttpExchange::Transfer {
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;  // kept alive for the whole transfer
    std::size_t maxBytes = 0;
    bool overflow = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpResponse* response = nullptr;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        if (headerList) curl_slist_free_all(headerList);
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        self->response->replyStarted = true;
        // Tested before appending, so the stored body stays within maxBytes: with a limit of 1000
        // and 900 bytes held, a 200-byte piece is refused whole. The flag lets Finish name the
        // cause.
        if (self->response->body.size() + bytes > self->maxBytes) {
            self->overflow = true;
            return 0;  // makes curl fail the transfer
        }
        self->response->body.append(data, bytes);
        return bytes;
    }

    // curl passes one whole header line per call, line end included and without a terminating
    // null. The split is at the first colon, so a value may contain more of them; the blank line
    // that ends the headers has none and is skipped.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        self->response->replyStarted = true;
        std::string_view line(data, bytes);
        if (line.starts_with("HTTP/")) {
            self->response->headers.clear();  // a new response (after 100 Continue or similar)
        } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
            self->response->headers.emplace_back(std::string(Trim(line.substr(0, colon))),
                                                 std::string(Trim(line.substr(colon + 1))));
        }
        return bytes;
    }
};

HttpExchange::HttpExchange() = default;
HttpExchange::~HttpExchange() = default;

HttpClient::HttpClient(HttpClientOptions options) : options(options) {
    GlobalInit();
    multi = curl_multi_init();
}

HttpClient::~HttpClient() {
    auto* m = static_cast<CURLM*>(multi);
    // Does the work of Remove by hand, since Remove erases from active and would disturb this
    // loop. Whoever still holds an exchange sees it done and aborted. The handles must leave the
    // multi handle before its cleanup.
    for (auto& exchange : active) {
        if (exchange->transfer && exchange->transfer->easy)
            curl_multi_remove_handle(m, exchange->transfer->easy);
        exchange->transfer.reset();
        exchange->response.aborted = true;
        exchange->response.transportError = "aborted";
        exchange->done = true;
    }
    active.clear();
    if (m) curl_multi_cleanup(m);
}

std::shared_ptr<HttpExchange> HttpClient::Start(HttpRequest request) {
    auto exchange = std::make_shared<HttpExchange>();
    // Serves failures before the handle has joined the multi handle, so freeing the transfer is
    // enough and active needs no change.
    auto fail = [&](std::string why) {
        exchange->transfer.reset();
        exchange->response.transportError = std::move(why);
        exchange->done = true;
        return exchange;
    };
    if (!multi) return fail("no HTTP engine");
    exchange->transfer = std::make_unique<HttpExchange::Transfer>();
    auto& t = *exchange->transfer;
    t.response = &exchange->response;
    t.maxBytes = options.maxResponseBytes;
    t.easy = curl_easy_init();
    if (!t.easy) return fail("no HTTP handle");

    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &HttpExchange::Transfer::OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &HttpExchange::Transfer::OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    // Leads Poll from a finished handle back to its exchange. This pointer owns nothing; the entry
    // in active keeps the exchange alive.
    curl_easy_setopt(e, CURLOPT_PRIVATE, exchange.get());
    // Ends the transfer early when the server announces too large a size; OnBody catches replies
    // that announce none.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxResponseBytes));
    // curl takes 0 as no timeout, hence the minimum: 0.0004 seconds would truncate to 0 ms and
    // becomes 1, while 2.5 becomes 2500.
    if (request.timeoutSeconds > 0)
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         std::max(1L, static_cast<long>(request.timeoutSeconds * 1000.0)));

    if (request.method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (request.body) {
        // Moved to its final place before curl gets the pointer, which it keeps without copying
        // the bytes. The explicit size allows null bytes in the body.
        t.body = std::move(*request.body);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    } else if (request.method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
    }

    // No "Expect: 100-continue" round trip for larger bodies.
    t.headerList = curl_slist_append(t.headerList, "Expect:");
    // curl would label any POST body (also the empty one) as a form; only the caller names a type.
    const bool typed = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& header) {
        return EqualsIgnoreCase(header.first, "Content-Type");
    });
    if (!typed) t.headerList = curl_slist_append(t.headerList, "Content-Type:");
    for (const auto& [name, value] : request.headers) {
        // Header texts come from our own code, but a line break would start a new header.
        if (name.find_first_of("\r\n:") != std::string::npos ||
            value.find_first_of("\r\n") != std::string::npos)
            return fail("invalid header");
        std::string line = name + ": " + value;
        t.headerList = curl_slist_append(t.headerList, line.c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);

    if (curl_multi_add_handle(static_cast<CURLM*>(multi), e) != CURLM_OK) return fail("could not start");
    active.push_back(exchange);
    return exchange;
}

void HttpClient::Poll() {
    auto* m = static_cast<CURLM*>(multi);
    if (!m) return;
    // Exchanges nobody waits for any more are stopped rather than left to finish.
    for (std::size_t i = active.size(); i-- > 0;) {
        if (active[i].use_count() == 1) Abort(active[i]);
    }
    if (active.empty()) return;
    int running = 0;
    curl_multi_perform(m, &running);
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(m, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        HttpExchange* raw = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
        // Read before Finish, because removing the easy handle invalidates the message.
        const int code = message->data.result;
        auto it = std::find_if(active.begin(), active.end(), [&](const auto& p) { return p.get() == raw; });
        if (it == active.end()) continue;
        // A reference of its own, since Finish erases the entry in active.
        auto exchange = *it;
        Finish(exchange, code);
    }
}

void HttpClient::PollFor(int milliseconds) {
    // Returns early on socket activity. With nothing active the wait is skipped instead of idling
    // out the time.
    if (multi && !active.empty())
        curl_multi_poll(static_cast<CURLM*>(multi), nullptr, 0, milliseconds, nullptr);
    Poll();
}

void HttpClient::Finish(const std::shared_ptr<HttpExchange>& exchange, int curlCode) {
    auto& t = *exchange->transfer;
    auto& r = exchange->response;
    if (curlCode == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        r.status = static_cast<int>(status);
    } else {
        // A transfer that failed part-way has no usable status: it counts as a transport failure,
        // though one where the server did answer when its status line had been read.
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 0) r.replyStarted = true;
        r.status = 0;
        r.body.clear();
        // A piece refused by OnBody reaches curl as a plain write error, so the size is checked
        // first, then curl's detailed text, then its general text for the code. The text is copied
        // before Remove frees the buffer.
        r.transportError = t.overflow || curlCode == CURLE_FILESIZE_EXCEEDED ? "reply too large"
                           : t.errorBuffer[0]
                               ? std::string(t.errorBuffer)
                               : std::string(curl_easy_strerror(static_cast<CURLcode>(curlCode)));
    }
    Remove(exchange);
}

// Discards any partial headers and body. An exchange that is already done keeps its result.
void HttpClient::Abort(const std::shared_ptr<HttpExchange>& exchange) {
    if (!exchange || exchange->done) return;
    exchange->response = HttpResponse{};
    exchange->response.aborted = true;
    exchange->response.transportError = "aborted";
    Remove(exchange);
}

// The common end of Finish and Abort. The handle must leave the multi handle before the transfer's
// destructor cleans it up.
void HttpClient::Remove(const std::shared_ptr<HttpExchange>& exchange) {
    if (exchange->transfer && exchange->transfer->easy)
        curl_multi_remove_handle(static_cast<CURLM*>(multi), exchange->transfer->easy);
    exchange->transfer.reset();
    exchange->done = true;
    std::erase(active, exchange);
}

}  // namespace velmo::platform
