#include "ui/ui_elements.h"

#include "localisation/l.h"
#include "ui/ui_fonts.h"

namespace velmo {

using platform::ui2d::Node;

Node& UiElements::Rect(const std::string& name, Node& parent) {
    Node& node = parent.CreateChild(name);
    node.SetPivot({0.5f, 0.5f});
    node.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    return node;
}

void UiElements::Stretch(Node& r) {
    r.SetAnchors({0, 0}, {1, 1});
    r.SetOffsetMin({0, 0});
    r.SetOffsetMax({0, 0});
}

void UiElements::Box(Node& r, float x, float y, float width, float height) {
    r.SetAnchors({0, 1}, {0, 1});
    r.SetPivot({0.5f, 0.5f});
    r.SetAnchoredPosition({x + width / 2, -y - height / 2});
    r.SetSizeDelta({width, height});
}

LocalizedTextLabel& UiElements::Label(Node& parent, const std::string& name, const UiText& text, float size,
                                      UiRole role, int weight, bool heading, bool localize) {
    Node& node = Rect(name, parent);
    // Set up while switched off, so that the text is laid out once, when it is switched on.
    node.SetActive(false);
    auto& label = node.AddComponent<LocalizedTextLabel>();
    const UiFont& font = heading ? UiFonts::Heading() : UiFonts::Body();
    label.SetFont(font.Family, weight);
    label.SetFontSize(size);
    label.SetAutoSize(false, size, size);
    label.SetWrap(false);
    label.SetOverflow(platform::TextOverflow::Overflow);
    label.SetRichText(true);
    label.SetRaycastTarget(false);
    label.SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Midline);
    label.SetKerning(true);
    ThemeBinding::Bind(&label, role, 1);
    if (localize)
        L::Set(label, text);  // shown literally, now and after every language change
    else if (text.IsRaw())
        label.SetText(text.Resolve());  // outside text: never read as markup
    else
        label.SetOwnText(text.Resolve());
    node.SetActive(true);
    return label;
}

void UiElements::TextTint(platform::ui2d::Graphic& text, UiRole role, float alpha) {
    ThemeBinding::Bind(&text, role, alpha);
}

}  // namespace velmo
