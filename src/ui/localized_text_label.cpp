#include "ui/localized_text_label.h"

#include "localisation/localized_label.h"

namespace velmo {

void LocalizedTextLabel::SetText(std::string_view text) {
    TextLabel::SetText(text);
    // The binding starts out listening; one made by L::Set while this label is switched off shows its
    // text once and then waits, like the label, until OnEnable.
    if (!IsActiveAndEnabled())
        if (LocalizedLabel* binding = Localized()) binding->SetEnabled(false);
}

void LocalizedTextLabel::OnEnable() {
    TextLabel::OnEnable();
    // A label switched back on catches up with a language change it missed.
    if (LocalizedLabel* binding = Localized()) binding->SetEnabled(true);
}

void LocalizedTextLabel::OnDisable() {
    if (LocalizedLabel* binding = Localized()) binding->SetEnabled(false);
    TextLabel::OnDisable();
}

}  // namespace velmo
