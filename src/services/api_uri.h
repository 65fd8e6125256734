#pragma once
// The small part of URI handling the client needs: splitting an absolute http(s)-style URI into its
// parts, and percent-encoding path segments and query values.

#include <optional>
#include <string>
#include <string_view>

namespace velmo {

struct AbsoluteUri {
    std::string scheme;     // lower-case
    std::string authority;  // lower-case, default port removed
    std::string path;       // as written, without query or fragment; may be empty
    std::string host;       // lower-case, brackets kept for IPv6 literals
    int port = -1;          // -1 when none was written
};

// Parses "scheme://authority[path][?query][#fragment]". None when the text is not such a URI:
// a missing or malformed scheme, an empty host, a bad port, spaces or control characters.
std::optional<AbsoluteUri> ParseAbsoluteUri(std::string_view text);

// Percent-encodes everything outside RFC 3986's unreserved set (letters, digits, "-._~").
std::string EscapeDataString(std::string_view text);

// An id ready for a request path or query: the id itself when it is a canonical (lower-case,
// hyphenated) non-zero GUID, escaped; none for anything else, which must then not be sent.
std::optional<std::string> IdSegment(std::string_view id);

// Whether the host names this machine's loopback interface.
bool IsLoopbackHost(std::string_view host);

}  // namespace velmo
