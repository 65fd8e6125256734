/*
 * Turns text into placed glyphs, lines and caret positions. ReadText decodes the characters and
 * the fixed widths set by mspace tags; ShapedText shapes them once, in em, so one object can be
 * laid out at many sizes and widths. LayoutText breaks the lines, cuts what does not fit, places
 * the glyphs with y running downward, and shifts everything vertically last, when the height and
 * the ink box are known. The Preferred functions use the same BreakLines and Metrics, so measuring
 * and drawing follow the same rules. Indexes count characters with the tags already removed.
 */
#include "platform/fonts/text_layout.h"

#include <unicode/ubrk.h>
#include <unicode/utypes.h>

#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/fonts/utf8.h"

namespace velmo::platform {

namespace {

// These may hang past the right edge and do not count in a line's width when they end it. U+00A0
// is left out, so it does count and offers no place to break.
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == U'\u3000' || c == U'\u200B';
}
bool IsBreak(char32_t c) {
    return c == U'\n' || c == U'\u2028' || c == U'\u2029';
}
bool BreaksAfter(char32_t c) {
    return IsSpace(c) || c == U'-' || c == U'/' || c == U'\u2013' || c == U'\u2014';
}

// Where each grapheme cluster starts, by ICU's character break rules (extended grapheme clusters).
// Without ICU's data every character counts as one.
std::vector<bool> GraphemeStarts(const std::u32string& chars) {
    const std::size_t n = chars.size();
    std::vector<bool> starts(n, false);
    std::u16string units;
    std::vector<std::size_t> charAt;  // the character each UTF-16 unit belongs to
    units.reserve(n);
    charAt.reserve(n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        // A lone surrogate or a value past Unicode is read as U+FFFD, a symbol of its own.
        const char32_t c =
            chars[i] > 0x10FFFF || (chars[i] >= 0xD800 && chars[i] < 0xE000) ? U'\uFFFD' : chars[i];
        // ICU reads UTF-16, so a character past U+FFFF becomes a surrogate pair, and both units
        // point back to it in charAt. U+1F600 gives D83D DE00.
        if (c >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
            charAt.insert(charAt.end(), 2, i);
        } else {
            units.push_back(static_cast<char16_t>(c));
            charAt.push_back(i);
        }
    }
    charAt.push_back(n);
    UErrorCode status = U_ZERO_ERROR;
    UBreakIterator* breaks = n == 0
                                 ? nullptr
                                 : ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(units.data()),
                                             static_cast<std::int32_t>(units.size()), &status);
    if (!breaks || U_FAILURE(status)) {
        if (breaks) ubrk_close(breaks);
        starts.assign(n, true);
        return starts;
    }
    // Boundaries come as UTF-16 positions, and charAt turns them back into characters. The last
    // boundary is the end of the text, where no character starts, so it is skipped.
    for (std::int32_t at = ubrk_first(breaks); at != UBRK_DONE; at = ubrk_next(breaks))
        if (static_cast<std::size_t>(at) < units.size()) starts[charAt[static_cast<std::size_t>(at)]] = true;
    ubrk_close(breaks);
    return starts;
}

// Reads "<mspace=0.72em>" at text[i]; on success sets the width and moves i past the tag.
bool ReadMspaceOpen(std::string_view text, std::size_t& i, float& value, bool& inEm) {
    // On failure i and value keep what they had, but inEm may already be written, so the caller
    // should pass a temporary for it.
    constexpr std::string_view open = "<mspace=";
    if (text.compare(i, open.size(), open) != 0) return false;
    const std::size_t close = text.find('>', i + open.size());
    if (close == std::string_view::npos) return false;
    std::string_view body = text.substr(i + open.size(), close - i - open.size());
    if (!body.empty() && (body.front() == '"' || body.front() == '\'')) body.remove_prefix(1);
    if (!body.empty() && (body.back() == '"' || body.back() == '\'')) body.remove_suffix(1);
    inEm = body.size() >= 2 && body.substr(body.size() - 2) == "em";
    if (inEm) body.remove_suffix(2);
    float parsed = 0;
    auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), parsed);
    // The number must fill the rest of the body, so "12px" is refused. It must also be above 0,
    // because 0 in Fixed means that no width is set; the negated test refuses NaN as well.
    if (error != std::errc() || end != body.data() + body.size() || !(parsed > 0) || parsed > 1000)
        return false;
    value = parsed;
    i = close + 1;
    return true;
}

