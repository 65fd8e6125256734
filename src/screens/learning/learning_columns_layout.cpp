/*
 * Fits two columns into the node's current rectangle and moves the left one to another parent when
 * the width crosses the stacking limit. Initialize stores the handles and lays out at once; later
 * passes start in OnLateUpdate when the rectangle differs from the stored size.
 */
#include "screens/learning/learning_columns_layout.h"

#include <algorithm>

#include "shell/section_flow.h"
#include "ui/demand_rendering.h"
#include "ui/ui_elements.h"

namespace velmo {

void LearningColumnsLayout::Initialize(platform::ui2d::Node& leftColumn, platform::ui2d::Node& rightColumn,
                                       platform::ui2d::Node& progressHolder, SectionFlow& groupFlow,
                                       float progressHeight) {
    progress = progressHeight;
    holder = platform::ui2d::Handle<platform::ui2d::Node>(&progressHolder);
    flow = platform::ui2d::Handle<SectionFlow>(&groupFlow);
    left = platform::ui2d::Handle<platform::ui2d::Node>(&leftColumn);
    right = platform::ui2d::Handle<platform::ui2d::Node>(&rightColumn);
    Layout();
}

void LearningColumnsLayout::Layout() {
    const auto rect = GetNode().LocalRect();
    size = {rect.Width, rect.Height};
    const bool wasStacked = stacked;
    // A width of 0, as before the first measurement, counts as side by side. The limit is 600, so
    // 599 stacks and 600 does not.
    stacked = size.x > 0 && size.x < StackedWidth;
    auto* l = left.Get();
    if (auto* h = holder.Get()) {
        h->SetActive(stacked);
        h->SetSizeDelta({h->SizeDelta().x, progress});
        if (l) {
            platform::ui2d::Node& home = stacked ? *h : GetNode();
            if (l->Parent() != &home) l->SetParent(home);
        }
    }
    // Only a switch shows or hides the holder's row, so only then must the list place its rows
    // again.
    if (stacked != wasStacked)
        if (auto* f = flow.Get()) f->Invalidate();
    if (stacked) {
        if (l) UiElements::Stretch(*l);
        if (auto* r = right.Get()) UiElements::Box(*r, 0, 0, size.x, size.y);
        DemandRendering::RequestFullRate(0.15f);
        return;
    }
    // At 700 wide the left column gets 252 and the right 418; from 750 upwards the left stays at
    // 270.
    const float leftWidth = std::min(0.36f * size.x, 270.0f);
    if (auto* l = left.Get()) UiElements::Box(*l, 0, 0, leftWidth, size.y);
    if (auto* r = right.Get())
        UiElements::Box(*r, leftWidth + 30, 0, std::max(100.0f, size.x - leftWidth - 30), size.y);
    DemandRendering::RequestFullRate(0.15f);
}

void LearningColumnsLayout::OnLateUpdate(float) {
    const auto rect = GetNode().LocalRect();
    // Exact comparison works because size was copied from this same rectangle.
    if (rect.Width != size.x || rect.Height != size.y) Layout();
}

}  // namespace velmo
