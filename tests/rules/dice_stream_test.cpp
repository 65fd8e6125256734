#include "rules/dice_stream.h"

#include <gtest/gtest.h>

#include <array>

#include "common/errors.h"
#include "platform/crypto/hashing.h"

namespace velmo {
namespace {

using Key = std::array<std::uint8_t, 32>;

Key KeyFrom(int n) {
    Key key{};
    key[0] = static_cast<std::uint8_t>(n);
    key[1] = static_cast<std::uint8_t>(n >> 8);
    return key;
}

platform::crypto::Sha256Digest Block(const Key& key, std::uint64_t counter) {
    std::array<std::uint8_t, 8> message{};
    for (int i = 0; i < 8; ++i) message[i] = static_cast<std::uint8_t>(counter >> (56 - 8 * i));
    return platform::crypto::HmacSha256(key, message);
}

TEST(DiceStreamTest, WipesTheCallersKey) {
    Key key = KeyFrom(7);
    DiceStream stream(key);
    EXPECT_EQ(key, Key{});
    const int die = stream.NextDie();
    EXPECT_GE(die, 1);
    EXPECT_LE(die, 6);
}

TEST(DiceStreamTest, SkipsBytesAbove251AndCountsThem) {
    // Find a key whose first block starts with a byte the stream must skip.
    for (int n = 0; n < 10000; ++n) {
        const Key key = KeyFrom(n);
        const auto block = Block(key, 0);
        if (block[0] < 252 || block[1] > 251) continue;
        Key copy = key;
        DiceStream stream(copy);
        EXPECT_EQ(stream.NextDie(), block[1] % 6 + 1);
        EXPECT_EQ(stream.ByteOffset(), 2);
        return;
    }
    FAIL() << "no key with a skipped first byte found";
}

TEST(DiceStreamTest, EveryBlockIsTheMacOfItsBigEndianCounter) {
    const Key key = KeyFrom(4242);
    Key copy = key;
    DiceStream stream(copy);
    // Walk well past the first block boundaries and compare with an independent decoding.
    std::uint64_t offset = 0;
    for (int die = 0; die < 200; ++die) {
        int expected = 0;
        while (expected == 0) {
            const std::uint8_t byte = Block(key, offset / 32)[offset % 32];
            ++offset;
            if (byte <= 251) expected = byte % 6 + 1;
        }
        ASSERT_EQ(stream.NextDie(), expected) << "die " << die;
        ASSERT_EQ(stream.ByteOffset(), static_cast<std::int64_t>(offset));
    }
    EXPECT_GT(offset, 32u * 6);
}

TEST(DiceStreamTest, FacesAreRoughlyEven) {
    Key key = KeyFrom(1);
    DiceStream stream(key);
    std::array<int, 7> counts{};
    for (int i = 0; i < 6000; ++i) ++counts[stream.NextDie()];
    for (int face = 1; face <= 6; ++face) {
        EXPECT_GT(counts[face], 850) << face;
        EXPECT_LT(counts[face], 1150) << face;
    }
}

TEST(DiceStreamTest, DisposedStreamRefusesToDraw) {
    Key key = KeyFrom(3);
    DiceStream stream(key);
    stream.NextDie();
    stream.Dispose();
    stream.Dispose();
    EXPECT_THROW(stream.NextDie(), InvalidOperationError);
    DiceStream moved(std::move(stream));
    EXPECT_THROW(moved.NextDie(), InvalidOperationError);
}

}  // namespace
}  // namespace velmo
