#pragma once
// Shaders by name. A ShaderLibrary lists every shader the game has, each with its GLSL ES 3.00 sources
// and the keywords it is compiled for; the renderer compiles all of them once at start-up. Materials find
// their shader by name; a name the library does not hold answers none, and the caller falls back.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmo::platform::gfx {

class Material;

// How a shader's objects are drawn.
enum class ShaderQueue {
    Opaque,       // depth write, no blending, drawn first
    Transparent,  // alpha blending, no depth write, drawn back to front after the opaque ones
};

// What the renderer declares ahead of every shader body:
//   both stages: uniforms velmo_Model, velmo_ViewProjection (mat4), velmo_NormalMatrix (mat3),
//     velmo_CameraPosition (vec3) and every global value of the scene the body declares itself;
//   vertex: inputs a_Position, a_Normal (vec3) and a_Uv (vec2);
//   fragment: the output velmo_FragColor (linear colour, alpha) and the functions
//     float VelmoShadow(vec3 worldPos, vec3 worldNormal)   1 lit .. 0 fully shadowed
//     vec3 VelmoKeyDirection()  vec3 VelmoKeyColor()       towards the key light; its colour x intensity
//     vec3 VelmoAmbient(vec3 worldNormal)                  the ambient probe
//     vec3 VelmoReflection(vec3 worldPos, vec3 direction, float roughness)   box-projected environment
//     vec3 VelmoLit(vec3 albedo, float metallic, float smoothness, vec3 worldPos, vec3 worldNormal)
//     vec3 VelmoSrgbToLinear(vec3 c)
//     vec3 VelmoOpaqueRead(sampler2D opaque, vec2 uv)       the scene's light in the opaque copy at uv
// A transparent shader that reads the opaque copy ("_CameraOpaqueTexture") reads it through
// VelmoOpaqueRead and composites what is behind it itself, writing alpha 1; the renderer then writes
// its colour as it stands. One that does not read the copy is blended over what is behind it.
// Colour properties ("SetColor") arrive in linear space; vectors and floats as they were set.
struct ShaderSource {
    std::string Name;
    // The bodies of the two stages without the "#version" line; the renderer adds the version, the
    // shared declarations (matrices, lights, shadows, ambient, reflection, the global values) and one
    // "#define" per enabled keyword.
    std::string Vertex;
    std::string Fragment;
    // Keywords the shader reacts to; every subset is compiled.
    std::vector<std::string> Keywords;
    ShaderQueue Queue = ShaderQueue::Opaque;
    // Whether objects with this shader are drawn into the shadow map.
    bool CastsShadows = true;
    // For a shader that reads the opaque scene copy ("_CameraOpaqueTexture") away from its own pixel:
    // the farthest it reads for a material, as a share of the target's width and of its height. A
    // renderer that keeps an earlier picture draws such an object again where the opaque scene changed
    // within that reach. Unset: the shader may read anywhere.
    std::function<float(const Material&)> OpaqueReach;
    // The same for the variant built for the Economy level (VELMO_ECONOMY), when it holds its reads
    // nearer than the full variant does. Unset: OpaqueReach.
    std::function<float(const Material&)> EconomyOpaqueReach;
    // A keyword that puts a material on the flat, upward top of a large still object (a stage) whose
    // light, but for the shadow and the surface's own detail, changes slowly across it. At the Economy
    // level the renderer defines VELMO_TOP_LIGHT in that variant, draws the slow part once into a small
    // texture over the object's top with the variant also compiled with VELMO_BAKE_TOP (the vertex
    // stage places the top by "velmo_TopLightMap", the fragment stage writes the part), and draws the
    // object with the variant reading it ("velmo_TopLight" at world x, z times the map's xy plus its
    // zw). That variant may shade every pixel as facing straight up: the keyword goes on a material of
    // the top alone. Full ignores the keyword. Empty: none.
    std::string TopLightKeyword;
};

class Shader {
public:
    explicit Shader(ShaderSource source) : source(std::move(source)) {}
    const std::string& Name() const { return source.Name; }
    const ShaderSource& Source() const { return source; }

private:
    ShaderSource source;
};

class ShaderLibrary {
public:
    // The standard lit shader (metallic-smoothness; properties "_BaseColor", "_Metallic",
    // "_Smoothness", "_EmissionColor" with the keyword "_EMISSION") and the standard unlit shader
    // ("_BaseColor").
    static constexpr const char* StandardLit = "Velmo/Lit";
    static constexpr const char* StandardUnlit = "Velmo/Unlit";

    // A library holding the standard shaders.
    ShaderLibrary();

    // Adds or replaces a shader by name (before the renderer is initialised).
    std::shared_ptr<const Shader> Add(ShaderSource source);
    // The shader of that name, or none.
    std::shared_ptr<const Shader> Find(const std::string& name) const;
    const std::vector<std::shared_ptr<const Shader>>& All() const { return shaders; }

private:
    std::vector<std::shared_ptr<const Shader>> shaders;
};

// The sources of the standard shaders, also used by the renderer for its own passes.
ShaderSource StandardLitSource();
ShaderSource StandardUnlitSource();

}  // namespace velmo::platform::gfx
