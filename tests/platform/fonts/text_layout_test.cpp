// Text layout with the real interface fonts: coverage of both alphabets, wrapping, truncation,
// alignment, spacing, fixed advances and measurement.
#include "platform/fonts/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/fonts/font_library.h"
#include "platform/fonts/glyph_atlas.h"
#include "platform/fonts/utf8.h"
#include "support/interface_fonts.h"

namespace velmo::platform {
namespace {

// Checks text layout against real font files, so many expectations compare measurements with each
// other instead of with fixed numbers. ReadText turns a string into characters with optional fixed
// advances, ShapedText turns those into glyphs of one face, and LayoutText or PreferredWidth then
// applies the style. The fixture must have both faces before a test body runs, since shaping
// dereferences them. The UTF-8 test needs no fonts and stands outside the fixture; the atlas test
// looks up glyphs of the same body face.
class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_FAIL returns from SetUp, and GoogleTest skips the test body after a fatal failure
        // there, so no test goes on to dereference a null face.
        if (auto missing = testing::MissingInterfaceFonts()) GTEST_FAIL() << *missing;
        body = velmo::testing::InterfaceFonts().Get(FontFamily::GolosText, 400);
        heading = velmo::testing::InterfaceFonts().Get(FontFamily::Unbounded, 600);
        ASSERT_NE(body, nullptr);
        ASSERT_NE(heading, nullptr);
    }
    ShapedText Shape(std::string_view text, bool markup = false, bool kerning = true,
                     const FontFace* face = nullptr) {
        // A null face stands for body, because a non-static member cannot itself be a default
        // argument.
        return ShapedText(face ? *face : *body, ReadText(text, markup), kerning);
    }
    const FontFace* body = nullptr;
    const FontFace* heading = nullptr;
};

TEST_F(TextLayoutTest, EveryWeightOfBothFacesCoversLatinAndCyrillic) {
    for (auto family : {FontFamily::Unbounded, FontFamily::GolosText}) {
        for (int weight : {400, 500, 600, 800}) {
            const FontFace* face = velmo::testing::InterfaceFonts().Get(family, weight);
            ASSERT_NE(face, nullptr) << FontLibrary::FamilyName(family) << "-" << weight;
            for (char32_t c : std::u32string(U"AzЖяёЁ0€—ŁĞ…")) {
                EXPECT_GE(face->SubsetFor(c), 0)
                    << face->Name() << " lacks U+" << std::hex << static_cast<int>(c);
            }
        }
    }
    // The subsets form one face: Latin from the first file, Cyrillic from another.
    EXPECT_NE(body->SubsetFor(U'A'), body->SubsetFor(U'Ж'));
    // Of the weights tried above, 600 and 800 are equally far from 700; the tie goes to the
    // lighter one.
    EXPECT_EQ(FontLibrary::NearestWeight(700), 600);
    EXPECT_EQ(velmo::testing::InterfaceFonts().Get("NoSuchFace-400"), nullptr);
}

TEST_F(TextLayoutTest, MixedScriptsShapeIntoOneLineWithoutMissingGlyphs) {
    const ShapedText text = Shape("Ход: 6-5 — Move «да»");
    for (const auto& glyph : text.Glyphs()) {
        // Glyph 0 is the font's .notdef shape, the one drawn for a character the font lacks.
        EXPECT_NE(glyph.Glyph, 0u) << "cluster " << glyph.Cluster;
    }
    TextStyle style;
    style.Size = 20;
    const auto laid = LayoutText(text, style, 0, 0);
    ASSERT_EQ(laid.Lines.size(), 1u);
    // Pen positions grow from left to right across the script change.
    for (std::size_t i = 1; i < laid.Glyphs.size(); ++i) EXPECT_GT(laid.Glyphs[i].X, laid.Glyphs[i - 1].X);
}

