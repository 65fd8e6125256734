#pragma once
// A capsule caption over the board: shows a text, then after a while fades out. It never catches
// a touch. On a MoveMark background its text is Ink on the prism palette and OnWall otherwise,
// following skin changes while enabled.

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "ui/localized_text_label.h"
#include "ui/ui_role.h"

namespace velmo {

class BoardCaption final : public platform::ui2d::Component {
public:
    static BoardCaption& Create(platform::ui2d::Node& parent, const UiText& text, UiRole background,
                                float fontSize);

    // Shows text (following language changes) at full opacity, fading out after seconds.
    void Show(const UiText& text, float seconds);
    LocalizedTextLabel* Label() const { return label.Get(); }
    platform::ui2d::Node& Rect() const { return GetNode(); }
    float Alpha() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::Routine HideAfter(float seconds);
    void Retint();

    platform::ui2d::Handle<LocalizedTextLabel> label;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> group;
    platform::RoutineHandle hide;
    UiRole backgroundRole = UiRole::Wall;
    SubscriptionId themeSubscription = 0;
};

}  // namespace velmo
