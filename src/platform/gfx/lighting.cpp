#include "platform/gfx/lighting.h"

#include <algorithm>
#include <cmath>

namespace velmo::platform::gfx {

namespace {
constexpr float Pi = 3.14159265358979f;
// The clamped-cosine convolution per band: irradiance = sum of band factor * radiance coefficient.
constexpr float Band[3] = {Pi, 2 * Pi / 3, Pi / 4};
constexpr int BandOf[9] = {0, 1, 1, 1, 2, 2, 2, 2, 2};
}  // namespace

std::array<float, 9> SphericalHarmonicsL2::Basis(Vec3 n) {
    return {0.282095f,
            0.488603f * n.y,
            0.488603f * n.z,
            0.488603f * n.x,
            1.092548f * n.x * n.y,
            1.092548f * n.y * n.z,
            0.315392f * (3 * n.z * n.z - 1),
            1.092548f * n.x * n.z,
            0.546274f * (n.x * n.x - n.y * n.y)};
}

void SphericalHarmonicsL2::AddAmbientLight(Color color) {
    Coefficients[0] += Vec3(color) / 0.282095f;
}

void SphericalHarmonicsL2::AddDirectionalLight(Vec3 direction, Color color, float intensity) {
    Vec3 d = NormalizedOrZero(direction);
    if (d == Vec3{0}) return;
    auto basis = Basis(d);
    // A delta of radiance from d convolved with the cosine lobe: a surface facing the light receives about
    // colour x intensity, like a directional light (the band-limited lobe overshoots by a few per cent).
    for (int i = 0; i < 9; ++i) Coefficients[i] += Vec3(color) * intensity * basis[i] * Band[BandOf[i]];
}

Vec3 SphericalHarmonicsL2::Evaluate(Vec3 normal) const {
    auto basis = Basis(NormalizedOrZero(normal));
    Vec3 sum{0};
    for (int i = 0; i < 9; ++i) sum += Coefficients[i] * basis[i];
    return sum;
}

namespace {
float LinearToLogC(float x) {
    return x > 0.011361f ? 0.244161f * std::log10(5.555556f * x + 0.047996f) + 0.386036f
                         : 5.301883f * x + 0.092819f;
}
float LogCToLinear(float x) {
    return x > 5.301883f * 0.011361f + 0.092819f
               ? (std::pow(10.0f, (x - 0.386036f) / 0.244161f) - 0.047996f) / 5.555556f
               : (x - 0.092819f) / 5.301883f;
}
// A filmic curve with a gentle toe and shoulder that keeps hues (applied per channel).
float FilmicCurve(float x) {
    constexpr float a = 0.2f, b = 0.29f, c = 0.24f, d = 0.272f, e = 0.02f, f = 0.3f;
    return (x * (a * x + c * b) + d * e) / (x * (a * x + b) + d * f) - e / f;
}
float Neutral(float x) {
    const float whiteScale = 1.0f / FilmicCurve(5.3f);
    return FilmicCurve(x * whiteScale) * whiteScale;
}
}  // namespace

Vec3 ApplyPostProcess(const PostProcessSettings& settings, Vec3 hdr) {
    Vec3 c = glm::max(hdr, Vec3{0}) * std::exp2(settings.PostExposure);
    if (settings.Contrast != 0) {
        float k = 1 + settings.Contrast / 100.0f;
        for (int i = 0; i < 3; ++i)
            c[i] = std::max(0.0f, LogCToLinear((LinearToLogC(c[i]) - 0.4135884f) * k + 0.4135884f));
    }
    if (settings.Mode == ToneMapping::Neutral)
        for (int i = 0; i < 3; ++i) c[i] = Neutral(c[i]);
    return glm::clamp(c, Vec3{0}, Vec3{1});
}

}  // namespace velmo::platform::gfx