TEST_F(TextLayoutTest, WidthScalesWithSizeAndSpacingAddsHundredthsOfAnEm) {
    const ShapedText text = Shape("Нарды");
    TextStyle style;
    style.Size = 10;
    const float small = PreferredWidth(text, style);
    style.Size = 30;
    // The text was shaped without a size, so the same ShapedText serves both measurements, and
    // three times the size must give three times the width.
    const float large = PreferredWidth(text, style);
    EXPECT_GT(small, 10);
    EXPECT_NEAR(large, small * 3, 0.01f);
    style.CharacterSpacing = 10;  // 0.1 em = 3 units after each of the four inner gaps
    EXPECT_NEAR(PreferredWidth(text, style), large + 4 * 3, 0.01f);
}

TEST_F(TextLayoutTest, KerningChangesTheAdvanceOfAKernedPair) {
    TextStyle style;
    style.Size = 100;
    const float kerned = PreferredWidth(Shape("AVATAR", false, true), style);
    const float plain = PreferredWidth(Shape("AVATAR", false, false), style);
    EXPECT_LT(kerned, plain);
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndKeepsEveryLineInsideTheWidth) {
    const ShapedText text =
        Shape("Каждый ход проверяется на устройстве, кости и позиции сверяются с правилами.");
    TextStyle style;
    style.Size = 24;
    style.Wrap = true;
    const float width = 260;
    const auto laid = LayoutText(text, style, width, 0);
    ASSERT_GT(laid.Lines.size(), 2u);
    for (const auto& line : laid.Lines) {
        EXPECT_LE(line.Width, width + 0.01f);
        // Lines break after a space: each line but the first starts a word.
        if (line.First > 0) {
            // First indexes the characters of the whole text, so First - 1 is the last character
            // of the line before. The first line has none, hence the guard.
            EXPECT_EQ(text.Text().Chars[line.First - 1], U' ');
        }
    }
    EXPECT_FLOAT_EQ(PreferredHeight(text, style, width), laid.Height);
    // The first line's ascender and the last line's descender bound the block, and each further
    // line adds one LineHeight: three lines give ascender - descender + 2 * LineHeight. The
    // descender is subtracted because it is negative below the baseline.
    EXPECT_NEAR(laid.Height, laid.Ascender - laid.Descender + (laid.Lines.size() - 1) * laid.LineHeight,
                0.01f);
    // A hard break always starts a line; without wrapping nothing else does.
    style.Wrap = false;
    // A width of 10 is too narrow for either line at size 24, so a count of two shows that only
    // the newline broke the text.
    EXPECT_EQ(LayoutText(Shape("один\nдва три"), style, 10, 0).Lines.size(), 2u);
}

TEST_F(TextLayoutTest, AWordLongerThanTheWidthBreaksBetweenCharacters) {
    TextStyle style;
    style.Size = 20;
    style.Wrap = true;
    const auto laid = LayoutText(Shape("Достопримечательность"), style, 60, 0);
    EXPECT_GT(laid.Lines.size(), 2u);
    for (const auto& line : laid.Lines) EXPECT_LE(line.Width, 60.01f);
}

