/*
 * Overlaps rectangles and packs float colours into bytes, clamping awkward input rather than
 * reporting it.
 */
#include "platform/ui2d/ui_types.h"

#include <algorithm>
#include <cmath>

namespace velmo::platform::ui2d {

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.XMin(), b.XMin()), y0 = std::max(a.YMin(), b.YMin());
    const float x1 = std::min(a.XMax(), b.XMax()), y1 = std::min(a.YMax(), b.YMax());
    // Disjoint rectangles get size 0, never negative: spans 0..2 and 5..8 give x0 5, x1 2, width
    // 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rgba8 ToRgba8(const Color& color) {
    auto channel = [](float v) {
        // NaN would pass through clamp, and its conversion to an integer is undefined.
        const float scaled = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f) * 255.0f;
        return static_cast<std::uint8_t>(std::nearbyint(scaled));  // default rounding: halves to even
    };
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

}  // namespace velmo::platform::ui2d
