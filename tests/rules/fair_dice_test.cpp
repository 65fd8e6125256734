#include "rules/fair_dice.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "platform/crypto/base64.h"
#include "platform/crypto/hashing.h"
#include "support/test_signing_key.h"

namespace velmo {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Rolls = std::vector<std::vector<int>>;
using platform::crypto::TestSigningKey;

Bytes Sequence(int first, int count) {
    Bytes out;
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(first + i));
    return out;
}

std::string HexOf(std::span<const std::uint8_t> bytes) {
    return FairDice::Hex(bytes);
}

// The fixed record whose values were computed independently of this code.
RandomProof ReferenceProof() {
    RandomProof proof;
    proof.MatchId = "3f2b8c1e-5a4d-4e6f-9b7a-1c2d3e4f5a6b";
    proof.WhiteId = "11111111-2222-4333-8444-555555555555";
    proof.BlackId = "aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee";
    proof.SigningKeyId = "0123456789abcdef";
    proof.WhiteNonce = platform::crypto::Base64Encode(Sequence(32, 32));
    proof.BlackNonce = platform::crypto::Base64Encode(Sequence(64, 32));
    proof.Commitment = FairDice::ComputeCommitment(proof, Sequence(0, 32));
    return proof;
}

TEST(FairDiceEncodingTest, LengthPrefixedTexts) {
    EXPECT_EQ(FairDice::Encode({"a", ""}), (Bytes{0, 0, 0, 1, 0x61, 0, 0, 0, 0}));
    EXPECT_EQ(FairDice::Encode({"\xd1\x91"}), (Bytes{0, 0, 0, 2, 0xd1, 0x91}));  // UTF-8 bytes are counted
    EXPECT_EQ(FairDice::Encode(std::initializer_list<std::string_view>{}), Bytes{});
    const std::string longText(300, 'x');
    const Bytes encoded = FairDice::Encode({longText});
    ASSERT_EQ(encoded.size(), 304u);
    EXPECT_EQ((Bytes(encoded.begin(), encoded.begin() + 4)), (Bytes{0, 0, 1, 0x2c}));
    const std::vector<std::string> list = {"a", ""};
    EXPECT_EQ(FairDice::Encode(list), FairDice::Encode({"a", ""}));
}

TEST(FairDiceEncodingTest, ReferenceCommitmentPayloadsAndDice) {
    RandomProof proof = ReferenceProof();
    EXPECT_EQ(proof.Commitment, "58b4cf378ca4a0b0387363ca1c188f3468e066101844716b134a84102ef21ca7");

    const Bytes commitmentPayload = FairDice::CommitmentPayload(proof);
    EXPECT_EQ(commitmentPayload.size(), 244u);
    EXPECT_EQ(HexOf(FairDice::Hash(commitmentPayload)),
              "34e77edfec3834e1c45af4a1164daf9a25b676c4f01db19f66e93497f71e9252");
    const Bytes startPayload = FairDice::StartPayload(proof);
    EXPECT_EQ(startPayload.size(), 315u);
    EXPECT_EQ(HexOf(FairDice::Hash(startPayload)),
              "14eca6aad5888fddd3a46ab244aca8c9909373dbc5ad4ba309a7ad179a799143");

    DiceStream stream = FairDice::CreateStream(proof, Sequence(0, 32));
    std::string dice;
    for (int i = 0; i < 400; ++i) dice.push_back(static_cast<char>('0' + stream.NextDie()));
    EXPECT_EQ(dice.substr(0, 40), "4414523234433424366431156163651422153554");
    EXPECT_EQ(HexOf(platform::crypto::Sha256(dice)),
              "5fee27e482a7efb8c8833e771f3a9590372e1592b59a6618ccb48a41caf1a230");
    EXPECT_EQ(stream.ByteOffset(), 412);  // twelve bytes above 251 were skipped

    proof.Status = "finished";
    proof.FinishReason = "bear_off";
    proof.Winner = 0;
    proof.FinalRngByteOffset = 40;
    proof.RevealedSeed = HexOf(Sequence(0, 32));
    EXPECT_EQ(HexOf(FairDice::Hash(FairDice::FinalPayload(proof))),
              "bc89584700f8d753b67d26a7c7399f7ddf7b7ff32ed15b407aafca836212f818");
    proof.Status = "void";
    proof.FinishReason = "";
    proof.Winner.reset();
    proof.FinalRngByteOffset = 0;
    EXPECT_EQ(HexOf(FairDice::Hash(FairDice::FinalPayload(proof))),
              "df890eb3d8ef2a78c3cd73f4a83fb9c147d10731f91d004f0e300780dd264adf");
}

