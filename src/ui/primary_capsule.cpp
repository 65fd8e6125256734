/*
 * Assembles the button under its Visual node: a stretched accent capsule, a title and, when an
 * icon is given, a glyph at the left edge.
 */
#include "ui/primary_capsule.h"

#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::TextAlignH;
using platform::TextAlignV;

PrimaryCapsule& PrimaryCapsule::Create(platform::ui2d::Node& parent, const UiText& text,
                                       std::function<void()> pressed, std::optional<GlyphKind> icon,
                                       float fontSize) {
    PrimaryCapsule& button = Make<PrimaryCapsule>(parent, "PrimaryCapsule");
    platform::ui2d::Node& visual = *button.Visual();
    UiElements::Stretch(UiElements::Shape<Capsule>(visual, "Capsule", UiRole::Accent).GetNode());
    auto& label = UiElements::Label(visual, "Label", text, fontSize, UiRole::OnWall, 600, false, true);
    UiElements::Stretch(label.GetNode());
    // Centred is the layout without an icon; the branch below replaces it when there is one.
    label.SetAlignment(TextAlignH::Center, TextAlignV::Midline);
    if (icon) {
        Glyph& glyph = UiElements::Shape<Glyph>(visual, "Glyph", UiRole::OnWall);
        glyph.Kind = *icon;
        glyph.GetNode().SetAnchors({0, 0.5f}, {0, 0.5f});
        glyph.GetNode().SetAnchoredPosition({38, 0});
        glyph.GetNode().SetSizeDelta({28, 28});
        label.SetAlignment(TextAlignH::Left, TextAlignV::Midline);
        // The glyph's anchor point is 38 from the left edge, so the title starts at 60 to stay
        // beside it rather than under it.
        label.GetNode().SetOffsetMin({60, 0});
    }
    button.label = platform::ui2d::Handle<LocalizedTextLabel>(&label);
    // An empty function is never subscribed.
    if (pressed) button.Clicked.Subscribe(std::move(pressed));
    return button;
}

}  // namespace velmo
