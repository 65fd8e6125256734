#include "platform/crypto/ecdsa_p256.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <algorithm>
#include <array>
#include <memory>

namespace velmo::platform::crypto {
namespace {

// DER has exactly one encoding of a P-256 subject-public-key-info: SEQUENCE { SEQUENCE {
// id-ecPublicKey, prime256v1 }, BIT STRING (no unused bits) { point } }. Only the point differs,
// 65 bytes uncompressed (04 x y) or 33 compressed (02/03 x). Matching these prefixes is therefore the
// whole structural check, and it refuses other curves, other algorithms and explicit parameters
// before anything is decoded. (The library's generic key decoder is also several times slower than
// the signature check itself.)
constexpr std::array<std::uint8_t, 26> kUncompressedPrefix = {
    0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
    0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};
constexpr std::array<std::uint8_t, 26> kCompressedPrefix = {
    0x30, 0x39, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
    0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x22, 0x00};

struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Failed checks leave entries on OpenSSL's per-thread error queue; nothing of ours reads it, but a
// later, unrelated caller might, so every answer leaves it empty.
struct ErrorQueueGuard {
    ~ErrorQueueGuard() { ERR_clear_error(); }
};

bool HasPrefix(std::span<const std::uint8_t> bytes, const std::array<std::uint8_t, 26>& prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The point of a P-256 key, or an empty span.
std::span<const std::uint8_t> PointOf(std::span<const std::uint8_t> spkiDer) {
    if (spkiDer.size() == 26 + 65 && HasPrefix(spkiDer, kUncompressedPrefix) && spkiDer[26] == 0x04) {
        return spkiDer.subspan(26);
    }
    if (spkiDer.size() == 26 + 33 && HasPrefix(spkiDer, kCompressedPrefix) &&
        (spkiDer[26] == 0x02 || spkiDer[26] == 0x03)) {
        return spkiDer.subspan(26);
    }
    return {};
}

// Builds the key from its point; the library refuses a point that is not on the curve.
PkeyPtr ParseP256(std::span<const std::uint8_t> spkiDer) {
    const auto point = PointOf(spkiDer);
    if (point.empty()) return nullptr;
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
    char group[] = "prime256v1";
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
        OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<std::uint8_t*>(point.data()),
                                          point.size()),
        OSSL_PARAM_construct_end(),
    };
    EVP_PKEY* key = nullptr;
    if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) != 1) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return PkeyPtr(key);
}

}  // namespace

bool IsP256PublicKey(std::span<const std::uint8_t> spkiDer) {
    ErrorQueueGuard guard;
    return ParseP256(spkiDer) != nullptr;
}

bool VerifyEcdsaP256Sha256(std::span<const std::uint8_t> spkiDer, std::span<const std::uint8_t> message,
                           std::span<const std::uint8_t> derSignature) {
    ErrorQueueGuard guard;
    if (derSignature.empty()) return false;
    PkeyPtr key = ParseP256(spkiDer);
    if (!key) return false;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx) return false;
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, EVP_sha256(), nullptr, key.get()) != 1) return false;
    static const unsigned char empty = 0;
    const unsigned char* data = message.empty() ? &empty : message.data();
    // 1 is a valid signature; 0 a wrong one; negative a malformed one (the library also refuses
    // signatures that are not strict DER). Only 1 passes.
    return EVP_DigestVerify(ctx.get(), derSignature.data(), derSignature.size(), data, message.size()) == 1;
}

}  // namespace velmo::platform::crypto
