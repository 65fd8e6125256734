/*
 * Declares a button built through Create, which stores a handle to the title so that callers can
 * reach it later through Label.
 */
#pragma once
// The accent capsule button, optionally with a leading glyph.

#include <functional>
#include <optional>

#include "localisation/ui_text.h"
#include "platform/ui2d/handle.h"
#include "ui/glyph.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

namespace velmo {

class PrimaryCapsule final : public UiControl {
public:
    // Both pressed and icon may be empty: no handler is subscribed, and the title stays centred
    // without a glyph.
    static PrimaryCapsule& Create(platform::ui2d::Node& parent, const UiText& text,
                                  std::function<void()> pressed, std::optional<GlyphKind> icon,
                                  float fontSize);
    LocalizedTextLabel* Label() const { return label.Get(); }

private:
    platform::ui2d::Handle<LocalizedTextLabel> label;
};

}  // namespace velmo