TEST(FairDiceEncodingTest, StreamKeyIsHkdfOfSeedSaltedWithTheStartPayload) {
    const RandomProof proof = ReferenceProof();
    std::array<std::uint8_t, 32> key{};
    const auto salt = platform::crypto::Sha256(FairDice::StartPayload(proof));
    const std::string info = "velmo-dice-stream-v1";
    platform::crypto::HkdfSha256(salt, Sequence(0, 32), Bytes(info.begin(), info.end()), key);
    EXPECT_EQ(HexOf(key), "262c4983842bbcec93ca80da94e78ffe7a2c80526be7458eea7bdae2292f51e3");
    DiceStream fromKey(key);
    DiceStream fromProof = FairDice::CreateStream(proof, Sequence(0, 32));
    for (int i = 0; i < 100; ++i) ASSERT_EQ(fromKey.NextDie(), fromProof.NextDie());
}

TEST(FairDiceEncodingTest, CreateStreamNeedsASeedAndTwoNonces) {
    RandomProof proof = ReferenceProof();
    EXPECT_THROW(FairDice::CreateStream(proof, Sequence(0, 31)), ArgumentError);
    EXPECT_THROW(FairDice::CreateStream(proof, Sequence(0, 33)), ArgumentError);
    proof.BlackNonce.pop_back();
    try {
        FairDice::CreateStream(proof, Sequence(0, 32));
        FAIL() << "expected an argument error";
    } catch (const ArgumentError& error) {
        EXPECT_STREQ(error.what(), "A 32-byte seed and two canonical nonces are required.");
        EXPECT_EQ(error.ParamName(), "");  // about the seed and the nonces together: no one parameter
    }
}

// A whole match signed by a fresh backend key: commitment, start over both nonces, a run of rolls
// from the stream and the final reveal.
class SignedMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        pem = key.PublicKeyPem();
        proof.MatchId = "6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a51";
        proof.WhiteId = "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d";
        proof.BlackId = "f0e1d2c3-b4a5-4968-8776-5a4b3c2d1e0f";
        proof.SigningKeyId = *FairDice::PublicKeyId(pem);
        proof.Commitment = FairDice::ComputeCommitment(proof, seed);
        proof.CommitmentSignature = key.SignBase64(FairDice::CommitmentPayload(proof));
        proof.WhiteNonce = FairDice::NewNonce();
        proof.BlackNonce = FairDice::NewNonce();
        proof.StartSignature = key.SignBase64(FairDice::StartPayload(proof));
        DiceStream stream = FairDice::CreateStream(proof, seed);
        for (int i = 0; i < 60; ++i) {
            const int first = stream.NextDie();
            rolls.push_back({first, stream.NextDie()});
        }
        proof.Status = "finished";
        proof.FinishReason = "bear_off";
        proof.Winner = 1;
        proof.RevealedSeed = FairDice::Hex(seed);
        proof.FinalRngByteOffset = stream.ByteOffset();
        SignFinal(proof);
    }

    void SignFinal(RandomProof& p) const { p.FinalSignature = key.SignBase64(FairDice::FinalPayload(p)); }

    TestSigningKey key = TestSigningKey::Generate();
    std::string pem;
    Bytes seed = Sequence(200, 32);
    RandomProof proof;
    Rolls rolls;
};

