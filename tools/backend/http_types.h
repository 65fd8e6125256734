#pragma once
// What a route handler of the test backend sees and answers.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmo::backend {

// One request as a handler sees it.
struct HttpCall {
    std::string method{};
    std::string target{};  // path and query as sent
    std::string path{};    // without the query, still percent-encoded
    std::string query{};   // after "?", without it
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};
    std::map<std::string, std::string, std::less<>> params{};  // "{name}" segments, percent-decoded

    // First header of that name, compared without regard to ASCII case.
    std::optional<std::string> Header(std::string_view name) const;
    // The percent-decoded value of a query parameter.
    std::optional<std::string> Query(std::string_view name) const;
    // The token of an "Authorization: Bearer ..." header.
    std::optional<std::string> BearerToken() const;
    std::string Param(std::string_view name) const;
};

// A handler's answer.
struct HttpAnswer {
    int status = 200;
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};

    static HttpAnswer Json(int status, std::string body);
    static HttpAnswer Empty(int status = 204);
    // A problem body {"code":..., "retryAfterSeconds":...}.
    static HttpAnswer Problem(int status, std::string_view code, int retryAfterSeconds = 0);
};

// One entry of the request log.
struct LoggedRequest {
    std::string method{};
    std::string path{};    // without the query
    std::string target{};  // with the query
    std::string body{};
    std::vector<std::pair<std::string, std::string>> headers{};

    std::optional<std::string> Header(std::string_view name) const;
};

using RouteHandler = std::function<HttpAnswer(const HttpCall&)>;

// Percent-decodes a path segment or query value; malformed escapes stay as they are.
std::string PercentDecode(std::string_view text);

}  // namespace velmo::backend
