#pragma once
// The lights of a scene: one directional key light with soft shadows, an ambient probe of second-order
// spherical harmonics, a box-projected reflection from a cube map, and the global post-processing.

#include <array>
#include <memory>
#include <optional>

#include "platform/gfx/gfx_math.h"
#include "platform/gfx/node.h"

namespace velmo::platform::gfx {

class CubeMap;

// A directional light shining along its node's +z.
class DirectionalLight final : public NodeComponent {
public:
    Color LightColor{1, 1, 1, 1};
    float Intensity = 1;
    bool Shadows = true;
    // 0 = no shadow, 1 = full shadow.
    float ShadowStrength = 1;
    float ShadowBias = 0.002f;
    float ShadowNormalBias = 0.009f;
    // PCF filter taps per axis, each a hardware-filtered 2x2 comparison (1 = hard shadows).
    int SoftShadowTaps = 5;
    // When set, the world box that the shadow map covers (as much of it as the camera sees) whatever
    // the casters' own extent: a caster that flies or falls inside the box leaves the map's placement,
    // and so every other shadow, as it was. A caster outside the box casts no shadow.
    std::optional<Bounds> ShadowVolume;
    // Direction from the scene towards the light.
    Vec3 TowardsLight() const { return -GetNode().Forward(); }
};

// Second-order spherical harmonics of RGB radiance, nine terms per channel. Evaluate(n) gives the
// ambient light that a surface facing n receives (a uniform colour c evaluates to c everywhere).
struct SphericalHarmonicsL2 {
    std::array<Vec3, 9> Coefficients{};

    void Clear() { Coefficients.fill(Vec3{0}); }
    // A uniform ambient colour.
    void AddAmbientLight(Color color);
    // Light arriving from `direction` (towards the light), convolved with the cosine lobe.
    void AddDirectionalLight(Vec3 direction, Color color, float intensity);
    Vec3 Evaluate(Vec3 normal) const;
    // The nine basis functions at a unit direction.
    static std::array<float, 9> Basis(Vec3 n);
};

// A reflection that serves a given cube map, sampled with box projection inside BoxMin..BoxMax.
struct ReflectionSettings {
    std::shared_ptr<CubeMap> Cube;
    float Intensity = 1;
    bool BoxProjection = true;
    Vec3 ProbePosition{0};
    Vec3 BoxMin{-10};
    Vec3 BoxMax{10};
};

enum class ToneMapping { None, Neutral };

struct PostProcessSettings {
    ToneMapping Mode = ToneMapping::None;
    // In stops.
    float PostExposure = 0;
    // -100..100, 0 = unchanged.
    float Contrast = 0;
};

// Tone mapping as the renderer applies it, for tests and probes: linear HDR in, linear 0..1 out.
Vec3 ApplyPostProcess(const PostProcessSettings& settings, Vec3 hdr);

}  // namespace velmo::platform::gfx
