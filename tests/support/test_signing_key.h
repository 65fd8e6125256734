#pragma once
// A P-256 signing key for the local test backend and for tests, which have to sign dice records the
// way the real backend does. The game itself only ever verifies; nothing in the app signs. Each key is
// made fresh from the CSPRNG and lives only in memory.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmo::platform::crypto {

class TestSigningKey {
public:
    // A new random P-256 key pair. Raises CryptoError when the library fails.
    static TestSigningKey Generate();

    ~TestSigningKey();
    TestSigningKey(TestSigningKey&& other) noexcept;
    TestSigningKey& operator=(TestSigningKey&& other) noexcept;
    TestSigningKey(const TestSigningKey&) = delete;
    TestSigningKey& operator=(const TestSigningKey&) = delete;

    // The public key's subject-public-key-info, DER.
    std::vector<std::uint8_t> PublicKeyDer() const;
    // The same as "-----BEGIN PUBLIC KEY-----" PEM text with 64-character lines.
    std::string PublicKeyPem() const;
    // DER-encoded ECDSA signature over SHA-256(message).
    std::vector<std::uint8_t> Sign(std::span<const std::uint8_t> message) const;
    // Sign, as standard base64.
    std::string SignBase64(std::span<const std::uint8_t> message) const;

private:
    explicit TestSigningKey(void* key) : key(key) {}
    void* key = nullptr;  // EVP_PKEY, kept opaque so this header needs no OpenSSL include
};

}  // namespace velmo::platform::crypto
