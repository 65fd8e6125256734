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
// a missing or malformed scheme, a host that is not well formed, a bad port (not 0..65535, or written
// with leading zeros), spaces or control characters.
std::optional<AbsoluteUri> ParseAbsoluteUri(std::string_view text);

// Whether the text is a well-formed host: a bracketed IPv6 literal, or a name or IPv4 address made of
// letters, digits, "-", ".", "_", "~" and percent escapes. Empty text, "[]" or "2:" are not.
bool IsWellFormedHost(std::string_view host);

// An API origin: an absolute URI (as above) whose port, when written, is 1..65535, and that holds no
// user information, query or fragment. None for anything else. The client's requests and its event
// stream both read the origin with this.
std::optional<AbsoluteUri> ParseApiOrigin(std::string_view text);

// Percent-encodes everything outside RFC 3986's unreserved set (letters, digits, "-._~").
std::string EscapeDataString(std::string_view text);

// An id ready for a request path or query: the id itself when it is a canonical (lower-case,
// hyphenated) non-zero GUID, escaped; none for anything else, which must then not be sent.
std::optional<std::string> IdSegment(std::string_view id);

// Whether the host names this machine's loopback interface.
bool IsLoopbackHost(std::string_view host);

}  // namespace velmo
