/*
 * Builds material specs as lists of named values. The setters replace a property that is already
 * there, so a factory can write defaults and its caller can override them afterwards. Art() picks
 * a factory from the surface's shader; Ceramic() and Optical() fall back to Lit() when their own
 * shader is missing, and Lit() throws when it has nothing to fall back on.
 */
#include "board/board_material_spec.h"

#include <algorithm>

#include "common/errors.h"

namespace velmo {

namespace {

// Replaces in place, so a name occurs once and keeps the position of its first setting. The search
// is linear over the list.
void Put(std::vector<std::pair<std::string, glm::vec4>>& list, std::string_view property, glm::vec4 value) {
    for (auto& [name, v] : list) {
        if (name == property) {
            v = value;
            return;
        }
    }
    list.emplace_back(std::string(property), value);
}

std::optional<glm::vec4> Get(const std::vector<std::pair<std::string, glm::vec4>>& list,
                             std::string_view property) {
    for (const auto& [name, v] : list)
        if (name == property) return v;
    return std::nullopt;
}

}  // namespace

void BoardMaterialSpec::SetColor(std::string_view property, glm::vec4 value) {
    Put(Colors, property, value);
}

void BoardMaterialSpec::SetVector(std::string_view property, glm::vec4 value) {
    Put(Vectors, property, value);
}

void BoardMaterialSpec::Set(std::string_view property, float value) {
    for (auto& [name, v] : Floats) {
        if (name == property) {
            v = value;
            return;
        }
    }
    Floats.emplace_back(std::string(property), value);
}

// Enabling a keyword twice leaves a single entry.
void BoardMaterialSpec::EnableKeyword(std::string_view keyword) {
    if (!HasKeyword(keyword)) Keywords.emplace_back(keyword);
}

std::optional<glm::vec4> BoardMaterialSpec::Color(std::string_view property) const {
    return Get(Colors, property);
}

std::optional<glm::vec4> BoardMaterialSpec::Vector(std::string_view property) const {
    return Get(Vectors, property);
}

std::optional<float> BoardMaterialSpec::Float(std::string_view property) const {
    for (const auto& [name, v] : Floats)
        if (name == property) return v;
    return std::nullopt;
}

bool BoardMaterialSpec::HasKeyword(std::string_view keyword) const {
    return std::find(Keywords.begin(), Keywords.end(), keyword) != Keywords.end();
}

namespace board_materials {
namespace {

// Common start of the factories: a spec with its name, shader and "_BaseColor", to which they add
// their own properties.
BoardMaterialSpec Named(std::string_view name, std::string_view shader, glm::vec4 color) {
    BoardMaterialSpec spec;
    spec.Name = name;
    spec.Shader = shader;
    spec.SetColor("_BaseColor", color);
    return spec;
}

}  // namespace

BoardMaterialSpec Ceramic(std::string_view name, glm::vec4 color, float smoothness, float reflectance,
                          float grain, const BoardShaderSupport& shaders) {
    // The fallback keeps colour and smoothness but drops reflectance and grain.
    if (!shaders.Ceramic) return Lit(name, color, 0, smoothness, 0, shaders);
    BoardMaterialSpec spec = Named(name, MatteCeramicShader, color);
    spec.Set("_Smoothness", smoothness);
    spec.Set("_Grain", grain);
    spec.Set("_Reflectance", reflectance);
    spec.Set("_GrainScale", 108.0f);
    spec.Set("_BumpStrength", 0.38f);
    // Only the stage carries the studio sweep; every other ceramic says so, since a program keeps the
    // last value it was given for a property a material leaves out.
    spec.Set("_StudioStage", 0.0f);
    spec.SetColor("_StageGlow", glm::vec4(0));
    return spec;
}

BoardMaterialSpec Lit(std::string_view name, glm::vec4 color, float metallic, float smoothness,
                      float emission, const BoardShaderSupport& shaders) {
    // Also reached through the fallbacks, so a missing ceramic or glass shader makes the lit one
    // necessary. While the custom shaders exist, its absence shows only when a lit material is
    // asked for.
    if (!shaders.Lit) throw InvalidOperationError("The standard lit shader is missing.");
    BoardMaterialSpec spec = Named(name, StandardLitShader, color);
    spec.Set("_Metallic", metallic);
    spec.Set("_Smoothness", smoothness);
    // At zero or below, both the keyword and "_EmissionColor" are left out. The product covers all
    // four components: with emission 0.4, a channel of 0.5 becomes 0.2, and alpha is scaled too.
    if (emission > 0) {
        spec.EnableKeyword("_EMISSION");
        spec.SetColor("_EmissionColor", color * emission);
    }
    return spec;
}

BoardMaterialSpec Optical(std::string_view name, glm::vec4 color, glm::vec4 edge, bool checker,
                          const BoardShaderSupport& shaders) {
    // The fallback has no use for the edge colour or the checker flag, so a checker and a frame of
    // the same colour get the same properties.
    if (!shaders.Optical) return Lit(name, color, 0.3f, 0.93f, 0, shaders);
    BoardMaterialSpec spec = Named(name, OpticalGlassShader, color);
    spec.SetColor("_EdgeColor", edge);
    spec.Set("_Smoothness", 0.95f);
    // The solids the glass refracts through: a checker (radius, height) or the frame (half extents,
    // height, corner radius) with its opening.
    spec.SetVector("_VolumeBounds",
                   checker ? glm::vec4(0.423f, 0.228f, 0.423f, 0) : glm::vec4(7.35f, 1.25f, 4.9f, 0.64f));
    spec.SetVector("_InnerBounds", checker ? glm::vec4(0) : glm::vec4(6.34f, 4.59f, 0.2f, 0));
    // "_Shape" and the keyword chosen below state the same solid in two ways, so they must change
    // together.
    spec.Set("_Shape", checker ? 1.0f : 0.0f);
    spec.EnableKeyword(checker ? CheckerSolidKeyword : FrameSolidKeyword);
    spec.Set("_Density", checker ? 1.8f : 1.25f);
    spec.Set("_IOR", 1.49f);
    spec.Set("_Roughness", 0.08f);
    return spec;
}

// Takes no shader support: the unlit shader is named without a check, and there is no fallback
// here.
BoardMaterialSpec UnlitPlayed(std::string_view name, glm::vec4 color) {
    return Named(name, StandardUnlitShader, color);
}

BoardMaterialSpec Art(std::string_view name, const CosmeticSurface& surface, bool checker,
                      const BoardShaderSupport& shaders) {
    // `checker` matters only to the optical case. Ceramic leaves the switch for the final return,
    // which also takes any value not listed, so a new surface shader would be drawn as ceramic
    // until it gets its own case.
    switch (surface.Shader) {
        case CosmeticSurfaceShader::Lit:
            return Lit(name, surface.Base, surface.Metallic, surface.Smoothness, 0, shaders);
        case CosmeticSurfaceShader::Optical:
            return Optical(name, surface.Base, surface.Edge, checker, shaders);
        case CosmeticSurfaceShader::Ceramic:
            break;
    }
    return Ceramic(name, surface.Base, surface.Smoothness, surface.Reflectance, surface.Grain, shaders);
}

}  // namespace board_materials
}  // namespace velmo
