/*
 * Keeps a list of shader sources looked up by name, and supplies the two standard ones that each
 * new library starts with. The lit source passes world position and normal to a lighting function
 * and can add emission, while the unlit one outputs its base colour directly. Lookup is a linear
 * search that returns null for an unknown name.
 */
#include "platform/gfx/shader.h"

#include <algorithm>

namespace velmo::platform::gfx {

ShaderLibrary::ShaderLibrary() {
    Add(StandardLitSource());
    Add(StandardUnlitSource());
}

std::shared_ptr<const Shader> ShaderLibrary::Add(ShaderSource source) {
    auto made = std::make_shared<const Shader>(std::move(source));
    auto it = std::find_if(shaders.begin(), shaders.end(),
                           [&](const auto& s) { return s->Name() == made->Name(); });
    // A source with a name already present replaces the old entry in its slot, so names stay
    // unique. Whoever still holds the old shader keeps it alive through their own shared pointer.
    if (it != shaders.end())
        *it = made;
    else
        shaders.push_back(made);
    return made;
}

std::shared_ptr<const Shader> ShaderLibrary::Find(const std::string& name) const {
    for (const auto& s : shaders)
        if (s->Name() == name) return s;
    return nullptr;
}

ShaderSource StandardLitSource() {
    ShaderSource s;
    s.Name = ShaderLibrary::StandardLit;
    // The fragment text tests this name with #ifdef, so the spelling must match in both places.
    s.Keywords = {"_EMISSION"};
    // The world position is computed once and serves both the lighting and the projection.
    s.Vertex = R"(
out vec3 v_WorldPos;
out vec3 v_Normal;
out vec2 v_Uv;
void main() {
    vec4 world = velmo_Model * vec4(a_Position, 1.0);
    v_WorldPos = world.xyz;
    v_Normal = velmo_NormalMatrix * a_Normal;
    v_Uv = a_Uv;
    gl_Position = velmo_ViewProjection * world;
}
)";
    // The normal is normalised again because interpolation between vertices shortens it. Emission
    // is added after the lighting, so it shows in shadow too, and alpha comes straight from the
    // base colour.
    s.Fragment = R"(
in vec3 v_WorldPos;
in vec3 v_Normal;
in vec2 v_Uv;
uniform vec4 _BaseColor;
uniform float _Metallic;
uniform float _Smoothness;
uniform vec4 _EmissionColor;
void main() {
    vec3 color = VelmoLit(_BaseColor.rgb, _Metallic, _Smoothness, v_WorldPos, normalize(v_Normal));
#ifdef _EMISSION
    color += _EmissionColor.rgb;
#endif
    velmo_FragColor = vec4(color, _BaseColor.a);
}
)";
    return s;
}

ShaderSource StandardUnlitSource() {
    ShaderSource s;
    s.Name = ShaderLibrary::StandardUnlit;
    s.CastsShadows = false;
    // Position is the sole attribute read, so a mesh without normals or texture coordinates is
    // enough here.
    s.Vertex = R"(
void main() {
    gl_Position = velmo_ViewProjection * (velmo_Model * vec4(a_Position, 1.0));
}
)";
    s.Fragment = R"(
uniform vec4 _BaseColor;
void main() {
    velmo_FragColor = _BaseColor;
}
)";
    return s;
}

}  // namespace velmo::platform::gfx
