#pragma once
// Wiping of key material in a way the optimiser cannot remove.

#include <cstdint>
#include <span>
#include <string>

namespace velmo::platform::crypto {

// Overwrites the bytes with zeros.
void SecureCleanse(std::span<std::uint8_t> bytes) noexcept;

// Overwrites the characters of the text with zeros (the length stays).
void SecureCleanse(std::string& text) noexcept;

}  // namespace velmo::platform::crypto
