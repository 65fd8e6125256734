#pragma once
// A text label of the 2D layer that L::Set can bind to a UiText: it shows the text resolved in the
// current language and again after every language change while the label is enabled. What the
// binding writes is shown exactly as given; the game's own markup goes through SetOwnText only.

#include <string_view>

#include "localisation/localized_text_target.h"
#include "platform/ui2d/text_label.h"

namespace velmo {

class LocalizedTextLabel final : public platform::ui2d::TextLabel, public ILocalizedTextTarget {
public:
    void SetText(std::string_view text) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace velmo
