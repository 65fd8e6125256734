// Renders every board skin with the board's own shaders through SDL's offscreen driver (EGL on Mesa):
// the starting position and a game in progress, seen from both sides. Probes check that checkers
// stand out from the court, that a played die is drawn muted against a fresh one, and that only the
// Prism board's frame is glass (it shows the stage behind it). PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "board/board_die_visual.h"
#include "board/board_view.h"
#include "board_view_fixture.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rules/cosmetic_look.h"
#include "ui/board_theme.h"
#include "ui/theme_catalog.h"

namespace velmo {
namespace {

using namespace platform::gfx;
using platform::DesktopWindow;

constexpr int Width = 640;
constexpr int Height = 360;

struct Pixel {
    int r = 0, g = 0, b = 0;
    int Distance(const Pixel& o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};

BoardSnapshotPtr MidGame() {
    auto s = std::make_shared<BoardSnapshot>();
    s->Points = {};
    s->Points[0] = 9;
    s->Points[3] = 2;
    s->Points[7] = 2;
    s->Points[15] = 1;
    s->Points[20] = 1;
    s->Points[12] = -8;
    s->Points[16] = -2;
    s->Points[22] = -3;
    s->Points[2] = -2;
    s->FirstDie = 3;
    s->SecondDie = 5;
    s->DieStates = {BoardDieState::Used, BoardDieState::Fresh};
    s->CurrentPlayerIndex = 0;
    s->InputEnabled = true;
    s->Sources = {0, 3, 7};
    s->SelectedPoint = 3;
    return s;
}

BoardSnapshotPtr Starting() {
    auto s = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    s->CurrentPlayerIndex = 0;
    return s;
}

class BoardLooksRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window =
            DesktopWindow::Create({.Title = "looks", .Width = Width, .Height = Height, .Hidden = true}, error)
                .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = BoardTestShaders();
        renderer = new SceneRenderer();
        // The board's own shaders compile with the renderer's declarations.
        ASSERT_TRUE(renderer->Initialize(*shaders, error)) << error;
    }
    static void TearDownTestSuite() {
        delete renderer;
        renderer = nullptr;
        delete window;
        window = nullptr;
        shaders.reset();
    }
    void SetUp() override {
        ASSERT_NE(renderer, nullptr);
        scene = std::make_unique<Scene>(shaders);
        view = std::make_unique<BoardView>(BoardViewPlatform{.Scene = scene.get()});
        view->Initialize();
        view->ViewCamera()->SetPixelSize(Width, Height);
    }
    void TearDown() override {
        view.reset();
        scene.reset();
        if (!renderer) return;
        // Nothing of the board stays on the GPU once the view and its scene are gone (an empty frame
        // drops the renderer's own references to the last frame's draw lists).
        Scene empty(shaders);
        Camera& camera = empty.Root().CreateChild("Empty camera").AddComponent<Camera>();
        renderer->Render(empty, camera, Width, Height);
        renderer->CollectGarbage();
        EXPECT_EQ(renderer->LiveResourceHandles(), 0);
    }

    void Show(BoardSkin skin, int player, const BoardSnapshotPtr& position) {
        view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
        view->SetPerspective(player, false);
        view->SetGameView(true, false, 72, 32);
        view->SetArtView(true);  // the whole board as large as the frame allows
        view->SetSnapshot(position);
    }
    void Draw(const std::string& name) {
        renderer->Render(*scene, *view->ViewCamera(), Width, Height);
        pixels = platform::ReadFramebuffer(Width, Height);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
    }
    // The mean colour of a small square around a projected world point.
    Pixel At(Vec3 world, int radius = 1) const {
        const Vec3 s = view->ViewCamera()->WorldToScreenPoint(world);
        int r = 0, g = 0, b = 0, n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx, ++n) {
                const int x = std::clamp(static_cast<int>(s.x) + dx, 0, Width - 1);
                const int y = std::clamp(static_cast<int>(s.y) + dy, 0, Height - 1);
                const auto* p = &pixels[(static_cast<std::size_t>(Height - 1 - y) * Width + x) * 4];
                r += p[0];
                g += p[1];
                b += p[2];
            }
        return {r / n, g / n, b / n};
    }
    // How an unlit colour comes out of tone mapping on the screen.
    Pixel Flat(Color c) const {
        auto toLinear = [](float v) {
            return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
        };
        auto toSrgb = [](float v) {
            v = std::clamp(v, 0.0f, 1.0f);
            return v <= 0.0031308f ? v * 12.92f : 1.055f * std::pow(v, 1 / 2.4f) - 0.055f;
        };
        const Vec3 out = ApplyPostProcess(scene->PostProcess, {toLinear(c.r), toLinear(c.g), toLinear(c.b)});
        return {static_cast<int>(toSrgb(out.r) * 255 + 0.5f), static_cast<int>(toSrgb(out.g) * 255 + 0.5f),
                static_cast<int>(toSrgb(out.b) * 255 + 0.5f)};
    }
    Vec3 CheckerTop(int point, int count) const {
        return view->StackPosition(point, count - 1, count) + Vec3{0, 0.2f * BoardView::CheckerScale, 0};
    }
    // The top face of a die, between its pips.
    Vec3 DieFace(int index) const {
        const auto& die = *view->DieVisuals()[index];
        const float s = BoardView::DieScale;
        return die.Root().Position() + Vec3{0, 0.296f * s, 0} + Vec3{0.085f * s, 0, 0};
    }