TEST_F(SignedMatchTest, VerifiesEndToEnd) {
    EXPECT_TRUE(FairDice::VerifyCommitment(proof, pem));
    EXPECT_TRUE(FairDice::VerifyStart(proof, pem));
    EXPECT_TRUE(FairDice::VerifyFinished(proof, pem, rolls));
}

TEST_F(SignedMatchTest, VoidMatchWithoutWinnerSignsAnEmptyWinner) {
    proof.Status = "void";
    proof.Winner.reset();
    SignFinal(proof);
    EXPECT_TRUE(FairDice::VerifyFinished(proof, pem, rolls));
    // The same signature does not cover a winner of 1: that field would read "1".
    proof.Winner = 1;
    EXPECT_FALSE(FairDice::VerifyFinished(proof, pem, rolls));
    const Bytes payload = FairDice::FinalPayload(proof);
    const Bytes tail = FairDice::Encode({"1", std::to_string(proof.FinalRngByteOffset), proof.RevealedSeed});
    ASSERT_GT(payload.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), payload.end() - tail.size()));
}

TEST_F(SignedMatchTest, VerificationIsPureOverTheRecord) {
    const RandomProof before = proof;
    ASSERT_TRUE(FairDice::VerifyFinished(proof, pem, rolls));
    EXPECT_EQ(FairDice::CommitmentPayload(proof), FairDice::CommitmentPayload(before));
    EXPECT_EQ(proof.FinalSignature, before.FinalSignature);
    EXPECT_TRUE(FairDice::VerifyFinished(proof, pem, rolls));
}

// Every field, roll and key change that a cheating backend, a man in the middle or a corrupt record
// could bring. `stage` is the first check that must fail: 0 commitment, 1 start, 2 final.
struct Tamper {
    const char* name;
    int stage;
    std::function<void(RandomProof&, Rolls&)> apply;
};

std::string FlipHexDigit(std::string text, std::size_t at) {
    text[at] = text[at] == '0' ? '1' : '0';
    return text;
}

