/*
 * Connects a text field's submit event, a form's availability check and its action. Initialize
 * stores the callbacks, prepares the field and dock, and subscribes; enabling and disabling then
 * add and drop that subscription. A field event passes through Submitted, which filters it, into
 * Submit, which checks availability and the frame counter before running the action. OnLateUpdate
 * advances that counter.
 */
#include "ui/keyboard_form_action.h"

#include <algorithm>
#include <vector>

#include "common/errors.h"
#include "ui/demand_rendering.h"
#include "ui/form_input_field.h"
#include "ui/keyboard_input_visibility.h"

namespace velmo {

using platform::ui2d::Handle;

void KeyboardFormAction::Initialize(platform::ui2d::InputField* input, std::function<bool()> isAvailable,
                                    std::function<void()> action, platform::ui2d::Node* dockNode) {
    if (!action || !isAvailable || !input || !dockNode) throw ArgumentNullError("input");
    // Must precede the new field handle, because Unsubscribe reaches the old field through it.
    Unsubscribe();
    field = Handle<platform::ui2d::InputField>(input);
    canSubmit = std::move(isAvailable);
    submit = std::move(action);
    dock = Handle<platform::ui2d::Node>(dockNode);
    dockNode->SetActive(false);
    std::vector<platform::ui2d::TextLabel*> labels;
    dockNode->GetComponentsInChildren(labels, true);
    dockCaption = Handle<platform::ui2d::TextLabel>(labels.empty() ? nullptr : labels.front());
    if (auto* form = dynamic_cast<FormInputField*>(input)) form->SetSubmitOnEnter(true);
    auto* visibility = input->GetNode().GetComponent<KeyboardInputVisibility>();
    if (!visibility) {
        visibility = &input->GetNode().AddComponent<KeyboardInputVisibility>();
        visibility->Initialize(input);
    }
    // Restoring before the action is replaced hides the dock of the previously bound form, which
    // could no longer be reached afterwards.
    visibility->Restore();
    visibility->action = Handle<KeyboardFormAction>(this);
    Subscribe();
}

void KeyboardFormAction::Subscribe() {
    platform::ui2d::InputField* input = field.Get();
    // Initialize and OnEnable both come here, so whichever finds the field set and the component
    // active subscribes, and the listening flag stops a second subscription.
    if (listening || !input || !IsActiveAndEnabled()) return;
    subscription = input->Submitted.Subscribe([this](const std::string& text) { Submitted(text); });
    listening = true;
}

void KeyboardFormAction::Unsubscribe() {
    if (!listening) return;
    if (platform::ui2d::InputField* input = field.Get()) input->Submitted.Unsubscribe(subscription);
    listening = false;
    subscription = 0;
}

void KeyboardFormAction::OnEnable() {
    Subscribe();
}

void KeyboardFormAction::OnDisable() {
    Unsubscribe();
    SetDockVisible(false);
}

void KeyboardFormAction::OnDestroy() {
    Unsubscribe();
}

void KeyboardFormAction::Submitted(const std::string&) {
    if (auto* form = dynamic_cast<FormInputField*>(field.Get()); form && !form->ExplicitSubmission()) {
        // Only the keyboard's Done counts among the submits nobody pressed a key for.
        FormInputField::NativeImeAction* native = form->NativeIme();
        if (!native || !native->ConsumeAction()) return;
    }
    Submit();
}

void KeyboardFormAction::Submit() {
    if (!CanSubmit()) return;
    // The initial values 0 and -1 differ, so a submit in the very first frame is let through.
    if (submittedFrame == frame) return;
    if (auto* form = dynamic_cast<FormInputField*>(field.Get())) form->CommitPendingNativeInput();
    // The commit runs between the two checks, so availability is asked again for the state it
    // leaves behind.
    if (!CanSubmit()) return;
    // Marked before the action runs: if the action calls Submit again in the same frame, that call
    // returns at the frame check.
    submittedFrame = frame;
    DemandRendering::RequestFullRate(0.35f);
    submit();
}

bool KeyboardFormAction::CanSubmit() const {
    if (!IsActiveAndEnabled()) return false;
    const platform::ui2d::InputField* input = field.Get();
    if (!input || !input->GetNode().ActiveInHierarchy() || !input->IsInteractable()) return false;
    return canSubmit && canSubmit();
}

float KeyboardFormAction::PreferredDockWidth() {
    platform::ui2d::TextLabel* caption = dockCaption.Get();
    // A caption 100 wide gives 132; one 60 wide gives 92, so the default minimum of 112 wins.
    return std::max(MinimumDockWidth, caption ? caption->PreferredWidth() + 32 : 0.0f);
}

void KeyboardFormAction::SetDockVisible(bool visible) {
    platform::ui2d::Node* node = dock.Get();
    if (node && node->ActiveSelf() != visible) node->SetActive(visible);
}

void KeyboardFormAction::OnLateUpdate(float) {
    ++frame;
}

}  // namespace velmo
