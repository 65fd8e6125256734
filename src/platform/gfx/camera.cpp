/*
 * Maps between world space and screen pixels. The pose comes from the node and the lens from the
 * camera's fields, and the matrices are rebuilt on each call, so changes to either count at once.
 * Pixel results rest on the size last given to SetPixelSize, which must therefore be set before
 * converting.
 */
#include "platform/gfx/camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace velmo::platform::gfx {

void Camera::SetPixelSize(int w, int h) {
    // At least 1, so that Aspect and the divisions by the size stay finite.
    width = std::max(1, w);
    height = std::max(1, h);
}

Mat4 Camera::ViewMatrix() const {
    // The inverse of the camera's rigid pose; scale on the camera node is ignored.
    const Node& node = GetNode();
    Mat4 pose = glm::mat4_cast(node.Rotation());
    pose[3] = Vec4(node.Position(), 1);
    return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const {
    if (Orthographic) {
        float h = OrthographicSize, w = h * Aspect();
        return glm::orthoLH_NO(-w, w, -h, h, NearClip, FarClip);
    }
    return glm::perspectiveLH_NO(glm::radians(FieldOfView), Aspect(), NearClip, FarClip);
}

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
    Vec4 clip = ViewProjection() * Vec4(world, 1);
    Vec3 view = Vec3(ViewMatrix() * Vec4(world, 1));
    // Keeps the divide finite for a point in a perspective camera's own plane.
    float w = clip.w != 0 ? clip.w : 1e-6f;
    Vec2 ndc{clip.x / w, clip.y / w};
    return {(ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, view.z};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    Vec2 ndc{screen.x / width * 2 - 1, screen.y / height * 2 - 1};
    Mat4 inverse = glm::inverse(ViewProjection());
    Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
    Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
    Vec3 a = Vec3(nearPoint) / nearPoint.w, b = Vec3(farPoint) / farPoint.w;
    return {a, NormalizedOrZero(b - a)};
}

}  // namespace velmo::platform::gfx
