#include "platform/device/device.h"

#include <algorithm>
#include <cmath>

namespace velmo::platform {

float ResolveDensity(const std::function<float()>& query, float dpi) {
    const float fallback = std::max(1.0f, dpi / 160.0f);
    if (!query) return fallback;
    try {
        const float density = query();
        // A density of 0 is used as it stands (it makes the minimum touch target its floor); only a
        // value that is no number at all counts as a failure.
        return std::isfinite(density) ? density : fallback;
    } catch (...) {
        return fallback;
    }
}

}  // namespace velmo::platform
