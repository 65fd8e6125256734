/*
 * Keeps graphics, buttons and input fields coloured from the current UiTheme palette.
 * BindRecognized matches a fixed BoardTheme colour to a UiRole, while BindButton stores a button's
 * parts and its primary or quiet style; both then call Apply, which reads the palette afresh.
 * While enabled, the bindings also subscribe to UiTheme::Changed, so a theme switch runs Apply
 * again. LegacyInputThemeBinding follows the same pattern for a field's caret and selection.
 */
#include "ui/legacy_theme_binding.h"

#include <cmath>

#include "common/errors.h"
#include "platform/ui2d/node.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

// A linear mix: share 0.08 takes a channel from 1.0 towards 0.0 as far as 0.92.
UiColor Toward(const UiColor& from, const UiColor& to, float share) {
    return from + (to - from) * share;
}

}  // namespace

// Alpha is left out on purpose of matching: a half-transparent ink is still recognised as Ink, and
// BindRecognized keeps its alpha separately.
bool LegacyThemeBinding::Same(const UiColor& a, const UiColor& b) {
    return std::abs(a.r - b.r) < 0.001f && std::abs(a.g - b.g) < 0.001f && std::abs(a.b - b.b) < 0.001f;
}

std::optional<UiRole> LegacyThemeBinding::Recognize(const UiColor& color, const BoardTheme& theme,
                                                    bool allowWhite) {
    // Order settles ties: in a theme whose Ink and Accent are equal, the colour becomes Ink. White
    // is tried last and, when allowed, also maps to Ink.
    if (Same(color, theme.Ink)) return UiRole::Ink;
    if (Same(color, theme.Muted)) return UiRole::Muted;
    if (Same(color, theme.Accent)) return UiRole::Accent;
    if (Same(color, theme.Panel) || Same(color, theme.Background)) return UiRole::Paper;
    if (allowWhite && Same(color, theme.White)) return UiRole::Ink;
    return std::nullopt;
}

LegacyThemeBinding* LegacyThemeBinding::BindRecognized(platform::ui2d::Graphic* target, const UiColor& color,
                                                       const BoardTheme& theme, bool allowWhite) {
    if (!target) return nullptr;
    const std::optional<UiRole> recognised = Recognize(color, theme, allowWhite);
    // An unrecognised colour leaves the graphic as it is, without a binding, so it will not follow
    // theme changes.
    if (!recognised) return nullptr;
    platform::ui2d::Node& node = target->GetNode();
    // An existing binding on the node is reused, so binding again replaces the role instead of
    // leaving two components to colour one graphic.
    LegacyThemeBinding* binding = node.GetComponent<LegacyThemeBinding>();
    if (!binding) binding = &node.AddComponent<LegacyThemeBinding>();
    binding->graphic = target;
    binding->role = *recognised;
    binding->alpha = color.a;
    // Needed although OnEnable applies too: an Apply that ran before the graphic was set returned
    // without colouring anything.
    binding->Apply();
    return binding;
}

LegacyThemeBinding& LegacyThemeBinding::BindButton(platform::ui2d::Selectable* target,
                                                   platform::ui2d::Graphic* background,
                                                   platform::ui2d::TextLabel* title, bool isPrimary,
                                                   bool isQuiet) {
    if (!target) throw ArgumentNullError("target");
    platform::ui2d::Node& node = target->GetNode();
    LegacyThemeBinding* binding = node.GetComponent<LegacyThemeBinding>();
    if (!binding) binding = &node.AddComponent<LegacyThemeBinding>();
    binding->button = target;
    binding->graphic = background;
    binding->label = title;
    binding->primary = isPrimary;
    binding->quiet = isQuiet;
    // The title is coloured by the button from now on, not by a label binding of its own.
    if (title && &title->GetNode() != &node)
        if (auto* own = title->GetNode().GetComponent<LegacyThemeBinding>()) own->SetEnabled(false);
    binding->Apply();
    return *binding;
}

void LegacyThemeBinding::Apply() {
    platform::ui2d::Graphic* target = graphic.Get();
    if (!target) return;
    const UiPalette& palette = UiTheme::Palette();
    // Without a button the role's colour is used and the original transparency multiplied in: a
    // palette alpha of 1 and a stored 0.5 give 0.5.
    if (!button) {
        UiColor color = palette[role];
        color.a *= alpha;
        target->SetColor(color);
        return;
    }
    UiColor background;
    // Primary is tested first, so it wins when both flags are set; a plain button gets paper mixed
    // with 8 percent ink.
    if (primary)
        background = palette.Accent();
    else if (quiet)
        background = {palette.Paper().r, palette.Paper().g, palette.Paper().b, 0.72f};
    else
        background = Toward(palette.Paper(), palette.Ink(), 0.08f);
    target->SetColor(background);
    if (platform::ui2d::TextLabel* title = label.Get())
        title->SetColor(primary ? palette.OnWall() : palette.Ink());
    // The tints are rebuilt as a whole below, so the multiplier and fade time are saved first;
    // otherwise a theme change would reset values set from elsewhere.
    const float multiplier = tints.ColorMultiplier, fade = tints.FadeSeconds;
    tints = LegacyButtonTints{.Normal = {1, 1, 1, 1},
                              .Highlighted = {1, 1, 1, 0.86f},
                              .Pressed = {0.84f, 0.84f, 0.84f, 1},
                              .Selected = {0.96f, 0.96f, 0.96f, 1},
                              .Disabled = {1, 1, 1, 0.32f},
                              .ColorMultiplier = multiplier,
                              .FadeSeconds = fade};
}

// Theme changes made while the binding was disabled were not heard, so the colours are applied at
// once as well as on the next change.
void LegacyThemeBinding::OnEnable() {
    subscription = ScopedSubscription<>(UiTheme::Changed(), [this] { Apply(); });
    Apply();
}

void LegacyThemeBinding::OnDisable() {
    subscription.Reset();
}

// Applies immediately, since an earlier OnEnable without a field had nothing to colour.
void LegacyInputThemeBinding::Initialize(platform::ui2d::InputField* input) {
    field = input;
    Apply();
}

void LegacyInputThemeBinding::Apply() {
    platform::ui2d::InputField* input = field.Get();
    if (!input) return;
    const UiPalette& palette = UiTheme::Palette();
    input->CaretColor = palette.Ink();
    const UiColor& accent = palette.Accent();
    // The selection uses the accent at a quarter opacity, so the selected text stays visible with
    // it.
    input->SelectionColor = {accent.r, accent.g, accent.b, 0.25f};
}

// Subscribes and catches up in one step, as the graphic binding does; before Initialize the Apply
// call simply returns.
void LegacyInputThemeBinding::OnEnable() {
    subscription = ScopedSubscription<>(UiTheme::Changed(), [this] { Apply(); });
    Apply();
}

void LegacyInputThemeBinding::OnDisable() {
    subscription.Reset();
}

}  // namespace velmo
