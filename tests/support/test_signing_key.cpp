/*
 * Makes throwaway P-256 keys with OpenSSL and signs with them. Each key has one owner: a move
 * leaves null behind, which DER export and signing refuse, and the PEM and base64 forms are built
 * on those two.
 */
#include "support/test_signing_key.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <utility>

#include "platform/crypto/base64.h"
#include "platform/crypto/crypto_error.h"

namespace velmo::platform::crypto {
namespace {

[[noreturn]] void Fail(const char* what) {
    // Empties OpenSSL's per-thread error queue, so that a failure here does not show up in a
    // later, unrelated call.
    ERR_clear_error();
    throw CryptoError(std::string("Test signing key: ") + what);
}

EVP_PKEY* Key(void* key) {
    return static_cast<EVP_PKEY*>(key);
}

}  // namespace

TestSigningKey TestSigningKey::Generate() {
    char curve[] = "P-256";
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve);
    if (key == nullptr) Fail("key generation failed");
    return TestSigningKey(key);
}

TestSigningKey::~TestSigningKey() {
    EVP_PKEY_free(Key(key));
}  // the library wipes the private scalar

TestSigningKey::TestSigningKey(TestSigningKey&& other) noexcept : key(std::exchange(other.key, nullptr)) {}

TestSigningKey& TestSigningKey::operator=(TestSigningKey&& other) noexcept {
    // Without this test a self-move would free the key it is about to keep.
    if (this != &other) {
        EVP_PKEY_free(Key(key));
        key = std::exchange(other.key, nullptr);
    }
    return *this;
}

std::vector<std::uint8_t> TestSigningKey::PublicKeyDer() const {
    if (key == nullptr) Fail("moved-from key");
    const int length = i2d_PUBKEY(Key(key), nullptr);
    if (length <= 0) Fail("public key encoding failed");
    std::vector<std::uint8_t> der(static_cast<std::size_t>(length));
    // i2d_PUBKEY moves the pointer it is given past what it wrote, so it gets a separate one; the
    // null call above only measures.
    unsigned char* cursor = der.data();
    if (i2d_PUBKEY(Key(key), &cursor) != length) Fail("public key encoding failed");
    return der;
}

std::string TestSigningKey::PublicKeyPem() const {
    const std::string body = Base64Encode(PublicKeyDer());
    std::string pem = "-----BEGIN PUBLIC KEY-----\n";
    // append stops at the end of the body, so the last line may be shorter: a 91-byte key gives
    // 124 characters, split 64 and 60.
    for (std::size_t i = 0; i < body.size(); i += 64) {
        pem.append(body, i, 64);
        pem.push_back('\n');
    }
    pem.append("-----END PUBLIC KEY-----\n");
    return pem;
}

std::vector<std::uint8_t> TestSigningKey::Sign(std::span<const std::uint8_t> message) const {
    if (key == nullptr) Fail("moved-from key");
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, EVP_sha256(), nullptr, Key(key)) != 1) {
        Fail("signing set-up failed");
    }
    // An empty span may carry a null pointer; this gives the library a valid address to go with
    // length 0.
    static const unsigned char empty = 0;
    const unsigned char* data = message.empty() ? &empty : message.data();
    // The first call gives only an upper bound, since DER-encoded ECDSA signatures vary in length;
    // the second sets the true length, and the resize trims to it.
    std::size_t length = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &length, data, message.size()) != 1) Fail("signing failed");
    std::vector<std::uint8_t> signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, data, message.size()) != 1)
        Fail("signing failed");
    signature.resize(length);
    return signature;
}

std::string TestSigningKey::SignBase64(std::span<const std::uint8_t> message) const {
    return Base64Encode(Sign(message));
}

}  // namespace velmo::platform::crypto
