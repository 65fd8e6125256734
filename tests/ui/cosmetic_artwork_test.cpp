// Artwork by whitelisted names only, from the resource folder; missing and corrupt pictures stay hidden.
#include "ui/cosmetic_artwork.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/resources.h"
#include "platform/core/temp_folder.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/ui2d/node.h"

namespace velmo {
namespace {

namespace fs = std::filesystem;

// One folder of test pictures for the whole program: the artwork cache lives as long as the process.
class CosmeticArtworkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = new platform::TempFolder("velmo-artwork");
        const fs::path root = folder->Path();
        Write(root / "Cosmetics/avatars/sun.png", 4, 4);
        Write(root / "Cosmetics/avatars/orbit.png", 8, 4);
        Write(root / "Cosmetics/leagues/gold.png", 4, 4);
        Write(root / "Cosmetics/seasons/solar/gold.png", 6, 6);
        // Not pictures the catalogue lists, though the files exist.
        Write(root / "Cosmetics/avatars/secret.png", 4, 4);
        Write(root / "Cosmetics/leagues/wood.png", 4, 4);
        fs::create_directories(root / "Cosmetics/leagues");
        std::ofstream(root / "Cosmetics/leagues/silver.png") << "not a picture";
        platform::Resources::SetRoot(root);
    }
    static void TearDownTestSuite() {
        platform::Resources::SetRoots({});
        delete folder;
    }
    static void Write(const fs::path& path, int width, int height) {
        fs::create_directories(path.parent_path());
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4), 200);
        ASSERT_TRUE(platform::WritePng(path, width, height, rgba));
    }
    static inline platform::TempFolder* folder = nullptr;
};

TEST_F(CosmeticArtworkTest, AvatarsComeFromTheCatalogueAndFallBackToTheSun) {
    const CosmeticPicture sun = CosmeticArtwork::Avatar("avatar-sun");
    ASSERT_NE(sun, nullptr);
    EXPECT_EQ(sun->Width, 4);
    const CosmeticPicture orbit = CosmeticArtwork::Avatar("avatar-orbit");
    ASSERT_NE(orbit, nullptr);
    EXPECT_EQ(orbit->Width, 8);
    EXPECT_EQ(CosmeticArtwork::Avatar("avatar-orbit"), orbit);  // cached: the same picture
    // Unknown ids, ids of another kind, and names that try to reach other files all show the sun.
    for (const char* id : {"avatar-secret", "checkers-prism", "", "avatar-../leagues/gold", "AVATAR-ORBIT"})
        EXPECT_EQ(CosmeticArtwork::Avatar(id), sun) << id;
    // A listed avatar without a picture is none.
    EXPECT_EQ(CosmeticArtwork::Avatar("avatar-compass"), nullptr);
}

TEST_F(CosmeticArtworkTest, LeaguesAndAwardsOnlyThroughTheLists) {
    EXPECT_NE(CosmeticArtwork::League("gold"), nullptr);
    EXPECT_EQ(CosmeticArtwork::League("wood"), nullptr);    // file exists, league not listed
    EXPECT_EQ(CosmeticArtwork::League("Gold"), nullptr);    // exact comparison
    EXPECT_EQ(CosmeticArtwork::League("silver"), nullptr);  // corrupt picture
    EXPECT_EQ(CosmeticArtwork::League("bronze"), nullptr);  // missing picture
    const CosmeticPicture award = CosmeticArtwork::Award("solar", "gold");
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(award->Width, 6);
    EXPECT_EQ(CosmeticArtwork::Award("lunar", "gold"), CosmeticArtwork::League("gold"));
    EXPECT_EQ(CosmeticArtwork::Award("solar", "wood"), nullptr);
    EXPECT_EQ(CosmeticArtwork::Award("../solar", "gold"), CosmeticArtwork::League("gold"));
    const std::vector<std::string> values{"a", "b"};
    EXPECT_TRUE(CosmeticArtwork::Known(values, "b"));
    EXPECT_FALSE(CosmeticArtwork::Known(values, "B"));
}

TEST_F(CosmeticArtworkTest, PlacedPicturesKeepTheirAspectAndMissingOnesStayHidden) {
    platform::ui2d::Node root("root");
    auto& shown = CosmeticArtwork::Place(root, "Avatar", CosmeticArtwork::Avatar("avatar-orbit"));
    shown.GetNode().SetSizeDelta({100, 100});
    EXPECT_TRUE(shown.GetNode().ActiveSelf());
    EXPECT_FALSE(shown.RaycastTarget());
    const auto& mesh = shown.GetMesh();
    ASSERT_EQ(mesh.Vertices.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.Vertices[0].Position.x, -50);  // 2:1 picture in a square: full width, half height
    EXPECT_FLOAT_EQ(mesh.Vertices[0].Position.y, -25);
    auto& hidden = CosmeticArtwork::Place(root, "League", CosmeticArtwork::League("bronze"));
    EXPECT_FALSE(hidden.GetNode().ActiveSelf());
    EXPECT_EQ(hidden.GetNode().Name(), "League");
}

}  // namespace
}  // namespace velmo
