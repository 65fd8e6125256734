/*
 * Implements the growing, testing and transforming of bounds and the building of rotations. Bounds
 * are stored as centre and half extents, so growing goes through the corners and back. The
 * rotation helpers handle directions that are parallel, opposite or too short on their own, since
 * the cross products they build on vanish there.
 */
#include "platform/gfx/gfx_math.h"

#include <algorithm>
#include <cmath>

namespace velmo::platform::gfx {

// A default Bounds is a point at the origin, so growing from one keeps the origin inside; start
// from the first point instead.
void Bounds::Encapsulate(Vec3 point) {
    Vec3 lo = glm::min(Min(), point), hi = glm::max(Max(), point);
    *this = FromMinMax(lo, hi);
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(Min(), other.Min()), glm::max(Max(), other.Max()));
}

bool Bounds::Contains(Vec3 point) const {
    Vec3 lo = Min(), hi = Max();
    return point.x >= lo.x && point.y >= lo.y && point.z >= lo.z && point.x <= hi.x && point.y <= hi.y &&
           point.z <= hi.z;
}

Bounds Bounds::Transformed(const Mat4& transform) const {
    // The extents of a box under a linear map are the absolute matrix times the extents.
    Vec3 center = Vec3(transform * Vec4(Center, 1));
    glm::mat3 linear(transform);
    Vec3 extents{0};
    // A unit cube turned 45 degrees about z gets x extent 0.707 * 0.5 + 0.707 * 0.5, about 0.707.
    for (int column = 0; column < 3; ++column) extents += glm::abs(linear[column]) * Extents[column];
    return {center, extents};
}

Quat EulerDegrees(Vec3 degrees) {
    Vec3 r = glm::radians(degrees);
    Quat qx = glm::angleAxis(r.x, Vec3{1, 0, 0});
    Quat qy = glm::angleAxis(r.y, Vec3{0, 1, 0});
    Quat qz = glm::angleAxis(r.z, Vec3{0, 0, 1});
    return qy * qx * qz;
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 a = glm::normalize(from), b = glm::normalize(to);
    float d = glm::dot(a, b);
    if (d >= 1.0f - 1e-6f) return Quat{1, 0, 0, 0};
    if (d <= -1.0f + 1e-6f) {
        // Half a turn about any axis perpendicular to `from`.
        Vec3 axis = glm::cross(Vec3{1, 0, 0}, a);
        // `from` lies along x, so the first cross product vanished.
        if (glm::dot(axis, axis) < 1e-6f) axis = glm::cross(Vec3{0, 1, 0}, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(axis));
    }
    Vec3 axis = glm::cross(a, b);
    // Scaled to unit length, this is the half-angle quaternion without trigonometry: for a right
    // angle d is 0, and w becomes 0.707, the cosine of 45 degrees.
    Quat q{1 + d, axis.x, axis.y, axis.z};
    return glm::normalize(q);
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = NormalizedOrZero(forward);
    if (f == Vec3{0}) return Quat{1, 0, 0, 0};
    Vec3 r = glm::cross(up, f);
    // `up` is parallel to the forward axis. With both along +y, the right axis becomes -x and the
    // up axis +z.
    if (glm::dot(r, r) < 1e-10f) r = glm::cross(Vec3{0, 0, 1}, f);
    if (glm::dot(r, r) < 1e-10f) r = Vec3{1, 0, 0};
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 basis(r, u, f);
    return glm::normalize(glm::quat_cast(basis));
}

Vec3 NormalizedOrZero(Vec3 value) {
    float length = glm::length(value);
    return length > 1e-5f ? value / length : Vec3{0};
}

Vec2 NormalizedOrZero(Vec2 value) {
    float length = glm::length(value);
    return length > 1e-5f ? value / length : Vec2{0};
}

}  // namespace velmo::platform::gfx
