/*
 * Wraps OpenSSL's one-shot digest, HMAC and HKDF calls, turning a failed library call into a
 * CryptoError through Fail. Input spans pass through InputPointer, so empty input reaches OpenSSL
 * with a valid address. The one-shot HmacSha256 builds a temporary HmacSha256Key and computes
 * once. A longer-lived key object keeps one keyed context, which Compute rewinds for each message
 * until Release frees it.
 */
#include "platform/crypto/hashing.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/params.h>

#include <utility>

#include "common/errors.h"
#include "platform/crypto/crypto_error.h"

namespace velmo::platform::crypto {
namespace {

[[noreturn]] void Fail(const char* what) {
    // OpenSSL queues errors per thread; emptying the queue keeps this failure from being read as
    // the result of a later, unrelated call on the same thread.
    ERR_clear_error();
    throw CryptoError(std::string("Cryptography library failure: ") + what);
}

// OpenSSL takes non-const pointers for input buffers it does not change; a zero-length span may
// carry a null pointer, which some calls refuse, so empty input points at a static byte.
const unsigned char* InputPointer(std::span<const std::uint8_t> bytes) {
    static const unsigned char empty = 0;
    return bytes.empty() ? &empty : bytes.data();
}

}  // namespace

Sha256Digest Sha256(std::span<const std::uint8_t> data) {
    Sha256Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(InputPointer(data), data.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size()) {
        Fail("SHA-256");
    }
    return digest;
}

Sha256Digest Sha256(std::string_view text) {
    // An empty view may have a null data pointer; the span overload handles that, so no check is
    // needed here.
    return Sha256(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

Sha256Digest HmacSha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) {
    HmacSha256Key keyed(key);
    return keyed.Compute(message);
}

void HkdfSha256(std::span<const std::uint8_t> salt, std::span<const std::uint8_t> inputKeyMaterial,
                std::span<const std::uint8_t> info, std::span<std::uint8_t> output) {
    // HKDF numbers its 32-byte output blocks with a single byte starting at 1, so block 255 is the
    // last: 255 * 32 = 8160 bytes.
    if (output.empty() || output.size() > 255 * 32) {
        throw ArgumentOutOfRangeError("output", "HKDF-SHA256 yields 1 to 8160 bytes.");
    }
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, OSSL_KDF_NAME_HKDF, nullptr);
    if (kdf == nullptr) Fail("HKDF fetch");
    EVP_KDF_CTX* ctx = EVP_KDF_CTX_new(kdf);
    // The context holds its own reference to the algorithm, so ours can go before the null check
    // and no later path has to free it.
    EVP_KDF_free(kdf);
    if (ctx == nullptr) Fail("HKDF context");

    // A mutable array because the parameter constructor takes a non-const char pointer; the length
    // 0 passed with it makes OpenSSL measure the string itself.
    char digestName[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY,
                                          const_cast<unsigned char*>(InputPointer(inputKeyMaterial)),
                                          inputKeyMaterial.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<unsigned char*>(InputPointer(salt)),
                                          salt.size()),
        OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<unsigned char*>(InputPointer(info)),
                                          info.size()),
        OSSL_PARAM_construct_end(),
    };
    const int ok = EVP_KDF_derive(ctx, output.data(), output.size(), params);
    EVP_KDF_CTX_free(ctx);  // wipes the context's copy of the key material
    // Checked only after the context is freed, so a failed derivation throws without leaking it.
    if (ok != 1) Fail("HKDF derive");
}

// Owns the OpenSSL context and keeps its type out of the header.
struct HmacSha256Key::State {
    EVP_MAC_CTX* ctx = nullptr;
};

HmacSha256Key::HmacSha256Key(std::span<const std::uint8_t> key) {
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (mac == nullptr) Fail("HMAC fetch");
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    EVP_MAC_free(mac);
    if (ctx == nullptr) Fail("HMAC context");
    char digestName[] = "SHA256";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digestName, 0),
        OSSL_PARAM_construct_end(),
    };
    // The key pointer must not be null even for an empty key: to EVP_MAC_init null means "keep the
    // present key", and a new context has none.
    if (EVP_MAC_init(ctx, InputPointer(key), key.size(), params) != 1) {
        EVP_MAC_CTX_free(ctx);
        Fail("HMAC key");
    }
    state = new State{ctx};
}

HmacSha256Key::~HmacSha256Key() {
    Release();
}

// The source is left with a null state, so its destructor frees nothing and its Compute throws.
HmacSha256Key::HmacSha256Key(HmacSha256Key&& other) noexcept : state(std::exchange(other.state, nullptr)) {}

HmacSha256Key& HmacSha256Key::operator=(HmacSha256Key&& other) noexcept {
    if (this != &other) {
        // The key held so far is freed before the other's is taken over; the self-assignment test
        // above keeps this from destroying the very state being moved.
        Release();
        state = std::exchange(other.state, nullptr);
    }
    return *this;
}

void HmacSha256Key::Release() noexcept {
    if (state == nullptr) return;
    EVP_MAC_CTX_free(state->ctx);
    delete state;
    state = nullptr;
}

// Each call rewinds and feeds the one shared context, so calls on the same object must not overlap
// between threads.
Sha256Digest HmacSha256Key::Compute(std::span<const std::uint8_t> message) {
    if (state == nullptr) throw InvalidOperationError("The HMAC key was released.");
    // A null key re-initialises the context with the key it already holds.
    if (EVP_MAC_init(state->ctx, nullptr, 0, nullptr) != 1) Fail("HMAC init");
    if (EVP_MAC_update(state->ctx, InputPointer(message), message.size()) != 1) Fail("HMAC update");
    Sha256Digest digest{};
    std::size_t length = 0;
    if (EVP_MAC_final(state->ctx, digest.data(), &length, digest.size()) != 1 || length != digest.size()) {
        Fail("HMAC final");
    }
    return digest;
}

}  // namespace velmo::platform::crypto
