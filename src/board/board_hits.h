#pragma once
// The tags that picking finds on the board's colliders.

#include "platform/gfx/node.h"

namespace velmo {

// On a bear-off tray.
class BearOffHit final : public platform::gfx::NodeComponent {
public:
    explicit BearOffHit(int player = 0) : Player(player) {}
    int Player;  // whose tray it is
};

// On a point's hit box.
class PointHit final : public platform::gfx::NodeComponent {
public:
    explicit PointHit(int index = 0) : Index(index) {}
    int Index;  // display point 0..23
};

// On a die.
class DieHit final : public platform::gfx::NodeComponent {
public:
    int Face = 0;  // the face the die shows
};

}  // namespace velmo
