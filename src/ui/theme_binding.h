#pragma once
// Keeps an ordinary interface graphic (a text label, an image) in the current skin's colour for a
// role: re-coloured on every skin change while its object is enabled, and at once when it is enabled
// again. At most one per object; it lives and dies with its object.

#include "common/event.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "ui/ui_role.h"

namespace velmo {

class ThemeBinding final : public platform::ui2d::Component {
public:
    // Takes the binding already on the target's object or adds one, sets graphic, role and the
    // multiplier clamped to 0..1, and applies at once. A null target raises ArgumentNullError("target").
    static ThemeBinding& Bind(platform::ui2d::Graphic* target, UiRole role, float alphaMultiplier = 1);

    UiRole Role() const { return role; }
    float AlphaMultiplier() const { return alphaMultiplier; }
    // Sets role and clamped multiplier and applies.
    void Configure(UiRole value, float multiplier);
    // Colours the graphic (its own object's when none is set): the role's colour, alpha times the
    // multiplier. Nothing without a graphic.
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::ui2d::Handle<platform::ui2d::Graphic> graphic;
    UiRole role = UiRole::Ink;
    float alphaMultiplier = 1;
    ScopedSubscription<> subscription;
};

}  // namespace velmo