// A line covers the characters [First, End). A line break character belongs to no line, while
// spaces at a wrap stay at the end of the line before it and are left out of Width.
struct Line {
    std::size_t First = 0, End = 0, Next = 0;
    float Width = 0;
    bool Ellipsis = false;
};

// Scales the em widths of a shaped text to one size and adds the character spacing. It holds a
// reference, so the text must outlive it.
struct Metrics {
    const ShapedText& text;
    float size;
    float spacing;

    // A shaping cluster has its whole width at its first character and 0 at the others, so summing
    // over characters counts a ligature once.
    float Advance(std::size_t i) const {
        const char32_t c = text.Text().Chars[i];
        if (IsBreak(c) || !text.ClusterStart(i)) return 0;
        return Natural(i) + spacing;
    }
    float Natural(std::size_t i) const {
        const auto& marked = text.Text();
        // A fixed width replaces the shaped advance. With mspace=0.72em at size 20 each cluster
        // takes 14.4; without em the number is used as it is.
        if (marked.Fixed[i] > 0) return marked.FixedInEm[i] ? marked.Fixed[i] * size : marked.Fixed[i];
        return text.Advance(i) * size;
    }
    // Width of [first, end) without trailing spaces and without the spacing after the last character.
    float Width(std::size_t first, std::size_t end) const {
        const auto& chars = text.Text().Chars;
        while (end > first && (IsSpace(chars[end - 1]) || IsBreak(chars[end - 1]))) --end;
        float width = 0;
        bool any = false;
        for (std::size_t i = first; i < end; ++i) {
            if (text.ClusterStart(i) && !IsBreak(chars[i])) any = true;
            width += Advance(i);
        }
        // Each advance carries its spacing, so one is taken off again: three characters of 10 with
        // spacing 2 give 36 - 2 = 34. A line with nothing visible must give 0, not minus the
        // spacing.
        return any ? width - spacing : 0;
    }
};

// Splits at line break characters and, when wrapping, where the next cluster would pass width.
// With characters 10 wide and width 45, "aa bbb" reaches 50 at the second b, so the line is cut
// after the space and x restarts at 10 for the b carried over. A width of 0 or less means no
// wrapping.
std::vector<Line> BreakLines(const Metrics& m, bool wrap, float width) {
    const auto& chars = m.text.Text().Chars;
    const std::size_t n = chars.size();
    std::vector<Line> lines;
    std::size_t lineStart = 0;
    std::size_t lastBreak = std::string::npos;
    // A character a line may break after ends its grapheme cluster first: the marks that follow
    // it stay on its line.
    bool breakAfterCluster = false;
    float x = 0;
    const bool wraps = wrap && width > 0;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = chars[i];
        const bool clusterStart = m.text.ClusterStart(i) && m.text.GraphemeStart(i);
        if (breakAfterCluster && clusterStart) {
            lastBreak = i;
            breakAfterCluster = false;
        }
        if (IsBreak(c)) {
            lines.push_back({lineStart, i, i + 1, 0, false});
            lineStart = i + 1;
            lastBreak = std::string::npos;
            breakAfterCluster = false;
            x = 0;
            continue;
        }
        const float a = m.Advance(i);
        // The spacing after the last character may stick out, and 0.001 absorbs rounding. Asking
        // for i > lineStart gives each wrapped line at least one character, even when that alone
        // is too wide.
        if (wraps && !IsSpace(c) && clusterStart && i > lineStart && x + a - m.spacing > width + 0.001f) {
            // With no break place on this line, the word itself is split before the current
            // cluster.
            const std::size_t at = (lastBreak != std::string::npos && lastBreak > lineStart) ? lastBreak : i;
            lines.push_back({lineStart, at, at, 0, false});
            lineStart = at;
            lastBreak = std::string::npos;
            x = 0;
            // The characters between the break and i move to the new line, so their widths are
            // counted again.
            for (std::size_t k = lineStart; k < i; ++k) x += m.Advance(k);
        }
        x += a;
        if (BreaksAfter(c)) breakAfterCluster = true;
    }
    // The rest is pushed even when empty, so there is at least one line, which the callers rely
    // on. Text that ends in a line break gets an empty last line.
    lines.push_back({lineStart, n, n, 0, false});
    for (auto& line : lines) line.Width = m.Width(line.First, line.End);
    return lines;
}

