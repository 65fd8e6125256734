/*
 * Scrolls a content node inside a viewport by writing the y of its anchored position, which is
 * where the scroll position itself is kept. Setters, drags, the wheel and the glide all end in
 * Move, which clamps and reports the change. During a drag OnLateUpdate measures the velocity from
 * the change since the previous frame, and after release it spends that velocity on the glide.
 */
#include "platform/ui2d/scroll_view.h"

#include <algorithm>
#include <cmath>

#include "platform/ui2d/node.h"

namespace velmo::platform::ui2d {

Node* ScrollView::Viewport() const {
    Node* view = viewport.Get();
    return view ? view : &GetNode();
}

float ScrollView::Position() const {
    const Node* c = content.Get();
    return c ? c->AnchoredPosition().y : 0;
}

float ScrollView::MaxPosition() const {
    const Node* c = content.Get();
    if (!c) return 0;
    return std::max(0.0f, c->LocalRect().Height - Viewport()->LocalRect().Height);
}

void ScrollView::Move(float y) {
    Node* c = content.Get();
    if (!c) return;
    const float clamped = std::clamp(y, 0.0f, MaxPosition());
    // Pushing against an end clamps to the current value and so raises no event.
    if (clamped == c->AnchoredPosition().y) return;
    c->SetAnchoredPosition({c->AnchoredPosition().x, clamped});
    ValueChanged.Raise(clamped);
}

void ScrollView::SetPosition(float y) {
    Move(y);
}

float ScrollView::NormalizedPosition() const {
    const float max = MaxPosition();
    // Content that fits reads as 1, which also avoids dividing by zero; position 30 of 120 gives
    // 0.75.
    return max <= 0 ? 1 : 1 - Position() / max;
}

void ScrollView::SetNormalizedPosition(float value) {
    Move((1 - std::clamp(value, 0.0f, 1.0f)) * MaxPosition());
}

void ScrollView::OnBeginDrag(PointerEvent& event) {
    if (event.Button != 0) return;
    dragging = true;
    velocity = 0;
    dragStartPosition = Position();
    dragStartPointer = Viewport()->ScreenToLocal(event.Position).y;
    previous = Position();
}

void ScrollView::OnDrag(PointerEvent& event) {
    if (!dragging) return;
    const float pointer = Viewport()->ScreenToLocal(event.Position).y;
    // Counted from the drag's start, so clamped moves add no drift: start 100, pointer from 20 to
    // 50, target 130.
    Move(dragStartPosition + (pointer - dragStartPointer));
}

void ScrollView::OnEndDrag(PointerEvent&) {
    dragging = false;
}

void ScrollView::OnScroll(PointerEvent& event) {
    velocity = 0;
    // A wheel turned away from the user (positive) shows what lies above.
    Move(Position() - event.Scroll.y * WheelStep);
}

void ScrollView::OnLateUpdate(float seconds) {
    if (seconds <= 0) return;
    const float position = Position();
    if (dragging) {
        // The glide after release continues at the speed of the last frames of the drag.
        const float frameVelocity = (position - previous) / seconds;
        velocity = velocity + (frameVelocity - velocity) * std::min(1.0f, seconds * 10);
    } else if (velocity != 0) {
        if (!Inertia) {
            velocity = 0;
        } else {
            // The power keeps the decay independent of the frame rate.
            velocity *= std::pow(DecelerationRate, seconds);
            if (std::abs(velocity) < 1) velocity = 0;
            const float next = position + velocity * seconds;
            Move(next);
            if (next <= 0 || next >= MaxPosition()) velocity = 0;
        }
    }
    previous = Position();
}

void ScrollView::OnDisable() {
    dragging = false;
    velocity = 0;
}

}  // namespace velmo::platform::ui2d
