// Looks against board skins and art profiles: collections, legacy skins and per-slot fallbacks.
#include <gtest/gtest.h>

#include "common/errors.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/rendered_cosmetic_look.h"

namespace velmo {
namespace {

TEST(CosmeticLookRenderingTest, WithCollectionTakesTheBoardsDefaultsAndKeepsAvatarAndBadge) {
    const CosmeticLook look("solstice", "checkers-prism", "dice-prism", "avatar-orbit", "badge-solar");
    // With() replaces the one slot it is given, so the checkers and dice stay Prism under an
    // Obsidian board.
    EXPECT_EQ(look.With(CosmeticSlot::Board, "obsidian"),
              CosmeticLook("obsidian", "checkers-prism", "dice-prism", "avatar-orbit", "badge-solar"));
    EXPECT_EQ(look.WithCollection("obsidian"),
              CosmeticLook("obsidian", "checkers-obsidian", "dice-obsidian", "avatar-orbit", "badge-solar"));
    // The piece ids end in "contrast", not "high-contrast", so they can't be formed by adding a
    // prefix to the board id.
    EXPECT_EQ(
        look.WithCollection("high-contrast"),
        CosmeticLook("high-contrast", "checkers-contrast", "dice-contrast", "avatar-orbit", "badge-solar"));
    // Matching is exact: a capital letter, an empty id and the pieces' suffix are all refused.
    for (const char* unknown : {"marble", "", "Prism", "contrast"}) {
        try {
            (void)look.WithCollection(unknown);
            // Reached only when nothing was thrown. It records the failure and lets the loop go on
            // to the other ids.
            ADD_FAILURE() << unknown;
        } catch (const ArgumentError& error) {
            EXPECT_EQ(error.ParamName(), "boardId");
            EXPECT_STREQ(error.what(), "Unknown board collection.");
        }
    }
}

TEST(CosmeticLookRenderingTest, SkinsAndBoardIdsMapBothWays) {
    struct Case {
        BoardSkin skin;
        const char* id;
    } cases[] = {{BoardSkin::Prism, "prism"},
                 {BoardSkin::Solstice, "solstice"},
                 {BoardSkin::HighContrast, "high-contrast"},
                 {BoardSkin::Obsidian, "obsidian"},
                 {BoardSkin::Celadon, "celadon"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CosmeticLook::BoardId(c.skin), c.id);
        EXPECT_EQ(CosmeticLook::Skin(c.id), c.skin);
        EXPECT_EQ(CosmeticLook::FromLegacy(c.skin), CosmeticLook::Default().WithCollection(c.id));
    }
    // The value 9 is outside the enumeration's listed skins, and falls back to Solstice instead of
    // failing.
    EXPECT_EQ(CosmeticLook::BoardId(static_cast<BoardSkin>(9)), "solstice");
    EXPECT_EQ(CosmeticLook::FromLegacy(static_cast<BoardSkin>(9)), CosmeticLook::Default());
    // Looking up a skin by an unknown id falls back quietly, whereas WithCollection() throws for
    // one. Even a trailing space counts as unknown.
    for (const char* other : {"PRISM", "", "contrast", "solstice "})
        EXPECT_EQ(CosmeticLook::Skin(other), BoardSkin::Solstice);
    EXPECT_EQ(CosmeticLook::FromLegacy(BoardSkin::Prism).Checkers(), "checkers-prism");
}

TEST(CosmeticLookRenderingTest, ResolutionFallsBackPerSlotToSolstice) {
    const RenderedCosmeticLook mixed =
        CosmeticLook("marble", "checkers-prism", "dice-nope", "").ResolveForRendering();
    // The requested look keeps the unknown id; only the resolved parts are replaced.
    EXPECT_EQ(mixed.Requested().Board(), "marble");
    // Comparing addresses checks that the resolved look refers to the shared profile entries and
    // doesn't hold copies.
    EXPECT_EQ(&mixed.Board(), &CosmeticArtProfiles::Boards().At("solstice"));
    EXPECT_EQ(&mixed.Checkers(), &CosmeticArtProfiles::Checkers().At("checkers-prism"));
    EXPECT_EQ(&mixed.Dice(), &CosmeticArtProfiles::Dice().At("dice-solstice"));
    // The board and dice fell back to Solstice, which needs no opaque texture by itself, so the
    // Prism checkers alone cause this.
    EXPECT_TRUE(mixed.RequiresOpaqueTexture());  // optical checkers

    const RenderedCosmeticLook prism = CosmeticLook::FromLegacy(BoardSkin::Prism).ResolveForRendering();
    EXPECT_EQ(prism.Board().Id, "prism");
    EXPECT_TRUE(prism.RequiresOpaqueTexture());
    // Celadon pieces on a Prism board single out the board, since the full Celadon look below
    // needs no opaque texture.
    const RenderedCosmeticLook glassOnly =
        CosmeticLook("prism", "checkers-celadon", "dice-celadon", "").ResolveForRendering();
    EXPECT_TRUE(glassOnly.RequiresOpaqueTexture());  // glass frame alone
    EXPECT_FALSE(CosmeticLook::FromLegacy(BoardSkin::Celadon).ResolveForRendering().RequiresOpaqueTexture());
    EXPECT_FALSE(CosmeticLook::Default().ResolveForRendering().RequiresOpaqueTexture());
}

}  // namespace
}  // namespace velmo
