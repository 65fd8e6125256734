#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <glm/gtc/packing.hpp>

namespace velmo::platform::gfx {

// The half-float bits of `value`, the same bits as glm::packHalf1x16 gives (round to nearest, halves
// away from zero; too large becomes infinity). Floats whose half is a normal number take a short path
// of integer steps; zeros, denormal halves, infinities and NaNs go through glm.
inline std::uint16_t HalfBits(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t magnitude = bits & 0x7fffffffu;
    // Float exponents 113..142 are half exponents 1..30: the rebiased exponent and the top ten
    // significand bits sit side by side, so the rounding bit's carry runs into the exponent (and past
    // 30 into 0x7c00, infinity), as glm's own steps do.
    if (magnitude - 0x38800000u < 0x47800000u - 0x38800000u) {
        const std::uint32_t half = (magnitude >> 13) - (112u << 10) + ((magnitude >> 12) & 1u);
        return static_cast<std::uint16_t>(((bits >> 16) & 0x8000u) | half);
    }
    return glm::packHalf1x16(value);
}

// Converts `count` floats to half-float bits.
inline void ToHalfBits(const float* from, std::uint16_t* to, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) to[i] = HalfBits(from[i]);
}

}  // namespace velmo::platform::gfx
