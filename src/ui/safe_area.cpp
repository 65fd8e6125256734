/*
 * Turns the device's safe area into node anchors and remembers the last values, so unchanged
 * frames leave the node alone.
 */
#include "ui/safe_area.h"

#include "platform/ui2d/node.h"

namespace velmo {

void SafeArea::Refresh() {
    const platform::ScreenRect safe = device->SafeArea();
    const int w = device->ScreenWidth(), h = device->ScreenHeight();
    if (w <= 0 || h <= 0) return;
    if (safe == previous && w == width && h == height) return;
    previous = safe;
    width = w;
    height = h;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    platform::ui2d::Node& node = GetNode();
    // A safe Y of 100 and Height of 1800 on a 2000 high screen give 0.05 and 0.95.
    node.SetAnchors({safe.X / fw, safe.Y / fh}, {(safe.X + safe.Width) / fw, (safe.Y + safe.Height) / fh});
    node.SetOffsetMin({0, 0});
    node.SetOffsetMax({0, 0});
}

}  // namespace velmo