TEST_F(TextLayoutTest, WrappedLinesStartOnlyWhereAGraphemeClusterStarts) {
    // In a box narrower than any character each line holds one cluster: a letter or a mark of
    // breaking (hyphen, slash, space) with the combining marks, joiners and modifiers that follow.
    struct Case {
        const char* name;
        std::u32string text;
        // Indices count code points. In the first case a, hyphen, acute and b are 0 to 3; the
        // acute may not start a line, which leaves 0, 1 and 3. A space with its mark stays on the
        // line of the letter before it, so that case has only 0 and 3.
        std::vector<std::size_t> lineStarts;
    };
    const Case cases[] = {
        {"acute after a hyphen", U"a-\u0301b", {0, 1, 3}},
        {"diaeresis after a slash", U"x/\u0308y", {0, 1, 3}},
        {"two marks after a dash", U"a\u2014\u0301\u0323b", {0, 1, 4}},
        {"a mark after a space", U"a \u0301b", {0, 3}},
        {"stressed Cyrillic vowels", U"е\u0301е\u0301е", {0, 2, 4}},
        {"an emoji joined by ZWJ", U"a\U0001F469\u200D\U0001F4BBb", {0, 1, 4}},
        {"an emoji with a skin tone", U"\U0001F44D\U0001F3FDa", {0, 2}},
        {"a flag", U"\U0001F1F7\U0001F1FAa", {0, 2}},
        {"a Hangul syllable in jamo", U"\u1100\u1161\u11A8a", {0, 3}},
    };
    TextStyle style;
    style.Size = 20;
    style.Wrap = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto laid = LayoutText(ShapedText(*body, ReadText(c.text), true), style, 1, 0);
        std::vector<std::size_t> starts;
        for (const auto& line : laid.Lines) starts.push_back(line.First);
        EXPECT_EQ(starts, c.lineStarts);
    }
    // A box wide enough for "a-" but not for "a-b": the break after the hyphen keeps its mark.
    const ShapedText marked(*body, ReadText(U"a-\u0301b"), true);
    // A width of 0 sets no limit, so "a-" is measured on one line although wrapping is on. The
    // extra unit keeps rounding from pushing the hyphen down and is still too little for the b.
    const float wide = LayoutText(Shape("a-"), style, 0, 0).Width + 1;
    const auto laid = LayoutText(marked, style, wide, 0);
    ASSERT_EQ(laid.Lines.size(), 2u);
    // End is one past the line's last character: a, hyphen and acute are 0 to 2, and the next line
    // starts at 3.
    EXPECT_EQ(laid.Lines[0].End, 3u);
    EXPECT_EQ(laid.Lines[1].First, 3u);
}

TEST_F(TextLayoutTest, TruncationDropsWhatDoesNotFitAndEllipsisMarksIt) {
    const ShapedText text = Shape("Длинная подпись, которая не помещается");
    TextStyle style;
    style.Size = 20;
    style.Overflow = TextOverflow::Truncate;
    const auto cut = LayoutText(text, style, 120, 0);
    EXPECT_TRUE(cut.Truncated);
    EXPECT_LE(cut.Width, 120.01f);
    EXPECT_LT(cut.Glyphs.size(), text.Glyphs().size());

    style.Overflow = TextOverflow::Ellipsis;
    const auto dotted = LayoutText(text, style, 120, 0);
    EXPECT_LE(dotted.Width, 120.01f);
    // Glyph numbers belong to one subset file, so the subset that holds the ellipsis has to be
    // found before its glyph.
    const std::uint32_t ellipsis = body->GlyphIndex(body->SubsetFor(U'…'), U'…');
    EXPECT_EQ(dotted.Glyphs.back().Glyph, ellipsis);

    // Vertically: lines below the box go, the first one always stays.
    style.Overflow = TextOverflow::Truncate;
    style.Wrap = true;
    const auto two = LayoutText(text, style, 120, 60);
    EXPECT_TRUE(two.Truncated);
    EXPECT_LE(two.Height, 60.01f);
    EXPECT_EQ(LayoutText(text, style, 120, 1).Lines.size(), 1u);

    style.Overflow = TextOverflow::Overflow;
    // The box that cut the text above cuts nothing in this mode; the lines may run past its
    // bottom.
    EXPECT_FALSE(LayoutText(text, style, 120, 60).Truncated);
}

struct AlignCase {
    TextAlignH h;
    float expectedX;  // for a line of width w in a box of 300
};

