/*
 * Splits its node into a left column of 36 percent, at most 270 units, and a right column 30 units
 * further on that takes the rest. Initialize does the first pass, and a later size change repeats
 * it late in the frame.
 */
#include "screens/learning_columns_layout.h"

#include <algorithm>

#include "ui/demand_rendering.h"
#include "ui/ui_elements.h"

namespace velmo {

void LearningColumnsLayout::Initialize(platform::ui2d::Node& leftColumn, platform::ui2d::Node& rightColumn) {
    left = platform::ui2d::Handle<platform::ui2d::Node>(&leftColumn);
    right = platform::ui2d::Handle<platform::ui2d::Node>(&rightColumn);
    Layout();
}

void LearningColumnsLayout::Layout() {
    const auto rect = GetNode().LocalRect();
    size = {rect.Width, rect.Height};
    // A width of 600 gives 216 and 354; from 750 on the left stays at 270.
    const float leftWidth = std::min(0.36f * size.x, 270.0f);
    if (auto* l = left.Get()) UiElements::Box(*l, 0, 0, leftWidth, size.y);
    if (auto* r = right.Get())
        UiElements::Box(*r, leftWidth + 30, 0, std::max(100.0f, size.x - leftWidth - 30), size.y);
    DemandRendering::RequestFullRate(0.15f);
}

void LearningColumnsLayout::OnLateUpdate(float) {
    const auto rect = GetNode().LocalRect();
    if (rect.Width != size.x || rect.Height != size.y) Layout();
}

}  // namespace velmo