    static inline DesktopWindow* window = nullptr;
    static inline SceneRenderer* renderer = nullptr;
    static inline std::shared_ptr<ShaderLibrary> shaders;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<BoardView> view;
    std::vector<std::uint8_t> pixels;
};

constexpr BoardSkin Skins[] = {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                               BoardSkin::Obsidian, BoardSkin::Celadon};

TEST_F(BoardLooksRenderTest, EverySkinBothSidesStartingAndMidGame) {
    for (const BoardSkin skin : Skins) {
        for (const int player : {0, 1}) {
            for (const bool mid : {false, true}) {
                const std::string name = "looks_" + CosmeticLook::BoardId(skin) +
                                         (player ? "_black" : "_white") + (mid ? "_midgame" : "_start");
                SCOPED_TRACE(name);
                Show(skin, player, mid ? MidGame() : Starting());
                Draw(name);
                const Pixel court = At({-3.316f, 0.245f, 0.4f}, 2);
                const Pixel light = At(CheckerTop(0, mid ? 9 : 15));
                const Pixel dark = At(CheckerTop(12, mid ? 8 : 15));
                // Each side reads as its own art colour (some light sets are meant to sit close to
                // their court; the dark side always stands out from it).
                const Pixel lightArt = Flat(view->CheckerColor(0));
                const Pixel darkArt = Flat(view->CheckerColor(1));
                EXPECT_LT(light.Distance(lightArt), light.Distance(darkArt));
                EXPECT_LT(dark.Distance(darkArt), dark.Distance(lightArt));
                EXPECT_GT(light.Distance(dark), 40);
                EXPECT_GT(dark.Distance(court), 40) << "dark checker lost on the court";
                if (!mid) continue;
                // Die 0 is played and drawn flat in its muted colour; die 1 is fresh and lit.
                const auto& dice = view->DieVisuals();
                const Pixel muted = Flat(dice[0]->Body().SharedMaterial->GetColor("_BaseColor"));
                const Pixel played = At(DieFace(0));
                const Pixel fresh = At(DieFace(1));
                EXPECT_LE(played.Distance(muted), 9);
                EXPECT_GT(fresh.Distance(muted), played.Distance(muted) + 6);
            }
        }
    }
}

TEST_F(BoardLooksRenderTest, OnlyThePrismFrameIsGlass) {
    // A glass frame shows the stage behind it: repainting the stage changes the frame's pixels.
    for (const BoardSkin skin : Skins) {
        SCOPED_TRACE(CosmeticLook::BoardId(skin));
        Show(skin, 0, Starting());
        const Vec3 rim{3.0f, 0.34f, -4.75f};
        Draw("looks_frame_" + CosmeticLook::BoardId(skin));
        const Pixel before = At(rim, 1);
        Material& stage =
            *scene->Root().FindDescendant("Stage")->GetComponent<MeshRenderer>()->SharedMaterial;
        const Color kept = stage.GetColor("_BaseColor");
        stage.SetColor("_BaseColor", {0.05f, 0.9f, 0.1f, 1});
        Draw("looks_frame_" + CosmeticLook::BoardId(skin) + "_green_stage");
        const Pixel after = At(rim, 1);
        stage.SetColor("_BaseColor", kept);
        if (skin == BoardSkin::Prism) {
            EXPECT_GT(after.Distance(before), 12) << "the glass frame hides the stage";
        } else {
            EXPECT_LT(after.Distance(before), 6) << "a ceramic frame lets the stage through";
        }
    }
}

TEST_F(BoardLooksRenderTest, PrismThrowsACausticGlowOnTheStage) {
    Show(BoardSkin::Prism, 0, Starting());
    view->SetGameView(false, false, 72, 32);
    view->ViewCamera()->OrthographicSize *= 1.5f;  // room around the board for the stage
    Node& plane = *scene->Root().FindDescendant("Optical light on the stage");
    ASSERT_TRUE(plane.ActiveSelf());
    Draw("looks_prism_caustic");
    // Just beyond the frame's right edge, where the band lands on the stage.
    const Vec3 beside{7.35f + 0.45f, -0.95f, 0.0f};
    const Vec3 screen = view->ViewCamera()->WorldToScreenPoint(beside);
    ASSERT_GT(screen.x, 3);
    ASSERT_LT(screen.x, Width - 3);
    const Pixel glowing = At(beside, 2);
    plane.SetActive(false);
    Draw("looks_prism_without_caustic");
    const Pixel plain = At(beside, 2);
    plane.SetActive(true);
    EXPECT_GT(glowing.r + glowing.g + glowing.b, plain.r + plain.g + plain.b + 15);
}

}  // namespace
}  // namespace velmo
