#pragma once
// ECDSA over NIST P-256 with SHA-256: verification against a subject-public-key-info key.

#include <cstdint>
#include <span>

namespace velmo::platform::crypto {

// True when `spkiDer` is exactly one DER subject-public-key-info whose algorithm is id-ecPublicKey
// with the named curve P-256 (prime256v1) and a valid curve point.
bool IsP256PublicKey(std::span<const std::uint8_t> spkiDer);

// True when `derSignature` (a DER sequence of r and s) is a valid ECDSA signature of SHA-256(message)
// under the P-256 key `spkiDer`. Keys of any other kind or curve, trailing bytes, explicit curve
// parameters and malformed signatures answer false. Never raises for bad input.
bool VerifyEcdsaP256Sha256(std::span<const std::uint8_t> spkiDer, std::span<const std::uint8_t> message,
                           std::span<const std::uint8_t> derSignature);

}  // namespace velmo::platform::crypto