float EllipsisWidth(const ShapedText& text, float size, float spacing) {
    float width = 0;
    for (const auto& glyph : text.Ellipsis()) width += glyph.Advance * size;
    // The spacing stands between the last kept character and the dots.
    return text.Ellipsis().empty() ? 0 : width + spacing;
}

// Drops characters from the end of a line until it fits in width with room for extra.
void Shorten(const Metrics& m, Line& line, float width, float extra) {
    while (line.End > line.First && line.Width + extra > width + 0.001f) {
        --line.End;
        // Steps back to where both a shaping cluster and a grapheme start, so that neither a
        // ligature nor a letter with its marks is cut in two. If extra alone is too wide, the line
        // ends up empty.
        while (line.End > line.First && !(m.text.ClusterStart(line.End) && m.text.GraphemeStart(line.End)))
            --line.End;
        line.Width = m.Width(line.First, line.End);
    }
}

}  // namespace

MarkedText ReadText(std::u32string_view chars) {
    MarkedText marked;
    marked.Chars.assign(chars);
    marked.Fixed.assign(chars.size(), 0);
    marked.FixedInEm.assign(chars.size(), false);
    return marked;
}

// Text is copied in runs that share one width. "a<mspace=10>12</mspace>b" gives the characters
// "a12b" with Fixed 0, 10, 10, 0. A '<' that opens no valid tag stays in the text.
MarkedText ReadText(std::string_view utf8, bool markup) {
    if (!markup) return ReadText(DecodeUtf8(utf8));
    MarkedText marked;
    float fixed = 0;
    bool inEm = false;
    std::size_t i = 0;
    std::size_t plainStart = 0;
    auto flush = [&](std::size_t end) {
        auto chars = DecodeUtf8(utf8.substr(plainStart, end - plainStart));
        marked.Chars += chars;
        marked.Fixed.insert(marked.Fixed.end(), chars.size(), fixed);
        marked.FixedInEm.insert(marked.FixedInEm.end(), chars.size(), inEm);
    };
    constexpr std::string_view close = "</mspace>";
    while (i < utf8.size()) {
        // Going byte by byte is fine in UTF-8, where the bytes of longer characters never equal
        // '<'.
        if (utf8[i] != '<') {
            ++i;
            continue;
        }
        std::size_t tagStart = i;
        float value = 0;
        bool valueInEm = false;
        if (ReadMspaceOpen(utf8, i, value, valueInEm)) {
            // The run before the tag must be written out before fixed changes, or it would get the
            // new width.
            flush(tagStart);
            fixed = value;
            inEm = valueInEm;
            plainStart = i;
        } else if (utf8.compare(i, close.size(), close) == 0) {
            flush(tagStart);
            // Tags do not nest: closing one goes back to natural widths, not to those of an outer
            // tag.
            fixed = 0;
            inEm = false;
            i += close.size();
            plainStart = i;
        } else {
            ++i;
        }
    }
    flush(utf8.size());
    return marked;
}

