#pragma once
// The platform's cryptographically secure random source.

#include <cstdint>
#include <span>

namespace velmo::platform::crypto {

// Fills the bytes from the CSPRNG; raises CryptoError when the source cannot deliver (the bytes are
// then wiped, never left half-filled with predictable data).
void FillRandom(std::span<std::uint8_t> bytes);

}  // namespace velmo::platform::crypto
