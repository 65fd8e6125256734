/*
 * Checks the verification of ECDSA P-256 signatures over SHA-256. The fixture makes a new key pair
 * for each test and signs one message; most tests then spoil the key, the message or the signature
 * while the others stay valid, so a refusal points at the spoiled one. Keys of other kinds are
 * made with OpenSSL and carry signatures that are valid for them, which leaves the kind of key as
 * the only ground for refusing them.
 */
#include "platform/crypto/ecdsa_p256.h"

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/crypto/base64.h"
#include "support/test_signing_key.h"

namespace velmo::platform::crypto {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& text) {
    return {text.begin(), text.end()};
}

// Keys of other kinds, made with OpenSSL directly, each with a signature that is valid for that key.
struct ForeignKey {
    Bytes spki;
    Bytes signature;
};

// Takes ownership of the key and frees it before returning, so callers pass a new one and must not
// use it afterwards.
ForeignKey MakeForeignKey(EVP_PKEY* key, const Bytes& message, const EVP_MD* digest) {
    ForeignKey out;
    const int length = i2d_PUBKEY(key, nullptr);
    out.spki.resize(length);
    // i2d_PUBKEY moves the pointer it is given past the bytes it writes, so it gets a separate
    // cursor. The earlier call with a null output only measured the length.
    unsigned char* cursor = out.spki.data();
    i2d_PUBKEY(key, &cursor);
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestSignInit(ctx, nullptr, digest, nullptr, key);
    std::size_t signatureLength = 0;
    EVP_DigestSign(ctx, nullptr, &signatureLength, message.data(), message.size());
    out.signature.resize(signatureLength);
    EVP_DigestSign(ctx, out.signature.data(), &signatureLength, message.data(), message.size());
    // The first EVP_DigestSign call gave an upper bound and the second the real length. DER
    // signatures vary in size with the values they hold, so without this cut unused bytes could
    // trail the signature and make it invalid.
    out.signature.resize(signatureLength);
    EVP_MD_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
}

ForeignKey EcKey(const char* curve, const Bytes& message, bool explicitParameters = false,
                 bool compressed = false) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    // This writes out the curve's parameters in full instead of its name: the curve is the same,
    // but the encoding of the key differs.
    if (explicitParameters) {
        EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_ENCODING, OSSL_PKEY_EC_ENCODING_EXPLICIT);
    }
    if (compressed) {
        EVP_PKEY_set_utf8_string_param(key, OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT,
                                       OSSL_PKEY_EC_POINT_CONVERSION_FORMAT_COMPRESSED);
    }
    return MakeForeignKey(key, message, EVP_sha256());
}

class EcdsaP256Test : public ::testing::Test {
protected:
    // The initialisers run from top to bottom, and the last two use the key and the message, so
    // those must stay first.
    TestSigningKey key = TestSigningKey::Generate();
    Bytes message = Text("a payload to sign");
    Bytes spki = key.PublicKeyDer();
    Bytes signature = key.Sign(message);
};

TEST_F(EcdsaP256Test, AcceptsItsOwnSignatureAndNothingElse) {
    EXPECT_TRUE(IsP256PublicKey(spki));
    EXPECT_TRUE(VerifyEcdsaP256Sha256(spki, message, signature));
    EXPECT_TRUE(VerifyEcdsaP256Sha256(spki, {}, key.Sign({})));

    Bytes otherMessage = message;
    otherMessage.back() ^= 1;
    EXPECT_FALSE(VerifyEcdsaP256Sha256(spki, otherMessage, signature));

    const TestSigningKey other = TestSigningKey::Generate();
    EXPECT_FALSE(VerifyEcdsaP256Sha256(other.PublicKeyDer(), message, signature));
    EXPECT_EQ(ERR_peek_error(), 0u) << "failed checks leave OpenSSL's error queue clean";
}