// Keeps a pointer to the face, which must therefore outlive this object. The text is cut into runs
// that one subset can draw, each run is shaped, and the glyphs are then mapped back to the
// characters they came from.
ShapedText::ShapedText(const FontFace& fontFace, MarkedText marked, bool kerning)
    : face(&fontFace), text(std::move(marked)) {
    const std::size_t n = text.Chars.size();
    advances.assign(n, 0);
    clusterStart.assign(n, false);
    graphemeStart = GraphemeStarts(text.Chars);
    firstGlyph.assign(n, 0);
    glyphCount.assign(n, 0);
    // Shaping sees tabs as spaces and never sees line breaks.
    std::u32string shaping = text.Chars;
    for (auto& c : shaping) {
        if (c == U'\t') c = U' ';
    }
    std::size_t i = 0;
    while (i < n) {
        if (IsBreak(shaping[i])) {
            clusterStart[i] = true;
            ++i;
            continue;
        }
        int subset = face->SubsetFor(shaping[i]);
        // A character that no subset has is still shaped, with the first subset, so it keeps a
        // place in the text.
        if (subset < 0) subset = 0;
        std::size_t end = i + 1;
        while (end < n && !IsBreak(shaping[end])) {
            // Passing the current subset as preferred keeps shared characters in the run, and a
            // character found nowhere (-1) stays in it too. Fewer runs matter because kerning and
            // ligatures do not reach across them.
            const int next = face->SubsetFor(shaping[end], subset);
            if (next >= 0 && next != subset) break;
            ++end;
        }
        face->Shape(subset, shaping, i, end - i, kerning, glyphs);
        i = end;
    }
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        const std::size_t c = std::min<std::size_t>(glyphs[g].Cluster, n - 1);
        // The first glyph of a cluster marks its start, and later ones add to its advance and
        // count. LayoutText reads them as one block from firstGlyph, so the glyphs of a cluster
        // must lie side by side.
        if (!clusterStart[c]) {
            clusterStart[c] = true;
            firstGlyph[c] = static_cast<std::uint32_t>(g);
        }
        advances[c] += glyphs[g].Advance;
        ++glyphCount[c];
    }
    std::u32string dots = U"\u2026";
    int subset = face->SubsetFor(dots[0]);
    // Without U+2026 three full stops serve instead. If those are missing too, the ellipsis stays
    // empty and takes no width.
    if (subset < 0) {
        dots = U"...";
        subset = face->SubsetFor(U'.');
    }
    if (subset >= 0) face->Shape(subset, dots, 0, dots.size(), kerning, ellipsis);
}

