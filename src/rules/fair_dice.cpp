/*
 * Checks the signed records of a match in stages and replays its dice from the revealed seed.
 * VerifyFinished calls VerifyStart, which calls VerifyCommitment, so a finished match passes only
 * if all three signatures hold under one key. The payload builders turn a proof into
 * length-prefixed bytes, which Verify tests against a signature after matching the key's id. Once
 * the seed matches the commitment, CreateStream derives the dice stream from the seed and the
 * start payload, and the rolls must agree with it die by die, down to the final byte offset.
 */
#include "rules/fair_dice.h"

#include <algorithm>
#include <array>
#include <vector>

#include "common/errors.h"
#include "common/hex.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/crypto_error.h"
#include "platform/crypto/ecdsa_p256.h"
#include "platform/crypto/hashing.h"
#include "platform/crypto/secure_memory.h"
#include "platform/crypto/secure_random.h"
#include "rules/game_state.h"

namespace velmo {
namespace {

namespace crypto = platform::crypto;

constexpr std::string_view kRngVersion = "velmo-rng-1";
// Follows the rules engine: when that version changes, proofs carrying the old one no longer pass
// VerifyCommitment.
constexpr std::string_view kRulesVersion = GameState::RulesetVersion;
constexpr std::string_view kStreamInfo = "velmo-dice-stream-v1";
constexpr std::string_view kPemBegin = "-----BEGIN PUBLIC KEY-----";
constexpr std::string_view kPemEnd = "-----END PUBLIC KEY-----";

std::span<const std::uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The length prefix keeps field borders unambiguous: "ab", "c" and "a", "bc" encode differently
// although their joined text is the same. "start" becomes 0, 0, 0, 5 and then its five bytes.
void AppendEncoded(FairDice::Bytes& out, std::string_view value) {
    const auto length = static_cast<std::uint32_t>(value.size());
    // The cast drops the high bits of a size above 32 bits, so a mismatch here shows that the
    // length does not fit the prefix.
    if (value.size() != length) throw ArgumentError("A payload text is longer than 4 GiB.", "values");
    out.push_back(static_cast<std::uint8_t>(length >> 24));
    out.push_back(static_cast<std::uint8_t>(length >> 16));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(static_cast<std::uint8_t>(length));
    out.insert(out.end(), value.begin(), value.end());
}

bool IsTrimmedSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Plain replacement of every occurrence by nothing, scanning the original text once (a marker that
// only forms where two pieces meet after a removal stays).
std::string RemoveAll(std::string_view text, std::string_view marker) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t from = 0;;) {
        const auto at = text.find(marker, from);
        out.append(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
        if (at == std::string_view::npos) return out;
        from = at + marker.size();
    }
}

// The DER bytes of a PEM public key: both marker texts removed wherever they stand, white space
// trimmed at both ends, the rest decoded as base64 with line breaks and spaces inside ignored. So a
// one-line PEM or a bare base64 body read as well as the usual block. None when the text is too long
// or what is left is not base64; whether the bytes are a key at all is the crypto library's check.
std::optional<FairDice::Bytes> PemToDer(std::string_view pem) {
    if (pem.empty() || pem.size() > FairDice::MaxPemLength) return std::nullopt;
    const std::string text = RemoveAll(RemoveAll(pem, kPemBegin), kPemEnd);
    std::string_view body = text;
    while (!body.empty() && IsTrimmedSpace(body.front())) body.remove_prefix(1);
    while (!body.empty() && IsTrimmedSpace(body.back())) body.remove_suffix(1);
    return crypto::Base64Decode(body, crypto::Base64Whitespace::Ignore);
}

// Sixteen hex digits are the first 8 bytes of the digest. The hash covers the decoded bytes, so
// the same key with different line breaks in its PEM keeps its id.
std::string KeyIdOf(std::span<const std::uint8_t> der) {
    const auto digest = crypto::Sha256(der);
    return FairDice::Hex(digest).substr(0, 16);
}

}  // namespace

std::string FairDice::NewNonce() {
    std::array<std::uint8_t, 32> nonce{};
    crypto::FillRandom(nonce);
    std::string text = crypto::Base64Encode(nonce);
    crypto::SecureCleanse(nonce);
    return text;
}

FairDice::Bytes FairDice::Encode(std::initializer_list<std::string_view> values) {
    Bytes out;
    for (std::string_view value : values) AppendEncoded(out, value);
    return out;
}

FairDice::Bytes FairDice::Encode(std::span<const std::string> values) {
    Bytes out;
    for (const std::string& value : values) AppendEncoded(out, value);
    return out;
}

// The seed goes in as hex text, 64 characters for 32 bytes, so the hashed value is four
// length-prefixed texts. Because the match id is one of them, the same seed gives a different
// commitment in another match.
std::string FairDice::ComputeCommitment(const RandomProof& proof, std::span<const std::uint8_t> seed) {
    const Bytes value = Encode({proof.RngVersion, proof.MatchId, proof.RulesVersion, Hex(seed)});
    return Hex(crypto::Sha256(value));
}

// The leading word names the record type, so a signature over one kind of record cannot pass for
// another. The field order is part of the signed bytes and must not change.
FairDice::Bytes FairDice::CommitmentPayload(const RandomProof& proof) {
    return Encode({"commitment", proof.RngVersion, proof.MatchId, proof.RulesVersion, proof.WhiteId,
                   proof.BlackId, proof.Commitment, proof.SigningKeyId});
}

FairDice::Bytes FairDice::StartPayload(const RandomProof& proof) {
    return Encode({"start", proof.RngVersion, proof.MatchId, proof.RulesVersion, proof.WhiteId, proof.BlackId,
                   proof.Commitment, proof.WhiteNonce, proof.BlackNonce});
}

// The whole start payload is nested as one base64 text, which ties the final signature to the same
// players, commitment and nonces. An absent winner becomes the empty text, distinct from "0" for a
// winner of 0.
FairDice::Bytes FairDice::FinalPayload(const RandomProof& proof) {
    const std::string start = crypto::Base64Encode(StartPayload(proof));
    const std::string winner = proof.Winner ? std::to_string(*proof.Winner) : std::string();
    const std::string offset = std::to_string(proof.FinalRngByteOffset);
    return Encode({"final", start, proof.Status, proof.FinishReason.value_or(std::string()), winner, offset,
                   proof.RevealedSeed});
}

DiceStream FairDice::CreateStream(const RandomProof& proof, std::span<const std::uint8_t> seed) {
    // Checked before hashing, since malformed nonces would hash just as well and silently give
    // other dice.
    if (seed.size() != 32 || !ValidNonce(proof.WhiteNonce) || !ValidNonce(proof.BlackNonce)) {
        throw ArgumentError("A 32-byte seed and two canonical nonces are required.");
    }
    // HKDF-SHA256 with the start payload's hash as salt: the stream depends on the seed and on both
    // players' nonces, so neither side alone could have chosen the dice.
    const auto salt = crypto::Sha256(StartPayload(proof));
    std::array<std::uint8_t, 32> streamKey{};
    crypto::HkdfSha256(salt, seed, AsBytes(kStreamInfo), streamKey);
    return DiceStream(streamKey);  // wipes streamKey
}

bool FairDice::Verify(std::string_view pem, std::string_view keyId, std::span<const std::uint8_t> payload,
                      std::string_view signature) {
    try {
        if (pem.empty() || pem.size() > MaxPemLength) return false;
        if (signature.empty() || signature.size() > MaxSignatureLength) return false;
        const auto der = PemToDer(pem);
        if (!der) return false;
        // The pin comes before the signature test: a signature that is valid under some other key
        // must not count, so the supplied PEM has to hash to the expected id.
        if (!FixedEquals(KeyIdOf(*der), keyId)) return false;
        const auto signatureDer = crypto::Base64Decode(signature);
        if (!signatureDer) return false;
        return crypto::VerifyEcdsaP256Sha256(*der, payload, *signatureDer);
    } catch (const crypto::CryptoError&) {
        return false;
    } catch (const ArgumentError&) {
        return false;
    }
}

bool FairDice::VerifyCommitment(const RandomProof& proof, std::string_view publicKeyPem) {
    // Both versions are compared with this build's constants, so a proof made under other rules
    // fails even if its signature is good.
    if (proof.RngVersion != kRngVersion || proof.RulesVersion != kRulesVersion) return false;
    if (!CanonicalId(proof.MatchId) || !CanonicalId(proof.WhiteId) || !CanonicalId(proof.BlackId))
        return false;
    if (proof.WhiteId == proof.BlackId) return false;
    if (!LowerHex(proof.Commitment, 64) || !LowerHex(proof.SigningKeyId, 16)) return false;
    return Verify(publicKeyPem, proof.SigningKeyId, CommitmentPayload(proof), proof.CommitmentSignature);
}

bool FairDice::VerifyStart(const RandomProof& proof, std::string_view publicKeyPem) {
    // The nonces are not part of the commitment payload, so VerifyCommitment says nothing about
    // them and they need their own check here.
    if (!ValidNonce(proof.WhiteNonce) || !ValidNonce(proof.BlackNonce)) return false;
    if (!VerifyCommitment(proof, publicKeyPem)) return false;
    return Verify(publicKeyPem, proof.SigningKeyId, StartPayload(proof), proof.StartSignature);
}

bool FairDice::VerifyFinished(const RandomProof& proof, std::string_view publicKeyPem,
                              std::span<const std::vector<int>> rolls) {
    try {
        if (proof.Status != "finished" && proof.Status != "void") return false;
        // Unhex takes digits of either case, while this test admits only the lower-case text. The
        // finish reason must be present because FinalPayload would otherwise write it as empty.
        if (!LowerHex(proof.RevealedSeed, 64) || !proof.FinishReason) return false;
        if (!VerifyStart(proof, publicKeyPem)) return false;
        if (proof.FinalRngByteOffset < 0) return false;

        Bytes seed = Unhex(proof.RevealedSeed);
        if (seed.size() != 32 || !FixedEquals(ComputeCommitment(proof, seed), proof.Commitment)) {
            crypto::SecureCleanse(seed);
            return false;
        }
        // The final signature covers the status, finish reason, winner and byte offset, which the
        // two earlier signatures do not.
        if (!Verify(publicKeyPem, proof.SigningKeyId, FinalPayload(proof), proof.FinalSignature)) {
            crypto::SecureCleanse(seed);
            return false;
        }
        DiceStream stream = CreateStream(proof, seed);
        // The stream has its own derived key by now, so the seed can be wiped before the replay,
        // and the early returns in the loop need no wipe of it.
        crypto::SecureCleanse(seed);
        for (const std::vector<int>& roll : rolls) {
            if (roll.size() != 2) return false;
            // The order within a roll matters: a recorded 3, 5 fails against a stream that gives
            // 5, 3.
            if (stream.NextDie() != roll[0]) return false;
            if (stream.NextDie() != roll[1]) return false;
        }
        // The equality catches rolls left off the end of the list. Skipped bytes count too: one
        // roll that meets a single skipped byte ends at offset 3, not 2.
        return stream.ByteOffset() == proof.FinalRngByteOffset;  // the stream disposes itself
    } catch (const HexFormatError&) {
        return false;
    } catch (const crypto::CryptoError&) {
        return false;
    } catch (const ArgumentError&) {
        return false;
    }
}

std::optional<std::string> FairDice::PublicKeyId(std::string_view pem) {
    const auto der = PemToDer(pem);
    if (!der) return std::nullopt;
    return KeyIdOf(*der);
}

bool FairDice::IsP256PublicKey(std::string_view pem) {
    const auto der = PemToDer(pem);
    return der && crypto::IsP256PublicKey(*der);
}

FairDice::Bytes FairDice::Hash(std::span<const std::uint8_t> bytes) {
    const auto digest = crypto::Sha256(bytes);
    return Bytes(digest.begin(), digest.end());
}

std::string FairDice::Hex(std::span<const std::uint8_t> bytes) {
    return ToHex(bytes);
}

FairDice::Bytes FairDice::Unhex(std::string_view text) {
    if (text.size() % 2 != 0) throw HexFormatError("Odd hex length.");
    auto digit = [](char c) -> int {
        const int value = HexValue(c);
        if (value < 0) throw HexFormatError("Invalid hex digit.");
        return value;
    };
    Bytes out(text.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The first digit of a pair is the high half: "a7" gives 10 << 4 | 7 = 167.
        out[i] = static_cast<std::uint8_t>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
    }
    return out;
}

bool FairDice::ValidNonce(std::string_view nonce) {
    // The strict decoder accepts only the canonical text of the bytes, so decoding to 32 bytes is the
    // same test as decoding and encoding back to the identical text.
    const auto bytes = crypto::Base64Decode(nonce);
    return bytes && bytes->size() == 32;
}

bool FairDice::CanonicalId(std::string_view value) {
    // The lower-case 8-4-4-4-12 form is the only text that parses and gives itself back.
    if (value.size() != 36) return false;
    // Turns true at the first hex digit other than 0, so the all-zero id is refused although its
    // form is right.
    bool nonZero = false;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
        } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
            nonZero = nonZero || c != '0';
        } else {
            return false;
        }
    }
    return nonZero;
}

bool FairDice::LowerHex(std::string_view value, std::size_t length) {
    if (value.size() != length) return false;
    for (char c : value) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

bool FairDice::FixedEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Collecting the differences with OR lets the loop run to the end; stopping at the first
        // mismatch would show in the timing how long the matching prefix is.
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    }
    return diff == 0;
}

}  // namespace velmo
