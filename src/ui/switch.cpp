/*
 * A two-state control that builds separate parts for on (filled track, solid knob) and off
 * (outline, ring) and shows one pair at a time. Activate flips the value through SetValue, which
 * swaps the pairs, stops any running slide, then places or slides the visible knob. Changed is
 * raised only for a real change with notify set, after the slide has been started or the knob
 * placed.
 */
#include "ui/switch.h"

#include <algorithm>

#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

Switch& Switch::Create(Node& parent, bool value, std::function<void(bool)> changed) {
    Switch& toggle = Make<Switch>(parent, "Switch");
    Node& visual = *toggle.Visual();
    Capsule& track = UiElements::Shape<Capsule>(visual, "Track", UiRole::Accent);
    UiElements::Stretch(track.GetNode());
    toggle.fill = Handle<Capsule>(&track);
    Capsule& frame = UiElements::Shape<Capsule>(visual, "Track outline", UiRole::Accent);
    frame.Outline = 2.4f;
    frame.BindOver(UiRole::Accent, 0.55f);
    UiElements::Stretch(frame.GetNode());
    toggle.outline = Handle<Capsule>(&frame);
    Disc& on = UiElements::Shape<Disc>(visual, "On knob", UiRole::Paper);
    on.GetNode().SetSizeDelta({22, 22});
    toggle.knob = Handle<Disc>(&on);
    Ring& off = UiElements::Shape<Ring>(visual, "Off knob", UiRole::Accent);
    off.Thickness = 2.4f;
    off.BindOver(UiRole::Accent, 0.7f);
    off.GetNode().SetSizeDelta({20.4f, 20.4f});
    toggle.openKnob = Handle<Ring>(&off);
    if (changed) toggle.Changed.Subscribe(std::move(changed));
    // Needs all four handles, because SetValue returns early without them. With notify off, the
    // handler subscribed above isn't called for the initial value.
    toggle.SetValue(value, false);
    return toggle;
}

Node* Switch::VisibleKnob() const {
    if (value) return knob.Get() ? &knob.Get()->GetNode() : nullptr;
    return openKnob.Get() ? &openKnob.Get()->GetNode() : nullptr;
}

void Switch::PlaceKnob(float t) {
    Node* node = VisibleKnob();
    if (!node) return;
    node->SetAnchors({t, 0.5f}, {t, 0.5f});
    // The offset keeps the knob's anchored position 15 units inside either end: on a track 60 wide
    // it is at 15 for t = 0, 30 for 0.5 and 45 for 1.
    node->SetAnchoredPosition({15 - 30 * std::clamp(t, 0.0f, 1.0f), 0});
}

void Switch::SetValue(bool newValue, bool notify) {
    const bool previous = value;
    value = newValue;
    // The value is already stored, so it is kept even when a part is gone.
    if (!fill.Get() || !outline.Get() || !knob.Get() || !openKnob.Get()) return;
    fill.Get()->GetNode().SetActive(value);
    knob.Get()->GetNode().SetActive(value);
    outline.Get()->GetNode().SetActive(!value);
    openKnob.Get()->GetNode().SetActive(!value);
    if (!moving.IsNone()) StopRoutine(moving);
    moving = {};
    const float end = value ? 1.0f : 0.0f;
    // A silent change is also an immediate one: notify off skips the slide as well as the event.
    if (previous == value || !notify) {
        PlaceKnob(end);
        DemandRendering::RequestFullRate(0.2f);
        return;
    }
    const bool canAnimate = GetCanvas() && GetCanvas()->Clock() && IsActiveAndEnabled();
    if (UiMotion::ReduceMotion() || !canAnimate) {
        PlaceKnob(end);
    } else {
        const bool on = value;
        // VisibleKnob already picks the new state's knob, so that one travels the whole way: from
        // 0 to 1 when switching on, from 1 to 0 when switching off.
        moving = UiMotion::Play(
            *this, 0.16f, [this, on](float t) { PlaceKnob(on ? t : 1 - t); }, [this] { moving = {}; });
    }
    DemandRendering::RequestFullRate(0.2f);
    Changed.Raise(value);
}

void Switch::Activate() {
    if (!IsInteractable()) return;
    // Subscribers of Changed hear the new value before the base class handles the activation.
    SetValue(!value, true);
    UiControl::Activate();
}

void Switch::OnDisable() {
    if (!moving.IsNone()) StopRoutine(moving);
    moving = {};
    UiControl::OnDisable();
}

UiRole Switch::SurfaceRole() const {
    const Capsule* frame = outline.Get();
    return frame ? frame->SurfaceRole() : UiRole::Paper;
}

void Switch::SetSurfaceRole(UiRole role) {
    // The outline and the ring are the parts bound over the surface, so both take the role.
    // SurfaceRole reads the outline alone and relies on them matching.
    if (Capsule* frame = outline.Get()) frame->SetSurfaceRole(role);
    if (Ring* off = openKnob.Get()) off->SetSurfaceRole(role);
}

}  // namespace velmo
