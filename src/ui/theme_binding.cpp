/*
 * Colours a graphic from the current palette by role. Bind and Configure store their settings and
 * then go through Apply, where the palette is read. OnEnable subscribes Apply to theme changes and
 * OnDisable drops that subscription, so the extra Apply in OnEnable catches up with a change
 * missed in between.
 */
#include "ui/theme_binding.h"

#include <algorithm>

#include "common/errors.h"
#include "platform/ui2d/node.h"
#include "ui/ui_theme.h"

namespace velmo {

ThemeBinding& ThemeBinding::Bind(platform::ui2d::Graphic* target, UiRole role, float alphaMultiplier) {
    if (!target) throw ArgumentNullError("target");
    platform::ui2d::Node& node = target->GetNode();
    ThemeBinding* binding = node.GetComponent<ThemeBinding>();
    if (!binding) binding = &node.AddComponent<ThemeBinding>();
    binding->graphic = target;
    binding->role = role;
    binding->alphaMultiplier = std::clamp(alphaMultiplier, 0.0f, 1.0f);
    binding->Apply();
    return *binding;
}

void ThemeBinding::Configure(UiRole value, float multiplier) {
    role = value;
    alphaMultiplier = std::clamp(multiplier, 0.0f, 1.0f);
    Apply();
}

void ThemeBinding::Apply() {
    // Without a graphic set, the first one on the node is taken and kept for later calls.
    if (!graphic) {
        for (const auto& component : GetNode().Components())
            if (auto* g = component->AsGraphic()) {
                graphic = g;
                break;
            }
    }
    platform::ui2d::Graphic* target = graphic.Get();
    if (!target) return;
    UiColor color = UiTheme::Palette()[role];
    color.a *= alphaMultiplier;
    target->SetColor(color);
}

void ThemeBinding::OnEnable() {
    subscription = ScopedSubscription<>(UiTheme::Changed(), [this] { Apply(); });
    Apply();
}

void ThemeBinding::OnDisable() {
    subscription.Reset();
}

}  // namespace velmo
