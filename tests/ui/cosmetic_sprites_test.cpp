// The game's own look artwork, rasterised into the build tree, is found through the resources for
// every catalogue avatar, league and season award.
#include <gtest/gtest.h>

#include "rules/cosmetic_catalog.h"
#include "ui/cosmetic_artwork.h"

namespace velmo {
namespace {

TEST(CosmeticSpritesTest, EveryListedPictureIsBuilt) {
    int avatars = 0;
    for (const CosmeticDefinition& item : CosmeticCatalog::All()) {
        if (item.Kind() != CosmeticCatalog::AvatarKind) continue;
        ++avatars;
        const CosmeticPicture picture = CosmeticArtwork::Avatar(item.Id());
        ASSERT_NE(picture, nullptr) << item.Id() << ": run scripts/setup.sh (rsvg-convert) and rebuild";
        EXPECT_EQ(picture->Width, 256);
        EXPECT_EQ(picture->Height, 256);
        EXPECT_NE(picture, CosmeticArtwork::Avatar(item.Id() == "avatar-sun" ? "avatar-orbit" : "avatar-sun"))
            << item.Id() << " has a picture of its own";
    }
    EXPECT_EQ(avatars, 12);
    for (const std::string& league : CosmeticCatalog::Leagues()) {
        EXPECT_NE(CosmeticArtwork::League(league), nullptr) << league;
        for (const std::string& edition : CosmeticCatalog::RewardEditions()) {
            const CosmeticPicture award = CosmeticArtwork::Award(edition, league);
            ASSERT_NE(award, nullptr) << edition << "/" << league;
            EXPECT_NE(award, CosmeticArtwork::League(league)) << edition << "/" << league;
        }
    }
    // A picture is opaque in its middle and transparent in its corners (round emblems).
    const CosmeticPicture sun = CosmeticArtwork::Avatar("avatar-sun");
    const auto alpha = [&](int x, int y) {
        return sun->Rgba[static_cast<std::size_t>((y * sun->Width + x) * 4 + 3)];
    };
    EXPECT_EQ(alpha(128, 128), 255);
    EXPECT_EQ(alpha(2, 2), 0);
}

}  // namespace
}  // namespace velmo
