#pragma once
// While the soft keyboard covers the screen and its field is edited: narrows the field to make room
// for the form's keyboard dock beside it (when there is room), shortens a multi-line field to the
// visible scroll area, and scrolls the field into view. When the keyboard goes, or the component is
// disabled, the field's geometry comes back; the scroll position too, when this component moved it
// and no KeyboardViewportAvoider owns the scroll view.

#include <glm/vec2.hpp>

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/scroll_view.h"

namespace velmo {

class KeyboardFormAction;

class KeyboardInputVisibility final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::InputField* input);
    // Restores, then shows binding's dock from now on.
    void BindAction(KeyboardFormAction* binding);
    void Restore();
    bool Adjusted() const { return adjusted; }

    void OnLateUpdate(float unscaledSeconds) override;
    // After the viewport's own adjustment (KeyboardViewportAvoider, 100).
    int LateUpdateOrder() const override { return 200; }

protected:
    void OnDisable() override { Restore(); }

private:
    friend class KeyboardFormAction;
    platform::ui2d::ScrollView* FindScroll();

    platform::ui2d::Handle<platform::ui2d::InputField> field;
    platform::ui2d::Handle<platform::ui2d::ScrollView> scroll;
    platform::ui2d::Handle<KeyboardFormAction> action;
    glm::vec2 originalMin{0, 0}, originalMax{0, 0};
    float originalScroll = 0;
    float touchTarget = 72;
    bool adjusted = false;
    bool scrollSearched = false;
};

}  // namespace velmo
