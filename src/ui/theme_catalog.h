#pragma once
// The colour catalogue of the five skins: the Prism, Solstice and High-contrast palettes and board
// themes, and the Obsidian and Celadon ones derived from their art profiles. Everything is built on
// first use and lives, unchanged, for the whole process; main thread only.

#include <string_view>

#include "ui/board_skin.h"
#include "ui/board_theme.h"
#include "ui/ui_palette.h"

namespace velmo {

class ThemeCatalog {
public:
    ThemeCatalog() = delete;

    static const UiPalette& SolsticeUi();
    static const UiPalette& PrismUi();
    static const UiPalette& HighContrastUi();
    static const BoardTheme& Prism();
    static const BoardTheme& Solstice();
    static const BoardTheme& HighContrast();

    // The skin's board theme; a value outside the five skins gives Prism. Obsidian and Celadon are
    // made on their first request and the same object is returned afterwards.
    static const BoardTheme& Get(BoardSkin id);
    // The skin's interface palette; a value outside the five skins gives PrismUi.
    static const UiPalette& GetUi(BoardSkin id);
    // The board theme of a derived skin, from the board art profile key ("obsidian", "celadon").
    static BoardTheme FromArt(BoardSkin id, std::string_view key);

    // "#" + rgb in the usual HTML colour syntax (RGB, RGBA, RRGGBB, RRGGBBAA); each channel is its
    // byte over 255, alpha 1 unless given. Anything else gives transparent black; it never throws.
    static UiColor Hex(std::string_view rgb);
};

}  // namespace velmo
