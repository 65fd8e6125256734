/*
 * Gives a control its focus state: the canvas holds the selected node, and this component compares
 * its own node with that or sets it on a press.
 */
#include "platform/ui2d/selectable.h"

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"

namespace velmo::platform::ui2d {

bool Selectable::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && GroupsAllowInteraction(GetNode());
}

bool Selectable::IsSelected() const {
    const Canvas* canvas = GetCanvas();
    return canvas && canvas->Selected() == &GetNode();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    target = Handle<Graphic>(graphic);
}

void Selectable::OnPointerDown(PointerEvent& event) {
    // Other buttons and refused presses leave the current selection as it is.
    if (event.Button != 0 || !IsInteractable()) return;
    if (Canvas* canvas = GetCanvas()) canvas->SetSelected(&GetNode());
}

}  // namespace velmo::platform::ui2d
