// Cost of the end-of-match dice audit: the three signature checks, the seed check and the replay of
// every roll from the stream, for a 200-roll match; and the dice stream on its own.
#include <benchmark/benchmark.h>

#include <vector>

#include "rules/fair_dice.h"
#include "support/test_signing_key.h"

namespace velmo {
namespace {

// Builds a complete signed match with a key made on the spot, then times how the proof is checked
// and how fast its dice come. MakeMatch fills the proof in stages and signs after each one:
// commitment, start, then final result. The benchmarks share that builder and call it before their
// loops, so key generation and signing are never timed.
struct SignedMatch {
    std::string pem;
    RandomProof proof;
    std::vector<std::vector<int>> rolls;
};

SignedMatch MakeMatch(int rollCount) {
    const auto key = platform::crypto::TestSigningKey::Generate();
    SignedMatch match;
    match.pem = key.PublicKeyPem();
    RandomProof& p = match.proof;
    p.MatchId = "6c1a9f0e-2b7d-4c3e-8f5a-0d9e8c7b6a51";
    p.WhiteId = "0a1b2c3d-4e5f-4a6b-9c7d-8e9f0a1b2c3d";
    p.BlackId = "f0e1d2c3-b4a5-4968-8776-5a4b3c2d1e0f";
    std::vector<std::uint8_t> seed(32, 0x5a);
    p.SigningKeyId = *FairDice::PublicKeyId(match.pem);
    p.Commitment = FairDice::ComputeCommitment(p, seed);
    p.CommitmentSignature = key.SignBase64(FairDice::CommitmentPayload(p));
    // Set only after the commitment is computed and signed, and before the start is signed. They
    // are new on each call, while the seed is fixed.
    p.WhiteNonce = FairDice::NewNonce();
    p.BlackNonce = FairDice::NewNonce();
    p.StartSignature = key.SignBase64(FairDice::StartPayload(p));
    DiceStream stream = FairDice::CreateStream(p, seed);
    for (int i = 0; i < rollCount; ++i) {
        const int first = stream.NextDie();
        // A roll takes two consecutive dice from the one stream, so 200 rolls draw 400 dice.
        match.rolls.push_back({first, stream.NextDie()});
    }
    p.Status = "finished";
    p.FinishReason = "bear_off";
    p.Winner = 0;
    p.RevealedSeed = FairDice::Hex(seed);
    // Read after the last roll, so it tells where the stream stopped, and set before the final
    // payload is signed.
    p.FinalRngByteOffset = stream.ByteOffset();
    p.FinalSignature = key.SignBase64(FairDice::FinalPayload(p));
    return match;
}

void BM_VerifyFinished200Rolls(benchmark::State& state) {
    const SignedMatch match = MakeMatch(200);
    for (auto _ : state) {
        const bool ok = FairDice::VerifyFinished(match.proof, match.pem, match.rolls);
        // A failed check could return early and pass for a fast one, so it ends the run with an
        // error.
        if (!ok) state.SkipWithError("the signed match did not verify");
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_VerifyFinished200Rolls)->Unit(benchmark::kMicrosecond);

void BM_VerifyStart(benchmark::State& state) {
    const SignedMatch match = MakeMatch(0);
    for (auto _ : state) benchmark::DoNotOptimize(FairDice::VerifyStart(match.proof, match.pem));
}
BENCHMARK(BM_VerifyStart)->Unit(benchmark::kMicrosecond);

void BM_DiceStream400Dice(benchmark::State& state) {
    const SignedMatch match = MakeMatch(0);
    const std::vector<std::uint8_t> seed(32, 0x5a);
    for (auto _ : state) {
        // A new stream for each iteration starts at the first die again, so its creation is part
        // of the time. The 400 dice match the 200-roll audit above.
        DiceStream stream = FairDice::CreateStream(match.proof, seed);
        int sum = 0;
        for (int i = 0; i < 400; ++i) sum += stream.NextDie();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_DiceStream400Dice)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmo
