#pragma once
// LessonListRowLayout: one lesson row of a lesson group: the number column, the title and the
// objective beside it, and the start button on the right, at most 34 % of the row wide (at least
// 112). The row grows with its texts and never gets lower than 128. Lays out at once, and again late
// in a frame when the row width changed or a language change marked it dirty; each layout asks the
// section flow to stack the rows again.

#include "common/event.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"

namespace velmo {

class SectionFlow;

class LessonListRowLayout final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::TextLabel& title, platform::ui2d::TextLabel& objective,
                    platform::ui2d::Node& action, platform::ui2d::TextLabel& actionLabel, SectionFlow* owner,
                    float touchHeight);
    void Layout();
    void Invalidate() { dirty = true; }

    float Width() const { return width; }
    bool IsDirty() const { return dirty; }

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::ui2d::Handle<platform::ui2d::TextLabel> title;
    platform::ui2d::Handle<platform::ui2d::TextLabel> objective;
    platform::ui2d::Handle<platform::ui2d::TextLabel> actionLabel;
    platform::ui2d::Handle<platform::ui2d::Node> action;
    platform::ui2d::Handle<SectionFlow> flow;
    float width = -1;
    float target = 0;
    bool dirty = true;
    SubscriptionId languageSubscription = 0;
    bool subscribed = false;
};

}  // namespace velmo
