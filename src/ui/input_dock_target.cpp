/*
 * Hands a click of button 0 to the bound KeyboardFormAction, whose own Submit checks decide
 * whether the action runs.
 */
#include "ui/input_dock_target.h"

#include "ui/demand_rendering.h"

namespace velmo {

void InputDockTarget::OnPointerDown(platform::ui2d::PointerEvent&) {
    DemandRendering::RequestFullRate(0.35f);
}

void InputDockTarget::OnPointerClick(platform::ui2d::PointerEvent& event) {
    if (event.Button != 0) return;
    if (KeyboardFormAction* form = action.Get()) form->Submit();
}

}  // namespace velmo
