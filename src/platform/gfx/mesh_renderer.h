#pragma once
// Draws a mesh with a material at its node's transform.

#include <memory>

#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/node.h"

namespace velmo::platform::gfx {

class MeshRenderer final : public NodeComponent {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(std::shared_ptr<Mesh> mesh) : SharedMesh(std::move(mesh)) {}

    std::shared_ptr<Mesh> SharedMesh;
    // Without a material nothing is drawn.
    std::shared_ptr<Material> SharedMaterial;
    bool CastShadows = true;
    bool ReceiveShadows = true;
    // The same solid in fewer triangles, for where it is small on screen: at the Economy level the
    // renderer draws it (and casts its shadow with it) instead of SharedMesh while SharedMesh's box
    // spans at most FarPixels pixels on screen along either axis. Never at the Full level.
    std::shared_ptr<Mesh> FarMesh;
    float FarPixels = 0;
    // A coarser solid the shadow map is drawn with at the Economy level (a shadow's outline at the
    // map's texels needs fewer steps than the surface seen up close), unless FarMesh stands in.
    std::shared_ptr<Mesh> ShadowMesh;

    // The world-space box around the mesh's local bounds (zero size without a mesh).
    Bounds WorldBounds() const;
    // Whether the renderer would be drawn: enabled, node active in the hierarchy, mesh and material set.
    bool IsVisible() const;
};

}  // namespace velmo::platform::gfx
