/*
 * Attach links a form's text field to a saved draft through an adapter component and a binding on
 * the given host. Edits run from the field's events through two subscriptions into the adapter's
 * own events; draft text runs back through SetTextWithoutNotify, with the quiet flag keeping it
 * from returning as an edit. On destruction the binding has to go first and the field
 * subscriptions second.
 */
#include "screens/support/form_draft_input.h"

#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "platform/ui2d/node.h"
#include "ui/form_input_field.h"
#include "ui/localized_text_label.h"
#include "ui/theme_binding.h"

namespace velmo {

FormDraftInput& FormDraftInput::Attach(FormInputField& input, LocalizedTextLabel* feedback, UiRole noticeRole,
                                       platform::ComponentHost& host, SupportDraftStore& store,
                                       std::string scope, std::shared_ptr<SupportDraftStore::Draft> draft) {
    FormDraftInput& adapter = input.GetNode().AddComponent<FormDraftInput>();
    adapter.field = platform::ui2d::Handle<FormInputField>(&input);
    adapter.notice.line = platform::ui2d::Handle<LocalizedTextLabel>(feedback);
    adapter.notice.role = noticeRole;
    FormDraftInput* self = &adapter;
    adapter.changedToken = input.ValueChanged.Subscribe([self](const std::string& text) {
        if (!self->quiet) self->changed.Raise(text);
    });
    adapter.endedToken =
        input.EditEnded.Subscribe([self](const std::string& text) { self->ended.Raise(text); });
    // The adapter is handed over only once its field and subscriptions are set; with an empty
    // field handle SetTextWithoutNotify would do nothing.
    adapter.binding = host.AddComponent<SupportDraftBinding>(store);
    adapter.binding->Initialize(std::move(scope), std::move(draft), adapter, &adapter.notice);
    return adapter;
}

void FormDraftInput::SetTextWithoutNotify(std::string_view text) {
    FormInputField* input = field.Get();
    if (!input) return;
    // The flag mutes only a ValueChanged raised inside SetText; EditEnded is forwarded whatever
    // its state.
    quiet = true;
    input->SetText(text);
    quiet = false;
}

void FormDraftInput::OnDestroy() {
    // The form goes: what was typed last is saved now, and the binding stops listening before the
    // field it listens to is gone.
    if (SupportDraftBinding* b = binding.Get()) {
        b->Disable();
        b->Destroy();
    }
    binding = {};
    Unsubscribe();
}

void FormDraftInput::Unsubscribe() {
    if (FormInputField* input = field.Get()) {
        input->ValueChanged.Unsubscribe(changedToken);
        input->EditEnded.Unsubscribe(endedToken);
    }
    // Cleared even when the field is already gone.
    changedToken = endedToken = 0;
}

void FormDraftInput::Notice::SetText(std::string_view text) {
    LocalizedTextLabel* label = line.Get();
    if (!label) return;
    L::Set(*label, L::Raw(std::string(text)));
    ThemeBinding::Bind(label, role, 1);
}

}  // namespace velmo
