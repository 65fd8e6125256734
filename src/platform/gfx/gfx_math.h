#pragma once
// Small value types of the 3D scene: colours, axis-aligned bounds, rays, pixel rectangles, and the
// rotation helpers of our left-handed world (x right, y up, z away from the viewer).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace velmo::platform::gfx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Linear RGBA, the same type as the 2D layer's colours; components may exceed 1 for
// high-dynamic-range values.
using Color = glm::vec4;

// An axis-aligned box by centre and half extents.
struct Bounds {
    Vec3 Center{0};
    Vec3 Extents{0};

    static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    Vec3 Min() const { return Center - Extents; }
    Vec3 Max() const { return Center + Extents; }
    Vec3 Size() const { return Extents * 2.0f; }
    // Grows the box to hold `point`.
    void Encapsulate(Vec3 point);
    void Encapsulate(const Bounds& other);
    bool Contains(Vec3 point) const;
    // The box that holds this box after `transform`.
    Bounds Transformed(const Mat4& transform) const;
};

// A ray with a unit direction.
struct Ray {
    Vec3 Origin{0};
    Vec3 Direction{0, 0, 1};
    Vec3 At(float distance) const { return Origin + Direction * distance; }
};

// A screen rectangle in pixels, origin at the bottom left.
struct PixelRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    bool Contains(Vec2 point) const {
        return point.x >= X && point.x < X + Width && point.y >= Y && point.y < Y + Height;
    }
    bool operator==(const PixelRect&) const = default;
};

// The rotation from Euler angles in degrees, applied about z first, then x, then y.
Quat EulerDegrees(Vec3 degrees);
inline Quat EulerDegrees(float x, float y, float z) {
    return EulerDegrees(Vec3{x, y, z});
}
// The rotation that turns `from` onto `to` (both non-zero) by the shortest arc.
Quat FromToRotation(Vec3 from, Vec3 to);
// The rotation whose forward axis (+z) points along `forward` and whose up axis leans towards `up`.
Quat LookRotation(Vec3 forward, Vec3 up = {0, 1, 0});
// `value` scaled to unit length, or the zero vector when its length is at most 1e-5.
Vec3 NormalizedOrZero(Vec3 value);
Vec2 NormalizedOrZero(Vec2 value);

}  // namespace velmo::platform::gfx