TEST_F(EcdsaP256Test, RefusesMalformedSignatures) {
    Bytes flippedLast = signature;
    flippedLast.back() ^= 0x01;
    Bytes trailing = signature;
    trailing.push_back(0);
    Bytes truncated(signature.begin(), signature.end() - 1);
    // A BER long-form length for the outer sequence is not DER.
    Bytes longForm = {0x30, 0x81};
    // The copy starts at the old length byte, after the tag, so 30 46 ... becomes 30 81 46 ...:
    // the same length in a longer form.
    longForm.insert(longForm.end(), signature.begin() + 1, signature.end());
    // A P-256 signature in DER takes at most 72 bytes, so the last case has a possible length but
    // no valid structure.
    const Bytes cases[] = {flippedLast, trailing, truncated, longForm, {}, {0x30, 0x00}, Bytes(72, 0xFF)};
    for (const Bytes& bad : cases) EXPECT_FALSE(VerifyEcdsaP256Sha256(spki, message, bad));
}

TEST_F(EcdsaP256Test, RefusesKeysOfOtherKindsEvenWithValidSignatures) {
    std::vector<std::pair<std::string, ForeignKey>> foreign;
    foreign.emplace_back("P-384", EcKey("P-384", message));
    foreign.emplace_back("secp256k1", EcKey("secp256k1", message));
    foreign.emplace_back("P-256 with explicit parameters", EcKey("P-256", message, true));
    // The key size is read as a variadic size_t, so a plain int literal would have the wrong type
    // here.
    foreign.emplace_back("RSA", MakeForeignKey(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", size_t{2048}),
                                               message, EVP_sha256()));
    for (const auto& [name, k] : foreign) {
        EXPECT_FALSE(IsP256PublicKey(k.spki)) << name;
        EXPECT_FALSE(VerifyEcdsaP256Sha256(k.spki, message, k.signature)) << name;
    }
}

TEST_F(EcdsaP256Test, AcceptsTheCompressedPointForm) {
    const ForeignKey compressed = EcKey("P-256", message, false, true);
    // A compressed point takes 33 bytes, a format byte and x, after 26 bytes of header; the full
    // point takes 65, which makes 91. This confirms that the compressed setting took effect.
    ASSERT_EQ(compressed.spki.size(), 59u);
    EXPECT_TRUE(IsP256PublicKey(compressed.spki));
    EXPECT_TRUE(VerifyEcdsaP256Sha256(compressed.spki, message, compressed.signature));
    EXPECT_FALSE(VerifyEcdsaP256Sha256(compressed.spki, message, signature));
}

TEST_F(EcdsaP256Test, RefusesMalformedKeys) {
    Bytes trailing = spki;
    trailing.push_back(0);
    Bytes offCurve = spki;
    offCurve.back() ^= 0x01;  // the point's y coordinate no longer matches x
    Bytes truncated(spki.begin(), spki.end() - 1);
    Bytes compressedTag = spki;
    // The uncompressed point fills the last 65 bytes, so this index is its leading format byte.
    compressedTag[spki.size() - 65] = 0x05;  // not a valid point format
    const Bytes cases[] = {trailing, offCurve, truncated, compressedTag, {}, Bytes(91, 0)};
    for (const Bytes& bad : cases) {
        EXPECT_FALSE(IsP256PublicKey(bad));
        EXPECT_FALSE(VerifyEcdsaP256Sha256(bad, message, signature));
    }
}

TEST_F(EcdsaP256Test, PemExportIsTheDerKeyInBase64Lines) {
    const std::string pem = key.PublicKeyPem();
    ASSERT_EQ(pem.rfind("-----BEGIN PUBLIC KEY-----\n", 0), 0u);
    const std::string tail = "-----END PUBLIC KEY-----\n";
    ASSERT_EQ(pem.substr(pem.size() - tail.size()), tail);
    // The first line takes 27 characters including its line break. The body keeps its own line
    // breaks, hence the whitespace option when decoding.
    const std::string body = pem.substr(27, pem.size() - 27 - tail.size());
    EXPECT_EQ(Base64Decode(body, Base64Whitespace::Ignore), spki);
    EXPECT_EQ(Base64Decode(key.SignBase64(message)).has_value(), true);
}

}  // namespace
}  // namespace velmo::platform::crypto
