#pragma once
// The keyboard dock's hit area: a press asks for full-rate drawing, a primary click submits the form.

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "ui/keyboard_form_action.h"

namespace velmo {

class InputDockTarget final : public platform::ui2d::Component {
public:
    void Initialize(KeyboardFormAction* value) { action = platform::ui2d::Handle<KeyboardFormAction>(value); }

    std::uint32_t HandledEvents() const override {
        return platform::ui2d::PointerDownEvents | platform::ui2d::PointerUpEvents |
               platform::ui2d::PointerClickEvents;
    }
    void OnPointerDown(platform::ui2d::PointerEvent& event) override;
    void OnPointerUp(platform::ui2d::PointerEvent&) override {}
    void OnPointerClick(platform::ui2d::PointerEvent& event) override;

private:
    platform::ui2d::Handle<KeyboardFormAction> action;
};

}  // namespace velmo
