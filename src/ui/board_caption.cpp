/*
 * Builds a caption capsule and times its disappearance. Create assembles background, label and
 * alpha group under one node; Show replaces the text and starts the hide routine, which waits,
 * fades the group and clears its own handle. That handle, hide, is the shared state: at most one
 * hide runs, because Show and OnDisable stop the old one first. Retint follows skin changes
 * through a subscription held while enabled.
 */
#include "ui/board_caption.h"

#include <functional>

#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/shape_graphics.h"
#include "ui/theme_binding.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

BoardCaption& BoardCaption::Create(Node& parent, const UiText& text, UiRole background, float fontSize) {
    Node& rect = UiElements::Rect("BoardCaption", parent);
    BoardCaption& caption = rect.AddComponent<BoardCaption>();
    UiElements::Stretch(UiElements::Shape<Capsule>(rect, "Capsule", background).GetNode());
    auto& text_ = UiElements::Label(rect, "Label", text, fontSize, UiRole::OnWall, 600, false, true);
    UiElements::Stretch(text_.GetNode());
    text_.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
    caption.label = Handle<LocalizedTextLabel>(&text_);
    auto& alpha = rect.AddComponent<platform::ui2d::AlphaGroup>();
    alpha.BlocksTouches = false;
    caption.group = Handle<platform::ui2d::AlphaGroup>(&alpha);
    caption.backgroundRole = background;
    // Runs last because Retint returns early while label is unset and also reads backgroundRole,
    // both of which are filled in just above.
    caption.Retint();
    return caption;
}

float BoardCaption::Alpha() const {
    const auto* g = group.Get();
    return g ? g->Alpha : 1;
}

void BoardCaption::Retint() {
    LocalizedTextLabel* text = label.Get();
    if (!text) return;
    const UiRole role =
        backgroundRole == UiRole::MoveMark && UiTheme::Palette().IsPrism() ? UiRole::Ink : UiRole::OnWall;
    ThemeBinding::Bind(text, role, 1);
}

void BoardCaption::OnEnable() {
    if (themeSubscription == 0) themeSubscription = UiTheme::Changed().Subscribe([this] { Retint(); });
    Retint();
}

void BoardCaption::OnDisable() {
    if (themeSubscription != 0) UiTheme::Changed().Unsubscribe(themeSubscription);
    themeSubscription = 0;
    if (!hide.IsNone()) StopRoutine(hide);
    hide = {};
}

void BoardCaption::Show(const UiText& text, float seconds) {
    if (LocalizedTextLabel* shown = label.Get()) L::Set(*shown, text);
    if (auto* g = group.Get()) g->Alpha = 1;
    // An earlier hide must be stopped, or its fade would dim the new text. Without a canvas clock,
    // or while disabled, no new hide starts and the caption stays at full opacity.
    if (!hide.IsNone()) StopRoutine(hide);
    hide = {};
    if (GetCanvas() && GetCanvas()->Clock() && IsActiveAndEnabled()) hide = StartRoutine(HideAfter(seconds));
    DemandRendering::RequestFullRate(0.2f);
}

platform::Routine BoardCaption::HideAfter(float seconds) {
    co_await platform::WaitRealSeconds{seconds};
    if (auto* g = group.Get()) {
        // The fade runs as this routine's child, so stopping the hide stops the fade too. What it
        // takes is held in named locals: GCC 12 may destroy temporaries of a co_await expression twice.
        std::function<void(float)> fade = [weak = group, start = g->Alpha](float t) {
            // Fades from the alpha found at the start: from 1, t = 0.25 gives 0.75.
            if (auto* a = weak.Get()) a->Alpha = start * (1 - t);
        };
        platform::Routine child = UiMotion::Run(*GetCanvas()->Clock(), 0.16f, std::move(fade), {});
        co_await std::move(child);
    }
    hide = {};
}

}  // namespace velmo
