/*
 * Checks SHA-256, HMAC and HKDF against published values, and against one another where there is
 * no table. Small helpers turn hex text into bytes and digests back into hex for comparison. The
 * one-shot HMAC is the reference for the keyed object, which holds its key across calls, and for
 * an HKDF result rebuilt from two HMAC calls.
 */
#include "platform/crypto/hashing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"

namespace velmo::platform::crypto {
namespace {

std::vector<std::uint8_t> FromHex(const std::string& hex) {
    std::vector<std::uint8_t> out;
    // Comparing i + 1 with the size avoids subtracting from an unsigned zero when the text is
    // empty, and it leaves out an odd last digit.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string ToHex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (auto b : bytes) {
        // The high half goes first: 0xba gives "b", then "a".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::vector<std::uint8_t> Text(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(HashingTest, Sha256KnownDigests) {
    EXPECT_EQ(ToHex(Sha256(std::string_view())),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(ToHex(Sha256(std::string_view("abc"))),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes, with the padding byte and the 8-byte length, come to 65 and so spill into a
    // second 64-byte block.
    EXPECT_EQ(ToHex(Sha256(Text("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"))),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

struct HmacCase {
    std::string key;      // hex
    std::string message;  // hex
    std::string mac;      // hex
};

// RFC 4231 test cases 1, 2 and 6 (a key longer than the block size is hashed first).
const HmacCase kHmacCases[] = {
    {"0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b", "4869205468657265",
     "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
    {"4a656665", "7768617420646f2079612077616e7420666f72206e6f7468696e673f",
     "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
    {std::string(262, 'a'),
     "54657374205573696e67204c6172676572205468616e20426c6f636b2d53697a65204b6579202d2048617368204b65792046697"
     "27374",
     "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
};

TEST(HashingTest, HmacMatchesReferenceVectors) {
    for (const auto& c : kHmacCases) {
        // The third key's 262 digits decode to 131 bytes of 0xaa, more than the 64-byte block.
        const auto key = FromHex(c.key);
        const auto message = FromHex(c.message);
        EXPECT_EQ(ToHex(HmacSha256(key, message)), c.mac);
    }
}

TEST(HashingTest, KeyedHmacReusesItsKeyForEveryMessage) {
    const auto key = FromHex(kHmacCases[1].key);
    HmacSha256Key keyed(key);
    // Interleave messages so that a context that kept state between calls would be caught.
    for (int round = 0; round < 3; ++round) {
        for (const auto& message : {Text("first"), Text(""), FromHex(kHmacCases[1].message)}) {
            EXPECT_EQ(keyed.Compute(message), HmacSha256(key, message));
        }
    }
    EXPECT_EQ(ToHex(keyed.Compute(FromHex(kHmacCases[1].message))), kHmacCases[1].mac);

    HmacSha256Key moved(std::move(keyed));
    // Moving hands the key over and leaves the source released, while the new object still gives
    // the same result.
    EXPECT_TRUE(keyed.IsReleased());
    EXPECT_EQ(ToHex(moved.Compute(FromHex(kHmacCases[1].message))), kHmacCases[1].mac);
    moved.Release();
    // Releasing twice is allowed; computing afterwards throws instead of returning a value.
    moved.Release();
    EXPECT_THROW(moved.Compute(Text("x")), InvalidOperationError);
}

TEST(HashingTest, HkdfMatchesReferenceVectors) {
    // RFC 5869 test case 1.
    std::vector<std::uint8_t> okm(42);
    // The arguments are salt, input key, info and output. The output's size sets how much is
    // derived: 42 bytes take one whole 32-byte block and 10 bytes of a second.
    HkdfSha256(FromHex("000102030405060708090a0b0c"), FromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"),
               FromHex("f0f1f2f3f4f5f6f7f8f9"), okm);
    EXPECT_EQ(ToHex(okm),
              "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf34007208d5b887185865");
    // Test case 3: empty salt and info.
    HkdfSha256({}, FromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"), {}, okm);
    EXPECT_EQ(ToHex(okm),
              "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

TEST(HashingTest, HkdfEqualsExtractThenOneExpandBlock) {
    const auto salt = Sha256(std::string_view("salt"));
    const auto ikm = Text("input key material");
    const auto info = Text("some info");
    std::vector<std::uint8_t> okm(32);
    HkdfSha256(salt, ikm, info, okm);
    const auto prk = HmacSha256(salt, ikm);
    // An output of 32 bytes is a single block, so expanding is one HMAC over the info followed by
    // the counter byte 1, with no earlier block in front.
    auto message = info;
    message.push_back(0x01);
    const auto expected = HmacSha256(prk, message);
    EXPECT_EQ(ToHex(okm), ToHex(expected));
}

TEST(HashingTest, HkdfRefusesImpossibleLengths) {
    std::vector<std::uint8_t> none;
    // The block counter is one byte, so HKDF can give at most 255 blocks of 32 bytes, 8160 in all;
    // this asks for one more.
    std::vector<std::uint8_t> tooLong(255 * 32 + 1);
    EXPECT_THROW(HkdfSha256({}, Text("k"), {}, none), ArgumentOutOfRangeError);
    EXPECT_THROW(HkdfSha256({}, Text("k"), {}, tooLong), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace velmo::platform::crypto
