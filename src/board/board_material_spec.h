#pragma once
// What one board material is made of, before the renderer makes it: its name, shader, named colour,
// vector and float properties and keywords. The board view builds every material of a look as a spec
// first (so a look's whole material table can be checked without a GPU) and then realises the specs.

#include <glm/vec4.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/cosmetic_surface.h"

namespace velmo {

// Shader names of the board's materials.
inline constexpr std::string_view MatteCeramicShader = "Velmo/Matte Ceramic";
inline constexpr std::string_view OpticalGlassShader = "Velmo/Optical Glass";
// The glass's keywords: the solid it is, a checker or the frame (without either, its "_Shape" says).
inline constexpr std::string_view CheckerSolidKeyword = "_CHECKER_SOLID";
inline constexpr std::string_view FrameSolidKeyword = "_FRAME_SOLID";
// A ceramic on the stage's flat top, whose slow light the renderer may draw once (Economy).
inline constexpr std::string_view StageTopKeyword = "_STAGE_TOP";
inline constexpr std::string_view ProjectedCausticShader = "Velmo/Projected Caustic";
inline constexpr std::string_view StandardLitShader = "Velmo/Lit";
inline constexpr std::string_view StandardUnlitShader = "Velmo/Unlit";

// Which shaders the renderer can find. A missing custom shader falls back to the standard lit one;
// a missing standard lit shader is fatal.
struct BoardShaderSupport {
    bool Ceramic = true;
    bool Optical = true;
    bool Caustic = true;
    bool Lit = true;
};

struct BoardMaterialSpec {
    std::string Name;
    std::string Shader;
    bool Instanced = true;  // every board material is drawn with GPU instancing
    std::vector<std::pair<std::string, glm::vec4>> Colors;   // sRGB colours (the renderer linearises them)
    std::vector<std::pair<std::string, glm::vec4>> Vectors;  // plain vectors
    std::vector<std::pair<std::string, float>> Floats;
    std::vector<std::string> Keywords;

    // Sets (or replaces) a property.
    void SetColor(std::string_view property, glm::vec4 value);
    void SetVector(std::string_view property, glm::vec4 value);
    void Set(std::string_view property, float value);
    void EnableKeyword(std::string_view keyword);

    std::optional<glm::vec4> Color(std::string_view property) const;
    std::optional<glm::vec4> Vector(std::string_view property) const;
    std::optional<float> Float(std::string_view property) const;
    bool HasKeyword(std::string_view keyword) const;
};

// The board's material factories. Colours go on "_BaseColor".
namespace board_materials {

// Soft ceramic with grain; standard lit (metallic 0) without the ceramic shader.
BoardMaterialSpec Ceramic(std::string_view name, glm::vec4 color, float smoothness, float reflectance,
                          float grain, const BoardShaderSupport& shaders);
// The standard lit material; emission > 0 turns on "_EMISSION" with colour * emission. Raises
// InvalidOperationError when the renderer has no standard lit shader.
BoardMaterialSpec Lit(std::string_view name, glm::vec4 color, float metallic, float smoothness,
                      float emission, const BoardShaderSupport& shaders);
// Clear glass through the volume of a checker or of the board frame; standard lit (metallic 0.3,
// smoothness 0.93) without the glass shader.
BoardMaterialSpec Optical(std::string_view name, glm::vec4 color, glm::vec4 edge, bool checker,
                          const BoardShaderSupport& shaders);
// A flat unlit colour (played dice, keylines, move marks).
BoardMaterialSpec UnlitPlayed(std::string_view name, glm::vec4 color);
// The material of an art surface: lit, optical or ceramic by the surface's shader.
BoardMaterialSpec Art(std::string_view name, const CosmeticSurface& surface, bool checker,
                      const BoardShaderSupport& shaders);

}  // namespace board_materials
}  // namespace velmo
