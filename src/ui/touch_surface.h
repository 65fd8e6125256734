#pragma once
// An invisible hit area: a graphic that draws nothing but is hit-tested, enlarged (never shrunk) to
// at least 48 density-independent pixels on each axis while MinimumTarget is set. MinimumTargetBias
// says where the added area goes on each axis: 0 both sides equally, -1 only left (bottom), +1 only
// right (top). It refreshes itself when enabled, resized or when the screen's pixel size changes;
// callers that change the two settings call RefreshPadding right after. The display density (the
// device's, through UiFactory) is read once per screen size and shared by every surface.

#include <glm/vec2.hpp>

#include "platform/ui2d/graphic.h"

namespace velmo {

class TouchSurface final : public platform::ui2d::Graphic {
public:
    static constexpr float MinimumTargetDp = 48;

    bool MinimumTarget = true;
    glm::vec2 MinimumTargetBias{0, 0};

    void RefreshPadding();

    // The shared density as last read; 0 before the first read.
    static float Density() { return density; }
    // Forgets the shared density, so that the next refresh reads it again.
    static void ForgetDensity() { density = 0; }

    void OnLateUpdate(float unscaledSeconds) override;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override { mesh.Clear(); }
    void OnEnable() override;
    void OnRectSizeChanged() override;

private:
    static float ReadDensity();

    float cachedPixel = -1;
    static inline float density = 0;
    static inline int densityWidth = 0, densityHeight = 0;
};

}  // namespace velmo
