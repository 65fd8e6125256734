#pragma once
// A text-only button: a label in a role, over the whole control.

#include <functional>

#include "localisation/ui_text.h"
#include "platform/ui2d/handle.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"
#include "ui/ui_role.h"

namespace velmo {

class TextAction final : public UiControl {
public:
    static TextAction& Create(platform::ui2d::Node& parent, const UiText& text, std::function<void()> pressed,
                              UiRole role, float fontSize);
    LocalizedTextLabel* Label() const { return label.Get(); }

private:
    platform::ui2d::Handle<LocalizedTextLabel> label;
};

}  // namespace velmo
