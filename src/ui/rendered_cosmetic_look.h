#pragma once
// A look turned into the art profiles the 3D board view builds its materials from. The profiles are
// the catalogue's own, shared by reference.

#include "rules/cosmetic_look.h"
#include "ui/art_profiles.h"

namespace velmo {

class RenderedCosmeticLook {
public:
    RenderedCosmeticLook(CosmeticLook requested, const BoardArtProfile& board,
                         const CheckerArtProfile& checkers, const DiceArtProfile& dice)
        : requested(std::move(requested)), board(&board), checkers(&checkers), dice(&dice) {}

    // The look it was made from.
    const CosmeticLook& Requested() const { return requested; }
    const BoardArtProfile& Board() const { return *board; }
    const CheckerArtProfile& Checkers() const { return *checkers; }
    const DiceArtProfile& Dice() const { return *dice; }
    // A glass frame or optical checkers: the 3D view must render the scene behind glass into a texture.
    bool RequiresOpaqueTexture() const { return board->GlassFrame || checkers->UsesOptical(); }

private:
    CosmeticLook requested;
    const BoardArtProfile* board;
    const CheckerArtProfile* checkers;
    const DiceArtProfile* dice;
};

}  // namespace velmo
