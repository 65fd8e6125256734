// A face's subset files: the first gives the metrics and must read; each further one is read when a
// character past the subsets before it is looked up, and one that cannot be read only lacks its
// characters.
#include "platform/fonts/font_face.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/temp_folder.h"
#include "platform/fonts/font_library.h"
#include "support/interface_fonts.h"

namespace velmo::platform {
namespace {

class FontFaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = velmo::testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
        for (const char* subset : {"latin", "latin-ext", "cyrillic"}) {
            const std::string file = std::string("GolosText-400-") + subset + ".woff2";
            files.push_back(folder.Path() / file);
            std::filesystem::copy_file(FontLibrary::DefaultFolder() / file, files.back());
        }
    }
    void Spoil(const std::filesystem::path& file) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "not a font";
    }
    TempFolder folder{"velmo-font-face"};
    std::vector<std::filesystem::path> files;
};

TEST_F(FontFaceTest, AnUnreadableLaterSubsetOnlyLacksItsCharacters) {
    Spoil(files[2]);
    const auto face = FontFace::Load("GolosText-400", files);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->SubsetCount(), 3);
    EXPECT_GT(face->Metrics().LineHeight(), 0.5f);
    EXPECT_EQ(face->SubsetFor(U'A'), 0);
    EXPECT_EQ(face->SubsetFor(U'Ł'), 1);
    EXPECT_EQ(face->SubsetFor(U'Ж'), -1);
    EXPECT_EQ(face->GlyphIndex(2, U'Ж'), 0u);
    std::vector<ShapedGlyph> glyphs;
    face->Shape(2, U"Ж", 0, 1, true, glyphs);
    EXPECT_TRUE(glyphs.empty());
    GlyphBitmap bitmap;
    EXPECT_FALSE(face->Rasterize(2, 1, 16, bitmap));
    // Latin still shapes and draws.
    face->Shape(0, U"Ax", 0, 2, true, glyphs);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_TRUE(face->Rasterize(0, glyphs[0].Glyph, 16, bitmap));
    EXPECT_GT(bitmap.Width, 0);
}

TEST_F(FontFaceTest, AFaceIsMissingWhenAFileIsMissingOrTheFirstUnreadable) {
    auto missing = files;
    missing[1] = folder.Path() / "GolosText-400-nothing.woff2";
    EXPECT_EQ(FontFace::Load("GolosText-400", missing), nullptr);
    Spoil(files[0]);
    EXPECT_EQ(FontFace::Load("GolosText-400", files), nullptr);
    EXPECT_EQ(FontFace::Load("GolosText-400", {}), nullptr);
}

// Each subset is read the first time it is needed: a file changed after the face was made shows
// which were read already.
TEST_F(FontFaceTest, ASubsetIsReadOnlyWhenACharacterNeedsIt) {
    const auto face = FontFace::Load("GolosText-400", files);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->SubsetFor(U'A'), 0);  // Latin needs nothing past the first file
    Spoil(files[2]);
    EXPECT_EQ(face->SubsetFor(U'Ж'), -1);  // read only now, spoiled
    Spoil(files[0]);
    EXPECT_EQ(face->SubsetFor(U'B'), 0);  // read before it was spoiled
}

}  // namespace
}  // namespace velmo::platform
