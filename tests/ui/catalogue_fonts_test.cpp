// Every interface text of the catalogue, in both languages, can be drawn by the faces and weights the
// interface uses: no character falls outside the fetched subsets.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "localisation/ui_catalog.h"
#include "platform/fonts/font_library.h"
#include "platform/fonts/text_layout.h"
#include "platform/fonts/utf8.h"
#include "support/interface_fonts.h"

namespace velmo {
namespace {

using platform::FontFamily;
using platform::FontLibrary;

// Walks each text in both languages for each face and gathers the characters that the face lacks.
// The set holds each one once, so a single failure per face lists them all.
TEST(CatalogueFontsTest, EveryCatalogueCharacterHasAGlyphInEveryInterfaceFace) {
    // Checked first, so that absent font files are reported as such and not as a null face below.
    if (auto missing = testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
    struct Face {
        FontFamily family;
        int weight;
    };
    for (const Face face : {Face{FontFamily::GolosText, 400}, Face{FontFamily::GolosText, 500},
                            Face{FontFamily::GolosText, 600}, Face{FontFamily::Unbounded, 600}}) {
        const platform::FontFace* font = testing::InterfaceFonts().Get(face.family, face.weight);
        ASSERT_NE(font, nullptr);
        std::set<char32_t> missing;
        for (const auto& record : UiCatalog::Records()) {
            for (const std::string* text : {&record.Entry.Russian(), &record.Entry.English()}) {
                for (char32_t c : platform::ReadText(*text, true).Chars) {
                    // Line breaks and tabs steer the layout and need no glyph.
                    if (c == U'\n' || c == U'\t') continue;
                    // A negative index means that none of the face's subsets has the character.
                    if (font->SubsetFor(c) < 0) missing.insert(c);
                }
            }
        }
        std::string list;
        for (char32_t c : missing) platform::AppendUtf8(list, c);
        EXPECT_TRUE(missing.empty()) << font->Name() << " cannot draw: " << list;
    }
}

}  // namespace
}  // namespace velmo
