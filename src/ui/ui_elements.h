#pragma once
// The builders of the toolkit and the newer screens: centred rectangles, boxes placed from the
// parent's top-left corner, stretched rectangles, themed labels and themed shapes. Newer labels never
// wrap and never cut, follow the language when asked to, and read the game's own markup only in
// catalogue texts whose arguments are numbers or such texts: anything carrying a string or a raw text
// (names, backend messages), and everything bound with localize, is shown literally.

#include <string>

#include "localisation/ui_text.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "ui/localized_text_label.h"
#include "ui/theme_binding.h"
#include "ui/ui_graphic.h"
#include "ui/ui_role.h"

namespace velmo {

class UiElements {
public:
    using Node = platform::ui2d::Node;

    UiElements() = delete;

    // A new child with pivot and both anchors at the centre; its size is left as created.
    static Node& Rect(const std::string& name, Node& parent);
    // Fills the parent: anchors (0, 0)..(1, 1), both offsets 0.
    static void Stretch(Node& r);
    // A new child that fills the parent (Rect, then Stretch).
    static Node& StretchedRect(const std::string& name, Node& parent);
    // x and y measure the box's top-left corner from the parent's top-left corner, y downward.
    static void Box(Node& r, float x, float y, float width, float height);

    // A rectangle with a shape graphic of type T, not a hit target, bound to the role.
    template <typename T>
    static T& Shape(Node& parent, const std::string& name, UiRole role) {
        Node& node = Rect(name, parent);
        T& shape = node.AddComponent<T>();
        shape.SetRaycastTarget(false);
        shape.Bind(role, 1);
        return shape;
    }

    // A themed, left-aligned label on the drawn glyphs' midline, kerned, not a hit target: the heading
    // face when heading, else the body face, at the weight. With localize it follows the language.
    static LocalizedTextLabel& Label(Node& parent, const std::string& name, const UiText& text, float size,
                                     UiRole role, int weight, bool heading, bool localize);
    static void TextTint(platform::ui2d::Graphic& text, UiRole role, float alpha);
    // Makes a label keep to its box: it wraps between words and, where the longest word or the
    // lines still do not fit, shrinks from its own size down to minSize. insetX and insetY keep the
    // text off the box's edges (a stretched label only).
    static void FitLabel(platform::ui2d::TextLabel& label, float minSize, float insetX = 0, float insetY = 0);
};

}  // namespace velmo