// Cuts by height come before cuts by width, because the last line that remains may then need room
// for an ellipsis. A width or height of 0 or less cuts nothing.
TextLayoutResult LayoutText(const ShapedText& text, const TextStyle& style, float width, float height) {
    TextLayoutResult result;
    const FontFace* face = text.Face();
    const std::size_t n = text.Length();
    const float size = std::max(0.0f, style.Size);
    const FontMetrics fm = face ? face->Metrics() : FontMetrics{};
    result.Ascender = fm.Ascender * size;
    result.Descender = fm.Descender * size;
    result.LineHeight = fm.LineHeight() * size + style.LineSpacing / 100.0f * size;
    // One caret more than there are characters, for the position after the last.
    result.Carets.assign(n + 1, TextCaret{});
    if (!face) return result;

    const Metrics m{text, size, style.CharacterSpacing / 100.0f * size};
    auto lines = BreakLines(m, style.Wrap, width);
    const bool cuts = style.Overflow != TextOverflow::Overflow;
    const float ellipsisWidth = EllipsisWidth(text, size, m.spacing);

    if (cuts && height > 0) {
        std::size_t keep = 1;
        // Tests whether one more line would fit; the first is kept however low the box is. With
        // ascender 16, descender -4 and line height 20, a box 45 high takes two lines (40), since
        // three need 60.
        while (keep < lines.size() &&
               result.Ascender + static_cast<float>(keep) * result.LineHeight - result.Descender <=
                   height + 0.01f)
            ++keep;
        if (keep < lines.size()) {
            lines.resize(keep);
            result.Truncated = true;
            if (style.Overflow == TextOverflow::Ellipsis) lines.back().Ellipsis = true;
        }
    }
    if (cuts && width > 0) {
        for (auto& line : lines) {
            if (line.Width > width + 0.001f) {
                Shorten(m, line, width, style.Overflow == TextOverflow::Ellipsis ? ellipsisWidth : 0);
                result.Truncated = true;
                if (style.Overflow == TextOverflow::Ellipsis) line.Ellipsis = true;
            } else if (line.Ellipsis) {
                // This line fits by itself, but the height cut marked it, so characters may have
                // to go to make room for the dots.
                Shorten(m, line, width, ellipsisWidth);
            }
        }
    }
    // ellipsisWidth includes the spacing before the dots, which is taken off when nothing stands
    // before them.
    for (auto& line : lines)
        if (line.Ellipsis) line.Width += ellipsisWidth - (line.Width > 0 ? 0 : m.spacing);

    const float boxWidth = std::max(0.0f, width);
    result.Height =
        result.Ascender - result.Descender + static_cast<float>(lines.size() - 1) * result.LineHeight;
    const auto& chars = text.Text().Chars;
    result.Lines.reserve(lines.size());
    result.Glyphs.reserve(text.Glyphs().size() + 3);
    bool inkFound = false;
    float inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
    auto addInk = [&](const LaidGlyph& laid) {
        const GlyphInk ink = face->Ink(laid.Subset, laid.Glyph);
        if (!ink.HasInk) return;
        const float l = laid.X + ink.XMin * size, r = laid.X + ink.XMax * size;
        // Ink is measured upward from the baseline while the layout runs downward, so YMax gives
        // the top edge.
        const float t = laid.Y - ink.YMax * size, b = laid.Y - ink.YMin * size;
        if (!inkFound) {
            inkLeft = l, inkRight = r, inkTop = t, inkBottom = b;
            inkFound = true;
        } else {
            inkLeft = std::min(inkLeft, l), inkRight = std::max(inkRight, r);
            inkTop = std::min(inkTop, t), inkBottom = std::max(inkBottom, b);
        }
    };
    std::size_t nextCaret = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Line& line = lines[k];
        TextLine out;
        out.First = line.First;
        out.End = line.End;
        out.Width = line.Width;
        out.Baseline = result.Ascender + static_cast<float>(k) * result.LineHeight;
        switch (style.AlignH) {
            case TextAlignH::Left:
                out.X = 0;
                break;
            case TextAlignH::Center:
                // This is negative when the line is wider than the box. With a box width of 0 the
                // line is centred on x = 0.
                out.X = (boxWidth - line.Width) / 2;
                break;
            case TextAlignH::Right:
                out.X = boxWidth - line.Width;
                break;
        }
        float x = out.X;
        // Characters cut from the end of an earlier line get their caret at the start of this one.
        for (; nextCaret < line.First && nextCaret <= n; ++nextCaret)
            result.Carets[nextCaret] = {x, static_cast<int>(k)};
        for (std::size_t i = line.First; i < line.End; ++i) {
            result.Carets[i] = {x, static_cast<int>(k)};
            if (text.ClusterStart(i) && !IsBreak(chars[i])) {
                const float natural = text.Advance(i) * size;
                // In a fixed cell the glyphs are centred: a cluster 10 wide in a cell of 14.4
                // moves right by 2.2.
                const float centre = text.Text().Fixed[i] > 0 ? (m.Natural(i) - natural) / 2 : 0;
                float pen = x + centre;
                const auto first = text.FirstGlyph(i);
                for (std::uint32_t g = 0; g < text.GlyphCount(i); ++g) {
                    const ShapedGlyph& shaped = text.Glyphs()[first + g];
                    LaidGlyph laid{shaped.Subset, shaped.Glyph, pen + shaped.OffsetX * size,
                                   out.Baseline - shaped.OffsetY * size, static_cast<std::uint32_t>(i)};
                    result.Glyphs.push_back(laid);
                    addInk(laid);
                    pen += shaped.Advance * size;
                }
            }
            // Inside a ligature the later characters add nothing, so their carets sit at its right
            // edge.
            x += m.Advance(i);
        }
        if (line.Ellipsis) {
            float pen = x;
            for (const auto& shaped : text.Ellipsis()) {
                // The dots' own clusters index the ellipsis string, so they are given the index
                // where the line was cut.
                LaidGlyph laid{shaped.Subset, shaped.Glyph, pen + shaped.OffsetX * size,
                               out.Baseline - shaped.OffsetY * size, static_cast<std::uint32_t>(line.End)};
                result.Glyphs.push_back(laid);
                addInk(laid);
                pen += shaped.Advance * size;
            }
        }
        // The caret after a line's last character stays on the line unless the next line starts there.
        const bool last = k + 1 == lines.size();
        const std::size_t endCaret = line.End;
        // In "ab\ncd" caret 2 stays at the end of the first line, and caret 3 opens the second.
        if (last || lines[k + 1].First != endCaret) result.Carets[endCaret] = {x, static_cast<int>(k)};
        nextCaret = std::max(nextCaret, endCaret + 1);
        result.Width = std::max(result.Width, line.Width);
        result.Lines.push_back(out);
    }
    // Characters cut away keep their caret at the end of the last line.
    const TextCaret tail = result.Carets[std::min(lines.back().End, n)];
    for (std::size_t i = nextCaret; i <= n; ++i) result.Carets[i] = tail;

    float offset = 0;
    const float boxHeight = height;
    switch (style.AlignV) {
        case TextAlignV::Top:
            offset = 0;
            break;
        case TextAlignV::Bottom:
            offset = boxHeight - result.Height;
            break;
        case TextAlignV::Middle:
            offset = (boxHeight - result.Height) / 2;
            break;
        case TextAlignV::Midline:
            // Centres the ink box rather than the line boxes: ink from 6 to 16 in a box 40 high
            // moves down by 20 - 11 = 9. Text without ink is placed as for Middle.
            offset = inkFound ? boxHeight / 2 - (inkTop + inkBottom) / 2 : (boxHeight - result.Height) / 2;
            break;
    }
    if (offset != 0) {
        for (auto& glyph : result.Glyphs) glyph.Y += offset;
        for (auto& line : result.Lines) line.Baseline += offset;
        inkTop += offset;
        inkBottom += offset;
    }
    result.Top = offset;
    result.HasInk = inkFound;
    result.InkLeft = inkLeft, result.InkRight = inkRight, result.InkTop = inkTop,
    result.InkBottom = inkBottom;
    return result;
}

