#pragma once
// The base of everything that can be pressed or hold the input focus. It takes the focus on pointer
// down while interactable; subclasses add what pressing means.

#include "platform/ui2d/component.h"

namespace velmo::platform::ui2d {

class Selectable : public Component {
public:
    bool Interactable() const { return interactable; }
    virtual void SetInteractable(bool value) { interactable = value; }
    // Interactable, enabled and not under a group that refuses interaction.
    bool IsInteractable() const;
    bool IsSelected() const;

    std::uint32_t HandledEvents() const override {
        return PointerDownEvents | PointerUpEvents | PointerClickEvents | PointerEnterEvents | PointerExitEvents |
               SubmitEvents | SelectEvents;
    }
    void OnPointerDown(PointerEvent& event) override;

private:
    bool interactable = true;
};

}  // namespace velmo::platform::ui2d
