#pragma once
// SupportDraftBinding: sits on a support form's text input, copies every edit into the form's draft
// and saves it 0.25 s of real time after typing stops, and at once when editing ends, when the
// binding is disabled, when the app is paused and when it quits. A failed save shows
// "section.support.draft_save_failed" on the form's status label.

#include <memory>
#include <string>
#include <string_view>

#include "common/event.h"
#include "platform/core/component.h"
#include "services/support_draft_store.h"

namespace velmo {

class ILocalizedTextTarget;

// The text input a binding listens to (the screens adapt their input field to it).
class ISupportDraftInput {
public:
    virtual ~ISupportDraftInput() = default;
    // Puts a text into the input without raising ValueChanged.
    virtual void SetTextWithoutNotify(std::string_view text) = 0;
    virtual Event<const std::string&>& ValueChanged() = 0;
    virtual Event<const std::string&>& EditEnded() = 0;
};

class SupportDraftBinding final : public platform::Component {
public:
    static constexpr double SaveDelaySeconds = 0.25;

    explicit SupportDraftBinding(SupportDraftStore& store) : store(store) {}
    ~SupportDraftBinding() override;

    // Binds the form: shows the draft's body in the input and listens to its changes. `notice` may
    // be null; it must outlive the binding (or the binding is disabled first).
    void Initialize(std::string accountScope, std::shared_ptr<SupportDraftStore::Draft> draft,
                    ISupportDraftInput& input, ILocalizedTextTarget* notice);
    // The form goes away: save what is pending and stop listening.
    void Disable();

    bool IsDirty() const { return dirty; }

    void Update() override;
    void OnPause() override { Flush(); }
    void OnDestroy() override;

private:
    void Changed(const std::string& text);
    void Flush();
    void Unbind();
    double Now() const;

    SupportDraftStore& store;
    std::string scope;
    std::shared_ptr<SupportDraftStore::Draft> draft;
    ILocalizedTextTarget* notice = nullptr;
    double due = 0;
    bool dirty = false;
    ISupportDraftInput* input = nullptr;
    SubscriptionId changedToken = 0;
    SubscriptionId endedToken = 0;
};

}  // namespace velmo