TEST_F(SignedMatchTest, EveryTamperedFieldFails) {
    const std::string otherSignature = key.SignBase64(FairDice::Encode({"something else"}));
    const std::string otherNonce = FairDice::NewNonce();
    const TestSigningKey otherKey = TestSigningKey::Generate();
    const std::string otherKeyId = *FairDice::PublicKeyId(otherKey.PublicKeyPem());
    const std::vector<Tamper> cases = {
        {"match id", 0, [](RandomProof& p, Rolls&) { p.MatchId = "6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a52"; }},
        {"white id", 0, [](RandomProof& p, Rolls&) { p.WhiteId = "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3e"; }},
        {"black id", 0, [](RandomProof& p, Rolls&) { p.BlackId = "f0e1d2c3-b4a5-4968-8776-5a4b3c2d1e00"; }},
        {"seats swapped", 0, [](RandomProof& p, Rolls&) { std::swap(p.WhiteId, p.BlackId); }},
        {"same player twice", 0, [](RandomProof& p, Rolls&) { p.BlackId = p.WhiteId; }},
        {"upper-case match id", 0,
         [](RandomProof& p, Rolls&) { p.MatchId = "6C1A9F0E-2B7D-4C3E-8F5A-0D9E8C7B6A51"; }},
        {"braced white id", 0, [](RandomProof& p, Rolls&) { p.WhiteId = "{" + p.WhiteId + "}"; }},
        {"zero black id", 0,
         [](RandomProof& p, Rolls&) { p.BlackId = "00000000-0000-0000-0000-000000000000"; }},
        {"rules version", 0, [](RandomProof& p, Rolls&) { p.RulesVersion = "1.1"; }},
        {"rng version", 0, [](RandomProof& p, Rolls&) { p.RngVersion = "velmo-rng-2"; }},
        {"commitment digit", 0,
         [](RandomProof& p, Rolls&) { p.Commitment = FlipHexDigit(p.Commitment, 10); }},
        {"upper-case commitment", 0,
         [](RandomProof& p, Rolls&) {
             for (char& c : p.Commitment) c = static_cast<char>(std::toupper(c));
         }},
        {"short commitment", 0, [](RandomProof& p, Rolls&) { p.Commitment.pop_back(); }},
        {"commitment signature", 0, [&](RandomProof& p, Rolls&) { p.CommitmentSignature = otherSignature; }},
        {"empty commitment signature", 0, [](RandomProof& p, Rolls&) { p.CommitmentSignature.clear(); }},
        {"key id of another key", 0, [&](RandomProof& p, Rolls&) { p.SigningKeyId = otherKeyId; }},
        {"key id not hex", 0, [](RandomProof& p, Rolls&) { p.SigningKeyId[0] = 'g'; }},
        {"white nonce", 1, [&](RandomProof& p, Rolls&) { p.WhiteNonce = otherNonce; }},
        {"black nonce", 1, [&](RandomProof& p, Rolls&) { p.BlackNonce = otherNonce; }},
        {"nonces swapped", 1, [](RandomProof& p, Rolls&) { std::swap(p.WhiteNonce, p.BlackNonce); }},
        {"nonce without padding", 1, [](RandomProof& p, Rolls&) { p.WhiteNonce.pop_back(); }},
        {"nonce with line break", 1, [](RandomProof& p, Rolls&) { p.BlackNonce += "\n"; }},
        {"start signature", 1, [&](RandomProof& p, Rolls&) { p.StartSignature = otherSignature; }},
        {"start signature reused from commitment", 1,
         [](RandomProof& p, Rolls&) { p.StartSignature = p.CommitmentSignature; }},
        {"status active", 2, [](RandomProof& p, Rolls&) { p.Status = "active"; }},
        {"status void", 2, [](RandomProof& p, Rolls&) { p.Status = "void"; }},
        {"finish reason changed", 2, [](RandomProof& p, Rolls&) { p.FinishReason = "resign"; }},
        {"finish reason absent", 2, [](RandomProof& p, Rolls&) { p.FinishReason.reset(); }},
        {"winner changed", 2, [](RandomProof& p, Rolls&) { p.Winner = 0; }},
        {"winner absent", 2, [](RandomProof& p, Rolls&) { p.Winner.reset(); }},
        {"byte offset one more", 2, [](RandomProof& p, Rolls&) { p.FinalRngByteOffset += 1; }},
        {"byte offset negative", 2, [](RandomProof& p, Rolls&) { p.FinalRngByteOffset = -1; }},
        {"revealed seed digit", 2,
         [](RandomProof& p, Rolls&) { p.RevealedSeed = FlipHexDigit(p.RevealedSeed, 63); }},
        {"revealed seed upper-case", 2,
         [](RandomProof& p, Rolls&) {
             for (char& c : p.RevealedSeed) c = static_cast<char>(std::toupper(c));
         }},
        {"revealed seed short", 2, [](RandomProof& p, Rolls&) { p.RevealedSeed.resize(62); }},
        {"final signature", 2, [&](RandomProof& p, Rolls&) { p.FinalSignature = otherSignature; }},
        {"final signature reused from start", 2,
         [](RandomProof& p, Rolls&) { p.FinalSignature = p.StartSignature; }},
        {"one roll too many", 2,
         [](RandomProof&, Rolls& r) {
             r.push_back({1, 1});
         }},
        {"one roll too few", 2, [](RandomProof&, Rolls& r) { r.pop_back(); }},
        {"no rolls", 2, [](RandomProof&, Rolls& r) { r.clear(); }},
        {"a die changed", 2, [](RandomProof&, Rolls& r) { r[17][1] = r[17][1] % 6 + 1; }},
        {"dice of a roll swapped", 2,
         [](RandomProof&, Rolls& r) {
             for (auto& roll : r) {
                 if (roll[0] != roll[1]) {
                     std::swap(roll[0], roll[1]);
                     break;
                 }
             }
         }},
        {"a roll of three dice", 2, [](RandomProof&, Rolls& r) { r[3].push_back(2); }},
        {"a roll of one die", 2, [](RandomProof&, Rolls& r) { r[5].pop_back(); }},
    };
    for (const Tamper& c : cases) {
        RandomProof p = proof;
        Rolls r = rolls;
        c.apply(p, r);
        bool commitment = true;
        bool start = true;
        bool finished = true;
        ASSERT_NO_THROW({
            commitment = FairDice::VerifyCommitment(p, pem);
            start = FairDice::VerifyStart(p, pem);
            finished = FairDice::VerifyFinished(p, pem, r);
        }) << c.name;
        EXPECT_EQ(commitment, c.stage > 0) << c.name;
        EXPECT_EQ(start, c.stage > 1) << c.name;
        EXPECT_FALSE(finished) << c.name;
    }
}

