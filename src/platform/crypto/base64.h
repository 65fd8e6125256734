#pragma once
// Standard base64 (RFC 4648 alphabet, "=" padding), encoded and decoded strictly by our own code.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmo::platform::crypto {

std::string Base64Encode(std::span<const std::uint8_t> bytes);

enum class Base64Whitespace {
    Reject,  // any character outside the alphabet and the padding fails
    Ignore,  // spaces, tabs, CR and LF anywhere are skipped (PEM bodies)
};

// Decodes canonical base64: a length that is a multiple of four, padding only at the end, and zero
// bits after the last byte, so that every accepted text is exactly what Base64Encode gives back.
// Empty text decodes to no bytes. Anything else answers none; never raises for bad input.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text,
                                                      Base64Whitespace whitespace = Base64Whitespace::Reject);

}  // namespace velmo::platform::crypto
