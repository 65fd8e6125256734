/*
 * Widens a hit area with negative insets until it reaches the minimum target. Enabling, resizing
 * and a changed pixel size all lead to RefreshPadding, which reads the shared density again only
 * for a new screen size or after it was forgotten.
 */
#include "ui/touch_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "ui/ui_factory.h"

namespace velmo {

float TouchSurface::ReadDensity() {
    try {
        const float read = UiFactory::AndroidDensity();
        if (std::isfinite(read) && read > 0) return read;
    } catch (...) {
        // The density look-up must never take a screen down.
    }
    return 1;
}

void TouchSurface::RefreshPadding() {
    const platform::ui2d::Canvas* canvas = GetCanvas();
    if (!canvas) return;
    cachedPixel = PixelSize();
    const int width = canvas->ScreenWidth(), height = canvas->ScreenHeight();
    if (!(density > 0 && densityWidth == width && densityHeight == height)) {
        densityWidth = width;
        densityHeight = height;
        density = 2;
        density = ReadDensity();
    }
    const float target = MinimumTarget ? density * MinimumTargetDp * cachedPixel : 0;
    const glm::vec2 size = GetNode().LocalRect().Size();
    const float gx = std::max(0.0f, (target - size.x) / 2);
    const float gy = std::max(0.0f, (target - size.y) / 2);
    const float bx = std::clamp(MinimumTargetBias.x, -1.0f, 1.0f);
    const float by = std::clamp(MinimumTargetBias.y, -1.0f, 1.0f);
    // With a width of 20 and a target of 48, gx is 14. Bias 0 gives insets of -14 on both sides;
    // bias 1 gives 0 on the left and -28 on the right.
    SetHitInsets({-gx * (1 - bx), -gy * (1 - by), -gx * (1 + bx), -gy * (1 + by)});
}

void TouchSurface::OnEnable() {
    Graphic::OnEnable();
    RefreshPadding();
}

void TouchSurface::OnRectSizeChanged() {
    Graphic::OnRectSizeChanged();
    RefreshPadding();
}

void TouchSurface::OnLateUpdate(float) {
    if (std::abs(PixelSize() - cachedPixel) > 0.0001f) RefreshPadding();
}

}  // namespace velmo
