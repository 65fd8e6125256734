/*
 * Converts the minimum target to canvas units, with 72 as the floor: density 3 at scale 1.5 gives
 * 3 * 48 / 1.5 = 96.
 */
#include "ui/touch_target.h"

#include <algorithm>

#include "platform/ui2d/canvas.h"
#include "ui/touch_surface.h"

namespace velmo {

float MinimumTouchTargetOf(const platform::ui2d::Canvas* canvas) {
    if (!canvas) return 72;
    const float density = TouchSurface::Density() > 0 ? TouchSurface::Density() : 2.0f;
    return std::max(72.0f, density * TouchSurface::MinimumTargetDp / std::max(0.01f, canvas->ScaleFactor()));
}

}  // namespace velmo
