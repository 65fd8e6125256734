#pragma once
// FormDraftInput: the support forms' text field as the draft binding sees it. It sits on the field's
// node, shows text without reporting it as an edit, forwards the field's edits and end of editing,
// and owns the binding on the app's host: when the form goes away it saves what is pending and
// removes the binding. A failed save is shown on the form's feedback line while that line exists.

#include <memory>
#include <string>

#include "common/event.h"
#include "localisation/localized_text_target.h"
#include "platform/core/weak_handle.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "services/support_draft_binding.h"
#include "ui/ui_role.h"

namespace velmo {

namespace platform {
class ComponentHost;
}
class FormInputField;
class LocalizedTextLabel;

class FormDraftInput final : public platform::ui2d::Component, public ISupportDraftInput {
public:
    // Puts an adapter on the field's node and binds the draft through a new binding on `host`.
    // A failed save is shown on `feedback` in `noticeRole` (the form's own error colour).
    static FormDraftInput& Attach(FormInputField& field, LocalizedTextLabel* feedback, UiRole noticeRole,
                                  platform::ComponentHost& host, SupportDraftStore& store, std::string scope,
                                  std::shared_ptr<SupportDraftStore::Draft> draft);

    void SetTextWithoutNotify(std::string_view text) override;
    Event<const std::string&>& ValueChanged() override { return changed; }
    Event<const std::string&>& EditEnded() override { return ended; }

    SupportDraftBinding* Binding() const { return binding.Get(); }

protected:
    void OnDestroy() override;

private:
    // The binding's notice: forwards to the feedback line while it exists.
    class Notice final : public ILocalizedTextTarget {
    public:
        void SetText(std::string_view text) override;
        platform::ui2d::Handle<LocalizedTextLabel> line;
        UiRole role = UiRole::Danger;
    };

    void Unsubscribe();

    platform::ui2d::Handle<FormInputField> field;
    platform::WeakHandle<SupportDraftBinding> binding;
    Notice notice;
    Event<const std::string&> changed;
    Event<const std::string&> ended;
    SubscriptionId changedToken = 0;
    SubscriptionId endedToken = 0;
    bool quiet = false;
};

}  // namespace velmo
