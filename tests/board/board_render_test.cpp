// Renders the starting position at 1280x720 through SDL's offscreen driver (EGL on Mesa) under each studio
// preset, and checks probes at projected world points: checkers against the court, a die's faces, the
// soft shadow beside a stack, the reflection on the glossy frame and the clear colour.
#include <gtest/gtest.h>

#include <cstdlib>

#include "board/board_die_visual.h"
#include "board/board_view.h"
#include "board/studio_lighting.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/gfx/texture.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"

namespace velmo {
namespace {

using namespace platform::gfx;
using platform::DesktopWindow;

constexpr int Width = 1280;
constexpr int Height = 720;

struct Pixel {
    int r = 0, g = 0, b = 0;
    int Luma() const { return (r * 299 + g * 587 + b * 114) / 1000; }
};

class BoardRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = DesktopWindow::Create({.Title = "board", .Width = Width, .Height = Height, .Hidden = true}, error).release();
        ASSERT_NE(window, nullptr) << error;
        renderer = new SceneRenderer();
        ASSERT_TRUE(renderer->Initialize(ShaderLibrary(), error)) << error;
    }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(renderer, nullptr);
        view = std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene});
        view->Initialize();
        view->ViewCamera()->SetPixelSize(Width, Height);
        view->SetArtView(true);  // the whole board (the idle framing leaves room for the menus)
        // White to move: a snapshot without a current player would draw every die as played.
        auto moving = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
        moving->CurrentPlayerIndex = 0;
        view->SetSnapshot(moving);
    }

    void Draw(const std::string& name) {
        renderer->Render(scene, *view->ViewCamera(), Width, Height);
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // The pixel at a screen position from the bottom left.
    Pixel At(Vec2 p) const {
        int x = std::clamp(static_cast<int>(p.x), 0, Width - 1), y = std::clamp(static_cast<int>(p.y), 0, Height - 1);
        const auto* px = &pixels[(static_cast<std::size_t>(Height - 1 - y) * Width + x) * 4];
        return {px[0], px[1], px[2]};
    }
    Pixel AtWorld(Vec3 world) const {
        Vec3 s = view->ViewCamera()->WorldToScreenPoint(world);
        return At({s.x, s.y});
    }
    // The mean luma of a small square around a projected point.
    float MeanLuma(Vec3 world, int radius = 3) const {
        Vec3 s = view->ViewCamera()->WorldToScreenPoint(world);
        float sum = 0;
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx, ++n) sum += At({s.x + dx, s.y + dy}).Luma();
        return sum / n;
    }
    Vec3 CheckerTop(int point) const {
        Vec3 p = view->StackPosition(point, 4, 15);
        return p + Vec3{0, 0.2f * BoardView::CheckerScale, 0};
    }

    static inline DesktopWindow* window = nullptr;
    static inline SceneRenderer* renderer = nullptr;
    Scene scene;
    std::unique_ptr<BoardView> view;
    std::vector<std::uint8_t> pixels;
};

