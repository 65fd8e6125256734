#pragma once
// A box in its node's frame that ray casts can hit. Hits only while enabled and the node is active in
// the hierarchy.

#include <optional>

#include "platform/gfx/node.h"

namespace velmo::platform::gfx {

class BoxCollider final : public NodeComponent {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec3 size, Vec3 center = Vec3{0}) : Center(center), Size(size) {}

    Vec3 Center{0};
    Vec3 Size{1};

    // The distance along `ray` (world space) to where it enters the box, or none; a ray starting inside
    // hits at distance 0. Ignores the enabled and active flags.
    std::optional<float> Intersect(const Ray& ray) const;
    bool IsLive() const;
};

}  // namespace velmo::platform::gfx
