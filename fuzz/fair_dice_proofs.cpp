// Fair-dice proofs as the backend reports them: a JSON object with the verifying key ("key"), the
// final match record ("match") and the rolls the match used ("rolls"). Checking never raises, and
// each stage that verifies implies the ones before it.

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "rules/fair_dice.h"
#include "services/wire_json.h"
#include "services/api_records.h"
#include "sessions/online_match_controller.h"

using namespace velmo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = nlohmann::json::parse(data, data + size, nullptr, false);
    if (input.is_discarded() || !input.is_object()) return 0;
    const auto key = input.contains("key") && input["key"].is_string() ? input["key"].get<std::string>() : "";
    const auto match = input.contains("match") ? ParseRecord<MatchReply>(input["match"].dump())
                                               : std::optional<MatchReply>();
    if (!match) return 0;
    std::vector<std::vector<int>> rolls;
    if (input.contains("rolls") && input["rolls"].is_array()) {
        for (const auto& roll : input["rolls"]) {
            std::vector<int> dice;
            if (roll.is_array())
                for (const auto& die : roll)
                    if (die.is_number_integer()) dice.push_back(die.get<int>());
            rolls.push_back(std::move(dice));
        }
    }
    const RandomProof proof = OnlineMatchController::Proof(*match);
    const bool commitment = FairDice::VerifyCommitment(proof, key);
    const bool start = FairDice::VerifyStart(proof, key);
    const bool finished = FairDice::VerifyFinished(proof, key, rolls);
    if (start) FUZZ_CHECK(commitment);
    if (finished) {
        FUZZ_CHECK(start);
        FUZZ_CHECK(
            FairDice::Verify(key, proof.SigningKeyId, FairDice::FinalPayload(proof), proof.FinalSignature));
    }
    if (commitment) FUZZ_CHECK(FairDice::PublicKeyId(key) == proof.SigningKeyId);
    return 0;
}
