// The one hex encoder: lower-case digits for hashes and ids, upper case for percent-escapes, and the
// digit values that the decoders share.
#include "common/hex.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace velmo {
namespace {

TEST(Hex, EncodesEveryByteAsTwoDigitsAndReadsEveryDigitBack) {
    const std::array<std::uint8_t, 5> bytes{0x00, 0x0f, 0xa0, 0x7e, 0xff};
    EXPECT_EQ(ToHex(bytes), "000fa07eff");
    EXPECT_EQ(ToHex({}), "");
    EXPECT_EQ(HexDigit(0xb), 'b');
    EXPECT_EQ(HexDigit(0xb, true), 'B');
    EXPECT_EQ(HexDigit(0x1c), 'c');  // only the low four bits count
    for (unsigned v = 0; v < 16; ++v) {
        EXPECT_EQ(HexValue(HexDigit(v)), static_cast<int>(v));
        EXPECT_EQ(HexValue(HexDigit(v, true)), static_cast<int>(v));
    }
    for (char c : {'g', 'G', '/', ':', '@', '`', ' ', '\0'}) EXPECT_EQ(HexValue(c), -1) << c;
}

}  // namespace
}  // namespace velmo
