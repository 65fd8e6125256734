#pragma once
// The fair-dice proof of one online match, as the backend's match record reports it.

#include <cstdint>
#include <optional>
#include <string>

#include "rules/game_state.h"

namespace velmo {

struct RandomProof {
    std::string MatchId;                                   // canonical GUID text
    std::string WhiteId;                                   // canonical GUID text
    std::string BlackId;                                   // canonical GUID text, different from WhiteId
    std::string RulesVersion = GameState::RulesetVersion;  // "1.0"
    std::string RngVersion = "velmo-rng-1";
    std::string Commitment;                   // 64 lower-case hex digits
    std::string CommitmentSignature;          // base64 DER ECDSA signature of the commitment payload
    std::string SigningKeyId;                 // 16 lower-case hex digits
    std::string WhiteNonce;                   // canonical base64 of 32 bytes
    std::string BlackNonce;                   // canonical base64 of 32 bytes
    std::string StartSignature;               // base64 DER ECDSA signature of the start payload
    std::string Status;                       // the final check needs "finished" or "void"
    std::optional<std::string> FinishReason;  // must be present (possibly empty) for the final check
    std::string RevealedSeed;                 // 64 lower-case hex digits, revealed at the end
    std::string FinalSignature;               // base64 DER ECDSA signature of the final payload
    std::optional<std::int32_t> Winner;       // the winner's side as the backend reports it
    std::int64_t FinalRngByteOffset = 0;      // dice-stream bytes the backend used
};

}  // namespace velmo
