#pragma once
// What the board's presentation player is showing.

#include <cstdint>

namespace velmo {

enum class BoardPlaybackPhase : std::int32_t {
    None = 0,     // idle
    Opening = 1,  // the opening roll is in the air or shown
    Dice = 2,     // dice thrown
    Moves = 3,    // checkers moving
    Pass = 4,     // a forced pass is shown
};

}  // namespace velmo