TEST_F(TextLayoutTest, HorizontalAlignmentPlacesTheLineInTheBox) {
    const ShapedText text = Shape("Ход");
    TextStyle style;
    style.Size = 30;
    const float w = PreferredWidth(text, style);
    for (const auto& c : {AlignCase{TextAlignH::Left, 0}, AlignCase{TextAlignH::Center, (300 - w) / 2},
                          AlignCase{TextAlignH::Right, 300 - w}}) {
        style.AlignH = c.h;
        EXPECT_NEAR(LayoutText(text, style, 300, 100).Lines[0].X, c.expectedX, 0.01f);
    }
}

TEST_F(TextLayoutTest, VerticalModesPlaceTheLineBoxOrCentreTheDrawnGlyphs) {
    const ShapedText text = Shape("Ход", false, true, heading);
    TextStyle style;
    style.Size = 40;
    const float box = 200;
    style.AlignV = TextAlignV::Top;
    EXPECT_NEAR(LayoutText(text, style, 300, box).Top, 0, 0.01f);
    style.AlignV = TextAlignV::Bottom;
    const auto bottom = LayoutText(text, style, 300, box);
    EXPECT_NEAR(bottom.Top + bottom.Height, box, 0.01f);
    style.AlignV = TextAlignV::Middle;
    const auto middle = LayoutText(text, style, 300, box);
    EXPECT_NEAR(middle.Top + middle.Height / 2, box / 2, 0.01f);
    style.AlignV = TextAlignV::Midline;
    // Y grows downwards, so centring ink that hangs low in the line box moves the text up and
    // gives a smaller baseline than Middle does. The ink bounds mean something only when a glyph
    // was drawn, hence the HasInk check first.
    const auto midline = LayoutText(text, style, 300, box);
    ASSERT_TRUE(midline.HasInk);
    EXPECT_NEAR((midline.InkTop + midline.InkBottom) / 2, box / 2, 0.01f);
    // The descender of "д" pulls the drawn glyphs' centre below the line box's.
    EXPECT_LT(midline.Lines[0].Baseline, middle.Lines[0].Baseline);
}

TEST_F(TextLayoutTest, MspaceGivesEveryCharacterTheSameAdvanceWithItsGlyphCentred) {
    TextStyle style;
    style.Size = 50;
    const auto laid = LayoutText(Shape("<mspace=0.72em>1:11</mspace>", true), style, 0, 0);
    // There is one caret before each of the four characters and one after the last, so the loop
    // below can read i + 1.
    ASSERT_EQ(laid.Carets.size(), 5u);
    // The advance is 0.72 em at size 50, which is 36.
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(laid.Carets[i + 1].X - laid.Carets[i].X, 36, 0.01f);
    // The narrow colon sits in the middle of its cell.
    const auto colon = laid.Glyphs[1];
    const GlyphInk ink = body->Ink(colon.Subset, colon.Glyph);
    // Ink bounds are in ems, so they are multiplied by the size before being added to the pen
    // position.
    const float centre = colon.X + (ink.XMin + ink.XMax) / 2 * 50;
    // The colon is the second character: its cell runs from 36 to 72 and its middle is 54. The
    // tolerance of 4 allows for centring that is not exact.
    EXPECT_NEAR(centre, 36 + 18, 4);
}

TEST_F(TextLayoutTest, MarkupIsReadOnlyWhenAskedAndOnlyTheMspaceTag) {
    EXPECT_EQ(ReadText("<mspace=0.72em>7</mspace>", false).Chars, U"<mspace=0.72em>7</mspace>");
    const MarkedText marked = ReadText("a<b>c</b><mspace=1em>d</mspace>e<mspace=oops>", true);
    // Only the well-formed mspace pair disappears; the b tags and the mspace tag without a number
    // stay as text. Fixed runs parallel to Chars and is above zero just for the d that stood
    // inside the pair.
    EXPECT_EQ(marked.Chars, U"a<b>c</b>de<mspace=oops>");
    for (std::size_t i = 0; i < marked.Chars.size(); ++i)
        EXPECT_EQ(marked.Fixed[i] > 0, marked.Chars[i] == U'd') << i;
}