TEST_F(BoardRenderTest, StartingPositionUnderEachPreset) {
    struct Case {
        const char* name;
        BoardSkin skin;
    };
    for (const auto& c : {Case{"board_prism", StudioLighting::PrismSkin}, Case{"board_solstice", StudioLighting::SolsticeSkin}}) {
        SCOPED_TRACE(c.name);
        view->Studio()->SetTheme(c.skin);
        auto& die = *view->DieVisuals()[0];
        const Vec3 dieCentre{2.2f, 0.72f, 0};
        die.Place(5, dieCentre, 0);
        Draw(c.name);

        // Light checkers stand out against the court, dark ones are darker than it.
        float court = MeanLuma({-3.316f, 0.245f, 0.4f});
        float light = MeanLuma(CheckerTop(0));
        float dark = MeanLuma(CheckerTop(12));
        EXPECT_GT(light, dark + 60) << light << " " << dark;
        EXPECT_GT(court, dark + 30) << court << " " << dark;
        // The die shows five on top: the centre pip is dark on the light face, the face beside it light.
        const float s = BoardView::DieScale;
        Vec3 top = die.Root().Position() + Vec3{0, 0.296f * s, 0};
        EXPECT_GT(MeanLuma(top + Vec3{0.08f * s, 0, 0}, 1), MeanLuma(top, 1) + 40);
        // Five, not six: a corner pip is dark, the middle of an edge (a pip of six) stays light.
        float face = MeanLuma(top + Vec3{0.08f * s, 0, 0}, 1);
        EXPECT_LT(MeanLuma(top + Vec3{0.152f * s, 0, 0.152f * s}, 0) + 40, face);
        EXPECT_NEAR(MeanLuma(top + Vec3{0.152f * s, 0, 0}, 0), face, 25);

        // The die's shadow on the court, away from the key light, with a soft edge.
        Vec3 towards = Vec3(scene.GetGlobalVector("_VelmoKeyDirection"));
        Vec3 away = glm::normalize(Vec3{-towards.x, 0, -towards.z});
        Vec3 foot{dieCentre.x, 0.245f, dieCentre.z};
        float shaded = MeanLuma(foot + away * 0.8f, 2);
        float open = MeanLuma(foot - away * 1.3f, 2);
        EXPECT_LT(shaded + 20, open) << shaded << " " << open;
        Vec3 from = view->ViewCamera()->WorldToScreenPoint(foot + away * 0.8f);
        Vec3 to = view->ViewCamera()->WorldToScreenPoint(foot + away * 2.2f);
        int between = 0;
        for (int i = 0; i <= 80; ++i) {
            Vec3 p = from + (to - from) * (i / 80.0f);
            float l = static_cast<float>(At({p.x, p.y}).Luma());
            if (l > shaded + 0.2f * (open - shaded) && l < open - 0.2f * (open - shaded)) ++between;
        }
        EXPECT_GE(between, 2) << "the shadow edge is a hard step";
    }
}

TEST_F(BoardRenderTest, ClearColourThroughToneMappingAndTheReflection) {
    // Without the stage the clear colour shows in the corner, tone-mapped like everything else.
    view->Studio()->SetTheme(StudioLighting::SolsticeSkin);
    view->ViewCamera()->BackgroundColor = {0.5f, 0.25f, 0.75f, 1};
    scene.Root().FindDescendant("Stage")->SetActive(false);
    Draw("board_clear_colour");
    auto toLinear = [](float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); };
    auto toSrgb = [](float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f; };
    Vec3 expected = ApplyPostProcess(scene.PostProcess, {toLinear(0.5f), toLinear(0.25f), toLinear(0.75f)});
    Pixel corner = At({3, Height - 4});
    EXPECT_NEAR(corner.r, toSrgb(expected.r) * 255, 3);
    EXPECT_NEAR(corner.g, toSrgb(expected.g) * 255, 3);
    EXPECT_NEAR(corner.b, toSrgb(expected.b) * 255, 3);
    // Neutral tone mapping and contrast change the colour: a plain sRGB write would differ.
    EXPECT_GT(std::abs(corner.b - 191), 5);

    // A glossy frame mirrors the studio: taking the environment away darkens it.
    auto gloss = std::make_shared<Material>(scene.FindShader(ShaderLibrary::StandardLit));
    gloss->SetColor("_BaseColor", {0.42f, 0.06f, 0.14f, 1});
    gloss->SetFloat("_Smoothness", 0.82f);
    scene.Root().FindDescendant("Monolithic frame")->GetComponent<MeshRenderer>()->SharedMaterial = gloss;
    Draw("board_glossy_frame");
    Vec3 frameTop{5.5f, 0.34f, -4.75f};
    float withReflection = MeanLuma(frameTop, 2);
    auto cube = scene.Reflection.Cube;
    scene.Reflection.Cube.reset();
    Draw("board_without_reflection");
    float without = MeanLuma(frameTop, 2);
    EXPECT_GT(withReflection, without + 3) << withReflection << " " << without;
    scene.Reflection.Cube = cube;
    cube.reset();

    // Tearing the view down leaves no GPU copy of anything it made.
    view.reset();
    renderer->CollectGarbage();
    EXPECT_EQ(renderer->LiveResourceHandles(), 0);
}

}  // namespace
}  // namespace velmo
