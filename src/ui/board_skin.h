#pragma once
// The five board skins. A skin names both a board look and the interface palette that goes with it.
// Orders differ elsewhere (catalogue, art profiles): map by id, never by index.

#include <cstdint>

namespace velmo {

enum class BoardSkin : std::int32_t { Prism = 0, Solstice = 1, HighContrast = 2, Obsidian = 3, Celadon = 4 };

inline constexpr int BoardSkinCount = 5;

}  // namespace velmo
