#pragma once
// The base of everything that can be pressed or hold the input focus. It takes the focus on pointer
// down while interactable; subclasses add what pressing means.

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"

namespace velmo::platform::ui2d {

class Graphic;

class Selectable : public Component {
public:
    bool Interactable() const { return interactable; }
    virtual void SetInteractable(bool value) { interactable = value; }
    // Interactable, enabled and not under a group that refuses interaction.
    bool IsInteractable() const;
    bool IsSelected() const;
    // The graphic that stands for the control (its hit area). The layer never recolours it: pressed
    // and disabled looks are the control's own business.
    Graphic* TargetGraphic() const { return target.Get(); }
    void SetTargetGraphic(Graphic* graphic);

    std::uint32_t HandledEvents() const override {
        return PointerDownEvents | PointerUpEvents | PointerClickEvents | PointerEnterEvents |
               PointerExitEvents | SubmitEvents | SelectEvents;
    }
    void OnPointerDown(PointerEvent& event) override;

private:
    bool interactable = true;
    Handle<Graphic> target;
};

}  // namespace velmo::platform::ui2d
