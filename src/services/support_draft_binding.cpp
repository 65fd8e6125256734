/*
 * Ties a text field to a shared draft and saves it with a delay. Typing changes the draft in
 * memory at once and marks it dirty. Flush writes it to the store when Update finds the delay
 * over, when editing ends, or when the component is disabled or destroyed.
 */
#include "services/support_draft_binding.h"

#include "localisation/l.h"
#include "localisation/localized_text_target.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"

namespace velmo {

SupportDraftBinding::~SupportDraftBinding() {
    Unbind();
}

void SupportDraftBinding::Initialize(std::string accountScope,
                                     std::shared_ptr<SupportDraftStore::Draft> value,
                                     ISupportDraftInput& field, ILocalizedTextTarget* label) {
    Unbind();
    scope = std::move(accountScope);
    draft = std::move(value);
    notice = label;
    dirty = false;
    input = &field;
    // Filled before subscribing and without a notification, so loading the draft does not count as
    // an edit.
    input->SetTextWithoutNotify(draft && draft->body ? *draft->body : std::string());
    changedToken = input->ValueChanged().Subscribe([this](const std::string& text) { Changed(text); });
    endedToken = input->EditEnded().Subscribe([this](const std::string&) { Flush(); });
}

void SupportDraftBinding::Disable() {
    Flush();
    Unbind();
}

void SupportDraftBinding::Update() {
    if (dirty && Now() >= due) Flush();
}

void SupportDraftBinding::OnDestroy() {
    Flush();
    Unbind();
}

void SupportDraftBinding::Changed(const std::string& text) {
    if (!draft) return;
    draft->body = text;
    dirty = true;
    // Each change moves the deadline, so the timed save waits for a pause in typing.
    due = Now() + SaveDelaySeconds;
}

void SupportDraftBinding::Flush() {
    if (!draft || !dirty) return;
    // Cleared before saving, so a failed save shows the notice once and is tried again only after
    // another edit.
    dirty = false;
    if (!store.Save(scope) && notice) L::Set(*notice, L::T("section.support.draft_save_failed"));
}

void SupportDraftBinding::Unbind() {
    // A null input marks the unbound state, which lets the destructor run after Disable or
    // OnDestroy without unsubscribing twice.
    if (!input) return;
    input->ValueChanged().Unsubscribe(changedToken);
    input->EditEnded().Unsubscribe(endedToken);
    input = nullptr;
}

double SupportDraftBinding::Now() const {
    return Host() ? Host()->Clock().RealtimeSinceStartup() : 0;
}

}  // namespace velmo
