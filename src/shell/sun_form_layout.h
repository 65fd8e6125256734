#pragma once
// SunFormLayout: the one-field form inside the game panel. With the soft keyboard down the field sits
// under the form's explanation and its submit capsule in the panel's footer; with the keyboard up a
// wall-coloured strip rises just above the keyboard with a caption, the field and a docked submit
// button. Skips frames in which nothing it depends on changed.
#include <array>
#include <functional>
#include <string>

#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"

namespace velmo {

class InputBar;
class LocalizedTextLabel;

class SunFormLayout final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using Vec2 = platform::ui2d::Vec2;

    // The soft keyboard's height in pixels; empty: KeyboardOcclusion::BottomPixels.
    std::function<float()> KeyboardPixels;
    // The canvas's safe area left and right edges in pixels; empty: the device's (or the whole width).
    std::function<std::pair<float, float>()> SafeEdges;

    void Initialize(InputBar& input, Node& anchor, Node& actions, const UiText& hint, float targetSize);
    void Layout();
    void KeepEditingLineVisible();
    // A corner of a rect in the surface's coordinates from its top-left (0 bottom-left, 1 top-left,
    // 2 top-right, 3 bottom-right).
    Vec2 TopLeft(const Node& rect, int corner) const;

    Node* Field() const { return field.Get(); }
    Node* Dock() const { return dock.Get(); }
    Node* KeyboardStrip() const { return keyboardStrip.Get(); }
    LocalizedTextLabel* Caption() const { return caption.Get(); }
    float TextShift() const { return textShift; }

    void OnLateUpdate(float unscaledSeconds) override;

private:
    float CurrentKeyboard() const;

    platform::ui2d::Handle<InputBar> bar;
    platform::ui2d::Handle<Node> surface, explanation, footer, field, dock, keyboardStrip;
    platform::ui2d::Handle<LocalizedTextLabel> caption;
    float target = 72;
    float lastKeyboard = -1;
    Vec2 lastSize{0, 0}, lastAnchor{0, 0};
    std::string lastDraft;
    int lastSelection = -1;
    Vec2 lastViewport{0, 0};
    // How far the multi-line text is moved up to keep the caret's line in view.
    float textShift = 0;
    bool multiline = false;
};

}  // namespace velmo
