/*
 * Builds the puck's layers and switches them by state. SetState is the one place that shows or
 * hides face, outline, track and arc. A countdown is either a routine started by StartCountdown or
 * a series of SetCountdownFraction calls from outside; both draw through SetCountdownFraction, and
 * CancelCountdown ends both.
 */
#include "ui/puck_button.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

void PuckButton::Expand(Node& r, float amount) {
    UiElements::Stretch(r);
    r.SetOffsetMin({-amount, -amount});
    r.SetOffsetMax({amount, amount});
}

PuckButton& PuckButton::Create(Node& parent, std::function<void()> pressed) {
    PuckButton& puck = Make<PuckButton>(parent, "PuckButton");
    Node& visual = *puck.Visual();

    Disc& face = UiElements::Shape<Disc>(visual, "Face", UiRole::OnWall);
    UiElements::Stretch(face.GetNode());
    puck.fill = Handle<Disc>(&face);

    Ring& ring = UiElements::Shape<Ring>(visual, "Unavailable outline", UiRole::OnWall);
    ring.Thickness = 3;
    // Half the thickness of 3: the box grows by 3 in all and the ring's radius loses 3 again, so
    // the middle of the stroke runs along the face's edge.
    Expand(ring.GetNode(), 1.5f);
    puck.outline = Handle<Ring>(&ring);

    Ring& trackRing = UiElements::Shape<Ring>(visual, "Countdown track", UiRole::OnWall);
    trackRing.Thickness = 5;
    trackRing.SetSurfaceRole(UiRole::Wall);
    trackRing.BindOver(UiRole::OnWall, 0.3f);
    // With thickness 5 the stroke covers 5.5 to 10.5 units outside the face's edge. The arc below
    // uses the same two numbers so that it lies exactly on the track.
    Expand(trackRing.GetNode(), 10.5f);
    puck.track = Handle<Ring>(&trackRing);

    Arc& countdownArc = UiElements::Shape<Arc>(visual, "Countdown", UiRole::OnWall);
    countdownArc.Thickness = 5;
    Expand(countdownArc.GetNode(), 10.5f);
    puck.arc = Handle<Arc>(&countdownArc);

    Glyph& mark = UiElements::Shape<Glyph>(visual, "Check", UiRole::Wall);
    mark.Kind = GlyphKind::Check;
    mark.StrokeWidth = 4.4f;
    mark.GetNode().SetSizeDelta({28, 28});
    mark.GetNode().SetAnchoredPosition({-2, 0});
    puck.check = Handle<Glyph>(&mark);

    // This and SetState work through the handles, so they come after all the layers have been
    // stored.
    puck.SetSurfaceRole(UiRole::Wall);
    if (pressed) puck.Clicked.Subscribe(std::move(pressed));
    puck.SetState(PuckState::Ready);
    return puck;
}

void PuckButton::SetState(PuckState value) {
    state = value;
    const bool available = value != PuckState::Unavailable;
    SetInteractable(available);
    if (Disc* face = fill.Get()) face->GetNode().SetActive(available);
    if (Ring* ring = outline.Get()) {
        ring->GetNode().SetActive(!available);
        ring->BindOver(UiRole::OnWall, 0.45f);
    }
    // The check is shown in every state: in the wall colour on the filled face, faded once the
    // face is hidden.
    if (Glyph* mark = check.Get()) {
        if (available)
            mark->Bind(UiRole::Wall, 1);
        else
            mark->BindOver(UiRole::OnWall, 0.45f);
    }
    const bool counting = value == PuckState::Countdown;
    if (Ring* ring = track.Get()) ring->GetNode().SetActive(counting);
    if (Arc* a = arc.Get()) a->GetNode().SetActive(counting);
    DemandRendering::RequestFullRate(0.1f);
}

void PuckButton::SetSurfaceRole(UiRole value) {
    surfaceRole = value;
    if (Ring* ring = track.Get()) ring->SetSurfaceRole(value);
    if (Ring* ring = outline.Get()) ring->SetSurfaceRole(value);
    if (Glyph* mark = check.Get()) mark->SetSurfaceRole(value);
}

void PuckButton::StartCountdown(float seconds) {
    // Ends an earlier run first, so that two routines never drive the ring together.
    CancelCountdown();
    // Count uses the canvas clock without checking it again.
    if (!IsActiveAndEnabled() || !GetCanvas() || !GetCanvas()->Clock()) return;
    countdown = StartRoutine(Count(std::max(seconds, 0.1f)));
}

platform::Routine PuckButton::Count(float duration) {
    const platform::IClock& clock = *GetCanvas()->Clock();
    double elapsed = 0;
    // A microsecond of slack, so that a duration given as a float ends on the frame it names.
    while (elapsed + 1e-6 < duration) {
        // After 2.5 of 10 seconds the share is 0.75, a sweep of 270 degrees.
        SetCountdownFraction(static_cast<float>(1 - elapsed / duration));
        DemandRendering::RequestFullRate(0.1f);
        co_await platform::NextFrame{};
        elapsed += clock.UnscaledDeltaTime();
    }
    // Cleared before the state change and the event, so that a handler sees CountingDown as false
    // and can start a new countdown without stopping this routine while it is still executing.
    countdown = {};
    SetState(PuckState::Ready);
    CountdownFinished.Raise();
}

void PuckButton::CancelCountdown() {
    if (!countdown.IsNone()) StopRoutine(countdown);
    countdown = {};
    // Tests the state as well as the routine, because a ring driven from outside has no routine to
    // stop.
    if (fill.Get() && state == PuckState::Countdown) SetState(PuckState::Ready);
}

void PuckButton::SetCountdownFraction(float remaining) {
    SetState(PuckState::Countdown);
    if (Arc* a = arc.Get()) a->SetSweep(0, std::clamp(remaining, 0.0f, 1.0f) * 360.0f);
}

void PuckButton::Activate() {
    // A press ends the countdown before the base class acts on it, so the puck is already Ready
    // and CountdownFinished is not raised.
    if (state == PuckState::Countdown) CancelCountdown();
    UiControl::Activate();
}

void PuckButton::OnDisable() {
    CancelCountdown();
    UiControl::OnDisable();
}

}  // namespace velmo
