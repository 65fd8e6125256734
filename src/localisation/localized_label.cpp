/*
 * Ties a label to its text: a label creates its binding on demand, and the binding resolves the
 * text again whenever the language changes.
 */
#include "localisation/localized_label.h"

#include "localisation/game_locale.h"
#include "localisation/localized_text_target.h"

namespace velmo {

// Defined here because destroying the unique_ptr member needs the complete LocalizedLabel type,
// which the header only declares.
ILocalizedTextTarget::ILocalizedTextTarget() = default;
ILocalizedTextTarget::~ILocalizedTextTarget() = default;

LocalizedLabel& ILocalizedTextTarget::EnsureLocalized() {
    if (!localized) localized = std::make_unique<LocalizedLabel>(*this);
    return *localized;
}

LocalizedLabel::LocalizedLabel(ILocalizedTextTarget& label) : label(&label) {
    SetEnabled(true);
}

void LocalizedLabel::Set(UiText message) {
    value = std::move(message);
    Refresh();
}

void LocalizedLabel::SetEnabled(bool enable) {
    // Repeated calls stop here, so enabling twice neither resubscribes nor redraws.
    if (enable == enabled) return;
    enabled = enable;
    if (enabled) {
        languageChanged = ScopedSubscription<>(GameLocale::Changed(), [this] { Refresh(); });
        Refresh();
    } else {
        languageChanged.Reset();
    }
}

void LocalizedLabel::Refresh() {
    label->SetText(value.Resolve());
}

}  // namespace velmo
