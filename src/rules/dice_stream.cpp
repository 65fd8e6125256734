/*
 * Turns a keyed HMAC into die values by walking its output blocks byte by byte. NextDie computes a
 * new block whenever byteOffset is a multiple of 32, so the offset alone fixes the block number
 * and the position in it. Destruction and move assignment both go through Dispose, which releases
 * the old key and wipes the old block.
 */
#include "rules/dice_stream.h"

#include <limits>
#include <stdexcept>
#include <utility>

#include "common/errors.h"
#include "platform/crypto/secure_memory.h"

namespace velmo {
namespace {

// The HMAC must take the key before the wipe, or it would be keyed with zeros.
platform::crypto::HmacSha256Key KeyAndWipe(std::span<std::uint8_t> key) {
    platform::crypto::HmacSha256Key hmac(key);
    platform::crypto::SecureCleanse(key);
    return hmac;
}

}  // namespace

DiceStream::DiceStream(std::span<std::uint8_t> key) : hmac(KeyAndWipe(key)) {}

DiceStream::~DiceStream() {
    Dispose();
}

DiceStream::DiceStream(DiceStream&& other) noexcept
    : hmac(std::move(other.hmac)), block(other.block), byteOffset(other.byteOffset) {
    platform::crypto::SecureCleanse(other.block);
}

DiceStream& DiceStream::operator=(DiceStream&& other) noexcept {
    if (this != &other) {
        Dispose();
        hmac = std::move(other.hmac);
        block = other.block;
        byteOffset = other.byteOffset;
        platform::crypto::SecureCleanse(other.block);
    }
    return *this;
}

int DiceStream::NextDie() {
    if (hmac.IsReleased()) throw InvalidOperationError("The dice stream was disposed.");
    while (true) {
        if (byteOffset % 32 == 0) {
            const std::uint64_t counter = static_cast<std::uint64_t>(byteOffset / 32);
            std::array<std::uint8_t, 8> message{};
            for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));
            block = hmac.Compute(message);
        }
        const std::uint8_t value = block[static_cast<std::size_t>(byteOffset % 32)];
        if (byteOffset == std::numeric_limits<std::int64_t>::max()) {
            throw std::overflow_error("The dice stream's byte count overflowed.");
        }
        ++byteOffset;
        // 252 is 42 * 6, so each face gets 42 byte values: 251 gives 251 % 6 + 1 = 6, while 252 is
        // skipped and the loop reads on.
        if (value <= 251) return value % 6 + 1;
    }
}

void DiceStream::Dispose() noexcept {
    hmac.Release();
    platform::crypto::SecureCleanse(block);
}

}  // namespace velmo
