#pragma once
// HTTP requests over libcurl's multi interface. Nothing blocks: the frame loop calls Poll once per
// frame, which moves every exchange on and completes the finished ones. Main thread only.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::platform {

struct HttpRequest {
    std::string method = "GET";  // "GET", "POST", "PUT", "PATCH", "DELETE"
    std::string url{};
    std::vector<std::pair<std::string, std::string>> headers{};
    std::optional<std::string> body{};  // sent as is; none sends no body
    double timeoutSeconds = 0;          // whole exchange, 0 = no limit
};

// The outcome of one exchange. `status` is 0 when no whole reply arrived (time-out, refused
// connection, name or TLS failure, reply too large or cut short, abort); `transportError` then says
// why, and `replyStarted` whether the server had begun to answer before it failed.
struct HttpResponse {
    int status = 0;
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};  // of the final response, in order
    std::string transportError{};
    bool aborted = false;
    // Some of the server's reply arrived (its status line, a header or body bytes): the server
    // was reached and answered, but its reply could not be read whole. Also set on success.
    bool replyStarted = false;

    bool HasStatus() const { return status != 0; }
    bool Succeeded() const { return status >= 200 && status < 300; }
    // First header with this name, compared without regard to ASCII case.
    std::optional<std::string> Header(std::string_view name) const;
};

// One request in flight. Shared between the client, while it runs, and whoever started it.
class HttpExchange {
public:
    bool IsDone() const { return done; }
    const HttpResponse& Response() const { return response; }

private:
    friend class HttpClient;
    struct Transfer;
    std::unique_ptr<Transfer> transfer;
    HttpResponse response;
    bool done = false;

public:
    HttpExchange();
    ~HttpExchange();
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;
};

struct HttpClientOptions {
    // Replies larger than this fail as a transport error instead of filling memory (at once when
    // the reply announces its length).
    std::size_t maxResponseBytes = 32u << 20;
};

class HttpClient {
public:
    explicit HttpClient(HttpClientOptions options = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Starts an exchange. Only http and https URLs are fetched; redirects are not followed; TLS
    // peers and host names are verified. An exchange that cannot even start completes at once
    // with a transport error.
    std::shared_ptr<HttpExchange> Start(HttpRequest request);

    // Moves every exchange on without blocking and completes those that finished. An exchange
    // whose only owner left is the client is aborted here.
    void Poll();

    // Waits up to `milliseconds` for socket activity, then polls. For tools and tests that have no
    // frame loop; the game calls Poll.
    void PollFor(int milliseconds);

    // Stops an exchange that is still running; it completes as aborted with no status.
    void Abort(const std::shared_ptr<HttpExchange>& exchange);

    std::size_t ActiveCount() const { return active.size(); }

private:
    void Finish(const std::shared_ptr<HttpExchange>& exchange, int curlCode);
    void Remove(const std::shared_ptr<HttpExchange>& exchange);

    HttpClientOptions options;
    void* multi = nullptr;  // CURLM*
    std::vector<std::shared_ptr<HttpExchange>> active{};
};

}  // namespace velmo::platform
