/*
 * Checks that two random fills of 64 bytes differ, as a chance match is practically impossible,
 * and that cleansing zeroes a buffer in place without changing a string's length.
 */
#include "platform/crypto/secure_memory.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/crypto/secure_random.h"

namespace velmo::platform::crypto {
namespace {

TEST(SecureMemoryTest, RandomFillAndCleanse) {
    std::array<std::uint8_t, 64> a{};
    std::array<std::uint8_t, 64> b{};
    FillRandom(a);
    FillRandom(b);
    EXPECT_NE(a, b);
    SecureCleanse(a);
    EXPECT_EQ(a, (std::array<std::uint8_t, 64>{}));
    std::string secret = "secret";
    SecureCleanse(secret);
    EXPECT_EQ(secret, std::string(6, '\0'));
}

}  // namespace
}  // namespace velmo::platform::crypto
