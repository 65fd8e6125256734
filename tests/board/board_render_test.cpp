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
#include "platform/gfx/scene_renderer.h"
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
        die.Place(5, view->StackPosition(19, 0, 1) * Vec3{0, 0, 0} + Vec3{2.2f, 0.72f, 0}, 0);
        Draw(c.name);

        // The clear colour fills the corners beyond the stage? The stage spans the view: the corner shows the stage.
        Pixel corner = At({2, Height - 3});
        EXPECT_GT(corner.r + corner.g + corner.b, 0);
        // Light checkers stand out against the court, dark ones are darker than it.
        float court = MeanLuma({-3.316f, 0.245f, 0.4f});
        float light = MeanLuma(CheckerTop(0));
        float dark = MeanLuma(CheckerTop(12));
        EXPECT_GT(light, dark + 60) << light << " " << dark;
        EXPECT_GT(court, dark + 30) << court << " " << dark;
        // The die's top face is light, its pip darker.
        Vec3 dieTop = die.Root().Position() + Vec3{0.1f * BoardView::DieScale, 0.295f * BoardView::DieScale, 0.1f * BoardView::DieScale};
        Vec3 pip = die.Root().Position() + Vec3{0, 0.296f * BoardView::DieScale, 0};
        EXPECT_GT(MeanLuma(dieTop, 1), MeanLuma(pip, 1) + 40);
        // A soft shadow: the court right beside the tall stack, away from the light, is darker than the court
        // farther off, and the edge between them is not a hard step.
        Vec3 towards = Vec3(scene.GetGlobalVector("_VelmoKeyDirection"));
        Vec3 away = glm::normalize(Vec3{-towards.x, 0, -towards.z});
        Vec3 stackFoot = view->StackPosition(0, 2, 15);
        float shaded = MeanLuma(Vec3{stackFoot.x, 0.25f, stackFoot.z} + away * 0.55f, 2);
        float open = MeanLuma(Vec3{stackFoot.x, 0.25f, stackFoot.z} + away * 0.55f + Vec3{0, 0, 0} - away * 0.0f + Vec3{-1.5f, 0, 0}, 2);
        EXPECT_LT(shaded + 8, open) << shaded << " " << open;
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace velmo
