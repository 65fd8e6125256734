/*
 * Reads the parts of a request that handlers ask for and builds their answers. Live calls and
 * logged requests share one header search, on which BearerToken also rests. Query parameters are
 * decoded from the raw text at each lookup, and problems go through Json so that they carry the
 * same content type as results.
 */
#include "backend/http_types.h"

#include <algorithm>
#include <cctype>

#include "common/hex.h"
#include "services/api_records.h"
#include "services/wire_json.h"

namespace velmo::backend {

namespace {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for negative char values other
               // than EOF.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> FindHeader(const std::vector<std::pair<std::string, std::string>>& headers,
                                      std::string_view name) {
    for (const auto& [key, value] : headers)
        if (EqualsIgnoreCase(key, name)) return value;
    return std::nullopt;
}

}  // namespace

std::string PercentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two characters after the percent sign: "%41" becomes 4 * 16 + 1 = 65,
        // "A", while a trailing "%4" is copied as it stands. A plus sign is also kept and does not
        // become a space.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = HexValue(text[i + 1]);
            const int lo = HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

std::optional<std::string> HttpCall::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

std::optional<std::string> LoggedRequest::Header(std::string_view name) const {
    return FindHeader(headers, name);
}

std::optional<std::string> HttpCall::Query(std::string_view name) const {
    std::string_view rest = query;
    while (!rest.empty()) {
        const auto amp = rest.find('&');
        const auto pair = rest.substr(0, amp);
        const auto eq = pair.find('=');
        // Names are compared after decoding and the first match wins. Both "a" and "a=" give an
        // empty string for a; only a missing name gives nullopt.
        if (PercentDecode(pair.substr(0, eq)) == name)
            return eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

std::optional<std::string> HttpCall::BearerToken() const {
    auto value = Header("Authorization");
    if (!value) return std::nullopt;
    constexpr std::string_view prefix = "Bearer ";
    // The equal case is refused too, so a header with the scheme but no token counts as having
    // none.
    if (value->size() <= prefix.size() ||
        !EqualsIgnoreCase(std::string_view(*value).substr(0, prefix.size()), prefix))
        return std::nullopt;
    return value->substr(prefix.size());
}

std::string HttpCall::Param(std::string_view name) const {
    auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

HttpAnswer HttpAnswer::Json(int status, std::string body) {
    return HttpAnswer{status, std::move(body), {{"Content-Type", "application/json"}}};
}

HttpAnswer HttpAnswer::Empty(int status) {
    return HttpAnswer{status, {}, {}};
}

HttpAnswer HttpAnswer::Problem(int status, std::string_view code, int retryAfterSeconds) {
    return Json(status,
                ToJson(ApiProblem{.code = std::string(code), .retryAfterSeconds = retryAfterSeconds}));
}

}  // namespace velmo::backend
