/*
 * Builds two scrolling columns and places them side by side or one after the other. Initialize
 * creates the viewports, callers put rows into the contents, and Finish passes in the heights
 * those rows take, since nothing here measures them. Layout alone decides the arrangement from the
 * current width and moves the right content between viewports. It runs again after Finish and
 * whenever OnLateUpdate sees a new size.
 */
#include "screens/settings/settings_columns.h"

#include "platform/ui2d/graphic.h"
#include "platform/ui2d/scroll_view.h"
#include "ui/demand_rendering.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"

namespace velmo {

void SettingsColumns::Initialize(float) {
    Node* viewport = nullptr;
    platform::ui2d::ScrollView* scroll = nullptr;
    // The second Column call overwrites viewport and scroll, so the left handles are taken first.
    left = platform::ui2d::Handle<Node>(&Column("Settings left", viewport, scroll));
    leftViewport = platform::ui2d::Handle<Node>(viewport);
    leftScroll = platform::ui2d::Handle<platform::ui2d::ScrollView>(scroll);
    right = platform::ui2d::Handle<Node>(&Column("Settings right", viewport, scroll));
    rightViewport = platform::ui2d::Handle<Node>(viewport);
    rightScroll = platform::ui2d::Handle<platform::ui2d::ScrollView>(scroll);
    Layout();
}

SettingsColumns::Node& SettingsColumns::Column(const std::string& name, Node*& viewport,
                                               platform::ui2d::ScrollView*& scroll) {
    Node& port = UiElements::Rect(name, GetNode());
    // An invisible surface over the whole column, so that a drag anywhere in it scrolls it.
    auto& touch = port.AddComponent<TouchSurface>();
    touch.MinimumTarget = false;
    port.AddComponent<platform::ui2d::RectClip>();
    Node& content = UiElements::Rect(name + " content", port);
    // Anchored to the top edge at full width, so the size delta's y is the content's height and
    // rows grow downwards.
    content.SetAnchors({0, 1}, {1, 1});
    content.SetPivot({0.5f, 1});
    content.SetSizeDelta({0, 0});
    content.SetAnchoredPosition({0, 0});
    auto& view = port.AddComponent<platform::ui2d::ScrollView>();
    view.SetContent(&content);
    view.SetViewport(&port);
    view.WheelStep = 32;
    DemandRendering::ObserveScroll(view);
    viewport = &port;
    scroll = &view;
    return content;
}

void SettingsColumns::Layout() {
    const platform::ui2d::Rect rect = GetNode().LocalRect();
    size = {rect.Width, rect.Height};
    // Too narrow for two columns side by side (a tall window): the right column's rows follow the
    // left's in the left column's viewport, which takes the whole width.
    narrow = rect.Width > 0 && rect.Width < NarrowWidth;
    Node* l = leftViewport.Get();
    Node* r = rightViewport.Get();
    if (l) {
        // Each column gives up 24 units at the middle: in a width of 1000 the left ends at 476 and
        // the right starts at 524.
        l->SetAnchors({0, 0}, {narrow ? 1.0f : 0.5f, 1});
        l->SetOffsetMin({0, 0});
        l->SetOffsetMax({narrow ? 0.0f : -24.0f, 0});
    }
    if (r) {
        r->SetAnchors({0.5f, 0}, {1, 1});
        r->SetOffsetMin({24, 0});
        r->SetOffsetMax({0, 0});
        // Left active, its touch surface would cover half of the single column.
        r->SetActive(!narrow);
    }
    // The content is moved with its rows, not rebuilt, when the width crosses NarrowWidth.
    if (Node* content = right.Get()) {
        Node* home = narrow ? left.Get() : r;
        if (home && content->Parent() != home) content->SetParent(*home);
        content->SetAnchors({0, 1}, {1, 1});
        content->SetPivot({0.5f, 1});
        content->SetSizeDelta({0, rightHeight + 20});
        // With heights 500 and 300 the right rows start 514 down and their content ends at 834,
        // the height given to the left content below. Back in two columns, only a negative y, left
        // from stacking, is reset; a scrolled position stays.
        if (narrow) {
            content->SetAnchoredPosition({0, -(leftHeight + GroupGap)});
        } else if (content->AnchoredPosition().y < 0) {
            content->SetAnchoredPosition({0, 0});
        }
    }
    if (Node* content = left.Get())
        content->SetSizeDelta(
            {content->SizeDelta().x, leftHeight + 20 + (narrow ? GroupGap + rightHeight : 0.0f)});
    // Asked for before the rectangle was known: shown once it is.
    if (rightTopWanted && rect.Width > 0) ShowRightColumnTop();
}

void SettingsColumns::Finish(float leftRows, float rightRows) {
    leftHeight = leftRows;
    rightHeight = rightRows;
    Layout();
}

// Before the width is known the wish is kept, and Layout calls this again later.
void SettingsColumns::ShowRightColumnTop() {
    rightTopWanted = size.x <= 0;
    if (narrow) {
        if (auto* scroll = leftScroll.Get()) scroll->SetPosition(leftHeight);
    } else if (auto* scroll = rightScroll.Get()) {
        scroll->SetNormalizedPosition(1);
    }
}

void SettingsColumns::OnLateUpdate(float) {
    const platform::ui2d::Rect rect = GetNode().LocalRect();
    const float dx = rect.Width - size.x, dy = rect.Height - size.y;
    // Squared distance: changes under 0.00001 units are ignored, so an unchanged frame costs no
    // layout.
    if (dx * dx + dy * dy >= 1e-10f) Layout();
}

}  // namespace velmo
