#pragma once
// SHA-256, HMAC-SHA-256 and HKDF-SHA256 (RFC 5869).

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace velmo::platform::crypto {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::span<const std::uint8_t> data);
Sha256Digest Sha256(std::string_view text);

// One-shot HMAC-SHA-256.
Sha256Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message);

// HKDF-SHA256 extract-and-expand of `output.size()` bytes (at most 255 * 32). The intermediate key
// never leaves the library.
void HkdfSha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> inputKeyMaterial,
                std::span<const std::uint8_t> info, std::span<std::uint8_t> output);

// An HMAC-SHA-256 keyed once and used for many messages; the library keeps (and finally wipes) its
// own copy of the key. Move-only.
class HmacSha256Key {
public:
    explicit HmacSha256Key(std::span<const std::uint8_t> key);
    ~HmacSha256Key();
    HmacSha256Key(HmacSha256Key&& other) noexcept;
    HmacSha256Key& operator=(HmacSha256Key&& other) noexcept;
    HmacSha256Key(const HmacSha256Key&) = delete;
    HmacSha256Key& operator=(const HmacSha256Key&) = delete;

    // The MAC of one message. Raises InvalidOperationError after Release.
    Sha256Digest Compute(std::span<const std::uint8_t> message);

    // Frees the keyed state (the library wipes it). Safe to call more than once.
    void Release() noexcept;
    bool IsReleased() const noexcept { return state == nullptr; }

private:
    struct State;
    State* state = nullptr;
};

}  // namespace velmo::platform::crypto
