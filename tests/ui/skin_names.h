#pragma once
// The board skins' names as the render tests write them into their PNG names.
#include "ui/board_skin.h"

namespace velmo::testing {

inline const char* SkinName(BoardSkin skin) {
    switch (skin) {
        case BoardSkin::Prism:
            return "prism";
        case BoardSkin::Solstice:
            return "solstice";
        case BoardSkin::HighContrast:
            return "high_contrast";
        case BoardSkin::Obsidian:
            return "obsidian";
        case BoardSkin::Celadon:
            return "celadon";
    }
    return "skin";
}

}  // namespace velmo::testing
