/*
 * Builds surface descriptions from colour texts and numbers. The three factories fix the values
 * that their kind does not vary and hand everything to the one constructor, which converts the
 * texts.
 */
#include "ui/cosmetic_surface.h"

#include "ui/theme_catalog.h"

namespace velmo {

// Edge may copy Base, so Base must stay declared before Edge in the struct: members are
// initialised in declaration order, not in the order of this list.
CosmeticSurface::CosmeticSurface(CosmeticSurfaceShader shader, std::string_view color,
                                 std::optional<std::string_view> edge, float smoothness, float metallic,
                                 float reflectance, float grain)
    : Shader(shader),
      Base(ThemeCatalog::Hex(color)),
      Edge(edge ? ThemeCatalog::Hex(*edge) : Base),
      Smoothness(smoothness),
      Metallic(metallic),
      Reflectance(reflectance),
      Grain(grain) {}

CosmeticSurface CosmeticSurface::Ceramic(std::string_view color, float smoothness, float reflectance,
                                         float grain) {
    return {CosmeticSurfaceShader::Ceramic, color, std::nullopt, smoothness, 0, reflectance, grain};
}

CosmeticSurface CosmeticSurface::Lit(std::string_view color, float metallic, float smoothness) {
    // The constructor takes smoothness before metallic, the reverse of this function's parameters.
    return {CosmeticSurfaceShader::Lit, color, std::nullopt, smoothness, metallic, 0.35f, 0};
}

CosmeticSurface CosmeticSurface::Optical(std::string_view color, std::string_view edge) {
    return {CosmeticSurfaceShader::Optical, color, edge, 0.95f, 0.3f, 0.35f, 0};
}

}  // namespace velmo
