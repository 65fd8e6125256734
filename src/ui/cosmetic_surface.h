#pragma once
// A physically based surface description from which the 3D board view makes one material.

#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/ui_color.h"

namespace velmo {

// Which family of material the board view makes: a matte ceramic with grain, a plain lit material,
// or optical glass with an edge colour.
enum class CosmeticSurfaceShader : std::int32_t { Ceramic = 0, Lit = 1, Optical = 2 };

struct CosmeticSurface {
    // Colours are six hexadecimal digits RRGGBB; without an edge text the edge equals the base.
    CosmeticSurface(CosmeticSurfaceShader shader, std::string_view color,
                    std::optional<std::string_view> edge, float smoothness, float metallic, float reflectance,
                    float grain);

    // Metallic 0, edge = base.
    static CosmeticSurface Ceramic(std::string_view color, float smoothness, float reflectance, float grain);
    // Reflectance 0.35, grain 0, edge = base.
    static CosmeticSurface Lit(std::string_view color, float metallic, float smoothness);
    // Smoothness 0.95, metallic 0.3, reflectance 0.35, grain 0.
    static CosmeticSurface Optical(std::string_view color, std::string_view edge);

    CosmeticSurfaceShader Shader;
    UiColor Base;
    UiColor Edge;
    float Smoothness;
    float Metallic;
    float Reflectance;
    float Grain;
};

}  // namespace velmo
