#pragma once
// A vertical scroll view: the content (anchored and pivoted at the viewport's top) moves up and down
// inside the viewport by dragging and the wheel, clamped to its extent, and keeps gliding after a
// drag with a decaying velocity. The content's y position runs from 0 (top shown) to
// max(0, content height - viewport height).

#include "common/event.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"

namespace velmo::platform::ui2d {

class ScrollView : public Component {
public:
    void SetContent(Node* value) { content = Handle<Node>(value); }
    Node* Content() const { return content.Get(); }
    // The viewport; its own node when none is set.
    void SetViewport(Node* value) { viewport = Handle<Node>(value); }
    Node* Viewport() const;

    bool Inertia = true;
    // The share of velocity kept after one second.
    float DecelerationRate = 0.135f;
    // Canvas units per wheel step.
    float WheelStep = 40;

    float Position() const;
    void SetPosition(float y);
    float MaxPosition() const;
    // 1 at the top, 0 at the bottom.
    float NormalizedPosition() const;
    void SetNormalizedPosition(float value);
    float Velocity() const { return velocity; }
    void StopMovement() { velocity = 0; }
    bool Dragging() const { return dragging; }

    // Raised with the new position whenever the content moves.
    Event<float> ValueChanged;

    std::uint32_t HandledEvents() const override { return DragEvents | ScrollEvents; }
    void OnBeginDrag(PointerEvent& event) override;
    void OnDrag(PointerEvent& event) override;
    void OnEndDrag(PointerEvent& event) override;
    void OnScroll(PointerEvent& event) override;
    void OnLateUpdate(float seconds) override;

protected:
    void OnDisable() override;

private:
    void Move(float y);
    Handle<Node> content, viewport;
    float velocity = 0;
    bool dragging = false;
    float dragStartPosition = 0;
    float dragStartPointer = 0;
    float previous = 0;
};

}  // namespace velmo::platform::ui2d
