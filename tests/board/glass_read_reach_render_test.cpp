// A glass plate that bends the scene behind it stays in the still picture while an opaque square
// slides up to it from the side; the frames drawn over the still picture blend the glass again only
// where it may read what changed, and must show what a whole frame shows. The plate's normals lean
// far to one side (a grazing look through it), so it reads the scene nearly as far from its pixels as
// its bend allows: a renderer that takes the glass's reach too short leaves the square's image out of
// the glass. Drawn at both levels through SDL's offscreen driver with the game's glass shader; a PNG of
// the last frame (both ways) stays in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "board/board_material_spec.h"
#include "board/board_shaders.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/shader.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"

namespace velmo {
namespace {

using namespace platform::gfx;
using Pixels = std::vector<std::uint8_t>;

constexpr int Width = 480;
constexpr int Height = 270;
// 60 pixels a world unit: the camera looks straight down over 8 x 4.5 units.
constexpr float HalfHeight = 2.25f;

// A flat rectangle at height y, front face up, every normal `normal`.
std::shared_ptr<Mesh> Plate(float x0, float x1, float z0, float z1, float y, Vec3 normal) {
    auto mesh = std::make_shared<Mesh>("Plate");
    mesh->SetPositions({{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
    mesh->SetIndices({0, 1, 2, 0, 2, 3});  // clockwise seen from above
    mesh->SetNormals(std::vector<Vec3>(4, glm::normalize(normal)));
    mesh->RecalculateBounds();
    return mesh;
}

class GlassReadReachRender : public ::testing::TestWithParam<RenderQuality> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "reach", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = MakeBoardShaderLibrary();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        shaders.reset();
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        scene = std::make_unique<Scene>(shaders);
        scene->AmbientProbe.AddAmbientLight({1, 1, 1, 1});
        auto& eye = scene->Root().CreateChild("Camera");
        eye.SetLocalPosition({0, 10, 0});
        eye.SetLocalRotation(LookRotation({0, -1, 0}, {0, 0, 1}));
        camera = &eye.AddComponent<Camera>();
        camera->Orthographic = true;
        camera->OrthographicSize = HalfHeight;
        camera->NearClip = 0.1f;
        camera->FarClip = 20;
        camera->BackgroundColor = {0, 0, 0, 1};
        camera->RequiresOpaqueTexture = true;

        Add(Plate(-5, 5, -3, 3, 0, {0, 1, 0}), Ceramic({0.9f, 0.9f, 0.9f, 1}));
        // The plate's solid is a slab 3 units deep under it, so every ray marches its whole reach.
        auto glass = std::make_shared<Material>(scene->FindShader(std::string(OpticalGlassShader)));
        glass->SetFloat("_IOR", 1.49f);
        glass->SetFloat("_Roughness", 0.08f);
        glass->SetFloat("_Shape", 0);
        glass->SetVector("_VolumeBounds", {10, 3, 10, 0.1f});
        glass->SetVector("_InnerBounds", {0, 0, 0, 0});
        glass->EnableKeyword(std::string(FrameSolidKeyword));
        // Seen from straight above, a normal 80 degrees off the view bends the look sideways by
        // about four fifths of the most any surface facing the viewer can.
        const float lean = glm::radians(80.0f);
        Add(Plate(-1, 1, -1, 1, 2.7f, {side * std::sin(lean), std::cos(lean), 0}), glass);
        square =
            &Add(Plate(-0.25f, 0.25f, -0.25f, 0.25f, 0.5f, {0, 1, 0}), Ceramic({0.02f, 0.02f, 0.02f, 1}));
    }
    void TearDown() override { scene.reset(); }

    std::shared_ptr<Material> Ceramic(Color color) {
        auto material = std::make_shared<Material>(scene->FindShader(std::string(MatteCeramicShader)));
        material->SetColor("_BaseColor", color);
        return material;
    }
    Node& Add(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material) {
        auto& node = scene->Root().CreateChild("Object");
        auto& renderer = node.AddComponent<MeshRenderer>(std::move(mesh));
        renderer.SharedMaterial = std::move(material);
        renderer.CastShadows = renderer.ReceiveShadows = false;
        return node;
    }
    std::unique_ptr<SceneRenderer> MakeRenderer(bool reuse) {
        auto renderer = std::make_unique<SceneRenderer>();
        renderer->SetQuality(GetParam());
        renderer->SetStillImageReuse(reuse);
        std::string error;
        EXPECT_TRUE(renderer->Initialize(*shaders, error)) << error;
        return renderer;
    }
    Pixels Draw(SceneRenderer& renderer) {
        renderer.Render(*scene, *camera, Width, Height);
        return platform::ReadFramebuffer(Width, Height);
    }

    // The side the plate's normals lean to: the glass then reads the scene on the other side.
    static constexpr float side = 1;
    static inline platform::DesktopWindow* window = nullptr;
    static inline std::shared_ptr<ShaderLibrary> shaders;
    std::unique_ptr<Scene> scene;
    Camera* camera = nullptr;
    Node* square = nullptr;
};

TEST_P(GlassReadReachRender, ASquareSlidingUpToGlassShowsInItAsInAWholeFrame) {
    auto reused = MakeRenderer(true);
    auto whole = MakeRenderer(false);
    // The glass covers x from -1 to 1 (screen columns 180 to 300); the square comes from the far
    // side of what it reads and stops short of it, so that the square itself never meets the glass.
    auto place = [&](float gap) { square->SetLocalPosition({-1 - 0.25f - gap, 0, 0}); };
    place(3);
    Draw(*reused);
    const Pixels before = Draw(*whole);
    int overStill = 0, worst = 0, glassChanged = 0;
    long long differing = 0, channels = 0;
    Pixels fast, slow;
    for (float gap = 1.5f; gap >= 0.05f; gap -= 0.05f) {
        SCOPED_TRACE(gap);
        place(gap);
        fast = Draw(*reused);
        const RenderStats& stats = reused->LastStats();
        overStill +=
            stats.StillImageUsed && !stats.StillImageBuilt && stats.ReblendedPixels < Width * Height / 4;
        slow = Draw(*whole);
        // Under the glass (its screen columns, inset by a pixel), what the whole frame shows.
        bool changed = false;
        for (int y = Height / 2 - 50; y < Height / 2 + 50; ++y)
            for (int x = 182; x < 298; ++x)
                for (int c = 0; c < 3; ++c) {
                    const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4 + c;
                    changed = changed || std::abs(slow[i] - before[i]) > 8;
                }
        glassChanged += changed;
        for (std::size_t i = 0; i < fast.size(); ++i) {
            if (i % 4 == 3) continue;
            const int d = std::abs(fast[i] - slow[i]);
            worst = std::max(worst, d);
            differing += d > 0;
            ++channels;
        }
    }
    const std::string base = std::string(VELMO_TEST_OUTPUT) + "/glass_reach_" +
                             (GetParam() == RenderQuality::Economy ? "economy" : "full");
    EXPECT_TRUE(platform::WritePng(base + "_reused.png", Width, Height, fast));
    EXPECT_TRUE(platform::WritePng(base + "_whole.png", Width, Height, slow));
    // The glass shows the square before the square reaches it, and most frames keep the still
    // picture outside a small part.
    EXPECT_GE(glassChanged, 5);
    EXPECT_GE(overStill, 20);
    EXPECT_LE(worst, 1);
    EXPECT_LE(static_cast<double>(differing), static_cast<double>(channels) * 0.01)
        << differing << " of " << channels << " channel values differ";
}

INSTANTIATE_TEST_SUITE_P(Levels, GlassReadReachRender,
                         ::testing::Values(RenderQuality::Economy, RenderQuality::Full),
                         [](const auto& info) {
                             return std::string(info.param == RenderQuality::Economy ? "economy" : "full");
                         });

}  // namespace
}  // namespace velmo
