/*
 * Rebuilds a content node's stack of rows in one pass over the registered items. Changes only mark
 * the flow dirty, so the late update needs a single pass for however many rows a frame added, and
 * sets the content's height to match.
 */
#include "shell/section_flow.h"

#include <algorithm>
#include <cmath>

#include "localisation/game_locale.h"
#include "ui/demand_rendering.h"

namespace velmo {

using platform::ui2d::Node;

void SectionFlow::Add(Node& row, float minimum) {
    items.push_back({platform::ui2d::Handle<Node>(&row), minimum, 0, {}});
    dirty = true;
}

void SectionFlow::Measure(Node& row, platform::ui2d::TextLabel& text, float padding, float inset) {
    // Add must come first: a row that is not registered matches nothing here.
    for (auto& item : items)
        if (item.Rect.Get() == &row) {
            item.Text = platform::ui2d::Handle<platform::ui2d::TextLabel>(&text);
            item.Padding = padding;
            item.Inset = std::max(0.0f, inset);
        }
    dirty = true;
}

void SectionFlow::Clear() {
    items.clear();
    dirty = true;
}

void SectionFlow::OnEnable() {
    dirty = true;
    if (!subscribed) {
        languageSubscription = GameLocale::Changed().Subscribe([this] { dirty = true; });
        subscribed = true;
    }
}

void SectionFlow::OnDisable() {
    // The subscription captures this, so it has to end with the enabled state.
    if (subscribed) GameLocale::Changed().Unsubscribe(languageSubscription);
    subscribed = false;
}

float SectionFlow::Layout() {
    Node& content = GetNode();
    width = content.LocalRect().Width;
    float sum = 0;
    for (auto& item : items) {
        Node* row = item.Rect.Get();
        // A hidden or dying row takes neither height nor gap but stays registered. Showing it
        // again does not mark the flow dirty; that takes Invalidate.
        if (!row || row->IsDestroyPending() || !row->ActiveInHierarchy()) continue;
        float measured = row->SizeDelta().y;
        if (auto* text = item.Text.Get())
            measured = text->PreferredHeight(std::max(40.0f, width - item.Inset)) + item.Padding;
        // A first row with minimum 64, an 80-high text and padding 8 gets 88, and the next row
        // starts at 97.
        const float height = std::max(item.Minimum, measured);
        row->SetAnchors({0, 1}, {1, 1});
        row->SetPivot({0.5f, 1});
        row->SetSizeDelta({0, height});
        row->SetAnchoredPosition({0, -sum});
        sum += height + Gap;
    }
    content.SetSizeDelta({content.SizeDelta().x, sum});
    dirty = false;
    DemandRendering::RequestFullRate(0.16f);
    return sum;
}

void SectionFlow::OnLateUpdate(float) {
    const float current = GetNode().LocalRect().Width;
    if (dirty || std::abs(current - width) >= 0.1f) Layout();
}

}  // namespace velmo
