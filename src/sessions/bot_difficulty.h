#pragma once
// The computer opponent's level.

#include <cstdint>

namespace velmo {

enum class BotDifficulty : std::int32_t { Beginner = 0, Intermediate = 1, Expert = 2 };

}  // namespace velmo
