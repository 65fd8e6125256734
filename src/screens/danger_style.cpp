/*
 * Recolours controls for destructive actions. Both overloads hand a node to one helper, which
 * gives the capsules found under it the Danger role and tints the labels OnWall. The input bar
 * overload does this for the bar's action and for its keyboard form's dock, then also replaces the
 * dock's label texts.
 */
#include "screens/danger_style.h"

#include <vector>

#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "ui/input_bar.h"
#include "ui/keyboard_form_action.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/ui_control.h"
#include "ui/ui_elements.h"

namespace velmo {

namespace {

void Paint(platform::ui2d::Node& node) {
    std::vector<Capsule*> capsules;
    node.GetComponentsInChildren(capsules, true);
    for (Capsule* capsule : capsules) capsule->Bind(UiRole::Danger);
    std::vector<LocalizedTextLabel*> labels;
    node.GetComponentsInChildren(labels, true);
    for (LocalizedTextLabel* label : labels) UiElements::TextTint(*label, UiRole::OnWall, 1);
}

}  // namespace

void DangerStyle::Apply(UiControl& control) {
    Paint(control.GetNode());
}

void DangerStyle::Apply(InputBar& bar, const UiText& dockLabel) {
    if (PrimaryCapsule* action = bar.Action()) Paint(action->GetNode());
    KeyboardFormAction* form = bar.Binding();
    platform::ui2d::Node* dock = form ? form->Dock() : nullptr;
    // Without a form or a dock the bar's action has still been painted; just the dock's colours
    // and text are skipped.
    if (!dock) return;
    Paint(*dock);
    std::vector<LocalizedTextLabel*> labels;
    dock->GetComponentsInChildren(labels, true);
    for (LocalizedTextLabel* label : labels) L::Set(*label, dockLabel);
}

}  // namespace velmo
