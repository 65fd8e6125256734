#pragma once
// One colour per interface role for one skin. Palettes are made once by the theme catalogue, shared
// by reference and never changed.

#include <array>

#include "ui/ui_color.h"
#include "ui/ui_role.h"

namespace velmo {

class UiPalette {
public:
    UiPalette(UiColor wall, UiColor wallEnd, UiColor onWall, UiColor table, UiColor paper, UiColor ink,
              UiColor muted, UiColor accent, UiColor secondaryAccent, UiColor danger, UiColor moveMark,
              bool isPrism);
    UiPalette(const UiPalette&) = delete;
    UiPalette& operator=(const UiPalette&) = delete;

    // The role's colour; a value outside the eleven roles raises
    // ArgumentOutOfRangeError("role", "Unknown UI colour role.").
    const UiColor& operator[](UiRole role) const;

    const UiColor& Wall() const { return colors[0]; }
    const UiColor& WallEnd() const { return colors[1]; }
    const UiColor& OnWall() const { return colors[2]; }
    const UiColor& Table() const { return colors[3]; }
    const UiColor& Paper() const { return colors[4]; }
    const UiColor& Ink() const { return colors[5]; }
    const UiColor& Muted() const { return colors[6]; }
    const UiColor& Accent() const { return colors[7]; }
    const UiColor& SecondaryAccent() const { return colors[8]; }
    const UiColor& Danger() const { return colors[9]; }
    const UiColor& MoveMark() const { return colors[10]; }
    // True only for the Prism skin's palette, which several shapes draw with a different finish.
    bool IsPrism() const { return isPrism; }

private:
    std::array<UiColor, UiRoleCount> colors;
    bool isPrism;
};

}  // namespace velmo
