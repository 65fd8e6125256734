#include "services/api_uri.h"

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

int DefaultPort(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    return -1;
}

}  // namespace

std::optional<AbsoluteUri> ParseAbsoluteUri(std::string_view text) {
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
    if (host.empty() || (host.front() != '[' && host.find_first_of("[]") != std::string_view::npos))
        return std::nullopt;

    AbsoluteUri uri;
    uri.scheme = Lower(scheme);
    uri.host = Lower(host);
    if (!portText.empty()) {
        int port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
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
    if (!platform::Guid::IsCanonicalNonZero(id)) return std::nullopt;
    return EscapeDataString(id);
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    return host.starts_with("127.") && host.find_first_not_of("0123456789.") == std::string_view::npos;
}

}  // namespace velmo
