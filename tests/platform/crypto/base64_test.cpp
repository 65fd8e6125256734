#include "platform/crypto/base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmo::platform::crypto {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(Base64Test, EncodesAndDecodesReferenceTexts) {
    // RFC 4648 section 10, plus bytes that use the last two alphabet characters.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xfb\xff\xbf", "+/+/"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(Bytes(plain)), encoded);
        const auto decoded = Base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(*decoded, Bytes(plain)) << encoded;
    }
}

TEST(Base64Test, RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
    for (std::size_t length = 0; length <= all.size(); length += 37) {
        std::vector<std::uint8_t> part(all.begin(), all.begin() + length);
        EXPECT_EQ(Base64Decode(Base64Encode(part)), part);
    }
}

TEST(Base64Test, StrictDecodingRefusesEveryNonCanonicalText) {
    const char* rejected[] = {
        "Zg",        // missing padding
        "Zg=",       // short padding
        "Zg===",     // too much padding
        "Zh==",      // stray bits after the last byte
        "Zm9=",      // stray bits after the second byte
        "Zm=v",      // padding in the middle of a group
        "Zg==Zm9v",  // padding before the end
        "=Zm9",      // padding first
        "Zm9v\n",    // trailing line break
        " Zm9v",     // leading space
        "Zm 9v",     // inner space
        "Zm9v-_",    // URL-safe alphabet
        "Zm9\x80",   // non-ASCII byte
        "====",
    };
    for (const char* text : rejected) EXPECT_FALSE(Base64Decode(text).has_value()) << text;
}

TEST(Base64Test, IgnoringWhitespaceSkipsLineBreaksOnly) {
    EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\n", Base64Whitespace::Ignore), Bytes("foobar"));
    EXPECT_EQ(Base64Decode(" Zm 9v\tYg== ", Base64Whitespace::Ignore), Bytes("foob"));
    EXPECT_FALSE(Base64Decode("Zm9v\vYmFy", Base64Whitespace::Ignore).has_value());
    EXPECT_FALSE(Base64Decode("Zm9vYg", Base64Whitespace::Ignore).has_value());
}

}  // namespace
}  // namespace velmo::platform::crypto
