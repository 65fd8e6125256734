#pragma once
// A line through a list of points, drawn as a flat ribbon that faces the camera, with rounded caps
// and corners.

#include <memory>
#include <vector>

#include "platform/gfx/material.h"
#include "platform/gfx/node.h"

namespace velmo::platform::gfx {

class Camera;

class LineStrip final : public NodeComponent {
public:
    std::vector<Vec3> Points;
    // Points are in the node's local frame unless true.
    bool UseWorldSpace = false;
    float StartWidth = 0.1f;
    float EndWidth = 0.1f;
    // Extra vertices for the rounded ends and for each corner (0 = square).
    int CapVertices = 0;
    int CornerVertices = 0;
    std::shared_ptr<Material> SharedMaterial;

    // The ribbon's triangles for `camera` in world space: three vertices per triangle.
    void BuildRibbon(const Camera& camera, std::vector<Vec3>& triangles) const;
    bool IsVisible() const;
};

}  // namespace velmo::platform::gfx
