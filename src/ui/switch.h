#pragma once
// An on/off toggle with a sliding knob: a tap or a submit flips it (animated, then Changed and
// Clicked); SetValue with notify false, or to the value it has, only places the knob.

#include <functional>

#include "common/event.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "ui/ui_control.h"
#include "ui/ui_role.h"

namespace velmo {

class Capsule;
class Disc;
class Ring;

class Switch final : public UiControl {
public:
    static Switch& Create(platform::ui2d::Node& parent, bool value, std::function<void(bool)> changed);

    bool Value() const { return value; }
    void SetValue(bool newValue, bool notify);
    Event<bool> Changed;

    UiRole SurfaceRole() const;
    void SetSurfaceRole(UiRole role);
    // The knob that shows (on or off) and where its centre is, in the switch's units from its centre.
    platform::ui2d::Node* VisibleKnob() const;
    bool Sliding() const { return !moving.IsNone(); }

    void Activate() override;

protected:
    void OnDisable() override;

private:
    void PlaceKnob(float t);

    bool value = false;
    platform::ui2d::Handle<Capsule> fill;
    platform::ui2d::Handle<Capsule> outline;
    platform::ui2d::Handle<Disc> knob;
    platform::ui2d::Handle<Ring> openKnob;
    platform::RoutineHandle moving;
};

}  // namespace velmo
