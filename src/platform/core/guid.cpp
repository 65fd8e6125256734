/*
 * Converts 16-byte ids to and from text, makes random ones and hashes them. Both text checks go
 * through ParseDigits, which does no length check of its own, so its callers settle the length
 * first. Byte order is text order throughout, so the output of ToString parses back to an equal
 * Guid.
 */
#include "platform/core/guid.h"

#include <stdexcept>

#include "common/hex.h"
#include "platform/crypto/secure_random.h"

namespace velmo::platform {

namespace {

// Reads 32 hex digits, skipping hyphens only at the positions of the hyphenated form.
std::optional<Guid> ParseDigits(std::string_view text, bool hyphenated) {
    Guid::Bytes bytes{};
    std::size_t pos = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens stand before bytes 4, 6, 8 and 10, at text positions 8, 13, 18 and 23. Four
        // hyphens and 32 digits make 36 characters, so pos + 1 stays in range.
        if (hyphenated && (i == 4 || i == 6 || i == 8 || i == 10)) {
            if (text[pos] != '-') return std::nullopt;
            ++pos;
        }
        int high = HexValue(text[pos]);
        int low = HexValue(text[pos + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
        pos += 2;
    }
    return Guid(bytes);
}

}  // namespace

Guid Guid::NewV4() {
    Bytes bytes{};
    platform::crypto::FillRandom(bytes);  // raises CryptoError, a std::runtime_error, on failure
    // Only the high half changes: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // The top two bits become 10, so 0xFF becomes 0xBF and this digit of the text is 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return Guid(bytes);
}

std::optional<Guid> Guid::TryParse(std::string_view text) {
    switch (text.size()) {
        case 32:
            return ParseDigits(text, false);
        case 36:
            return ParseDigits(text, true);
        case 38:
            // The brackets must match; a mixed pair such as "{...)" is refused.
            if ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))
                return ParseDigits(text.substr(1, 36), true);
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

bool Guid::IsCanonicalNonZero(std::string_view text) {
    if (text.size() != 36) return false;
    // ParseDigits takes either case, so capitals have to be refused here.
    for (char c : text)
        if (c >= 'A' && c <= 'F') return false;
    auto guid = ParseDigits(text, true);
    return guid && !guid->IsZero();
}

std::string Guid::ToString() const {
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(HexDigit(bytes[i] >> 4));
        text.push_back(HexDigit(bytes[i]));
    }
    return text;
}

bool Guid::IsZero() const {
    for (auto b : bytes)
        if (b != 0) return false;
    return true;
}

}  // namespace velmo::platform

std::size_t std::hash<velmo::platform::Guid>::operator()(const velmo::platform::Guid& guid) const noexcept {
    // The bytes are random for generated ids; FNV-1a keeps parsed, patterned ids spread too.
    std::uint64_t h = 1469598103934665603ull;
    for (auto b : guid.GetBytes()) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return static_cast<std::size_t>(h);
}
