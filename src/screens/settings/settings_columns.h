#pragma once
// SettingsColumns: the two columns of the settings screen, each a clipped viewport that scrolls on
// its own (a drag anywhere in a column scrolls it), with a 48-unit gutter between them. Narrower than
// NarrowWidth (a tall window), the right column's rows follow the left's in one column that takes the
// whole width. Lays itself out again late in a frame when its rectangle's size changed.

#include <string>

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/ui_types.h"

namespace velmo {

namespace platform::ui2d {
class ScrollView;
}

class SettingsColumns final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;

    // Builds both columns and lays them out (target is not used).
    void Initialize(float target);
    // A viewport `name` with its scroll view; answers its content (name + " content").
    Node& Column(const std::string& name, Node*& viewport, platform::ui2d::ScrollView*& scroll);
    void Layout();
    // The columns' content heights, each with 20 units to spare at the bottom.
    void Finish(float left, float right);
    // Scrolls so that the right column's first row is at the top.
    void ShowRightColumnTop();
    // Whether the right column's rows follow the left's in one column.
    bool Narrow() const { return narrow; }
    // The narrowest rectangle that holds two columns side by side (two of 300 units and the gutter).
    static constexpr float NarrowWidth = 648;
    // The room above a group's heading, kept where the right column's first group follows the left's.
    static constexpr float GroupGap = 14;
    void OnLateUpdate(float unscaledSeconds) override;

    Node* Left() const { return left.Get(); }
    Node* Right() const { return right.Get(); }
    platform::ui2d::ScrollView* RightScroll() const { return rightScroll.Get(); }
    platform::ui2d::ScrollView* LeftScroll() const { return leftScroll.Get(); }

private:
    platform::ui2d::Handle<Node> left;
    platform::ui2d::Handle<Node> right;
    platform::ui2d::Handle<platform::ui2d::ScrollView> rightScroll;
    platform::ui2d::Handle<platform::ui2d::ScrollView> leftScroll;
    platform::ui2d::Handle<Node> leftViewport;
    platform::ui2d::Handle<Node> rightViewport;
    platform::ui2d::Vec2 size{-1, -1};
    float leftHeight = 0;
    float rightHeight = 0;
    bool narrow = false;
    bool rightTopWanted = false;
};

}  // namespace velmo
