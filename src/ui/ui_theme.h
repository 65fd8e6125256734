#pragma once
// The process-wide current skin and its interface palette. Set raises Changed once per real change,
// synchronously, before it returns; every themed object re-colours itself then. Main thread only.

#include "common/event.h"
#include "ui/board_skin.h"
#include "ui/ui_palette.h"

namespace velmo {

class UiTheme {
public:
    UiTheme() = delete;

    // Solstice when the program starts.
    static BoardSkin CurrentSkin() { return current; }
    // The current skin's palette, looked up on every read.
    static const UiPalette& Palette();
    // Normalises the skin (every value outside the five becomes Prism); on a real change stores it,
    // asks for 0.35 s of full-rate drawing and raises Changed.
    static void Set(BoardSkin skin);
    static Event<>& Changed();

private:
    static inline BoardSkin current = BoardSkin::Solstice;
};

}  // namespace velmo
