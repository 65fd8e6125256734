#pragma once
// RulebookPageLayout: a rules chapter page in two equal columns: the diagram with its caption on the
// left, the scrolling chapter text on the right, and a footer with the next-chapter button under the
// diagram and the exercises action under the text. Lays out at once, and again late in a frame when
// the content's size changed or a language change marked it dirty.

#include "common/event.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/text_label.h"

namespace velmo {

class RulebookPageLayout final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::Node& illustration, platform::ui2d::Node& diagram,
                    platform::ui2d::TextLabel& caption, platform::ui2d::Node& reading,
                    platform::ui2d::Node& content, platform::ui2d::TextLabel& text,
                    platform::ui2d::Node& footer, platform::ui2d::Node& next, platform::ui2d::Node& exercises,
                    float target);
    void Layout();
    void Invalidate() { dirty = true; }

    platform::ui2d::Vec2 Size() const { return size; }
    bool IsDirty() const { return dirty; }

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    using NodeHandle = platform::ui2d::Handle<platform::ui2d::Node>;
    using TextHandle = platform::ui2d::Handle<platform::ui2d::TextLabel>;

    NodeHandle illustration, diagram, reading, content, footer, next, exercises;
    TextHandle caption, text;
    float target = 0;
    platform::ui2d::Vec2 size{-1, -1};
    bool dirty = true;
    SubscriptionId languageSubscription = 0;
    bool subscribed = false;
};

}  // namespace velmo
