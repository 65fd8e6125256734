#include "ui/localized_text_label.h"

#include "localisation/localized_label.h"

namespace velmo {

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
