#pragma once
// Fair dice drawn from an HMAC-SHA-256 keystream: block n is HMAC(key, n as 8 big-endian bytes), and
// each byte 0..251 gives the die byte % 6 + 1 (bytes 252..255 are skipped so the six faces stay
// equally likely). Every byte taken counts in ByteOffset, skipped or not.

#include <array>
#include <cstdint>
#include <span>

#include "platform/crypto/hashing.h"

namespace velmo {

class DiceStream {
public:
    // Keys the stream and then overwrites the caller's key bytes with zeros.
    explicit DiceStream(std::span<std::uint8_t> key);
    ~DiceStream();
    DiceStream(DiceStream&& other) noexcept;
    DiceStream& operator=(DiceStream&& other) noexcept;
    DiceStream(const DiceStream&) = delete;
    DiceStream& operator=(const DiceStream&) = delete;

    // The next die, 1..6. Raises InvalidOperationError after Dispose and std::overflow_error if the
    // byte count would pass the largest 64-bit value.
    int NextDie();

    // Stream bytes consumed so far.
    std::int64_t ByteOffset() const noexcept { return byteOffset; }

    // Releases the keyed HMAC and wipes the current block. Safe to call more than once.
    void Dispose() noexcept;

private:
    platform::crypto::HmacSha256Key hmac;
    std::array<std::uint8_t, 32> block{};
    std::int64_t byteOffset = 0;
};

}  // namespace velmo
