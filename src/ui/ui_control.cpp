/*
 * Turns pointer and submit events into press feedback and one activation. Make calls
 * InitializeControl right after adding the component, which creates the hit surface and the visual
 * node that the other methods reach through handles. Pointer down, up and exit go through Press,
 * while click and submit go through Activate. Press keeps a single routine in pressMotion, and
 * OnDisable stops it and restores the resting look.
 */
#include "ui/ui_control.h"

#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::Node;

namespace {
// Without a canvas clock or while inactive, Press does not start a routine but sets the final
// value directly.
bool HasClock(const platform::ui2d::Component& component) {
    const platform::ui2d::Canvas* canvas = component.GetCanvas();
    return canvas && canvas->Clock() && component.IsActiveAndEnabled();
}
}  // namespace

Node& UiControl::CreateRect(Node& parent, const std::string& name) {
    return UiElements::Rect(name, parent);
}

void UiControl::InitializeControl() {
    TouchSurface& surface = GetNode().AddComponent<TouchSurface>();
    touch = platform::ui2d::Handle<TouchSurface>(&surface);
    SetTargetGraphic(&surface);
    Node& drawn = UiElements::Rect("Visual", GetNode());
    UiElements::Stretch(drawn);
    visual = platform::ui2d::Handle<Node>(&drawn);
    pressGroup =
        platform::ui2d::Handle<platform::ui2d::AlphaGroup>(&drawn.AddComponent<platform::ui2d::AlphaGroup>());
}

void UiControl::SetInputEnabled(bool enabled) {
    if (TouchSurface* surface = touch.Get()) surface->SetRaycastTarget(enabled);
}

platform::RoutineHandle UiControl::Stop(platform::RoutineHandle handle) {
    if (!handle.IsNone()) StopRoutine(handle);
    return {};
}

void UiControl::Press(float target) {
    Node* drawn = visual.Get();
    if (!drawn) return;
    // The old motion stops first, so that two routines never write the same scale or alpha.
    pressMotion = Stop(pressMotion);
    if (UiMotion::ReduceMotion()) {
        // The scale is reset here because reduced motion may have been switched on while the
        // visual was shrunk.
        drawn->SetLocalScale({1, 1});
        platform::ui2d::AlphaGroup* group = pressGroup.Get();
        if (!group) return;
        // Scaled by the resting alpha, so releasing an unavailable control that dims returns it to
        // 0.45 and not to 1.
        const float alpha = (target < 1 ? 0.8f : 1.0f) * RestingAlpha();
        if (HasClock(*this))
            pressMotion = UiMotion::Fade(*this, *group, alpha, 0.1f);
        else
            group->Alpha = alpha;
        return;
    }
    // Starting from the current scale avoids a jump when a release interrupts the shrinking, for
    // example at 0.97.
    const glm::vec2 from = drawn->LocalScale();
    if (!HasClock(*this)) {
        drawn->SetLocalScale({target, target});
        return;
    }
    // The routine holds a handle and checks it on each step, as the node may be gone before the
    // motion ends.
    platform::ui2d::Handle<Node> weak(drawn);
    pressMotion = UiMotion::Play(*this, 0.08f, [weak, from, target](float t) {
        if (Node* n = weak.Get()) n->SetLocalScale(from + (glm::vec2(target, target) - from) * t);
    });
}

void UiControl::Activate() {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    DemandRendering::RequestFullRate(0.35f);
    if (!Clicked.Empty()) Clicked.Raise();
}

void UiControl::OnPointerDown(platform::ui2d::PointerEvent& event) {
    Selectable::OnPointerDown(event);
    if (IsInteractable()) Press(PressedScale);
}

void UiControl::OnPointerUp(platform::ui2d::PointerEvent& event) {
    Selectable::OnPointerUp(event);
    // Released without asking whether the control is interactable, since that may have changed
    // during the press.
    Press(1);
}

void UiControl::OnPointerExit(platform::ui2d::PointerEvent& event) {
    Selectable::OnPointerExit(event);
    Press(1);
}

void UiControl::OnPointerClick(platform::ui2d::PointerEvent& event) {
    Selectable::OnPointerClick(event);
    if (event.Button == 0) Activate();
}

void UiControl::OnSubmit() {
    Selectable::OnSubmit();
    Activate();
}

void UiControl::OnDisable() {
    pressMotion = Stop(pressMotion);
    if (Node* drawn = visual.Get()) drawn->SetLocalScale({1, 1});
    if (auto* group = pressGroup.Get()) group->Alpha = RestingAlpha();
    Selectable::OnDisable();
}

float UiControl::RestingAlpha() const {
    return Interactable() || !DimsWhenUnavailable() ? 1.0f : UnavailableAlpha;
}

void UiControl::SetInteractable(bool value) {
    // The base call comes first because RestingAlpha reads the flag it sets.
    Selectable::SetInteractable(value);
    if (auto* group = pressGroup.Get()) group->Alpha = RestingAlpha();
    DemandRendering::RequestFullRate(0.1f);
}

}  // namespace velmo
