#pragma once
// The one-field form row behind every text form: a text field with an accent underline and a
// placeholder, a feedback line under it and the primary action capsule at its right. While the soft
// keyboard is open a compact copy of the action (the keyboard dock) shows beside the field and the
// capsule hides. Enter, Done, the capsule and the dock submit through the field's form action, at
// most once a frame; screens receive the text through Submitted and answer with SetFeedback.

#include <functional>
#include <string>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "ui/localized_text_label.h"
#include "ui/ui_role.h"

namespace velmo {

class FormInputField;
class KeyboardFormAction;
class PrimaryCapsule;

class InputBar final : public platform::ui2d::Component {
public:
    static InputBar& Create(platform::ui2d::Node& parent, const UiText& placeholder, const UiText& action,
                            std::function<void(const std::string&)> submit, bool multiline);

    // Shows text under the field: Danger on error (OnWall stays OnWall), else FeedbackRole. An empty
    // raw text clears the line.
    void SetFeedback(const UiText& text, bool error);
    // The role an error under the field is shown in: Danger, but OnWall where the feedback is OnWall
    // (red would not read on the wall colour).
    UiRole FeedbackErrorRole() const {
        return FeedbackRole == UiRole::OnWall ? UiRole::OnWall : UiRole::Danger;
    }

    FormInputField* Field() const { return field.Get(); }
    PrimaryCapsule* Action() const { return action.Get(); }
    LocalizedTextLabel* Feedback() const { return feedback.Get(); }
    KeyboardFormAction* Binding() const { return binding.Get(); }
    UiRole FeedbackRole = UiRole::Muted;
    platform::ui2d::Node& Rect() const { return GetNode(); }

    Event<const std::string&> Submitted;

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Retint();

    platform::ui2d::Handle<FormInputField> field;
    platform::ui2d::Handle<PrimaryCapsule> action;
    platform::ui2d::Handle<LocalizedTextLabel> feedback;
    platform::ui2d::Handle<KeyboardFormAction> binding;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> originalAction;
    SubscriptionId themeSubscription = 0;
};

}  // namespace velmo
