#pragma once
// Binds a text field's submit event to a form's action. Enter on the field, the soft keyboard's
// Done, the form's action button and the keyboard dock all go through Submit, which runs the action
// at most once per frame and only while the form can submit. A submit event of a FormInputField that
// was neither explicit nor a Done action (the keyboard simply closing) is ignored.

#include <functional>
#include <string>

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"

namespace velmo {

class KeyboardFormAction final : public platform::ui2d::Component {
public:
    // Raises ArgumentNullError("input") when any argument is missing. Hides the dock, turns on the
    // field's SubmitOnEnter, gives the field a KeyboardInputVisibility (restored) that shows this
    // form's dock, and starts listening.
    void Initialize(platform::ui2d::InputField* input, std::function<bool()> isAvailable,
                    std::function<void()> action, platform::ui2d::Node* dock);

    // The one path to the form's action.
    void Submit();
    // The handler of the field's submit event.
    void Submitted(const std::string& ignored);
    void SetDockVisible(bool visible);

    bool CanSubmit() const;
    platform::ui2d::Node* Dock() const { return dock.Get(); }
    float MinimumDockWidth = 112;
    // Wide enough for the dock's caption plus 32, at least MinimumDockWidth.
    float PreferredDockWidth();
    bool Listening() const { return listening; }

    // Counts frames at the very end of each frame: submissions between two counts share a frame.
    void OnLateUpdate(float unscaledSeconds) override;
    int LateUpdateOrder() const override { return 1000000; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void Unsubscribe();

    platform::ui2d::Handle<platform::ui2d::InputField> field;
    std::function<bool()> canSubmit;
    std::function<void()> submit;
    platform::ui2d::Handle<platform::ui2d::TextLabel> dockCaption;
    bool listening = false;
    SubscriptionId subscription = 0;
    long long frame = 0;
    long long submittedFrame = -1;
    platform::ui2d::Handle<platform::ui2d::Node> dock;
};

}  // namespace velmo
