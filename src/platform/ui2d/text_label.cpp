/*
 * Turns a string into textured quads in stages that are cached separately. The text is shaped with
 * the canvas's font, a size is fitted if automatic sizing is on, the glyphs are laid out in the
 * rectangle, and BuildMesh takes their bitmaps from the canvas's atlas. Each setter drops only the
 * stages its value affects: TextChanged discards everything, StyleChanged keeps the shaped text.
 * Both mark the vertices dirty, and the stages are computed again when next asked for.
 */
#include "platform/ui2d/text_label.h"

#include <algorithm>
#include <cmath>

#include "platform/fonts/glyph_atlas.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"

namespace velmo::platform::ui2d {

TextLabel::TextLabel() {
    SetRaycastTarget(false);
}

void TextLabel::SetFont(FontFamily newFamily, int newWeight) {
    if (newFamily == family && newWeight == weight) return;
    family = newFamily;
    weight = newWeight;
    TextChanged();
}

const FontFace* TextLabel::Face() const {
    // The canvas's fonts: a label outside any canvas has none and measures as empty.
    Canvas* canvas = GetCanvas();
    return canvas ? canvas->Fonts().Get(family, weight) : nullptr;
}

void TextLabel::SetFontSize(float size) {
    if (size == style.Size) return;
    // Automatic sizing up to the font size keeps following it.
    if (autoSize && autoMax == style.Size) {
        // The test needs the old size, so it comes before style.Size is overwritten. With limits
        // 10 to 40 and font size 40, a new size of 8 gives limits 8 to 8, so the minimum never
        // exceeds the maximum.
        autoMax = size;
        autoMin = std::min(autoMin, size);
    }
    style.Size = size;
    StyleChanged();
}

void TextLabel::SetText(std::string_view value) {
    // The same characters can shape differently as own text, so a change of source counts as a
    // change even when the strings match.
    if (!ownText && value == text) return;
    text.assign(value);
    ownText = false;
    TextChanged();
}

void TextLabel::SetOwnText(std::string_view value) {
    if (ownText && value == text) return;
    text.assign(value);
    ownText = true;
    TextChanged();
}

void TextLabel::SetRichText(bool value) {
    if (richText == value) return;
    richText = value;
    TextChanged();
}

void TextLabel::SetCharacterSpacing(float value) {
    style.CharacterSpacing = value;
    StyleChanged();
}
void TextLabel::SetLineSpacing(float value) {
    style.LineSpacing = value;
    StyleChanged();
}
void TextLabel::SetKerning(bool value) {
    if (style.Kerning == value) return;
    style.Kerning = value;
    // Kerning goes into shaping, unlike spacing or wrapping, so the shaped text must be dropped
    // too.
    TextChanged();
}
void TextLabel::SetWrap(bool value) {
    style.Wrap = value;
    StyleChanged();
}
void TextLabel::SetOverflow(TextOverflow value) {
    style.Overflow = value;
    StyleChanged();
}
void TextLabel::SetAlignment(TextAlignH horizontal, TextAlignV vertical) {
    style.AlignH = horizontal;
    style.AlignV = vertical;
    StyleChanged();
}
void TextLabel::SetAutoSize(bool enabled, float minSize, float maxSize) {
    autoSize = enabled;
    // Limits given in reverse order are swapped, since the size search needs low to be at most
    // high.
    autoMin = std::min(minSize, maxSize);
    autoMax = std::max(minSize, maxSize);
    StyleChanged();
}

void TextLabel::TextChanged() {
    shaped.reset();
    StyleChanged();
}

void TextLabel::StyleChanged() {
    layout.reset();
    // Negative means that no size has been fitted yet.
    fittedSize = -1;
    SetVerticesDirty();
}

void TextLabel::OnRectSizeChanged() {
    layout.reset();
    fittedSize = -1;
    Graphic::OnRectSizeChanged();
}

const ShapedText& TextLabel::Shaped() {
    if (!shaped) {
        const FontFace* face = Face();
        // Without a face (off any canvas, or the fonts missing) nothing is kept, so that the label
        // shapes its text once it has one.
        if (!face) {
            static const ShapedText none;
            return none;
        }
        shaped.emplace(*face, ReadText(text, ownText && richText), style.Kerning);
    }
    return *shaped;
}

float TextLabel::AppliedFontSize() {
    if (!autoSize) return style.Size;
    const Rect r = GetNode().LocalRect();
    // A fitted size holds only for the rectangle size it was computed for.
    if (fittedSize >= 0 && layoutSize == r.Size()) return fittedSize;
    const ShapedText& s = Shaped();
    TextStyle probe = style;
    auto fits = [&](float size) {
        probe.Size = size;
        if (!style.Wrap && velmo::platform::PreferredWidth(s, probe) > r.Width + 0.001f) return false;
        if (velmo::platform::PreferredHeight(s, probe, r.Width) > r.Height + 0.001f) return false;
        // A wrapped word wider than the box does not fit either, split or not.
        if (!style.Wrap) return true;
        const TextLayoutResult laid = LayoutText(s, probe, r.Width, 0);
        return laid.Width <= r.Width + 0.001f && !BreaksInsideWord(s, laid);
    };
    float low = autoMin, high = autoMax;
    if (fits(high)) {
        fittedSize = high;
    } else if (!fits(low)) {
        fittedSize = low;
    } else {
        // Here low fits and high does not, and each halving keeps it so; the result is therefore
        // low, a size that was tested. From 10 to 40 the gap falls below 0.05 after ten halvings.
        // If even the minimum does not fit, the branch above uses it anyway.
        for (int i = 0; i < 16 && high - low > 0.05f; ++i) {
            const float mid = (low + high) / 2;
            (fits(mid) ? low : high) = mid;
        }
        fittedSize = low;
    }
    layoutSize = r.Size();
    return fittedSize;
}

TextStyle TextLabel::AppliedStyle() {
    TextStyle applied = style;
    applied.Size = AppliedFontSize();
    return applied;
}

float TextLabel::PreferredWidth() {
    TextStyle measured = style;
    // Measuring at the largest size keeps the result independent of the current rectangle, so a
    // parent that sizes the label from it does not feed back into the measurement.
    if (autoSize) measured.Size = autoMax;
    return velmo::platform::PreferredWidth(Shaped(), measured);
}

float TextLabel::PreferredHeight(float width) {
    TextStyle measured = style;
    if (autoSize) measured.Size = autoMax;
    return velmo::platform::PreferredHeight(Shaped(), measured, width);
}

const TextLayoutResult& TextLabel::Layout() {
    const Rect r = GetNode().LocalRect();
    if (!layout || layoutSize != r.Size()) {
        const TextStyle applied = AppliedStyle();
        layout = LayoutText(Shaped(), applied, r.Width, r.Height);
        layoutSize = r.Size();
    }
    return *layout;
}

void TextLabel::BuildMesh(Mesh& mesh) {
    const FontFace* face = Face();
    Canvas* canvas = GetCanvas();
    if (!face || !canvas || text.empty()) return;
    const TextLayoutResult& laid = Layout();
    const Rect r = GetNode().LocalRect();
    const float unitsToPixels = std::max(0.01f, std::abs(GetNode().PixelsPerUnit()));
    const float size = AppliedFontSize();
    // Bitmaps come in whole pixel sizes, and k scales them back to the exact size. Size 15 at 1.5
    // pixels per unit is 22.5 pixels, rounded to 23, and k is 15/23, about 0.652. Above 400 pixels
    // the bitmap is stretched instead.
    const int pixelSize = std::clamp(static_cast<int>(std::lround(size * unitsToPixels)), 1, 400);
    const float k =
        size * unitsToPixels / static_cast<float>(pixelSize) / unitsToPixels;  // bitmap pixel to units
    const Rgba8 colour = ToRgba8(GetColor());
    GlyphAtlas& atlas = canvas->Atlas();
    mesh.Vertices.reserve(laid.Glyphs.size() * 4);
    mesh.Indices.reserve(laid.Glyphs.size() * 6);
    for (const LaidGlyph& glyph : laid.Glyphs) {
        const AtlasGlyph* entry = atlas.Find(*face, glyph.Subset, glyph.Glyph, pixelSize);
        // Glyphs without a bitmap, such as spaces, add no quad; their advance is already in the
        // layout's positions.
        if (!entry || entry->Width == 0 || entry->Height == 0) continue;
        const float x0 = r.XMin() + glyph.X + static_cast<float>(entry->Left) * k;
        // Layout y runs down from the top edge while node y runs up, hence the subtraction from
        // YMax.
        const float y1 = r.YMax() - glyph.Y + static_cast<float>(entry->Top) * k;
        const float x1 = x0 + static_cast<float>(entry->Width) * k;
        const float y0 = y1 - static_cast<float>(entry->Height) * k;
        // The upper corners take V0 and the lower ones V1, which keeps the bitmap upright.
        const auto a = mesh.Add({x0, y0}, colour, {entry->U0, entry->V1});
        const auto b = mesh.Add({x0, y1}, colour, {entry->U0, entry->V0});
        const auto c = mesh.Add({x1, y1}, colour, {entry->U1, entry->V0});
        const auto d = mesh.Add({x1, y0}, colour, {entry->U1, entry->V1});
        mesh.Quad(a, b, c, d);
    }
}

}  // namespace velmo::platform::ui2d
