#pragma once
// One 3D scene: the node tree, the shaders it may use, global shader values, the ambient probe, the
// reflection and the post-processing, and ray casts against box colliders. CPU only; the GL renderer
// (scene_renderer.h) draws it. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/box_collider.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/node.h"
#include "platform/gfx/shader.h"

namespace velmo::platform::gfx {

class Texture;

struct RaycastHit {
    BoxCollider* Collider = nullptr;
    float Distance = 0;
    Vec3 Point{0};
    Node& GetNode() const { return Collider->GetNode(); }
};

class Scene {
public:
    // The scene keeps `shaders` alive (it may be shared by several scenes).
    explicit Scene(std::shared_ptr<const ShaderLibrary> shaders = std::make_shared<ShaderLibrary>());
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node& Root() { return *root; }
    const Node& Root() const { return *root; }
    const ShaderLibrary& Shaders() const { return *shaders; }
    const std::shared_ptr<const ShaderLibrary>& SharedShaders() const { return shaders; }
    // The shader of that name, or none.
    std::shared_ptr<const Shader> FindShader(const std::string& name) const { return shaders->Find(name); }

    // Global shader values, seen by every shader that declares a uniform of the name (a material's own
    // value of the same name wins).
    void SetGlobalFloat(const std::string& name, float value) { globalFloats[name] = value; }
    void SetGlobalVector(const std::string& name, Vec4 value) { globalVectors[name] = value; }
    void SetGlobalColor(const std::string& name, Color value) { globalVectors[name] = value; }
    void SetGlobalTexture(const std::string& name, std::shared_ptr<Texture> value);
    float GetGlobalFloat(const std::string& name) const;
    Vec4 GetGlobalVector(const std::string& name) const;
    std::shared_ptr<Texture> GetGlobalTexture(const std::string& name) const;
    const std::map<std::string, float>& GlobalFloats() const { return globalFloats; }
    const std::map<std::string, Vec4>& GlobalVectors() const { return globalVectors; }
    const std::map<std::string, std::shared_ptr<Texture>>& GlobalTextures() const { return globalTextures; }

    // Lighting of the whole scene.
    SphericalHarmonicsL2 AmbientProbe;
    float AmbientIntensity = 1;
    // Kept for the record; the ambient probe is what shades.
    Color AmbientSky, AmbientEquator, AmbientGround;
    ReflectionSettings Reflection;
    PostProcessSettings PostProcess;
    // The light that shades and casts the shadow: the first enabled, active one found when drawing.
    DirectionalLight* MainLight() const;

    // Every live collider the ray meets within `maxDistance`, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance) const;
    // The nearest one, or none.
    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance) const;

    // Calls `visit` for every node whose hierarchy is active, parents first.
    template <typename Visit>
    void ForEachActive(Visit&& visit) const {
        Walk(*root, visit);
    }

private:
    template <typename Visit>
    static void Walk(const Node& node, Visit& visit) {
        if (!node.ActiveSelf()) return;
        visit(node);
        for (const auto& child : node.Children()) Walk(*child, visit);
    }

    std::shared_ptr<const ShaderLibrary> shaders;
    std::unique_ptr<Node> root;
    std::map<std::string, float> globalFloats;
    std::map<std::string, Vec4> globalVectors;
    std::map<std::string, std::shared_ptr<Texture>> globalTextures;
};

}  // namespace velmo::platform::gfx
