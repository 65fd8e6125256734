/*
 * Fits an edited field and its form's dock into the scroll area left above the soft keyboard. The
 * first late update with the keyboard open records the field's offsets and the scroll position;
 * that update and later ones derive the wanted geometry from those records, place the dock, then
 * scroll by whatever distance the field still sticks out. Restore undoes this once and is also
 * reached from KeyboardFormAction::Initialize, which shares the action handle as a friend.
 */
#include "ui/keyboard_input_visibility.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "ui/demand_rendering.h"
#include "ui/keyboard_form_action.h"
#include "ui/keyboard_occlusion.h"
#include "ui/keyboard_viewport_avoider.h"
#include "ui/ui_factory.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

namespace {
// The tolerance absorbs float rounding, so a field already in place does not force a new layout
// each frame.
bool Same(glm::vec2 a, glm::vec2 b) {
    return glm::distance(a, b) < 0.00001f;
}
}  // namespace

void KeyboardInputVisibility::Initialize(platform::ui2d::InputField* input) {
    field = Handle<platform::ui2d::InputField>(input);
    scroll.Reset();
    scrollSearched = false;
}

void KeyboardInputVisibility::BindAction(KeyboardFormAction* binding) {
    Restore();
    action = Handle<KeyboardFormAction>(binding);
}

// The search runs once per Initialize and remembers a null result too. It starts at the field's
// parent, so a scroll view on the field's own node is not picked.
platform::ui2d::ScrollView* KeyboardInputVisibility::FindScroll() {
    if (!scrollSearched) {
        scrollSearched = true;
        const platform::ui2d::InputField* input = field.Get();
        Node* parent = input ? input->GetNode().Parent() : nullptr;
        scroll = Handle<platform::ui2d::ScrollView>(
            parent ? parent->GetComponentInParent<platform::ui2d::ScrollView>() : nullptr);
    }
    return scroll.Get();
}

void KeyboardInputVisibility::OnLateUpdate(float) {
    platform::ui2d::InputField* input = field.Get();
    if (!input) return;
    Node& rect = input->GetNode();
    if (!input->AllowInput() || KeyboardOcclusion::BottomPixels() <= 0) {
        Restore();
        return;
    }
    platform::ui2d::ScrollView* view = FindScroll();
    if (!view || !view->Content() || !view->Viewport()) return;
    Node& viewport = *view->Viewport();
    // Later frames must not record again: they would read the narrowed field and shrink it further
    // each time.
    if (!adjusted) {
        adjusted = true;
        originalMin = rect.OffsetMin();
        originalMax = rect.OffsetMax();
        originalScroll = view->Position();
        touchTarget = GetCanvas() ? UiFactory::MinimumTouchTarget(*GetCanvas()) : 72.0f;
    }
    const glm::vec2 parentSize = rect.Parent() ? rect.Parent()->LocalRect().Size() : glm::vec2(0, 0);
    const glm::vec2 span = rect.AnchorMax() - rect.AnchorMin();
    // Size is offsets plus the stretch between the anchors. For example, a parent 400 wide with
    // span 1 and offsets 20 and -20 gives w0 = -20 + 400 - 20 = 360.
    const float h0 = originalMax.y + parentSize.y * span.y - originalMin.y;
    const float w0 = originalMax.x + parentSize.x * span.x - originalMin.x;
    const float maxH = std::max(1.0f, viewport.LocalRect().Height - 16);
    KeyboardFormAction* form = action.Get();
    // At a touch target of 72 and a preferred width of 112, dockW is 112 (1.35 * 72 is 97.2), and
    // the dock needs a field at least 112 + 72 + 36 = 220 wide.
    const float dockW = form ? std::max(form->PreferredDockWidth(), 1.35f * touchTarget) : 0.0f;
    const bool showDock =
        form && form->IsActiveAndEnabled() && w0 >= dockW + touchTarget + 36 && maxH >= touchTarget;
    // A single-line field keeps its height here even when taller than maxH; with a dock the next
    // step raises it to the touch target and caps it at maxH.
    float h = (h0 < maxH || input->GetLineType() == platform::ui2d::LineType::SingleLine) ? h0 : maxH;
    if (showDock) h = std::min(std::max(h, touchTarget), maxH);

    // The top edge stays and the bottom takes the whole change: h0 = 200 and h = 120 raise the
    // lower offset by 80.
    const glm::vec2 wantedMin{originalMin.x, originalMin.y + h0 - h};
    const glm::vec2 wantedMax{originalMax.x - (showDock ? dockW + 8 : 0.0f), originalMax.y};
    if (!Same(wantedMin, rect.OffsetMin()) || !Same(wantedMax, rect.OffsetMax())) {
        rect.SetOffsetMin(wantedMin);
        rect.SetOffsetMax(wantedMax);
        if (auto* canvas = GetCanvas()) canvas->ForceLayout();
        DemandRendering::RequestFullRate(0.35f);
    }
    if (showDock) {
        if (Node* dock = form->Dock()) {
            // Matches the strip taken from the field: at dockW 112 the field gives up 120 units,
            // an 8-unit gap and then the dock from 8 to 120.
            const glm::vec2 dockMin{8, -touchTarget}, dockMax{dockW + 8, 0};
            if (!Same(dock->OffsetMin(), dockMin)) dock->SetOffsetMin(dockMin);
            if (!Same(dock->OffsetMax(), dockMax)) dock->SetOffsetMax(dockMax);
        }
    }
    if (form) form->SetDockVisible(showDock);

    // Keep the field 8 units inside the viewport's edges.
    const platform::ui2d::Rect own = rect.ScreenRect();
    const glm::vec2 low = viewport.ScreenToLocal(own.Min());
    const glm::vec2 high = viewport.ScreenToLocal(own.Max());
    const float bottom = std::min(low.y, high.y), top = std::max(low.y, high.y);
    const platform::ui2d::Rect area = viewport.LocalRect();
    // A field below the area gives a positive shift: area bottom -200 and field bottom -230 give u
    // = 38. If both edges stick out, the bottom edge wins.
    float u = 0;
    if (bottom < area.YMin() + 8)
        u = area.YMin() + 8 - bottom;
    else if (top > area.YMax() - 8)
        u = area.YMax() - 8 - top;
    if (std::abs(u) > 0.1f) {
        view->StopMovement();
        // The furthest valid scroll position; content shorter than the viewport gives 0, which
        // keeps the clamp bounds in order.
        const float range = std::max(0.0f, view->Content()->LocalRect().Height - area.Height);
        view->SetPosition(std::clamp(view->Position() + u, 0.0f, range));
    }
}

// Hides the dock even when nothing was adjusted, while the geometry goes back once per adjustment
// because the flag is cleared first.
void KeyboardInputVisibility::Restore() {
    if (KeyboardFormAction* form = action.Get()) form->SetDockVisible(false);
    platform::ui2d::InputField* input = field.Get();
    if (!adjusted || !input) return;
    adjusted = false;
    input->GetNode().SetOffsetMin(originalMin);
    input->GetNode().SetOffsetMax(originalMax);
    // Only a scroll this component moved goes back; restoring every frame would pin an input screen
    // to one place and stop it from scrolling at all.
    platform::ui2d::ScrollView* view = FindScroll();
    if (view && view->Content() && !view->GetNode().GetComponent<KeyboardViewportAvoider>()) {
        view->StopMovement();
        view->SetPosition(originalScroll);
    }
}

}  // namespace velmo
