#pragma once
// Verification of an online match's dice. The backend commits to a secret 32-byte seed and signs the
// commitment; both players add a nonce and the backend signs the start over both; at the end it
// reveals the seed and signs the final record. Every check here answers false for bad data and never
// raises for it; only programming errors and platform failures pass through.
//
// Payloads are the backend's wire formats, byte for byte: each text as its UTF-8 bytes preceded by
// their count as a 4-byte big-endian integer. Signatures are base64 DER ECDSA P-256 with SHA-256;
// keys are PEM subject-public-key-info texts pinned by their id (the first 16 hex digits of
// SHA-256 of the DER key).

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "rules/dice_stream.h"
#include "rules/random_proof.h"

namespace velmo {

// Raised by FairDice::Unhex for text that is not pairs of hex digits.
class HexFormatError : public std::runtime_error {
public:
    explicit HexFormatError(const std::string& message) : std::runtime_error(message) {}
};

class FairDice {
public:
    FairDice() = delete;

    using Bytes = std::vector<std::uint8_t>;

    static constexpr std::size_t MaxPemLength = 4096;
    static constexpr std::size_t MaxSignatureLength = 128;

    // 32 bytes from the CSPRNG as standard base64 (44 characters). Raises
    // platform::crypto::CryptoError when the random source fails.
    static std::string NewNonce();

    static bool VerifyCommitment(const RandomProof& proof, std::string_view publicKeyPem);
    static bool VerifyStart(const RandomProof& proof, std::string_view publicKeyPem);
    // `rolls` are the match's rolls in order, each expected to hold exactly two die values.
    static bool VerifyFinished(const RandomProof& proof, std::string_view publicKeyPem,
                               std::span<const std::vector<int>> rolls);

    // The id of a PEM key, or none when the text is empty, too long or not base64. The key itself is
    // not parsed here.
    static std::optional<std::string> PublicKeyId(std::string_view pem);
    // True when the text, read as a PEM key is read, gives an EC P-256 subject-public-key-info.
    static bool IsP256PublicKey(std::string_view pem);

    // Lower-case hex SHA-256 of the commitment value for this seed.
    static std::string ComputeCommitment(const RandomProof& proof, std::span<const std::uint8_t> seed);
    static Bytes CommitmentPayload(const RandomProof& proof);
    static Bytes StartPayload(const RandomProof& proof);
    // The final record; an absent FinishReason is written as the empty text (the check itself
    // refuses such a proof before it gets here).
    static Bytes FinalPayload(const RandomProof& proof);
    static Bytes Encode(std::initializer_list<std::string_view> values);
    static Bytes Encode(std::span<const std::string> values);
    // The dice of the match. Raises ArgumentError unless the seed has 32 bytes and both nonces are
    // valid.
    static DiceStream CreateStream(const RandomProof& proof, std::span<const std::uint8_t> seed);

    // Checks `signature` (base64 DER) over `payload` with the PEM key, which must have id `keyId` and
    // be an EC P-256 key.
    static bool Verify(std::string_view pem, std::string_view keyId, std::span<const std::uint8_t> payload,
                       std::string_view signature);

    static Bytes Hash(std::span<const std::uint8_t> bytes);
    static std::string Hex(std::span<const std::uint8_t> bytes);
    // Pairs of hex digits (either case) to bytes; raises HexFormatError "Odd hex length." for an odd
    // length and for a character that is not a hex digit.
    static Bytes Unhex(std::string_view text);
    // True when the text is canonical base64 of exactly 32 bytes.
    static bool ValidNonce(std::string_view nonce);
    // True when the text is a non-zero GUID written lower-case with hyphens (8-4-4-4-12).
    static bool CanonicalId(std::string_view value);
    // True when the text has exactly `length` characters, each 0-9 or a-f.
    static bool LowerHex(std::string_view value, std::size_t length);
    // Equality whose time depends only on the lengths, not on where the texts differ.
    static bool FixedEquals(std::string_view a, std::string_view b);
};

}  // namespace velmo
