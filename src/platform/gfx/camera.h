#pragma once
// A camera on a node, looking along the node's +z with +y up. Screen pixels count from the bottom left
// of the target; the target's pixel size is given by whoever draws (SetPixelSize).

#include "platform/gfx/gfx_math.h"
#include "platform/gfx/node.h"

namespace velmo::platform::gfx {

enum class CameraClear { SolidColor, Nothing };

class Camera final : public NodeComponent {
public:
    bool Orthographic = false;
    // Half the view's height in world units (orthographic).
    float OrthographicSize = 5;
    // Vertical field of view in degrees (perspective).
    float FieldOfView = 60;
    float NearClip = 0.3f;
    float FarClip = 1000;
    // Renders into a floating-point target that tone mapping brings back to the screen.
    bool AllowHdr = true;
    CameraClear Clear = CameraClear::SolidColor;
    Color BackgroundColor{0.19f, 0.3f, 0.47f, 1.0f};
    // Runs the scene's post-processing (tone mapping and colour adjustments) on this camera.
    bool PostProcessing = false;
    // Copies the opaque scene colour after the opaque objects, for shaders that read "_CameraOpaqueTexture".
    bool RequiresOpaqueTexture = false;

    void SetPixelSize(int width, int height);
    int PixelWidth() const { return width; }
    int PixelHeight() const { return height; }
    float Aspect() const { return height > 0 ? static_cast<float>(width) / height : 1.0f; }

    Mat4 ViewMatrix() const;
    // To OpenGL clip space (depth -1..1).
    Mat4 ProjectionMatrix() const;
    Mat4 ViewProjection() const { return ProjectionMatrix() * ViewMatrix(); }

    // (x, y) in pixels from the bottom left and z the distance in front of the camera along its axis.
    Vec3 WorldToScreenPoint(Vec3 world) const;
    // The ray from the camera through a pixel position (from the bottom left): from the near plane,
    // along the view axis for an orthographic camera.
    Ray ScreenPointToRay(Vec2 screen) const;
    // Converts a position with y measured from the top (window events) into ours.
    Vec2 FromTopLeft(Vec2 topLeft) const { return {topLeft.x, static_cast<float>(height) - topLeft.y}; }

private:
    int width = 1280;
    int height = 720;
};

}  // namespace velmo::platform::gfx
