#pragma once
// The round action button with three states: unavailable (an outline, not interactable), ready (a
// filled face with a check) and countdown (a ring around the face that runs down). The game screen
// confirms turns with it and drives the ring from its automatic turn finisher.

#include <functional>

#include "common/event.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "ui/ui_control.h"
#include "ui/ui_role.h"

namespace velmo {

class Disc;
class Ring;
class Arc;
class Glyph;

enum class PuckState { Unavailable = 0, Ready = 1, Countdown = 2 };

class PuckButton final : public UiControl {
public:
    static PuckButton& Create(platform::ui2d::Node& parent, std::function<void()> pressed);
    // Stretches r over its parent, then pushes all four edges outward by amount.
    static void Expand(platform::ui2d::Node& r, float amount);

    PuckState State() const { return state; }
    void SetState(PuckState value);
    // Runs the ring down over max(seconds, 0.1) of real time, then Ready and CountdownFinished.
    void StartCountdown(float seconds);
    // Stops a running countdown; a puck in Countdown goes back to Ready, without CountdownFinished.
    void CancelCountdown();
    // Shows the share remaining (clamped to 0..1) on the ring and enters Countdown.
    void SetCountdownFraction(float remaining);
    bool CountingDown() const { return !countdown.IsNone(); }

    UiRole SurfaceRole() const { return surfaceRole; }
    void SetSurfaceRole(UiRole value);

    Event<> CountdownFinished;

    Disc* Face() const { return fill.Get(); }
    Ring* Outline() const { return outline.Get(); }
    Ring* Track() const { return track.Get(); }
    Arc* CountdownArc() const { return arc.Get(); }
    Glyph* CheckMark() const { return check.Get(); }

    void Activate() override;

protected:
    void OnDisable() override;
    // Unavailable shows as the outline alone, not dimmed.
    bool DimsWhenUnavailable() const override { return false; }

private:
    platform::Routine Count(float duration);

    PuckState state = PuckState::Ready;
    platform::ui2d::Handle<Disc> fill;
    platform::ui2d::Handle<Ring> outline;
    platform::ui2d::Handle<Ring> track;
    platform::ui2d::Handle<Arc> arc;
    platform::ui2d::Handle<Glyph> check;
    platform::RoutineHandle countdown;
    UiRole surfaceRole = UiRole::Wall;
};

}  // namespace velmo
