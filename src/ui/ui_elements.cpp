#include "ui/ui_elements.h"

#include <algorithm>

#include <variant>

#include "localisation/l.h"
#include "ui/ui_fonts.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// A text of the game's own: a catalogue text whose arguments are numbers or own texts. Anything that
// carries a string or a raw text may hold outside words, which are never read as markup.
bool IsOwnText(const UiText& text) {
    if (!text.IsKeyed()) return false;
    for (const UiTextArgument& argument : text.Arguments()) {
        const auto& value = argument.Get();
        if (std::holds_alternative<std::string>(value)) return false;
        if (const UiText* inner = std::get_if<UiText>(&value); inner && !IsOwnText(*inner)) return false;
    }
    return true;
}

}  // namespace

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

Node& UiElements::StretchedRect(const std::string& name, Node& parent) {
    Node& node = Rect(name, parent);
    Stretch(node);
    return node;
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
    else if (IsOwnText(text))
        label.SetOwnText(text.Resolve());
    else
        label.SetText(text.Resolve());  // may hold outside text: never read as markup
    node.SetActive(true);
    return label;
}

void UiElements::TextTint(platform::ui2d::Graphic& text, UiRole role, float alpha) {
    ThemeBinding::Bind(&text, role, alpha);
}

void UiElements::FitLabel(platform::ui2d::TextLabel& label, float minSize, float insetX, float insetY) {
    label.SetWrap(true);
    label.SetAutoSize(true, std::min(minSize, label.FontSize()), label.FontSize());
    if (insetX > 0 || insetY > 0) {
        label.GetNode().SetOffsetMin({insetX, insetY});
        label.GetNode().SetOffsetMax({-insetX, -insetY});
    }
}

}  // namespace velmo