TEST_F(SignedMatchTest, SeedThatDoesNotMatchTheCommitmentFailsEvenWhenSigned) {
    // A backend that signs a final record over a seed it never committed to.
    RandomProof p = proof;
    const Bytes otherSeed = Sequence(1, 32);
    p.RevealedSeed = FairDice::Hex(otherSeed);
    SignFinal(p);
    Rolls otherRolls;
    DiceStream stream = FairDice::CreateStream(p, otherSeed);
    for (std::size_t i = 0; i < rolls.size(); ++i) {
        const int first = stream.NextDie();
        otherRolls.push_back({first, stream.NextDie()});
    }
    p.FinalRngByteOffset = stream.ByteOffset();
    SignFinal(p);
    EXPECT_FALSE(FairDice::VerifyFinished(p, pem, otherRolls));
}

TEST_F(SignedMatchTest, MalformedKeysAndSignaturesAnswerFalse) {
    const Bytes payload = FairDice::CommitmentPayload(proof);
    const std::string& signature = proof.CommitmentSignature;
    const std::string& id = proof.SigningKeyId;
    std::string crlf;
    for (char c : pem) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    const std::string body = pem.substr(27, pem.size() - 27 - 25);
    std::string paddedTo4096 = pem + std::string(4096 - pem.size(), ' ');
    std::string paddedTo4097 = paddedTo4096 + " ";
    const TestSigningKey otherKey = TestSigningKey::Generate();
    std::string privateMarkers = pem;
    privateMarkers.replace(0, 26, "-----BEGIN PRIVATE KEY-----");

    struct Case {
        const char* name;
        std::string pem;
        std::string keyId;
        std::string signature;
        bool valid;
    };
    const std::vector<Case> cases = {
        {"as issued", pem, id, signature, true},
        {"CRLF line ends", crlf, id, signature, true},
        {"bare base64 body", body, id, signature, true},
        {"padded to 4096", paddedTo4096, id, signature, true},
        {"padded to 4097", paddedTo4097, id, signature, false},
        {"empty key", "", id, signature, false},
        {"not base64", "-----BEGIN PUBLIC KEY-----\n@@@@\n-----END PUBLIC KEY-----\n", id, signature, false},
        {"private key markers", privateMarkers, id, signature, false},
        {"truncated body", pem.substr(0, 60) + "\n-----END PUBLIC KEY-----\n", id, signature, false},
        {"another key with its own id", otherKey.PublicKeyPem(),
         *FairDice::PublicKeyId(otherKey.PublicKeyPem()), signature, false},
        {"another key under this id", otherKey.PublicKeyPem(), id, signature, false},
        {"upper-case id", pem, "ABCDEF0123456789", signature, false},
        {"empty id", pem, "", signature, false},
        {"empty signature", pem, id, "", false},
        {"129-character signature", pem, id, std::string(128, 'A') + "=", false},
        {"signature not base64", pem, id, "!!!!", false},
        {"signature with line break", pem, id, signature + "\n", false},
        {"signature of garbage", pem, id, "AAAAAAAAAAAAAAAAAAAAAAAA", false},
        {"signature of another payload", pem, id, proof.StartSignature, false},
    };
    for (const Case& c : cases) {
        bool answer = !c.valid;
        ASSERT_NO_THROW(answer = FairDice::Verify(c.pem, c.keyId, payload, c.signature)) << c.name;
        EXPECT_EQ(answer, c.valid) << c.name;
    }
    EXPECT_EQ(FairDice::PublicKeyId(crlf), id);
    EXPECT_EQ(FairDice::PublicKeyId(body), id);
    EXPECT_EQ(FairDice::PublicKeyId(paddedTo4096), id);
    EXPECT_FALSE(FairDice::PublicKeyId(paddedTo4097).has_value());
    EXPECT_FALSE(FairDice::PublicKeyId("").has_value());
    EXPECT_FALSE(FairDice::PublicKeyId("-----BEGIN PUBLIC KEY-----\n@@@@\n").has_value());
    EXPECT_TRUE(FairDice::IsP256PublicKey(pem));
    EXPECT_FALSE(FairDice::IsP256PublicKey(pem.substr(0, 80)));
}

