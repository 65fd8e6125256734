#pragma once
// The one hex encoder: digits of bytes (lower case unless asked), and the value of a digit.

#include <cstdint>
#include <span>
#include <string>

namespace velmo {

// The digit of a value 0..15: "0123456789abcdef", or upper case.
constexpr char HexDigit(unsigned value, bool upperCase = false) noexcept {
    constexpr char lower[] = "0123456789abcdef";
    constexpr char upper[] = "0123456789ABCDEF";
    return (upperCase ? upper : lower)[value & 0xF];
}

// The value of a hex digit of either case; -1 for any other character.
constexpr int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Two lower-case digits a byte, in order.
std::string ToHex(std::span<const std::uint8_t> bytes);

}  // namespace velmo
