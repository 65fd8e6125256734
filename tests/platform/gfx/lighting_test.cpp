// Cube-map texels and mips, the ambient harmonics and the tone curve, on the CPU.
#include "platform/gfx/lighting.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "common/errors.h"
#include "platform/gfx/half_float.h"
#include "platform/gfx/texture.h"

namespace velmo::platform::gfx {
namespace {

float FloatFromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The cube's texels go to the GL as half floats: the short conversion gives glm's bits for every
// sign, every exponent and every half significand, with the discarded bits just below, at and just
// above the rounding point (where the carry runs into the exponent and, at the top, to infinity).
TEST(HalfFloat, BitsMatchGlmAcrossEveryExponentAndRoundingPoint) {
    const std::uint32_t lowBits[] = {0, 1, 0x0fff, 0x1000, 0x1001, 0x1fff};
    std::vector<float> values;
    for (std::uint32_t sign = 0; sign < 2; ++sign)
        for (std::uint32_t exponent = 0; exponent < 256; ++exponent)
            for (std::uint32_t top = 0; top < 1024; ++top)
                for (std::uint32_t low : lowBits)
                    values.push_back(FloatFromBits(sign << 31 | exponent << 23 | top << 13 | low));
    std::vector<std::uint16_t> converted(values.size());
    ToHalfBits(values.data(), converted.data(), values.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::uint16_t expected = glm::packHalf1x16(values[i]);
        if (converted[i] != expected || HalfBits(values[i]) != expected) {
            std::uint32_t bits;
            std::memcpy(&bits, &values[i], sizeof bits);
            if (++wrong <= 5)
                ADD_FAILURE() << std::hex << "float 0x" << bits << ": 0x" << converted[i] << " for glm's 0x"
                              << expected;
        }
    }
    EXPECT_EQ(wrong, 0u);
    // The edges by value: the largest half, the first float that rounds past it, the smallest normal.
    EXPECT_EQ(HalfBits(65504.0f), 0x7bffu);
    EXPECT_EQ(HalfBits(65520.0f), 0x7c00u);
    EXPECT_EQ(HalfBits(-65520.0f), 0xfc00u);
    EXPECT_EQ(HalfBits(std::numeric_limits<float>::infinity()), 0x7c00u);
    EXPECT_EQ(HalfBits(6.1035156e-05f), 0x0400u);
    EXPECT_EQ(HalfBits(1.0f), 0x3c00u);
}

TEST(CubeMap, TexelDirectionsAndSamplesAgreeOnEveryFace) {
    EXPECT_THROW(CubeMap(12, false), velmo::ArgumentOutOfRangeError);
    const Vec3 centres[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    CubeMap cube(8, true);
    EXPECT_EQ(cube.MipCount(), 4);
    for (int f = 0; f < 6; ++f) {
        auto face = static_cast<CubeFace>(f);
        // The four texels around a face's centre lean towards its axis.
        EXPECT_GT(glm::dot(CubeMap::TexelDirection(face, 4, 4, 8), centres[f]), 0.95f);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) cube.SetPixel(face, x, y, {float(f), float(x), float(y), 1});
    }
    for (int f = 0; f < 6; ++f)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                Color c = cube.Sample(CubeMap::TexelDirection(static_cast<CubeFace>(f), x, y, 8));
                EXPECT_EQ(c, Color(float(f), float(x), float(y), 1)) << f << " " << x << " " << y;
            }
    // Row 0 of the +x face is its top: its direction points up.
    EXPECT_GT(CubeMap::TexelDirection(CubeFace::PositiveX, 4, 0, 8).y, 0.5f);
    std::uint64_t before = cube.Version();
    cube.Apply(true);
    EXPECT_GT(cube.Version(), before);
    // Level 1 averages 2x2 blocks; the last level is the face's mean.
    EXPECT_EQ(cube.GetPixel(CubeFace::NegativeY, 0, 0, 1), Color(3, 0.5f, 0.5f, 1));
    EXPECT_EQ(cube.GetPixel(CubeFace::PositiveZ, 0, 0, 3), Color(4, 3.5f, 3.5f, 1));
}

TEST(SphericalHarmonics, UniformAndDirectionalTerms) {
    SphericalHarmonicsL2 sh;
    sh.Clear();
    sh.AddAmbientLight({0.3f, 0.2f, 0.1f, 1});
    for (Vec3 n : {Vec3{1, 0, 0}, Vec3{0, -1, 0}, glm::normalize(Vec3{1, 2, -3})}) {
        Vec3 v = sh.Evaluate(n);
        EXPECT_NEAR(v.r, 0.3f, 1e-5f);
        EXPECT_NEAR(v.b, 0.1f, 1e-5f);
    }
    SphericalHarmonicsL2 key;
    key.Clear();
    key.AddDirectionalLight({0, 0, 1}, {1, 1, 1, 1}, 2);
    // Facing the light receives about the light; facing away nearly nothing; sideways about a third
    // of the band-limited lobe.
    EXPECT_NEAR(key.Evaluate({0, 0, 1}).r, 2, 0.15f);
    EXPECT_NEAR(key.Evaluate({0, 0, -1}).r, 0, 0.15f);
    EXPECT_GT(key.Evaluate({0, 0, 1}).r, key.Evaluate({1, 0, 0}).r);
    EXPECT_GT(key.Evaluate({1, 0, 0}).r, key.Evaluate({0, 0, -1}).r);
}

TEST(PostProcess, NeutralCurveAndContrast) {
    PostProcessSettings none;
    EXPECT_EQ(ApplyPostProcess(none, {0.25f, 2, -1}), Vec3(0.25f, 1, 0));
    PostProcessSettings neutral{.Mode = ToneMapping::Neutral, .PostExposure = 0, .Contrast = 0};
    EXPECT_NEAR(ApplyPostProcess(neutral, Vec3{0}).r, 0, 1e-4f);
    // Monotonic, compressing highlights, white at 5.3.
    float previous = -1;
    for (float x : {0.05f, 0.18f, 0.5f, 1.0f, 2.0f, 5.3f}) {
        float y = ApplyPostProcess(neutral, Vec3{x}).r;
        EXPECT_GT(y, previous);
        previous = y;
    }
    EXPECT_LT(ApplyPostProcess(neutral, Vec3{1}).r, 1);
    EXPECT_NEAR(ApplyPostProcess(neutral, Vec3{5.3f}).r, 1, 1e-3f);
    // Contrast spreads values away from middle grey.
    PostProcessSettings contrast{.Mode = ToneMapping::None, .PostExposure = 0, .Contrast = 40};
    EXPECT_GT(ApplyPostProcess(contrast, Vec3{0.6f}).r, 0.6f);
    EXPECT_LT(ApplyPostProcess(contrast, Vec3{0.05f}).r, 0.05f);
    PostProcessSettings exposure{.Mode = ToneMapping::None, .PostExposure = 1, .Contrast = 0};
    EXPECT_NEAR(ApplyPostProcess(exposure, Vec3{0.2f}).r, 0.4f, 1e-5f);
}

}  // namespace
}  // namespace velmo::platform::gfx
