// The small node components: mesh renderers, box colliders and line strips.
#include <algorithm>
#include <cmath>

#include "platform/gfx/box_collider.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/line_strip.h"
#include "platform/gfx/mesh_renderer.h"

namespace velmo::platform::gfx {

// Without a mesh this is a zero-size box at the node's position.
Bounds MeshRenderer::WorldBounds() const {
    if (!SharedMesh) return {GetNode().Position(), Vec3{0}};
    return SharedMesh->LocalBounds().Transformed(GetNode().LocalToWorld());
}

bool MeshRenderer::IsVisible() const {
    return Enabled && SharedMesh && SharedMaterial && GetNode().ActiveInHierarchy();
}

// Narrows the range of distances at which the ray is inside every slab tested so far, and misses
// once that range is empty. For a unit cube centred on an untransformed node and a ray from z = -5
// along +z, the z slab gives 4.5 to 5.5, so the result is 4.5.
std::optional<float> BoxCollider::Intersect(const Ray& ray) const {
    // Slab test in the collider's own frame; the local ray keeps world distances because its direction
    // is not normalised.
    Mat4 toLocal = GetNode().WorldToLocal();
    Vec3 origin = Vec3(toLocal * Vec4(ray.Origin, 1)) - Center;
    // The 0 in w keeps the node's translation out of the direction.
    Vec3 direction = Vec3(toLocal * Vec4(ray.Direction, 0));
    Vec3 half = glm::abs(Size) * 0.5f;
    float enter = -INFINITY, exit = INFINITY;
    for (int axis = 0; axis < 3; ++axis) {
        // A ray parallel to the slab never crosses its faces: it misses if it starts outside them,
        // else this axis sets no limit. Dividing here could give infinities or NaN.
        if (std::abs(direction[axis]) < 1e-12f) {
            if (origin[axis] < -half[axis] || origin[axis] > half[axis]) return std::nullopt;
            continue;
        }
        float t1 = (-half[axis] - origin[axis]) / direction[axis];
        float t2 = (half[axis] - origin[axis]) / direction[axis];
        // A ray running towards the negative side meets the upper face first.
        if (t1 > t2) std::swap(t1, t2);
        enter = std::max(enter, t1);
        exit = std::min(exit, t2);
        if (enter > exit) return std::nullopt;
    }
    // The whole box lies behind the ray's start.
    if (exit < 0) return std::nullopt;
    return std::max(enter, 0.0f);
}

bool BoxCollider::IsLive() const {
    return Enabled && GetNode().ActiveInHierarchy();
}

bool LineStrip::IsVisible() const {
    return Enabled && SharedMaterial && Points.size() >= 2 && GetNode().ActiveInHierarchy();
}

// Replaces the contents of `triangles` with world-space vertices, three per triangle. The ribbon
// is turned towards this camera, so it must be rebuilt when the camera or the points move.
void LineStrip::BuildRibbon(const Camera& camera, std::vector<Vec3>& triangles) const {
    triangles.clear();
    if (Points.size() < 2) return;
    std::vector<Vec3> world(Points.size());
    for (std::size_t i = 0; i < Points.size(); ++i)
        world[i] = UseWorldSpace ? Points[i] : GetNode().TransformPoint(Points[i]);
    Vec3 eye = camera.GetNode().Position();
    Vec3 viewAxis = camera.GetNode().Forward();
    // An orthographic camera sees every point along the same direction; a perspective one sees
    // each from its own position.
    auto toViewer = [&](Vec3 p) { return camera.Orthographic ? -viewAxis : NormalizedOrZero(eye - p); };
    float total = 0;
    std::vector<float> along(world.size(), 0);
    for (std::size_t i = 1; i < world.size(); ++i) along[i] = total += glm::length(world[i] - world[i - 1]);
    // Width follows the distance along the strip, not the point index: from 2 to 1, a point a
    // quarter of the way along gets 1.75. If all points coincide, total is 0 and StartWidth holds
    // throughout.
    auto widthAt = [&](std::size_t i) {
        float t = total > 0 ? along[i] / total : 0;
        return StartWidth + (EndWidth - StartWidth) * t;
    };
    auto addQuad = [&](Vec3 a0, Vec3 a1, Vec3 b0, Vec3 b1) {
        // Both windings: a ribbon is seen from either side.
        triangles.insert(triangles.end(), {a0, b0, a1, a1, b0, b1, a0, a1, b0, a1, b1, b0});
    };
    auto addDisc = [&](Vec3 centre, float radius, Vec3 normal, int segments) {
        // The helper axis changes when the normal is nearly vertical, where a cross product with
        // +y would come close to zero.
        Vec3 u =
            NormalizedOrZero(glm::cross(normal, std::abs(normal.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
        Vec3 v = glm::cross(normal, u);
        for (int s = 0; s < segments; ++s) {
            float a0 = 2 * glm::pi<float>() * s / segments, a1 = 2 * glm::pi<float>() * (s + 1) / segments;
            Vec3 p0 = centre + (u * std::cos(a0) + v * std::sin(a0)) * radius;
            Vec3 p1 = centre + (u * std::cos(a1) + v * std::sin(a1)) * radius;
            triangles.insert(triangles.end(), {centre, p0, p1, centre, p1, p0});
        }
    };
    for (std::size_t i = 0; i + 1 < world.size(); ++i) {
        Vec3 a = world[i], b = world[i + 1];
        // Zero when the segment points straight at the viewer; its quad then has no area.
        Vec3 side = NormalizedOrZero(glm::cross(b - a, toViewer((a + b) * 0.5f)));
        float wa = widthAt(i) * 0.5f, wb = widthAt(i + 1) * 0.5f;
        addQuad(a - side * wa, a + side * wa, b - side * wb, b + side * wb);
    }
    // Round joins and ends as small discs facing the viewer.
    for (std::size_t i = 0; i < world.size(); ++i) {
        bool end = i == 0 || i + 1 == world.size();
        int extra = end ? CapVertices : CornerVertices;
        if (extra <= 0) continue;
        // At least six segments, so even one extra vertex gives a closed hexagon.
        addDisc(world[i], widthAt(i) * 0.5f, toViewer(world[i]), std::max(6, extra * 2));
    }
}

}  // namespace velmo::platform::gfx
