#pragma once
// The collection's picture of a board, drawn from the board's own art profile: the frame in the body
// colour, the rim, both courts, the 24 points in the two point colours and the board's default
// checkers on their heads, on the board's stage. The picture therefore changes with the look; the
// build turns it into "Collection/<key>" (key: the id, "contrast" for "high-contrast").

#include <string>

#include "ui/art_profiles.h"

namespace velmo {

class BoardPicture {
public:
    BoardPicture() = delete;

    static constexpr int Width = 320;
    static constexpr int Height = 200;

    // "contrast" for "high-contrast", otherwise the id.
    static std::string Key(const std::string& boardId);
    // The picture as SVG text, Width by Height.
    static std::string Svg(const BoardArtProfile& board);
};

}  // namespace velmo
