#pragma once
// Helpers for the 2D layer's tests: boxes placed like the interface's builders place them, a
// component that records the events it receives, and input events.

#include <string>
#include <vector>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"

namespace velmo::platform::ui2d::testing {

// A box whose top-left corner is (x, y) from the parent's top-left corner, y downward.
inline Node& Box(Node& parent, const std::string& name, float x, float y, float w, float h) {
    Node& node = parent.CreateChild(name);
    node.SetAnchors({0, 1}, {0, 1});
    node.SetAnchoredPosition({x + w / 2, -y - h / 2});
    node.SetSizeDelta({w, h});
    return node;
}

// Writes "name:event" for every event its node receives.
class Recorder : public Selectable {
public:
    Recorder(std::vector<std::string>& log, std::uint32_t events) : log(&log), events(events) {}
    std::uint32_t HandledEvents() const override { return events; }
    void OnPointerEnter(PointerEvent&) override { Write("enter"); }
    void OnPointerExit(PointerEvent&) override { Write("exit"); }
    void OnPointerDown(PointerEvent& e) override {
        Selectable::OnPointerDown(e);
        Write("down");
    }
    void OnPointerUp(PointerEvent&) override { Write("up"); }
    void OnPointerClick(PointerEvent& e) override {
        Write(e.Button == 0 ? "click" : "click" + std::to_string(e.Button));
    }
    void OnBeginDrag(PointerEvent&) override { Write("begindrag"); }
    void OnDrag(PointerEvent&) override { Write("drag"); }
    void OnEndDrag(PointerEvent&) override { Write("enddrag"); }
    void OnSubmit() override { Write("submit"); }
    void OnSelect() override { Write("select"); }
    void OnDeselect() override { Write("deselect"); }

private:
    void Write(const std::string& what) { log->push_back(GetNode().Name() + ":" + what); }
    std::vector<std::string>* log;
    std::uint32_t events;
};

inline InputEvent Finger(InputKind kind, float x, float y, std::int64_t id = 1, int button = 0) {
    InputEvent e;
    e.Kind = kind;
    e.Finger = id;
    e.Button = button;
    e.X = x;
    e.Y = y;
    return e;
}

inline InputEvent KeyPress(Key key, std::uint8_t modifiers = ModifierNone) {
    InputEvent e;
    e.Kind = InputKind::KeyDown;
    e.KeyCode = key;
    e.Modifiers = modifiers;
    return e;
}

inline InputEvent Typed(const std::string& text) {
    InputEvent e;
    e.Kind = InputKind::Text;
    e.Text = text;
    return e;
}

}  // namespace velmo::platform::ui2d::testing
