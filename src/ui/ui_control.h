#pragma once
// The base of every tappable control: one activation event Clicked, a child "Visual" that carries
// everything drawn and shrinks to 0.94 while pressed (or dims to 0.8 alpha under reduced motion),
// and a TouchSurface on the control's own object as its hit area, at least 48 dp on each axis. A tap
// with the primary button or a submit activates; an inactive or non-interactable control does not.

#include <string>

#include "common/event.h"
#include "platform/core/routine.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"
#include "ui/touch_surface.h"

namespace velmo {

class UiControl : public platform::ui2d::Selectable {
public:
    static constexpr float PressedScale = 0.94f;
    // A control that cannot be pressed draws its visual at this opacity, so it never looks like one
    // that can.
    static constexpr float UnavailableAlpha = 0.45f;

    // Creates the rectangle name under parent with a T on it, set up as a control.
    template <typename T>
    static T& Make(platform::ui2d::Node& parent, const std::string& name) {
        platform::ui2d::Node& node = CreateRect(parent, name);
        T& control = node.AddComponent<T>();
        control.InitializeControl();
        return control;
    }

    Event<> Clicked;

    // The control's own rectangle; the hit area follows it and the visual stretches with it.
    platform::ui2d::Node& Rect() const { return GetNode(); }
    platform::ui2d::Node* Visual() const { return visual.Get(); }
    TouchSurface* Touch() const { return touch.Get(); }
    // Switches hit-testing; the control stays visible and keeps its interactable flag.
    void SetInputEnabled(bool enabled);
    // Press feedback towards target (0.94 pressed, 1 released).
    void Press(float target);
    // Requests full-rate drawing and raises Clicked, when active, enabled and interactable.
    virtual void Activate();
    // Also dims the visual while not interactable (unless the control draws its own unavailable look).
    void SetInteractable(bool value) override;
    // The opacity of the visual at rest: 1, or UnavailableAlpha while not interactable.
    float RestingAlpha() const;

    void OnPointerDown(platform::ui2d::PointerEvent& event) override;
    void OnPointerUp(platform::ui2d::PointerEvent& event) override;
    void OnPointerExit(platform::ui2d::PointerEvent& event) override;
    void OnPointerClick(platform::ui2d::PointerEvent& event) override;
    void OnSubmit() override;

protected:
    void InitializeControl();
    // False for controls whose unavailable state has a look of its own (the confirm puck's outline).
    virtual bool DimsWhenUnavailable() const { return true; }
    void OnDisable() override;
    // Stops a routine of this control, answering none for the handle to store.
    platform::RoutineHandle Stop(platform::RoutineHandle handle);

private:
    static platform::ui2d::Node& CreateRect(platform::ui2d::Node& parent, const std::string& name);

    platform::ui2d::Handle<platform::ui2d::Node> visual;
    platform::ui2d::Handle<TouchSurface> touch;
    platform::RoutineHandle pressMotion;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> pressGroup;
};

}  // namespace velmo
