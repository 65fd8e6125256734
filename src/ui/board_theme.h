#pragma once
// A flat summary of one skin's board colours: read by the older screen builder, the board preview and
// the board view's camera and accents. Made once by the theme catalogue and handed out by reference.

#include <string>

#include "localisation/ui_text.h"
#include "ui/board_skin.h"
#include "ui/ui_color.h"

namespace velmo {

struct BoardTheme {
    BoardSkin Id;
    std::string Name;    // upper-case name shown on the board preview
    UiText Description;  // catalogue text describing the look
    UiColor Background;  // the 3D view's clear colour behind the board
    UiColor Body;
    UiColor Rim;
    UiColor Field;  // the playing courts
    UiColor PointA;
    UiColor PointB;
    UiColor White;  // light checkers
    UiColor Black;  // dark checkers
    UiColor Accent;
    UiColor Ink;
    UiColor Panel;
    UiColor Muted;
    float BodyMetallic;
    float BodySmoothness;
    bool IsDark;
};

}  // namespace velmo
