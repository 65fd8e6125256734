#pragma once
// The minimum touch size of the interface in its own units, for the keyboard-aware layouts.

namespace velmo {

namespace platform::ui2d {
class Canvas;
}

// The interface's minimum touch target on canvas, or 72 without one.
float MinimumTouchTargetOf(const platform::ui2d::Canvas* canvas);

}  // namespace velmo
