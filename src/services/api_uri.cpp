/*
 * Splits absolute URIs into normalised parts and builds escaped path segments, refusing doubtful
 * text instead of repairing it. ParseAbsoluteUri does the splitting and leaves the host to
 * IsWellFormedHost, which hands bracketed hosts to the IPv6 and IPv4 checks. ParseApiOrigin adds
 * the stricter rules for an API origin on top. Nothing here resolves names or opens connections.
 */
#include "services/api_uri.h"

#include <algorithm>
#include <charconv>

#include "common/hex.h"
#include "platform/core/guid.h"

namespace velmo {

namespace {

bool IsAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (auto& c : out) c = LowerAscii(c);
    return out;
}

// -1 stands for a scheme without a known default, so an explicit port of such a scheme always
// stays in the authority.
int DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return -1;
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool IsIpv4Address(std::string_view text) {
    int parts = 0;
    while (true) {
        const auto dot = text.find('.');
        const auto part = text.substr(0, dot);
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string_view::npos ||
            (part.size() > 1 && part.front() == '0'))
            return false;
        int value = 0;
        std::from_chars(part.data(), part.data() + part.size(), value);
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    return parts == 4;
}

// The groups of an IPv6 address on one side of "::": up to four hex digits each, an IPv4 address
// allowed as the very last group (worth two). Answers the number of 16-bit groups, or -1.
int Ipv6Groups(std::string_view text, bool last) {
    if (text.empty()) return 0;
    int groups = 0;
    while (true) {
        const auto colon = text.find(':');
        const auto group = text.substr(0, colon);
        if (colon == std::string_view::npos && last && group.find('.') != std::string_view::npos)
            return IsIpv4Address(group) ? groups + 2 : -1;
        if (group.empty() || group.size() > 4 || !std::all_of(group.begin(), group.end(), IsHexDigit))
            return -1;
        ++groups;
        if (colon == std::string_view::npos) return groups;
        text.remove_prefix(colon + 1);
    }
}

bool IsIpv6Address(std::string_view text) {
    const auto gap = text.find("::");
    if (gap == std::string_view::npos) return Ipv6Groups(text, true) == 8;
    const auto before = Ipv6Groups(text.substr(0, gap), false);
    const auto after = Ipv6Groups(text.substr(gap + 2), true);
    // The "::" must stand for at least one group, hence at most 7 written ones; "::1" has 0 + 1. A
    // second "::" leaves an empty group in the tail, which Ipv6Groups answers with -1.
    return before >= 0 && after >= 0 && before + after <= 7;
}

}  // namespace

bool IsWellFormedHost(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' && IsIpv6Address(host.substr(1, host.size() - 2));
    for (std::size_t i = 0; i < host.size(); ++i) {
        const auto c = static_cast<unsigned char>(host[i]);
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') continue;
        // A percent sign counts only with two hex digits after it, and the bound keeps both reads
        // inside the text.
        if (c == '%' && i + 2 < host.size() && IsHexDigit(host[i + 1]) && IsHexDigit(host[i + 2])) {
            i += 2;
            continue;
        }
        return false;
    }
    return true;
}

std::optional<AbsoluteUri> ParseApiOrigin(std::string_view text) {
    // An origin carries no query or fragment. ParseAbsoluteUri would accept them and drop them
    // from its result, so they are refused beforehand.
    if (text.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    auto uri = ParseAbsoluteUri(text);
    if (!uri || uri->port == 0) return std::nullopt;
    // The authority ends at the first "/", so any "@" before it is user information.
    const auto rest = text.substr(text.find("://") + 3);
    if (rest.substr(0, rest.find('/')).find('@') != std::string_view::npos) return std::nullopt;
    return uri;
}

std::optional<AbsoluteUri> ParseAbsoluteUri(std::string_view text) {
    // Spaces and control characters are refused anywhere in the text, before any splitting.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    const auto colon = text.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const auto scheme = text.substr(0, colon);
    if (!IsAsciiAlnum(static_cast<unsigned char>(scheme[0])) || (scheme[0] >= '0' && scheme[0] <= '9'))
        return std::nullopt;
    for (unsigned char c : scheme)
        if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return std::nullopt;

    auto rest = text.substr(colon + 3);
    // The authority ends at the first "/", "?" or "#"; the query and fragment are cut from the
    // path and not stored.
    const auto authorityEnd = rest.find_first_of("/?#");
    const auto authority = rest.substr(0, authorityEnd);
    auto tail = authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    const auto pathEnd = tail.find_first_of("?#");
    const auto path = tail.substr(0, pathEnd);

    // authority = [userinfo@]host[:port]
    const auto at = authority.rfind('@');
    const auto hostPort = at == std::string_view::npos ? authority : authority.substr(at + 1);
    std::string_view host = hostPort;
    std::string_view portText;
    // A bracketed host contains colons itself, so its port is looked for only after the "]". The
    // brackets stay part of the host.
    if (!hostPort.empty() && hostPort.front() == '[') {
        const auto close = hostPort.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = hostPort.substr(0, close + 1);
        const auto after = hostPort.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            portText = after.substr(1);
        }
    } else if (const auto portColon = hostPort.rfind(':'); portColon != std::string_view::npos) {
        host = hostPort.substr(0, portColon);
        portText = hostPort.substr(portColon + 1);
    }
    if (!IsWellFormedHost(host)) return std::nullopt;

    AbsoluteUri uri;
    uri.scheme = Lower(scheme);
    uri.host = Lower(host);
    if (!portText.empty()) {
        // A port is written as its plain decimal: "0443" or "000443" is refused, not read as 443.
        if (portText.size() > 1 && portText.front() == '0') return std::nullopt;
        int port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole text must be consumed, so "80x" fails, and from_chars reads a minus sign, so
        // negative values are tested too.
        if (error != std::errc() || end != portText.data() + portText.size() || port < 0 || port > 65535)
            return std::nullopt;
        uri.port = port;
    }
    std::string lowerAuthority =
        at == std::string_view::npos ? std::string() : std::string(authority.substr(0, at + 1));
    lowerAuthority = Lower(lowerAuthority) + uri.host;
    if (uri.port >= 0 && uri.port != DefaultPort(uri.scheme))
        lowerAuthority += ":" + std::to_string(uri.port);
    uri.authority = std::move(lowerAuthority);
    uri.path = std::string(path);
    return uri;
}

// Works byte by byte, so each byte of a multi-byte character gets its own escape; a space becomes
// "%20".
std::string EscapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (IsAsciiAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(HexDigit(c >> 4, true));
            out.push_back(HexDigit(c, true));
        }
    }
    return out;
}

std::optional<std::string> IdSegment(std::string_view id) {
    // Only a canonical, non-zero GUID passes, so slashes, dots or query characters cannot get into
    // a path through an id.
    if (!platform::Guid::IsCanonicalNonZero(id)) return std::nullopt;
    return EscapeDataString(id);
}

// Expects the host as ParseAbsoluteUri stores it, in lower case and with brackets around IPv6.
bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // The digits-and-dots test keeps out names that merely begin like a loopback address, such as
    // "127.0.0.1.example".
    return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace velmo
