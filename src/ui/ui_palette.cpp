/*
 * Holds a skin's colours in an array ordered by role number, so a lookup by role is a range check
 * and an index.
 */
#include "ui/ui_palette.h"

#include <string>

#include "common/errors.h"

namespace velmo {

// The argument order must stay that of UiRole: both the named getters and the lookup by role read
// the array by position.
UiPalette::UiPalette(UiColor wall, UiColor wallEnd, UiColor onWall, UiColor table, UiColor paper, UiColor ink,
                     UiColor muted, UiColor accent, UiColor secondaryAccent, UiColor danger, UiColor moveMark,
                     bool isPrism)
    : colors{wall, wallEnd, onWall, table, paper, ink, muted, accent, secondaryAccent, danger, moveMark},
      isPrism(isPrism) {}

const UiColor& UiPalette::operator[](UiRole role) const {
    const auto index = static_cast<std::int32_t>(role);
    if (index < 0 || index >= UiRoleCount)
        throw ArgumentOutOfRangeError(
            "role", "Unknown UI colour role. (Actual value was " + std::to_string(index) + ".)");
    return colors[static_cast<std::size_t>(index)];
}

}  // namespace velmo
