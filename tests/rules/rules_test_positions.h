#pragma once
// Position builders shared by the rules tests.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "rules/game_state.h"
#include "rules/rules_engine.h"
#include "rules/types.h"

namespace velmo::testing {

// One entry per point: {point, signed count}.
using Placement = std::initializer_list<std::pair<int, int>>;

inline GameStatePtr Position(Placement placement, int whiteOff = 0, int blackOff = 0,
                             Player toMove = Player::White, Player firstPlayer = Player::White,
                             int whiteTurns = 6, int blackTurns = 6) {
    std::array<std::int32_t, 24> points{};
    for (const auto& [point, count] : placement) points[static_cast<std::size_t>(point)] += count;
    return GameState::CreatePosition(std::span<const std::int32_t>(points), whiteOff, blackOff, toMove,
                                     firstPlayer, whiteTurns, blackTurns);
}

// "0/3(3) 3/8(5)" style text of every turn, one string per turn.
inline std::vector<std::string> TurnTexts(const TurnList& turns) {
    std::vector<std::string> texts;
    texts.reserve(turns.size());
    for (const TurnMove& turn : turns) texts.push_back(turn.ToString());
    return texts;
}

}  // namespace velmo::testing
