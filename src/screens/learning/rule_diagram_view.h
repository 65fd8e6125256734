#pragma once
// The diagram at the head of a rules chapter: the fixed 480 by 280 stage with the chapter's mesh and
// text labels, scaled uniformly to fit the space the page gives it.

#include "localisation/ui_text.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/ui_types.h"

namespace velmo {

class RuleDiagramView final : public platform::ui2d::Component {
public:
    // Builds "Rule diagram" under parent for the chapter and returns it for the page to place.
    static platform::ui2d::Node& Create(platform::ui2d::Node& parent, int chapter);
    // The caption under the chapter's diagram.
    static UiText Caption(int chapter);
    // The uniform scale of the stage for a view of that size: the smaller of the two fits, never
    // below 0.1.
    static float StageScale(platform::ui2d::Vec2 size);

    // Scales the stage to the view's current size.
    void Layout();
    platform::ui2d::Node* Stage() const { return stage; }
    platform::ui2d::Vec2 Size() const { return size; }

protected:
    void OnLateUpdate(float unscaledSeconds) override;

private:
    platform::ui2d::Node* stage = nullptr;
    platform::ui2d::Vec2 size{0, 0};
};

}  // namespace velmo
