#pragma once
// Themes what the older label builder makes: a raw colour that is one of the board theme's text or
// panel colours is mapped onto a role once and then follows every skin change like a ThemeBinding;
// an unrecognised colour stays as it is for good.

#include <optional>

#include "common/event.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/selectable.h"
#include "platform/ui2d/text_label.h"
#include "ui/board_theme.h"
#include "ui/ui_role.h"

namespace velmo {

// The state tints of an older-style button (normal, highlighted, pressed, selected, disabled), which
// the button's look multiplies with its background colour.
struct LegacyButtonTints {
    UiColor Normal{1, 1, 1, 1};
    UiColor Highlighted{1, 1, 1, 1};
    UiColor Pressed{1, 1, 1, 1};
    UiColor Selected{1, 1, 1, 1};
    UiColor Disabled{1, 1, 1, 1};
    float ColorMultiplier = 1;
    float FadeSeconds = 0.1f;
};

class LegacyThemeBinding final : public platform::ui2d::Component {
public:
    // The role a raw colour stands for in the theme, tested in order: Ink, Muted, Accent, Panel or
    // Background (Paper), and with allowWhite the light checkers' colour (Ink). None when unmatched.
    static std::optional<UiRole> Recognize(const UiColor& color, const BoardTheme& theme, bool allowWhite);
    // Binds the target to the recognised role with alpha = the colour's alpha and applies; an
    // unrecognised colour makes no binding. Answers the binding, or null.
    static LegacyThemeBinding* BindRecognized(platform::ui2d::Graphic* target, const UiColor& color,
                                              const BoardTheme& theme, bool allowWhite);
    // Themes an older-style button: background Accent when primary, Paper at 0.72 when quiet, else Paper
    // moved 8% toward Ink; title OnWall when primary, else Ink; the state tints are reset.
    static LegacyThemeBinding& BindButton(platform::ui2d::Selectable* target,
                                          platform::ui2d::Graphic* background,
                                          platform::ui2d::TextLabel* title, bool isPrimary, bool isQuiet);
    // Red, green and blue each differ by less than 0.001; alpha is ignored.
    static bool Same(const UiColor& a, const UiColor& b);

    void Apply();
    UiRole Role() const { return role; }
    float Alpha() const { return alpha; }
    const LegacyButtonTints& Tints() const { return tints; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::ui2d::Handle<platform::ui2d::Graphic> graphic;
    UiRole role = UiRole::Ink;
    float alpha = 1;
    platform::ui2d::Handle<platform::ui2d::Selectable> button;
    platform::ui2d::Handle<platform::ui2d::TextLabel> label;
    bool primary = false;
    bool quiet = false;
    LegacyButtonTints tints;
    ScopedSubscription<> subscription;
};

// Colours a text field's caret (Ink) and selection (Accent at alpha 0.25) with the skin.
class LegacyInputThemeBinding final : public platform::ui2d::Component {
public:
    void Initialize(platform::ui2d::InputField* input);
    void Apply();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    platform::ui2d::Handle<platform::ui2d::InputField> field;
    ScopedSubscription<> subscription;
};

}  // namespace velmo
