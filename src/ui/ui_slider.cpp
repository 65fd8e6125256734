/*
 * A slider that turns presses and drags on its touch surface into a value within a range. Pointer
 * positions are mapped to a share of the track, fitted to the range and stored, and the handle's
 * anchors are then moved to match. Every path that stores a value goes through the same fitting
 * step, but only SetValue can raise the change event. A drag counts only if it follows an accepted
 * press, which the pressed and dragging flags track across events.
 */
#include "ui/ui_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/ui2d/component.h"
#include "ui/demand_rendering.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Node;
using platform::ui2d::PointerEvent;

UiSlider& UiSlider::Create(Node& parent, const std::string& name, std::function<void(float)> changed) {
    Node& node = UiElements::Rect(name, parent);
    TouchSurface& surface = node.AddComponent<TouchSurface>();
    UiSlider& slider = node.AddComponent<UiSlider>();
    slider.touch = platform::ui2d::Handle<TouchSurface>(&surface);
    slider.SetTargetGraphic(&surface);
    if (changed) slider.Changed.Subscribe(std::move(changed));
    return slider;
}

void UiSlider::SetRange(float min, float max) {
    minimum = min;
    // A maximum below the minimum collapses the range: 5 and 2 give 5..5. The value is refitted
    // without telling listeners.
    maximum = std::max(min, max);
    value = Fit(value);
    PlaceHandle();
}

void UiSlider::SetWholeNumbers(bool whole) {
    wholeNumbers = whole;
    value = Fit(value);
    PlaceHandle();
}

float UiSlider::Fit(float wanted) const {
    // A NaN would pass through the clamp unchanged, as its comparisons are all false.
    if (std::isnan(wanted)) wanted = minimum;
    float fitted = std::clamp(wanted, minimum, maximum);
    // Rounding may step past an end that is not whole itself; the clamp comes again.
    if (wholeNumbers) fitted = std::clamp(std::round(fitted), minimum, maximum);
    return fitted;
}

void UiSlider::SetValue(float newValue, bool notify) {
    const float fitted = Fit(newValue);
    // Compares after fitting, so pushing past an end the value already rests on raises nothing.
    const bool moved = fitted != value;
    value = fitted;
    PlaceHandle();
    if (!moved) return;
    DemandRendering::RequestFullRate(0.2f);
    // Raised last, so a listener that reads the slider finds the new value and the handle already
    // placed.
    if (notify) Changed.Raise(value);
}

float UiSlider::NormalizedValue() const {
    // An empty range would divide by zero; it reads as 0 instead.
    if (maximum <= minimum) return 0;
    return (value - minimum) / (maximum - minimum);
}

void UiSlider::SetHandle(Node* handleRect, Node* handleArea) {
    handle = platform::ui2d::Handle<Node>(handleRect);
    area = platform::ui2d::Handle<Node>(handleArea);
    PlaceHandle();
}

void UiSlider::PlaceHandle() {
    Node* h = handle.Get();
    if (!h) return;
    const float t = NormalizedValue();
    // Both horizontal anchors go to the value's share of the parent's width, so the handle keeps
    // its place when the parent is resized: 15 in 10..20 puts them at 0.5. The vertical anchors
    // and position are left alone.
    h->SetAnchors({t, h->AnchorMin().y}, {t, h->AnchorMax().y});
    h->SetAnchoredPosition({0, h->AnchoredPosition().y});
}

float UiSlider::ValueAt(platform::ui2d::Vec2 pixel) const {
    // Without a handle area the slider's own rectangle serves as the track.
    const Node* along = area.Get() ? area.Get() : &GetNode();
    const platform::ui2d::Rect rect = along->LocalRect();
    const float x = along->ScreenToLocal(pixel).x;
    // On a track from -100 with width 200, a local x of 50 gives 150 / 200 = 0.75, which in a
    // range of 0..10 is 7.5. Positions beyond the track stop at its ends.
    const float t = rect.Width > 0 ? std::clamp((x - rect.XMin()) / rect.Width, 0.0f, 1.0f) : 0.0f;
    return Fit(minimum + t * (maximum - minimum));
}

std::uint32_t UiSlider::HandledEvents() const {
    return Selectable::HandledEvents() | platform::ui2d::DragEvents;
}

bool UiSlider::Accepts(const PointerEvent& event) const {
    return event.Button == 0 && IsActiveAndEnabled() && IsInteractable();
}

void UiSlider::OnPointerDown(PointerEvent& event) {
    Selectable::OnPointerDown(event);
    // A refused press also clears the flag, so a drag following it is ignored.
    pressed = Accepts(event);
    if (pressed) SetValue(ValueAt(event.Position), true);
}

void UiSlider::OnPointerUp(PointerEvent&) {
    // Leaves dragging as it is, so a drag end arriving after the release can still set the final
    // value.
    pressed = false;
}

void UiSlider::OnBeginDrag(PointerEvent& event) {
    // Only a drag that began with an accepted press moves the handle.
    dragging = pressed && Accepts(event);
    if (dragging) SetValue(ValueAt(event.Position), true);
}

void UiSlider::OnDrag(PointerEvent& event) {
    // Acceptance is checked again for each event, so a slider disabled in mid-drag stops following
    // the pointer.
    if (dragging && Accepts(event)) SetValue(ValueAt(event.Position), true);
}

void UiSlider::OnEndDrag(PointerEvent& event) {
    if (dragging && Accepts(event)) SetValue(ValueAt(event.Position), true);
    // Both flags are cleared even when the event was not accepted, so the next drag needs a fresh
    // press.
    dragging = false;
    pressed = false;
}

}  // namespace velmo