TEST_F(SignedMatchTest, KeyTextIsReadByRemovingTheMarkersTrimmingAndDecoding) {
    const std::string begin = "-----BEGIN PUBLIC KEY-----";
    const std::string end = "-----END PUBLIC KEY-----";
    const std::string body = pem.substr(begin.size() + 1, pem.size() - begin.size() - end.size() - 3);
    ASSERT_EQ(begin + "\n" + body + "\n" + end + "\n", pem);
    std::string oneLineBody = body;
    std::erase(oneLineBody, '\n');
    const std::string id = *FairDice::PublicKeyId(pem);
    auto idOf = [](std::string_view base64) {
        const auto der = platform::crypto::Base64Decode(base64);
        return FairDice::Hex(platform::crypto::Sha256(*der)).substr(0, 16);
    };
    // Base64 that decodes, but to bytes that are no P-256 key: an id, yet no key.
    const std::string cut = oneLineBody.substr(0, 64);
    const std::string pointless = platform::crypto::Base64Encode(Bytes(91, 0x30));
    const struct {
        const char* name;
        std::string text;
        std::optional<std::string> id;  // what PublicKeyId answers
        bool key;                       // a P-256 key that verifies the signature
    } cases[] = {
        {"as issued", pem, id, true},
        {"blank lines and trailing spaces around", "\n\n" + begin + "  \n" + body + "\t\n" + end + " \n\n", id,
         true},
        {"blank lines after the begin marker", begin + "\n\n\n" + body + "\n" + end + "\n", id, true},
        {"body on one long line", begin + "\n" + oneLineBody + "\n" + end, id, true},
        {"bare base64", body, id, true},
        {"bare base64 on one line", oneLineBody, id, true},
        {"no end marker", begin + "\n" + body + "\n", id, true},
        {"no begin marker", body + "\n" + end + "\n", id, true},
        {"swapped markers", end + "\n" + body + "\n" + begin + "\n", id, true},
        {"markers repeated", begin + "\n" + begin + "\n" + body + "\n" + end + "\n" + end + "\n", id, true},
        {"all on one line", begin + oneLineBody + end, id, true},
        {"markers and body on one line with spaces", begin + " " + oneLineBody + " " + end, id, true},
        {"marker inside the body",
         begin + "\n" + oneLineBody.substr(0, 20) + end + oneLineBody.substr(20) + "\n" + end, id, true},
        {"blank line inside the body",
         begin + "\n" + body.substr(0, 64) + "\n\n" + body.substr(65) + "\n" + end, id, true},
        {"indented body", begin + "\n " + body + "\n" + end, id, true},
        {"only markers", begin + "\n\n" + end + "\n", idOf(""), false},
        {"body cut to 64 characters", begin + "\n" + cut + "\n" + end, idOf(cut), false},
        {"base64 of bytes that are no key", begin + "\n" + pointless + "\n" + end, idOf(pointless), false},
        {"two blocks", pem + pem, std::nullopt, false},
        {"text before the block", "key:\n" + pem, std::nullopt, false},
        {"text after the block", pem + "more\n", std::nullopt, false},
        {"private key markers", "-----BEGIN PRIVATE KEY-----\n" + body + "\n-----END PRIVATE KEY-----\n",
         std::nullopt, false},
        {"lower-case markers", "-----begin public key-----\n" + body + "\n" + end, std::nullopt, false},
        {"a marker made only by a removal", "-----BEGIN PUB" + begin + "LIC KEY-----\n" + body, std::nullopt,
         false},
        {"body missing its padding", begin + "\n" + oneLineBody.substr(0, oneLineBody.size() - 1) + "\n" + end,
         std::nullopt, false},
        {"body cut off mid-group", begin + "\n" + oneLineBody.substr(0, 61) + "\n" + end, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FairDice::PublicKeyId(c.text), c.id);
        EXPECT_EQ(FairDice::IsP256PublicKey(c.text), c.key);
        EXPECT_EQ(FairDice::Verify(c.text, id, FairDice::CommitmentPayload(proof), proof.CommitmentSignature),
                  c.key);
    }
}

