#pragma once
// LocalizedLabel: the binding of one text label to a UiText. While enabled it shows the text again
// after every language change; while disabled it does not listen, and it refreshes when enabled
// again. Made and owned by its label (ILocalizedTextTarget::EnsureLocalized, L::Set).

#include "common/event.h"
#include "localisation/ui_text.h"

namespace velmo {

class ILocalizedTextTarget;

class LocalizedLabel {
public:
    // Enabled: subscribes to GameLocale::Changed and shows the (empty) text at once.
    explicit LocalizedLabel(ILocalizedTextTarget& label);
    LocalizedLabel(const LocalizedLabel&) = delete;
    LocalizedLabel& operator=(const LocalizedLabel&) = delete;

    // Stores the text and shows it at once (also while disabled).
    void Set(UiText message);
    const UiText& Value() const noexcept { return value; }
    // The key of the bound text; empty when it is not a keyed text.
    std::string_view Key() const noexcept { return value.Key(); }

    void SetEnabled(bool enabled);
    bool Enabled() const noexcept { return enabled; }

    // Writes the bound text, resolved in the current language, to the label (empty for none).
    void Refresh();

private:
    ILocalizedTextTarget* label;
    UiText value;
    bool enabled = false;
    ScopedSubscription<> languageChanged;
};

}  // namespace velmo
