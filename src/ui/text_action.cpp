/*
 * Builds a text button by placing a stretched label under the base control's visual node, so the
 * press feedback and the unavailable dimming act on the text as well.
 */
#include "ui/text_action.h"

#include "ui/ui_elements.h"

namespace velmo {

TextAction& TextAction::Create(platform::ui2d::Node& parent, const UiText& text,
                               std::function<void()> pressed, UiRole role, float fontSize) {
    TextAction& action = Make<TextAction>(parent, "TextAction");
    auto& label = UiElements::Label(*action.Visual(), "Label", text, fontSize, role, 600, false, true);
    UiElements::Stretch(label.GetNode());
    action.label = platform::ui2d::Handle<LocalizedTextLabel>(&label);
    if (pressed) action.Clicked.Subscribe(std::move(pressed));
    return action;
}

}  // namespace velmo