TEST_F(SignedMatchTest, RandomCorruptionsNeverVerifyOrThrow) {
    // Byte-level damage to the key and to each signed text, from a fixed sequence: every damaged
    // record must answer false, and nothing may raise or read out of bounds.
    std::uint64_t lcg = 12345;
    auto next = [&lcg](std::size_t bound) {
        lcg = lcg * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>((lcg >> 33) % bound);
    };
    auto damage = [&](std::string text) {
        const std::size_t edits = 1 + next(3);
        for (std::size_t e = 0; e < edits; ++e) {
            const std::size_t kind = next(3);
            if (text.empty() || kind == 0) {
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(next(text.size() + 1)),
                            static_cast<char>(next(256)));
            } else if (kind == 1) {
                text.erase(text.begin() + static_cast<std::ptrdiff_t>(next(text.size())));
            } else {
                text[next(text.size())] ^= static_cast<char>(1 + next(255));
            }
        }
        return text;
    };
    for (int round = 0; round < 400; ++round) {
        RandomProof p = proof;
        std::string k = pem;
        switch (round % 6) {
            case 0:
                k = damage(k);
                break;
            case 1:
                p.CommitmentSignature = damage(p.CommitmentSignature);
                break;
            case 2:
                p.StartSignature = damage(p.StartSignature);
                break;
            case 3:
                p.FinalSignature = damage(p.FinalSignature);
                break;
            case 4:
                p.WhiteNonce = damage(p.WhiteNonce);
                break;
            default:
                p.RevealedSeed = damage(p.RevealedSeed);
                break;
        }
        bool answer = true;
        ASSERT_NO_THROW(answer = FairDice::VerifyFinished(p, k, rolls)) << round;
        // A key edit inside white space or a line break can leave the key intact; nothing else can.
        if (round % 6 == 0 && FairDice::PublicKeyId(k) == proof.SigningKeyId) continue;
        EXPECT_FALSE(answer) << round;
    }
}

TEST(FairDiceHelpersTest, KeyIdIsTheHashOfTheDerKey) {
    const TestSigningKey key = TestSigningKey::Generate();
    const std::string id = *FairDice::PublicKeyId(key.PublicKeyPem());
    EXPECT_EQ(id, FairDice::Hex(platform::crypto::Sha256(key.PublicKeyDer())).substr(0, 16));
    EXPECT_TRUE(FairDice::LowerHex(id, 16));
}

