#pragma once
// The three levels of the computer opponent.

#include <cstdint>

namespace velmo {

enum class BotDifficulty : std::int32_t {
    Beginner = 0,      // race count with a small jitter that depends only on the resulting position
    Intermediate = 1,  // best positional evaluation after its own turn
    Expert = 2,        // the best few turns, each examined against every reply roll
};

}  // namespace velmo
