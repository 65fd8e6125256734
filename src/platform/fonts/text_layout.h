#pragma once
// Text layout for the interface's labels. A text is first prepared (markup read, characters shaped
// in em units, independent of size and width) and then laid out in a box: wrapping, truncation,
// alignment, character spacing and fixed advances. Positions are in the box's own units with the
// origin at its top-left corner and y downward; baselines are y values.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/font_face.h"

namespace velmo::platform {

enum class TextAlignH { Left, Center, Right };
// Top and Bottom place the line box; Middle centres the line box; Midline centres the drawn glyphs.
enum class TextAlignV { Top, Middle, Midline, Bottom };
// Overflow draws text outside the box; Truncate drops what does not fit; Ellipsis ends the kept
// text with "…".
enum class TextOverflow { Overflow, Truncate, Ellipsis };

struct TextStyle {
    float Size = 16;
    float CharacterSpacing = 0;  // in 1/100 em, added after every character
    float LineSpacing = 0;       // in 1/100 em, added between lines
    bool Kerning = true;
    bool Wrap = false;
    TextOverflow Overflow = TextOverflow::Overflow;
    TextAlignH AlignH = TextAlignH::Left;
    TextAlignV AlignV = TextAlignV::Top;
};

// Characters with their fixed advances. Markup is read only when asked for, and the only tag is
// <mspace=W> ... </mspace> (W in em with the suffix "em", else in the box's units): each character
// inside advances by W with its glyph centred.
struct MarkedText {
    std::u32string Chars;
    std::vector<float> Fixed;     // per character; 0 = natural advance
    std::vector<bool> FixedInEm;  // per character: Fixed is in em rather than box units
};
MarkedText ReadText(std::string_view utf8, bool markup);
MarkedText ReadText(std::u32string_view chars);

// A prepared text: shaped once, laid out at any size and width.
class ShapedText {
public:
    ShapedText() = default;
    ShapedText(const FontFace& face, MarkedText text, bool kerning);

    const FontFace* Face() const { return face; }
    const MarkedText& Text() const { return text; }
    std::size_t Length() const { return text.Chars.size(); }
    const std::vector<ShapedGlyph>& Glyphs() const { return glyphs; }
    // Natural advance in em of the cluster starting at character i (0 inside a cluster).
    float Advance(std::size_t i) const { return advances[i]; }
    bool ClusterStart(std::size_t i) const { return clusterStart[i]; }
    // Whether a grapheme cluster (what a reader sees as one character: a letter with its marks, an
    // emoji sequence) starts at character i; a line never breaks anywhere else.
    bool GraphemeStart(std::size_t i) const { return graphemeStart[i]; }
    // First glyph index of the cluster at character i, and the count.
    std::uint32_t FirstGlyph(std::size_t i) const { return firstGlyph[i]; }
    std::uint32_t GlyphCount(std::size_t i) const { return glyphCount[i]; }
    const std::vector<ShapedGlyph>& Ellipsis() const { return ellipsis; }

private:
    const FontFace* face = nullptr;
    MarkedText text;
    std::vector<ShapedGlyph> glyphs;  // in character order
    std::vector<float> advances;
    std::vector<bool> clusterStart;
    std::vector<bool> graphemeStart;
    std::vector<std::uint32_t> firstGlyph, glyphCount;
    std::vector<ShapedGlyph> ellipsis;
};

struct LaidGlyph {
    int Subset = 0;
    std::uint32_t Glyph = 0;
    float X = 0, Y = 0;  // pen origin on the baseline
    std::uint32_t Char = 0;
};

struct TextLine {
    std::size_t First = 0, End = 0;  // characters [First, End), End excludes a line break
    float X = 0;                     // left edge after alignment
    float Width = 0;                 // without trailing spaces
    float Baseline = 0;
};

struct TextCaret {
    float X = 0;
    int Line = 0;
};

struct TextLayoutResult {
    std::vector<LaidGlyph> Glyphs;
    std::vector<TextLine> Lines;
    std::vector<TextCaret> Carets;  // one per character position 0..Length
    float Width = 0;                // the widest line
    float Height = 0;               // the line boxes from the first ascender to the last descender
    float Top = 0;                  // y of the first line box's top after alignment
    float InkLeft = 0, InkTop = 0, InkRight = 0, InkBottom = 0;
    bool HasInk = false;
    bool Truncated = false;
    float LineHeight = 0;
    float Ascender = 0, Descender = 0;  // in box units for the style's size
};

// Lays out the text in a box of width x height (a width of 0 or less never wraps).
TextLayoutResult LayoutText(const ShapedText& text, const TextStyle& style, float width, float height);
// True when a wrapped line begins inside a word: a word wider than the box was split.
bool BreaksInsideWord(const ShapedText& text, const TextLayoutResult& layout);
// The width of the widest line without wrapping.
float PreferredWidth(const ShapedText& text, const TextStyle& style);
// The height of the line boxes when wrapped at width.
float PreferredHeight(const ShapedText& text, const TextStyle& style, float width);

}  // namespace velmo::platform
