#pragma once
// A component of the 2D layer: behaviour attached to a node. Hooks run while the component is
// enabled and its node is active in the hierarchy; pointer and key events reach it through the
// canvas when HandledEvents says it wants them.

#include <cstdint>

#include "platform/core/routine.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/ui_types.h"

namespace velmo::platform::ui2d {

class Node;
class Canvas;
class Graphic;

enum EventFlag : std::uint32_t {
    PointerDownEvents = 1u << 0,
    PointerUpEvents = 1u << 1,
    PointerClickEvents = 1u << 2,
    PointerEnterEvents = 1u << 3,
    PointerExitEvents = 1u << 4,
    DragEvents = 1u << 5,  // begin drag, drag, end drag
    ScrollEvents = 1u << 6,
    SubmitEvents = 1u << 7,
    SelectEvents = 1u << 8,  // select, deselect and keys while selected
};

struct PointerEvent {
    std::int64_t Finger = 0;
    int Button = 0;  // 0 is the primary button (and every touch)
    Vec2 Position;   // screen pixels, from the bottom-left corner
    Vec2 PressPosition;
    Vec2 Delta;
    Vec2 Scroll;
    Node* Target = nullptr;  // the topmost hit node under the pointer
    bool Dragging = false;
};

class Component : public Tracked {
public:
    virtual ~Component() = default;

    Node& GetNode() const { return *node; }
    Canvas* GetCanvas() const;
    bool Enabled() const { return enabled; }
    void SetEnabled(bool value);
    // Enabled, and its node active in the hierarchy.
    bool IsActiveAndEnabled() const { return live; }

    // Timed routines owned by this component, run by its canvas once per frame. They stop, without
    // running what follows their current await, when the component is disabled, its node goes
    // inactive or it is destroyed. Starting needs a canvas with a clock (InvalidOperationError
    // otherwise); a component that is not active and enabled gets none.
    RoutineHandle StartRoutine(Routine routine);
    bool StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // This component as a graphic, or null (cheaper than a cast in the per-frame passes).
    virtual Graphic* AsGraphic() { return nullptr; }

    virtual std::uint32_t HandledEvents() const { return 0; }
    virtual void OnPointerEnter(PointerEvent&) {}
    virtual void OnPointerExit(PointerEvent&) {}
    virtual void OnPointerDown(PointerEvent&) {}
    virtual void OnPointerUp(PointerEvent&) {}
    virtual void OnPointerClick(PointerEvent&) {}
    virtual void OnBeginDrag(PointerEvent&) {}
    virtual void OnDrag(PointerEvent&) {}
    virtual void OnEndDrag(PointerEvent&) {}
    virtual void OnScroll(PointerEvent&) {}
    virtual void OnSubmit() {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // A key or text event while this component's node is selected; true when it was used.
    virtual bool OnKey(const InputEvent&) { return false; }

    // Once per frame after all updates, in ascending order and then tree order.
    virtual void OnLateUpdate(float /*unscaledSeconds*/) {}
    virtual int LateUpdateOrder() const { return 0; }

protected:
    Component() = default;
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnRectSizeChanged() {}

private:
    friend class Node;
    friend class Canvas;
    void UpdateLive();
    Node* node = nullptr;
    bool enabled = true;
    bool live = false;
};

}  // namespace velmo::platform::ui2d
