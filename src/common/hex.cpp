/*
 * Encodes bytes as lower-case hex, high nibble first, so 0x4F becomes "4f".
 */
#include "common/hex.h"

namespace velmo {

std::string ToHex(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(HexDigit(b >> 4));
        // HexDigit keeps only the low four bits, so the whole byte may be passed.
        out.push_back(HexDigit(b));
    }
    return out;
}

}  // namespace velmo
