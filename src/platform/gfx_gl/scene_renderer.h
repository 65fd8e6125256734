#pragma once
// Draws a Scene through one camera with OpenGL ES 3.0 on the current context: a shadow map for the key
// light (PCF soft shadows), opaque objects, an optional opaque scene-colour copy, transparent objects and
// line strips into a half-float target when the camera allows HDR, then tone mapping to the default
// framebuffer. GPU copies of meshes and textures are made on first use and released once the last owner
// lets the mesh or texture go (at the next Render or CollectGarbage).

#include <cstdint>
#include <memory>
#include <string>

namespace velmo::platform::gfx {

class Camera;
class Scene;
class ShaderLibrary;

struct RenderStats {
    int DrawCalls = 0;
    int ShadowCasters = 0;
    int Culled = 0;
    // CPU seconds spent outside GL calls (scene walk, culling, sorting, uniform preparation).
    double CpuSeconds = 0;
};

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Compiles every shader of `shaders` (each keyword variant) and the renderer's own passes (depth,
    // tone mapping, copy). False with a message naming the failing shader; the caller stops start-up.
    bool Initialize(const ShaderLibrary& shaders, std::string& error);
    bool Initialized() const;

    // Draws into the bound framebuffer's (0, 0, width, height), which also becomes the camera's pixel size.
    void Render(const Scene& scene, Camera& camera, int width, int height);
    const RenderStats& LastStats() const;

    // Releases the GPU copies of meshes and textures nobody owns any more.
    void CollectGarbage();
    // GPU buffers and textures held for meshes and textures (not the renderer's own targets).
    int LiveResourceHandles() const;
    // Every GL object the renderer holds, its own targets and programs included.
    int LiveGlHandles() const;

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace velmo::platform::gfx
