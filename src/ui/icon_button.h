#pragma once
// A glyph button, optionally ringed. Held for 0.55 s it raises LongPressed (when someone listens)
// while the finger is still down, and swallows the click that ends the hold.

#include <functional>

#include "common/event.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "ui/glyph.h"
#include "ui/ui_control.h"
#include "ui/ui_role.h"

namespace velmo {

class Glyph;

class IconButton final : public UiControl {
public:
    static constexpr float LongPressSeconds = 0.55f;

    static IconButton& Create(platform::ui2d::Node& parent, GlyphKind glyph, std::function<void()> pressed,
                              UiRole role, bool ring);

    Glyph* Icon() const { return icon.Get(); }
    Event<> LongPressed;
    bool Holding() const { return !holding.IsNone(); }

    void OnPointerDown(platform::ui2d::PointerEvent& event) override;
    void OnPointerUp(platform::ui2d::PointerEvent& event) override;
    void OnPointerExit(platform::ui2d::PointerEvent& event) override;
    void Activate() override;

protected:
    void OnDisable() override;

private:
    platform::Routine Hold();
    void EndHold();

    platform::ui2d::Handle<Glyph> icon;
    platform::RoutineHandle holding;
    bool longFired = false;
};

}  // namespace velmo