TEST(FairDiceHelpersTest, NewNoncesAreValidAndDistinct) {
    const std::string a = FairDice::NewNonce();
    const std::string b = FairDice::NewNonce();
    EXPECT_EQ(a.size(), 44u);
    EXPECT_TRUE(FairDice::ValidNonce(a));
    EXPECT_NE(a, b);
}

TEST(FairDiceHelpersTest, NonceAndIdChecks) {
    const std::string nonce32 = platform::crypto::Base64Encode(Sequence(0, 32));
    const std::pair<std::string, bool> nonces[] = {
        {nonce32, true},
        {nonce32.substr(0, 43), false},                            // padding dropped
        {nonce32 + "\n", false},                                   // trailing line break
        {" " + nonce32, false},                                    // leading space
        {platform::crypto::Base64Encode(Sequence(0, 31)), false},  // 31 bytes
        {platform::crypto::Base64Encode(Sequence(0, 33)), false},  // 33 bytes
        {nonce32.substr(0, 42) + "B=", false},                     // stray bits: not the canonical text
        {"", false},
        {std::string(44, '*'), false},
    };
    for (const auto& [text, valid] : nonces) EXPECT_EQ(FairDice::ValidNonce(text), valid) << text;

    const std::pair<const char*, bool> ids[] = {
        {"6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a51", true},
        {"00000000-0000-0000-0000-000000000001", true},
        {"6C1A9F0E-2B7D-4C3E-8F5A-0D9E8C7B6A51", false},    // upper case
        {"6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6A51", false},    // one upper-case digit
        {"6c1a9f0e2b7d4c3e8f5a0d9e8c7b6a51", false},        // no hyphens
        {"{6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a51}", false},  // braces
        {"6c1a9f0e-2b7d-4c3e-8f5a0-d9e8c7b6a51", false},    // hyphen misplaced
        {"6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a5g", false},    // not hex
        {"6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a5", false},     // short
        {"00000000-0000-0000-0000-000000000000", false},    // all zeros
        {"", false},
    };
    for (const auto& [id, canonical] : ids) EXPECT_EQ(FairDice::CanonicalId(id), canonical) << id;

    EXPECT_TRUE(FairDice::LowerHex("09af", 4));
    EXPECT_FALSE(FairDice::LowerHex("09aF", 4));
    EXPECT_FALSE(FairDice::LowerHex("09a", 4));
    EXPECT_FALSE(FairDice::LowerHex("09af0", 4));
    EXPECT_FALSE(FairDice::LowerHex("09ag", 4));
    EXPECT_TRUE(FairDice::LowerHex("", 0));
}

TEST(FairDiceHelpersTest, HexAndFixedEquals) {
    EXPECT_EQ(FairDice::Hex(Bytes{0x00, 0x0f, 0xa0, 0xff}), "000fa0ff");
    EXPECT_EQ(FairDice::Unhex("000fA0ff"), (Bytes{0x00, 0x0f, 0xa0, 0xff}));
    EXPECT_EQ(FairDice::Unhex(""), Bytes{});
    try {
        FairDice::Unhex("abc");
        FAIL() << "expected a format error";
    } catch (const HexFormatError& error) {
        EXPECT_STREQ(error.what(), "Odd hex length.");
    }
    EXPECT_THROW(FairDice::Unhex("zz"), HexFormatError);

    EXPECT_TRUE(FairDice::FixedEquals("abc", "abc"));
    EXPECT_TRUE(FairDice::FixedEquals("", ""));
    EXPECT_FALSE(FairDice::FixedEquals("abc", "abd"));
    EXPECT_FALSE(FairDice::FixedEquals("abc", "xbc"));
    EXPECT_FALSE(FairDice::FixedEquals("abc", "abcd"));
}

}  // namespace
}  // namespace velmo