TEST_F(TextLayoutTest, CaretsFollowCharactersAcrossWrappedLines) {
    TextStyle style;
    style.Size = 20;
    style.Wrap = true;
    const ShapedText text = Shape("один два три четыре");
    const auto laid = LayoutText(text, style, 80, 0);
    ASSERT_GT(laid.Lines.size(), 1u);
    const auto& second = laid.Lines[1];
    // Carets are indexed by character, and the one at a wrap belongs to the start of the new line,
    // not to the end of the old one.
    EXPECT_EQ(laid.Carets[second.First].Line, 1);
    EXPECT_NEAR(laid.Carets[second.First].X, second.X, 0.01f);
    EXPECT_EQ(laid.Carets.back().Line, static_cast<int>(laid.Lines.size()) - 1);
}

TEST(Utf8Test, DecodesAndReplacesMalformedBytes) {
    EXPECT_EQ(DecodeUtf8("Ж€😀"), U"Ж€😀");
    // The literal is split because a hex escape takes in every hex digit that follows, and b is
    // one. Each malformed byte gets its own replacement character, so two bytes give two.
    EXPECT_EQ(DecodeUtf8("a\xC0\xAF"
                         "b"),
              U"a\uFFFD\uFFFDb");                                  // overlong
    EXPECT_EQ(DecodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // surrogate
    EXPECT_EQ(DecodeUtf8("\xE2\x82"), U"\uFFFD\uFFFD");            // cut short
    EXPECT_EQ(EncodeUtf8(U"Ход 😀"), "Ход 😀");
    // The emoji lies above U+FFFF and takes a surrogate pair: 1 + 2 = 3.
    EXPECT_EQ(Utf16Length(U"a😀"), 3u);
}

TEST_F(TextLayoutTest, TheAtlasPacksEachGlyphOnceAndGrowsWhenFull) {
    GlyphAtlas atlas(64);
    EXPECT_EQ(atlas.Pixels()[0], 255);  // the covered corner for untextured geometry
    const std::uint32_t g = body->GlyphIndex(0, U'W');
    const AtlasGlyph* first = atlas.Find(*body, 0, g, 40);
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->Width, 10);
    const auto count = atlas.GlyphCount();
    // A repeated lookup must return the same entry and add no glyph.
    EXPECT_EQ(atlas.Find(*body, 0, g, 40), first);
    EXPECT_EQ(atlas.GlyphCount(), count);
    const auto generation = atlas.Generation();
    // The capitals at size 40 need more room than 64 by 64 texels, which forces the atlas to grow
    // during the loop.
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        ASSERT_NE(atlas.Find(*body, 0, body->GlyphIndex(0, c), 40), nullptr);
    EXPECT_GT(atlas.Size(), 64);
    // A changed generation shows that coordinates taken earlier may no longer match the texture,
    // so W is looked up again below before its coordinates are used.
    EXPECT_NE(atlas.Generation(), generation);
    // Coordinates stay inside the texture and point at inked texels.
    const AtlasGlyph* w = atlas.Find(*body, 0, g, 40);
    EXPECT_LE(w->U1, 1.0f);
    EXPECT_LE(w->V1, 1.0f);
    int inked = 0;
    // U0 and V0 are fractions of the texture side; 0.25 in a texture of 128 is texel 32. Pixels
    // holds one byte per texel, row by row, so a texel's index is y * Size + x.
    const int x0 = static_cast<int>(w->U0 * atlas.Size()), y0 = static_cast<int>(w->V0 * atlas.Size());
    for (int y = 0; y < w->Height; ++y)
        for (int x = 0; x < w->Width; ++x)
            inked += atlas.Pixels()[static_cast<std::size_t>((y0 + y) * atlas.Size() + x0 + x)] > 128;
    EXPECT_GT(inked, 50);
}

}  // namespace
}  // namespace velmo::platform
