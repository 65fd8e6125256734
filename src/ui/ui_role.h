#pragma once
// The colour roles of the interface. Interface objects store a role (and at most an opacity), never a
// raw colour; the current skin's palette gives each role its colour.

#include <cstdint>

namespace velmo {

enum class UiRole : std::int32_t {
    Wall = 0,             // strong solid fields: walls, pucks, back discs, captions
    WallEnd = 1,          // second colour of a wall
    OnWall = 2,           // text and marks drawn on a wall
    Table = 3,            // board-coloured samples and table surfaces
    Paper = 4,            // the page behind screens and cards; default surface of shapes
    Ink = 5,              // main text and icons
    Muted = 6,            // secondary text
    Accent = 7,           // highlighted and primary elements
    SecondaryAccent = 8,  // a second highlight (pass caption, season meter)
    Danger = 9,           // errors and destructive actions
    MoveMark = 10,        // movable checkers and move destinations
};

inline constexpr int UiRoleCount = 11;

}  // namespace velmo