// Only line break characters split the text here, so this is the width at which no line has to
// wrap.
float PreferredWidth(const ShapedText& text, const TextStyle& style) {
    const Metrics m{text, std::max(0.0f, style.Size),
                    style.CharacterSpacing / 100.0f * std::max(0.0f, style.Size)};
    float widest = 0;
    for (const auto& line : BreakLines(m, false, 0)) widest = std::max(widest, line.Width);
    return widest;
}

// Uses the height formula of LayoutText without its cuts, so the two must change together. The
// count is at least 1, and empty text still has the height of one line.
float PreferredHeight(const ShapedText& text, const TextStyle& style, float width) {
    const float size = std::max(0.0f, style.Size);
    const Metrics m{text, size, style.CharacterSpacing / 100.0f * size};
    const FontMetrics fm = text.Face() ? text.Face()->Metrics() : FontMetrics{};
    const float lineHeight = fm.LineHeight() * size + style.LineSpacing / 100.0f * size;
    const auto count = BreakLines(m, style.Wrap, width).size();
    return (fm.Ascender - fm.Descender) * size + static_cast<float>(count - 1) * lineHeight;
}

// Looks at the characters on both sides of each line start and reports a split when neither is a
// separator. "ab-cd" broken after the hyphen does not count, while "abcd" broken in the middle
// does.
bool BreaksInsideWord(const ShapedText& text, const TextLayoutResult& layout) {
    const std::u32string& chars = text.Text().Chars;
    const auto separates = [](char32_t c) {
        return c == U' ' || c == U'\n' || c == U'\t' || c == U'-' || c == 0x2010 || c == 0x2013 ||
               c == 0x2014 || c == 0xA0 || c == 0x200B || c == U'/';
    };
    for (std::size_t i = 1; i < layout.Lines.size(); ++i) {
        const std::size_t first = layout.Lines[i].First;
        // An empty last line starts at the end of the text, where there is no character to look
        // at.
        if (first == 0 || first >= chars.size()) continue;
        if (!separates(chars[first - 1]) && !separates(chars[first])) return true;
    }
    return false;
}

}  // namespace velmo::platform
