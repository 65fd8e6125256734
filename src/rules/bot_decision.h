#pragma once
// The full result of one analysis by the computer opponent.

#include <cstdint>

#include "rules/bot_difficulty.h"
#include "rules/types.h"

namespace velmo {

struct BotDecision {
    TurnMove Move;                                       // the chosen turn
    BotDifficulty Difficulty = BotDifficulty::Beginner;  // the level used
    std::int32_t LegalTurnCount = 0;                     // legal turns of the roll
    std::int32_t DistinctPositionCount = 0;              // different positions those turns lead to
    std::int32_t RootSearchNodes = 0;                    // nodes of the legal-turn search
    std::int32_t ReplySearchNodes = 0;                   // budget units the reply search used (0 without one)
    // Positions scored: one per distinct root position plus one per distinct reply position of each
    // root and roll.
    std::int32_t EvaluatedPositions = 0;
    // Roots the reply search examined; without a reply search, DistinctPositionCount.
    std::int32_t ConsideredRootPositions = 0;
    std::int32_t CompletedRolls = 0;  // reply rolls fully examined, 0..21
    bool BudgetExhausted = false;     // the reply search stopped because the budget ran out
};

}  // namespace velmo
