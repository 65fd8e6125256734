/*
 * Resizes a scroll viewport around the soft keyboard, working from geometry recorded by
 * Initialize. Each late update checks that the selected field is being edited inside the viewport
 * and that the keyboard covers something; if not, Restore puts back the recorded offsets, header
 * states and scroll position. Otherwise the covered height decides the new bottom edge and whether
 * the headers give up their space.
 */
#include "ui/keyboard_viewport_avoider.h"

#include <algorithm>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/input_field.h"
#include "ui/keyboard_occlusion.h"
#include "ui/ui_factory.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

// Call this while the screen is in its normal layout: the offsets and header states found here are
// what Restore returns to.
void KeyboardViewportAvoider::Initialize(Node* screenRoot, platform::ui2d::ScrollView* owner,
                                         Node* scrollbar) {
    screen = Handle<Node>(screenRoot);
    scroll = Handle<platform::ui2d::ScrollView>(owner);
    viewport = Handle<Node>(owner ? owner->Viewport() : nullptr);
    track = Handle<Node>(scrollbar);
    if (Node* v = viewport.Get()) {
        viewMin = v->OffsetMin();
        viewMax = v->OffsetMax();
    }
    if (Node* t = track.Get()) {
        trackMin = t->OffsetMin();
        trackMax = t->OffsetMax();
    }
    static constexpr const char* names[3] = {"Meta back", "Meta heading", "Meta navigation"};
    for (std::size_t i = 0; i < headers.size(); ++i) {
        Node* header = screenRoot ? screenRoot->FindChild(names[i]) : nullptr;
        headers[i] = Handle<Node>(header);
        // A missing or already hidden header is stored as false, so neither the update nor Restore
        // will switch it on.
        headerStates[i] = header && header->ActiveSelf();
    }
}

void KeyboardViewportAvoider::OnLateUpdate(float) {
    Node* root = screen.Get();
    platform::ui2d::ScrollView* view = scroll.Get();
    platform::ui2d::Canvas* canvas = GetCanvas();
    Node* port = viewport.Get();
    if (!root || !view || !canvas || !port) return;
    Node* selected = canvas->Selected();
    const auto* field = selected ? selected->GetComponentInParent<platform::ui2d::InputField>() : nullptr;
    const float bottomPixels = KeyboardOcclusion::BottomPixels();
    if (!field || !field->AllowInput() || !field->GetNode().IsDescendantOf(*port) || bottomPixels <= 0) {
        Restore();
        return;
    }
    // The scroll position is recorded before the first resize of each adjustment, so Restore
    // returns to where the user was before the keyboard opened.
    if (!adjusted) {
        scrollPosition = view->Position();
        touchTarget = UiFactory::MinimumTouchTarget(*canvas);
        adjusted = true;
    }
    // Converts from screen pixels to canvas units, counting from the root's bottom edge: 900
    // pixels with the root at 0 and a scale of 2 give 450.
    const float covered =
        std::max(0.0f, bottomPixels - root->ScreenRect().YMin()) / std::max(0.01f, canvas->ScaleFactor());
    // A negative viewMax.y is the space reserved above the viewport. With a touch target of 72 and
    // viewMax.y of -120, compact starts below 108 + 120 = 228 remaining units.
    const bool compact = root->LocalRect().Height - covered < 1.5f * touchTarget - viewMax.y;
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (Node* header = headers[i].Get()) header->SetActive(headerStates[i] && !compact);
    const glm::vec2 wantedMin{viewMin.x, std::max(viewMin.y, covered + 8)};
    const glm::vec2 wantedMax{viewMax.x, compact ? -8.0f : viewMax.y};
    // Leaving here when nothing changed matters for scrolling: the StopMovement below would
    // otherwise halt the user's scroll each frame.
    if (wantedMin == port->OffsetMin() && wantedMax == port->OffsetMax()) return;
    port->SetOffsetMin(wantedMin);
    port->SetOffsetMax(wantedMax);
    if (Node* bar = track.Get()) {
        bar->SetOffsetMin({trackMin.x, wantedMin.y});
        bar->SetOffsetMax({trackMax.x, wantedMax.y});
    }
    view->StopMovement();
    canvas->ForceLayout();
}

void KeyboardViewportAvoider::Restore() {
    Node* port = viewport.Get();
    // Runs on each update without a keyboard, so the flag must stop it early or the scroll
    // position would be reset every frame.
    if (!adjusted || !port) return;
    adjusted = false;
    port->SetOffsetMin(viewMin);
    port->SetOffsetMax(viewMax);
    if (Node* bar = track.Get()) {
        bar->SetOffsetMin(trackMin);
        bar->SetOffsetMax(trackMax);
    }
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (Node* header = headers[i].Get()) header->SetActive(headerStates[i]);
    if (platform::ui2d::ScrollView* view = scroll.Get()) {
        view->StopMovement();
        view->SetPosition(scrollPosition);
    }
}

}  // namespace velmo
