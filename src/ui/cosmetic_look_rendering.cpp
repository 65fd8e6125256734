// The half of CosmeticLook that needs the interface themes and the art profiles.
#include "common/errors.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/rendered_cosmetic_look.h"

namespace velmo {

CosmeticLook CosmeticLook::WithCollection(std::string_view boardId) const {
    // The new board brings its own default checkers and dice, while the avatar and badge carry
    // over. An unknown id throws here, unlike in ResolveForRendering, which falls back.
    const BoardArtProfile* board = CosmeticArtProfiles::Boards().Find(boardId);
    if (!board) throw ArgumentError("Unknown board collection.", "boardId");
    return CosmeticLook(board->Id, board->DefaultCheckers, board->DefaultDice, avatar, badge);
}

CosmeticLook CosmeticLook::FromLegacy(BoardSkin skin) {
    return Default().WithCollection(BoardId(skin));
}

std::string CosmeticLook::BoardId(BoardSkin skin) {
    switch (skin) {
        case BoardSkin::Prism:
            return "prism";
        case BoardSkin::HighContrast:
            return "high-contrast";
        case BoardSkin::Obsidian:
            return "obsidian";
        case BoardSkin::Celadon:
            return "celadon";
        // Solstice shares the final return with values outside the enumeration. Without a default
        // label, compilers can warn when a new skin has no case.
        case BoardSkin::Solstice:
            break;
    }
    return "solstice";
}

// The inverse of BoardId for the five skins. Any other id becomes Solstice, so converting it back
// does not restore the original text.
BoardSkin CosmeticLook::Skin(std::string_view id) {
    if (id == "prism") return BoardSkin::Prism;
    if (id == "high-contrast") return BoardSkin::HighContrast;
    if (id == "obsidian") return BoardSkin::Obsidian;
    if (id == "celadon") return BoardSkin::Celadon;
    return BoardSkin::Solstice;
}

// Each part falls back by itself: a look with unknown dice still keeps its board and checkers. The
// look passed on is the stored one, with its ids unchanged.
RenderedCosmeticLook CosmeticLook::ResolveForRendering() const {
    const BoardArtProfile* board = CosmeticArtProfiles::Boards().Find(this->board);
    if (!board) board = &CosmeticArtProfiles::Boards().At("solstice");
    const CheckerArtProfile* checkers = CosmeticArtProfiles::Checkers().Find(this->checkers);
    if (!checkers) checkers = &CosmeticArtProfiles::Checkers().At("checkers-solstice");
    const DiceArtProfile* dice = CosmeticArtProfiles::Dice().Find(this->dice);
    if (!dice) dice = &CosmeticArtProfiles::Dice().At("dice-solstice");
    return RenderedCosmeticLook(*this, *board, *checkers, *dice);
}

}  // namespace velmo
