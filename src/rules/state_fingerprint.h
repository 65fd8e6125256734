#pragma once
// A short text identity of a position, compared with the positions the backend reports: the
// lower-case hex SHA-256 of "long-velmo-state-v1|1.0|" followed by the first player, the side to
// move, both turn counts, both off counts and the 24 point counts, each in decimal and followed by
// "|". The result and the dice are not part of it.

#include <string>

#include "rules/game_state.h"

namespace velmo {

class StateFingerprint {
public:
    StateFingerprint() = delete;

    // 64 lower-case hex digits. Raises ArgumentNullError naming "state".
    static std::string Compute(const GameStatePtr& state);

    // The hashed text itself (for logs and tests).
    static std::string Text(const GameState& state);
};

}  // namespace velmo
