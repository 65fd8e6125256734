// The studio: painted environments, the ambient probe, key directions per preset and the global values.
#include "board/studio_lighting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/texture.h"

namespace velmo {
namespace {

using namespace platform::gfx;

class StudioLightingTest : public ::testing::Test {
protected:
    void SetUp() override {
        camera = &scene.Root().CreateChild("Camera").AddComponent<Camera>();
        studio = std::make_unique<StudioLighting>(scene, owner);
        studio->Initialize(*camera);
    }
    Vec4 KeyDirection() const { return scene.GetGlobalVector("_VelmoKeyDirection"); }

    Scene scene;
    Node& owner = scene.Root().CreateChild("Owner");
    Camera* camera = nullptr;
    std::unique_ptr<StudioLighting> studio;
};

void ExpectNear(Vec4 actual, Vec4 expected, float tolerance) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << i;
}

TEST_F(StudioLightingTest, InitializeBuildsTheStudioInTheSolsticePreset) {
    EXPECT_EQ(studio->ActiveSkin(), StudioLighting::SolsticeSkin);
    EXPECT_TRUE(camera->PostProcessing);
    EXPECT_EQ(scene.PostProcess.Mode, ToneMapping::Neutral);
    EXPECT_EQ(scene.PostProcess.Contrast, 4);
    ASSERT_NE(owner.FindChild("Architectural sunlight"), nullptr);
    EXPECT_EQ(owner.FindChild("Studio environment reflections")->LocalPosition(), Vec3(0, 1, 0));
    EXPECT_EQ(scene.Reflection.Cube, studio->CeramicEnvironment());
    EXPECT_EQ(scene.GetGlobalTexture("_VelmoStudio"), studio->CeramicEnvironment());
    EXPECT_FLOAT_EQ(scene.Reflection.Intensity, 0.32f);
    EXPECT_EQ(scene.GetGlobalVector("_VelmoStudioPosition"), Vec4(0, 1, 0, 1));
    EXPECT_EQ(scene.GetGlobalVector("_VelmoStudioBoxMin"), Vec4(-15, -8, -14, 0));
    EXPECT_EQ(scene.GetGlobalVector("_VelmoStudioBoxMax"), Vec4(15, 16, 14, 0));
    EXPECT_EQ(studio->Key()->ShadowBias, 0.002f);
    EXPECT_EQ(studio->Key()->ShadowNormalBias, 0.009f);
}

TEST_F(StudioLightingTest, OnlyTheEnvironmentOfTheLookInUseIsPainted) {
    // A start on Solstice paints the shared studio only; the Prism studio comes with the first Prism
    // look and is then kept, so switching back and forth paints nothing again.
    ASSERT_NE(studio->CeramicEnvironment(), nullptr);
    EXPECT_EQ(studio->RubyEnvironment(), nullptr);
    const auto ceramic = studio->CeramicEnvironment();
    studio->SetTheme(StudioLighting::PrismSkin);
    ASSERT_NE(studio->RubyEnvironment(), nullptr);
    EXPECT_EQ(studio->RubyEnvironment()->Name, "PRISM HDR studio");
    const auto ruby = studio->RubyEnvironment();
    studio->SetTheme(StudioLighting::SolsticeSkin);
    studio->SetTheme(StudioLighting::PrismSkin);
    EXPECT_EQ(studio->RubyEnvironment(), ruby);
    EXPECT_EQ(studio->CeramicEnvironment(), ceramic);
}

TEST_F(StudioLightingTest, AnEnvironmentNoFrameShowedIsLetGo) {
    // A step is a preset put on, then (or not) a frame that shows it.
    struct Step {
        BoardSkin skin;
        bool frame;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        bool ruby, ceramic;  // still held at the end
    };
    const BoardSkin prism = StudioLighting::PrismSkin, solstice = StudioLighting::SolsticeSkin;
    const Case cases[] = {
        {"a starting Prism look replaced at once", {{prism, false}, {solstice, true}}, false, true},
        {"Prism shown first", {{prism, true}}, true, false},
        {"both shown, back and forth", {{solstice, true}, {prism, true}, {solstice, true}}, true, true},
        {"Prism shown, then a Solstice look never shown",
         {{prism, true}, {solstice, false}, {prism, true}},
         true,
         false},
        {"no frame yet", {{prism, false}, {solstice, false}, {prism, false}}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene fresh;
        auto& cam = fresh.Root().CreateChild("Camera").AddComponent<Camera>();
        StudioLighting lighting(fresh, fresh.Root().CreateChild("Owner"));
        lighting.Initialize(cam);
        const auto ceramic = lighting.CeramicEnvironment();
        for (const Step& step : c.steps) {
            lighting.SetTheme(step.skin);
            if (step.frame) lighting.FrameStarting();
            // Whatever is let go, the scene draws with the current preset's environment.
            const auto& inUse =
                step.skin == prism ? lighting.RubyEnvironment() : lighting.CeramicEnvironment();
            ASSERT_NE(inUse, nullptr);
            EXPECT_EQ(fresh.Reflection.Cube, inUse);
            EXPECT_EQ(fresh.GetGlobalTexture("_VelmoStudio"), inUse);
        }
        EXPECT_EQ(lighting.RubyEnvironment() != nullptr, c.ruby);
        EXPECT_EQ(lighting.CeramicEnvironment() != nullptr, c.ceramic);
        // An environment kept from the start is the one painted then, not a second painting.
        if (c.ceramic && c.steps.back().skin == solstice) {
            EXPECT_EQ(lighting.CeramicEnvironment(), ceramic);
        }
    }
}

TEST_F(StudioLightingTest, KeyDirectionPerPresetAndVariant) {
    struct Case {
        int skin;
        bool gameplay;
        Vec4 direction;
        float intensity, shadow;
    };
    const Case cases[] = {
        {1, false, {-0.5572f, 0.6157f, 0.5572f, 0}, 1.15f, 1},
        {1, true, {-0.4353f, 0.788f, 0.4353f, 0}, 0.98f, 0.72f},
        {0, false, {0.5417f, 0.6428f, 0.5417f, 0}, 1.1f, 1},
        {0, true, {0.4545f, 0.766f, 0.4545f, 0}, 1, 0.72f},
    };
    for (const auto& c : cases) {
        studio->SetGameplayMode(c.gameplay);
        studio->SetTheme(static_cast<BoardSkin>(c.skin));
        ExpectNear(KeyDirection(), c.direction, 2e-4f);
        EXPECT_FLOAT_EQ(studio->Key()->Intensity, c.intensity);
        EXPECT_FLOAT_EQ(studio->Key()->ShadowStrength, c.shadow);
    }
}

TEST_F(StudioLightingTest, EveryNonPrismSkinLightsAlikeAndGameplayToggleIsIdempotent) {
    studio->SetTheme(static_cast<BoardSkin>(1));
    auto reference = scene.AmbientProbe.Coefficients;
    Vec4 key = KeyDirection();
    for (int skin : {2, 3, 4}) {
        studio->SetTheme(static_cast<BoardSkin>(skin));
        EXPECT_EQ(scene.AmbientProbe.Coefficients, reference);
        EXPECT_EQ(KeyDirection(), key);
        EXPECT_EQ(scene.Reflection.Cube, studio->CeramicEnvironment());
    }
    studio->SetTheme(StudioLighting::PrismSkin);
    EXPECT_NE(scene.AmbientProbe.Coefficients, reference);
    EXPECT_EQ(scene.Reflection.Cube, studio->RubyEnvironment());
    EXPECT_FLOAT_EQ(scene.Reflection.Intensity, 1);
    Vec4 before = KeyDirection();
    studio->SetGameplayMode(false);  // unchanged: nothing
    EXPECT_EQ(KeyDirection(), before);
    EXPECT_EQ(studio->ActiveSkin(), StudioLighting::PrismSkin);
}

TEST_F(StudioLightingTest, AmbientProbeSumsUniformAndUpwardTerms) {
    studio->SetTheme(static_cast<BoardSkin>(1));
    // Facing down sees only the uniform term; facing up adds the term from straight up.
    Vec3 down = scene.AmbientProbe.Evaluate({0, -1, 0});
    Vec3 up = scene.AmbientProbe.Evaluate({0, 1, 0});
    EXPECT_NEAR(down.r, 0.31f, 0.01f);
    EXPECT_NEAR(down.g, 0.285f, 0.01f);
    EXPECT_NEAR(up.r, 0.31f + 0.05f, 0.01f);
    EXPECT_NEAR(up.b, 0.255f + 0.06f, 0.01f);
    Vec3 side = scene.AmbientProbe.Evaluate({1, 0, 0});
    EXPECT_GT(side.r, down.r - 1e-3f);
    EXPECT_LT(side.r, up.r);
}

TEST(StudioEnvironment, PaintedTexelsSourcesAndMips) {
    auto solstice = StudioLighting::BuildEnvironment(false);
    auto prism = StudioLighting::BuildEnvironment(true);
    EXPECT_EQ(solstice->Name, "SOLSTICE HDR studio");
    EXPECT_EQ(prism->Name, "PRISM HDR studio");
    EXPECT_EQ(solstice->Size(), 128);
    EXPECT_EQ(solstice->MipCount(), 8);
    // Face centres: +y straight up (elevation 1), -y straight down (0), away from the window.
    Color top = solstice->GetPixel(CubeFace::PositiveY, 64, 64);
    Color bottom = solstice->GetPixel(CubeFace::NegativeY, 64, 64);
    EXPECT_NEAR(bottom.r, 0.04f + 0.19f * 0.0f, 0.01f);
    EXPECT_NEAR(bottom.a, 1, 1e-6f);
    EXPECT_NEAR(top.r, 0.04f + 0.19f, 0.01f);
    EXPECT_NEAR(top.b, 0.018f + 0.262f, 0.01f);
    // The window of the shared studio is bright: intensity 0.75 at its centre.
    Vec3 window = glm::normalize(Vec3{-0.54838467f, 0.6480909f, 0.52844334f});
    Color lit = solstice->Sample(window);
    EXPECT_GT(lit.a, 1.7f);
    EXPECT_GT(lit.r, 0.75f);
    // The Prism room is darker away from its panels.
    EXPECT_LT(prism->GetPixel(CubeFace::NegativeY, 0, 0).r, bottom.r);
    // The last level averages the whole face.
    EXPECT_GT(solstice->GetPixel(CubeFace::PositiveY, 0, 0, 7).r, 0.2f);
    // Every texel of every face is painted (alpha starts at 1 and only grows), whichever thread
    // painted its face, and carries the elevation ramp of its own direction.
    for (const auto& cube : {solstice, prism})
        for (int f = 0; f < 6; ++f)
            for (int y = 0; y < 128; y += 9)
                for (int x = 0; x < 128; x += 7) {
                    const Color c = cube->GetPixel(static_cast<CubeFace>(f), x, y);
                    ASSERT_GE(c.a, 1.0f) << cube->Name << " face " << f << " " << x << "," << y;
                    const float d = std::clamp(CubeMap::TexelDirection(static_cast<CubeFace>(f), x, y, 128).y * 0.5f + 0.5f, 0.0f, 1.0f);
                    ASSERT_GE(c.r + 1e-6f, cube == prism ? 0.018f + 0.092f * d : 0.04f + 0.19f * d);
                }
}

// The painter works each panel's axes out once for all its texels: every texel of level 0 is the
// same to the bit as the texel painted source by source with the panel shapes on their own.
TEST(StudioEnvironment, TexelsAreThePanelShapesSummedToTheBit) {
    for (bool ruby : {false, true}) {
        auto cube = StudioLighting::BuildEnvironment(ruby);
        const int size = cube->Size();
        ASSERT_FALSE(StudioLighting::EnvironmentSources(ruby).empty());
        int differing = 0;
        for (int f = 0; f < 6; ++f) {
            const auto face = static_cast<CubeFace>(f);
            const auto& texels = cube->FaceData(face, 0);
            ASSERT_EQ(texels.size(), static_cast<std::size_t>(size * size * 4));
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) {
                    const Vec3 direction = CubeMap::TexelDirection(face, x, y, size);
                    const float d = std::clamp(direction.y * 0.5f + 0.5f, 0.0f, 1.0f);
                    Vec3 rgb = ruby ? Vec3{0.018f + 0.092f * d, 0.003f + 0.062f * d, 0.009f + 0.071f * d}
                                    : Vec3{0.04f + 0.19f * d, 0.027f + 0.213f * d, 0.018f + 0.262f * d};
                    float alpha = 1;
                    for (const auto& s : StudioLighting::EnvironmentSources(ruby)) {
                        const float b =
                            s.Softbox ? StudioLighting::Softbox(direction, s.Centre, s.Width, s.Height)
                                      : StudioLighting::FloorBounce(direction, s.Centre, s.Width, s.Height);
                        rgb += s.Colour * (s.Intensity * b);
                        alpha += s.Intensity * b;
                    }
                    const Color expected(rgb, alpha);
                    const float want[4] = {expected.r, expected.g, expected.b, expected.a};
                    const float* got = &texels[static_cast<std::size_t>((y * size + x) * 4)];
                    if (std::memcmp(want, got, sizeof want) != 0 && ++differing <= 3)
                        ADD_FAILURE() << cube->Name << " face " << f << " texel " << x << "," << y << ": "
                                      << got[0] << " " << got[1] << " " << got[2] << " " << got[3] << " for "
                                      << want[0] << " " << want[1] << " " << want[2] << " " << want[3];
                }
        }
        EXPECT_EQ(differing, 0) << cube->Name;
    }
}

TEST(StudioSources, SoftboxAndFloorBounceShapes) {
    Vec3 centre = glm::normalize(Vec3{0.3f, 0.6f, 0.5f});
    EXPECT_FLOAT_EQ(StudioLighting::Softbox(centre, centre, 0.3f, 0.4f), 1);
    EXPECT_EQ(StudioLighting::Softbox(-centre, centre, 0.3f, 0.4f), 0);
    EXPECT_FLOAT_EQ(StudioLighting::FloorBounce(centre, centre, 0.2f, 0.1f), 1);
    EXPECT_EQ(StudioLighting::FloorBounce(-centre, centre, 0.2f, 0.1f), 0);
    // Just off the panel's edge nothing arrives; a soft bounce still glows there.
    Vec3 r = glm::normalize(glm::cross(centre, Vec3{0, 1, 0}));
    Vec3 outside = glm::normalize(centre + r * 0.31f);
    EXPECT_EQ(StudioLighting::Softbox(outside, centre, 0.3f, 0.4f), 0);
    EXPECT_GT(StudioLighting::FloorBounce(outside, centre, 0.3f, 0.4f), 0.3f);
    // A centre straight up has no horizontal axis: the panel collapses onto its centre line.
    EXPECT_FLOAT_EQ(StudioLighting::Softbox({0, 1, 0}, {0, 1, 0}, 0.1f, 0.1f), 1);
}

}  // namespace
}  // namespace velmo
