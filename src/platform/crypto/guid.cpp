/*
 * Makes random version 4 GUIDs and checks or rewrites GUID text. Accepted text is reduced to its
 * 32 hex digits, which Hyphenate writes out in lower case with hyphens. IsCanonicalGuid and
 * NormalizeGuid both refuse the all-zero GUID, and neither looks at the version or variant bits.
 */
#include "platform/crypto/guid.h"

#include <array>
#include <cstdint>

#include "platform/crypto/secure_random.h"

namespace velmo::platform::crypto {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

char Lower(char c) {
    return (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Needs at least 32 characters, since the index is not checked here.
std::string Hyphenate(std::string_view digits32) {
    std::string out;
    out.reserve(36);
    for (std::size_t i = 0; i < 32; ++i) {
        // These positions count digits, not output characters. Each earlier hyphen shifts the next
        // by one, so they land at 8, 13, 18 and 23, the slots DigitsOfHyphenated expects.
        if (i == 8 || i == 12 || i == 16 || i == 20) out.push_back('-');
        out.push_back(Lower(digits32[i]));
    }
    return out;
}

// The 32 digits of a hyphenated 36-character form, or none.
std::optional<std::string> DigitsOfHyphenated(std::string_view text) {
    if (text.size() != 36) return std::nullopt;
    std::string digits;
    digits.reserve(32);
    for (std::size_t i = 0; i < 36; ++i) {
        const bool hyphenSlot = i == 8 || i == 13 || i == 18 || i == 23;
        if (hyphenSlot) {
            if (text[i] != '-') return std::nullopt;
        } else {
            if (!IsHex(text[i])) return std::nullopt;
            digits.push_back(text[i]);
        }
    }
    return digits;
}

bool AllZero(std::string_view digits) {
    for (char c : digits) {
        if (c != '0') return false;
    }
    return true;
}

}  // namespace

std::string NewGuid() {
    std::array<std::uint8_t, 16> bytes{};
    FillRandom(bytes);
    // Only the high four bits change: 0xB7 becomes 0x47.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    // Only the top two bits change, so this byte's first digit is 8, 9, a or b.
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string digits;
    digits.reserve(32);
    for (std::uint8_t b : bytes) {
        digits.push_back(kHexDigits[b >> 4]);
        digits.push_back(kHexDigits[b & 15]);
    }
    return Hyphenate(digits);
}

bool IsCanonicalGuid(std::string_view text) {
    const auto digits = DigitsOfHyphenated(text);
    if (!digits || AllZero(*digits)) return false;
    // DigitsOfHyphenated accepts and keeps upper case, so it has to be ruled out here.
    for (char c : *digits) {
        if (c >= 'A' && c <= 'F') return false;
    }
    return true;
}

std::optional<std::string> NormalizeGuid(std::string_view text) {
    std::optional<std::string> digits;
    if (text.size() == 32) {
        for (char c : text) {
            if (!IsHex(c)) return std::nullopt;
        }
        digits = std::string(text);
    } else if (text.size() == 36) {
        digits = DigitsOfHyphenated(text);
    } else if (text.size() == 38 &&
               ((text.front() == '{' && text.back() == '}') || (text.front() == '(' && text.back() == ')'))) {
        // Only the hyphenated form may stand in brackets; 32 plain digits in braces have length 34
        // and match no branch.
        digits = DigitsOfHyphenated(text.substr(1, 36));
    }
    // An unmatched length also ends here, because digits was never set.
    if (!digits || AllZero(*digits)) return std::nullopt;
    return Hyphenate(*digits);
}

}  // namespace velmo::platform::crypto
