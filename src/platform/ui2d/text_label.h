#pragma once
// A text label: one of the two faces at a weight, a size, wrapping, truncation, horizontal and
// vertical alignment, character spacing, kerning and optional automatic sizing between two sizes.
// Text set with SetText is shown exactly as given; only SetOwnText reads the one tag the game's own
// texts use, <mspace=...>, and only while RichText is on. Text from outside never goes through
// SetOwnText.

#include <optional>
#include <string>
#include <string_view>

#include "platform/fonts/font_library.h"
#include "platform/fonts/text_layout.h"
#include "platform/ui2d/graphic.h"

namespace velmo::platform::ui2d {

class TextLabel : public Graphic {
public:
    TextLabel();

    void SetFont(FontFamily family, int weight);
    FontFamily Family() const { return family; }
    int Weight() const { return weight; }
    const FontFace* Face() const;

    void SetFontSize(float size);
    float FontSize() const { return style.Size; }
    // The size drawn: the font size, or the fitted size while automatic sizing is on.
    float AppliedFontSize();

    void SetText(std::string_view value);
    void SetOwnText(std::string_view value);
    const std::string& Text() const { return text; }
    bool RichText() const { return richText; }
    void SetRichText(bool value);

    void SetCharacterSpacing(float hundredthsOfEm);
    void SetLineSpacing(float hundredthsOfEm);
    void SetKerning(bool value);
    void SetWrap(bool value);
    void SetOverflow(TextOverflow value);
    void SetAlignment(TextAlignH horizontal, TextAlignV vertical);
    const TextStyle& Style() const { return style; }
    // Fits the text into the rectangle at the largest size in [min, max]. While max equals the font
    // size, a new font size becomes the new max.
    void SetAutoSize(bool enabled, float minSize, float maxSize);
    bool AutoSize() const { return autoSize; }

    // Measurement at the font size (the largest size while automatic sizing is on).
    float PreferredWidth();
    float PreferredHeight(float width);
    // The layout in the current rectangle, in layout coordinates (top-left origin, y downward).
    const TextLayoutResult& Layout();
    const ShapedText& Shaped();

protected:
    void BuildMesh(Mesh& mesh) override;
    void OnRectSizeChanged() override;

private:
    void TextChanged();
    void StyleChanged();
    TextStyle AppliedStyle();

    FontFamily family = FontFamily::GolosText;
    int weight = 400;
    std::string text;
    bool ownText = false;
    bool richText = false;
    TextStyle style;
    bool autoSize = false;
    float autoMin = 10, autoMax = 40;

    std::optional<ShapedText> shaped;
    std::optional<TextLayoutResult> layout;
    Vec2 layoutSize{-1, -1};
    float fittedSize = -1;
};

}  // namespace velmo::platform::ui2d
