#pragma once
// LearningColumnsLayout: the lessons library's two columns on the section content: progress on the
// left (at most 270 wide, 36 % of the width), the lesson groups on the right after a 30-unit gap.
// Narrower than StackedWidth (a tall window), where the progress block would run into the groups, the
// groups take the whole width and the progress block moves into the groups' scrolling list, in its
// first row (`holder`, `progressHeight` units tall), so that both can be read by scrolling.
// Lays out at once and again late in a frame whenever the content's size changed.

#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"

namespace velmo {

class SectionFlow;

class LearningColumnsLayout final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::Node& leftColumn, platform::ui2d::Node& rightColumn,
                    platform::ui2d::Node& holder, SectionFlow& flow, float progressHeight);
    void Layout();

    platform::ui2d::Node* Left() const { return left.Get(); }
    platform::ui2d::Node* Right() const { return right.Get(); }
    platform::ui2d::Vec2 Size() const { return size; }
    bool Stacked() const { return stacked; }
    // The progress block's own width and the narrowest groups column beside it, with the gap.
    static constexpr float StackedWidth = 270 + 30 + 300;

    void OnLateUpdate(float unscaledSeconds) override;

private:
    platform::ui2d::Handle<platform::ui2d::Node> left;
    platform::ui2d::Handle<platform::ui2d::Node> right;
    platform::ui2d::Handle<platform::ui2d::Node> holder;
    platform::ui2d::Handle<SectionFlow> flow;
    platform::ui2d::Vec2 size{-1, -1};
    float progress = 0;
    bool stacked = false;
};

}  // namespace velmo
