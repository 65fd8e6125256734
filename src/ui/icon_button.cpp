/*
 * Builds a glyph button and tells a long press from a click. Pointer down starts a timed routine;
 * release, exit or disabling stops it. If the time runs out first and someone listens, longFired
 * is set, and the next Activate clears it instead of clicking.
 */
#include "ui/icon_button.h"

#include <iterator>
#include <string>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/selectable.h"
#include "ui/demand_rendering.h"
#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

namespace {
// The object name of a glyph kind's button: the kind's name, as in "Undo button".
std::string KindName(GlyphKind kind) {
    // Indexed by the enum's value, so the order must match GlyphKind: Undo is 1 and gives
    // names[1]. A negative kind becomes a huge index and falls back to its number as text.
    static constexpr const char* names[] = {"Menu",    "Undo",  "Check",   "Play",  "Close",     "Back",
                                            "Chevron", "Gear",  "Sliders", "User",  "Rating",    "History",
                                            "Friends", "Award", "Book",    "Board", "Sound",     "Chat",
                                            "Wave",    "Luck",  "Spark",   "Heart", "FinishFlag"};
    const auto index = static_cast<std::size_t>(kind);
    return index < std::size(names) ? names[index] : std::to_string(static_cast<int>(kind));
}
}  // namespace

IconButton& IconButton::Create(Node& parent, GlyphKind glyph, std::function<void()> pressed, UiRole role,
                               bool ring) {
    IconButton& button = Make<IconButton>(parent, KindName(glyph) + " button");
    Node& visual = *button.Visual();
    if (ring) {
        Ring& circle = UiElements::Shape<Ring>(visual, "Ring", role);
        circle.Thickness = 2.6f;
        UiElements::Stretch(circle.GetNode());
    }
    Glyph& drawn = UiElements::Shape<Glyph>(visual, "Glyph", role);
    drawn.Kind = glyph;
    drawn.GetNode().SetSizeDelta({28, 28});
    button.icon = Handle<Glyph>(&drawn);
    if (pressed) button.Clicked.Subscribe(std::move(pressed));
    return button;
}

void IconButton::OnPointerDown(platform::ui2d::PointerEvent& event) {
    UiControl::OnPointerDown(event);
    // Cleared before the interactable test, so a long press whose click never came cannot swallow
    // a later one.
    longFired = false;
    if (!IsInteractable()) return;
    // Stops a hold still running from an earlier press, whose handle would otherwise be
    // overwritten and lost.
    EndHold();
    if (GetCanvas() && GetCanvas()->Clock() && IsActiveAndEnabled()) holding = StartRoutine(Hold());
}

platform::Routine IconButton::Hold() {
    co_await platform::WaitRealSeconds{LongPressSeconds};
    // The wait is over, so the handle is dropped here and EndHold will not try to stop this
    // routine. With no listener, longFired stays false and the release still clicks.
    holding = {};
    if (LongPressed.Empty()) co_return;
    longFired = true;
    LongPressed.Raise();
    DemandRendering::RequestFullRate(0.35f);
}

void IconButton::EndHold() {
    if (!holding.IsNone()) StopRoutine(holding);
    holding = {};
}

void IconButton::OnPointerUp(platform::ui2d::PointerEvent& event) {
    EndHold();
    Selectable::OnPointerUp(event);
    Press(1);
}

void IconButton::OnPointerExit(platform::ui2d::PointerEvent& event) {
    EndHold();
    Selectable::OnPointerExit(event);
    Press(1);
}

void IconButton::Activate() {
    if (longFired) {
        longFired = false;
        return;
    }
    UiControl::Activate();
}

void IconButton::OnDisable() {
    EndHold();
    UiControl::OnDisable();
}

}  // namespace velmo
