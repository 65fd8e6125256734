// Renders the game view through SDL's offscreen driver (EGL on Mesa) and checks that the pieces read at
// a glance: the face of each checker against the point beneath it, for every board with every
// checker set, and the pips of rolled dice at the game's window sizes. PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "board/board_die_visual.h"
#include "board/board_view.h"
#include "board_view_fixture.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"
#include "platform/gfx/scene.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rules/cosmetic_look.h"
#include "ui/board_theme.h"
#include "ui/cosmetic_art_profiles.h"

namespace velmo {
namespace {

using namespace platform::gfx;
using platform::DesktopWindow;

constexpr int Width = 1280;
constexpr int Height = 720;

class PieceLegibilityRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window =
            DesktopWindow::Create({.Title = "pieces", .Width = 1920, .Height = 1080, .Hidden = true}, error)
                .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = BoardTestShaders();
        renderer = new SceneRenderer();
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
    }
    void TearDown() override {
        view.reset();
        scene.reset();
        if (renderer) renderer->CollectGarbage();
    }

    void Show(const CosmeticLook& look, int width, int height, const BoardSnapshotPtr& position) {
        w = width;
        h = height;
        view->ViewCamera()->SetPixelSize(w, h);
        view->SetLook(std::make_shared<const CosmeticLook>(look));
        view->SetPerspective(0, false);
        view->SetGameView(true, true, 72, 32);
        view->SetSnapshot(position);
    }
    void Draw(const std::string& name) {
        renderer->Render(*scene, *view->ViewCamera(), w, h);
        pixels = platform::ReadFramebuffer(w, h);
        if (name.empty()) return;
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", w, h, pixels));
    }
    // Relative luminance (sRGB primaries, linear light) of the mean of a square of pixels around a
    // projected world point.
    double LuminanceAt(Vec3 world, int radius) const {
        const Vec3 s = view->ViewCamera()->WorldToScreenPoint(world);
        auto linear = [](double v) {
            v /= 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        double sum = 0;
        int n = 0;
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx, ++n) {
                const int x = std::clamp(static_cast<int>(s.x) + dx, 0, w - 1);
                const int y = std::clamp(static_cast<int>(s.y) + dy, 0, h - 1);
                const auto* p = &pixels[(static_cast<std::size_t>(h - 1 - y) * w + x) * 4];
                sum += 0.2126 * linear(p[0]) + 0.7152 * linear(p[1]) + 0.0722 * linear(p[2]);
            }
        return sum / n;
    }

    static inline DesktopWindow* window = nullptr;
    static inline SceneRenderer* renderer = nullptr;
    static inline std::shared_ptr<ShaderLibrary> shaders;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<BoardView> view;
    std::vector<std::uint8_t> pixels;
    int w = Width, h = Height;
};

double Luminance(Color c) {
    auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double ContrastRatio(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The probe compares each checker's rendered face with the same pixels rendered without the
// checkers (the point beneath it), against the contrast that the art colours themselves have there
// (the checker's colour in play against the point's colour). Where the art keeps the two close by
// design (light checkers on light points, dark on dark: under 1.5 : 1) the pieces are told apart by
// their rims and shadows, not their faces, and the probe leaves them out.
//
// The floor: lighting, shading and tone mapping flatten every contrast, so the rendered face keeps
// only a share of the art's contrast, measured in log terms (log rendered / log art). Across the
// non-glass sets on all five boards that share is 0.57 at the weakest (the light Contrast checkers
// on Celadon's pale points; most keep 0.65 to 0.8). A face must keep at least half of it, that is
// a rendered ratio of at least the square root of the art's ratio: a little under what every
// ceramic set achieves, and far above glass that lets the point show through its face (it kept 0.06
// to 0.35).
constexpr double ArtContrastInScope = 1.5;
constexpr double LogShareFloor = 0.5;

TEST_F(PieceLegibilityRenderTest, CheckerFacesStandOutFromThePointBeneathOnEveryBoardWithEverySet) {
    // One checker on every point: light on points 0 and 1 (mod 4), dark on 2 and 3, so that each side
    // sits on both point colours in both halves of the board.
    auto placed = std::make_shared<BoardSnapshot>();
    for (int i = 0; i < 24; ++i) placed->Points[static_cast<std::size_t>(i)] = i % 4 < 2 ? 1 : -1;
    placed->CurrentPlayerIndex = 0;
    auto empty = std::make_shared<BoardSnapshot>();
    empty->CurrentPlayerIndex = 0;
    auto face = [&](int point) {
        return view->StackPosition(point, 0, 1) + Vec3{0, 0.2f * BoardView::CheckerScale, 0};
    };

    const auto& boards = CosmeticArtProfiles::Boards();
    const auto& sets = CosmeticArtProfiles::Checkers();
    for (std::size_t b = 0; b < boards.Size(); ++b)
        for (std::size_t c = 0; c < sets.Size(); ++c) {
            const std::string board = boards.Item(b).Id, checkers = sets.Item(c).Id;
            SCOPED_TRACE(board + " with " + checkers);
            Show(CosmeticLook(board, checkers, "", "", ""), Width, Height, empty);
            Draw("");
            std::vector<double> beneath;
            for (int i = 0; i < 24; ++i) beneath.push_back(LuminanceAt(face(i), 5));
            view->SetSnapshot(placed);
            Draw("legibility_" + board + "_" + checkers);
            int probed[2] = {0, 0};
            for (int i = 0; i < 24; ++i) {
                const int side = i % 4 < 2 ? 0 : 1;
                const Node* point =
                    scene->Root().FindDescendant("Point " + std::to_string(view->CoreToDisplayPoint(i)));
                ASSERT_NE(point, nullptr);
                const Color pointColor =
                    point->GetComponent<MeshRenderer>()->SharedMaterial->GetColor("_BaseColor");
                const double art = ContrastRatio(Luminance(view->CheckerColor(side)), Luminance(pointColor));
                if (art < ArtContrastInScope) continue;
                ++probed[side];
                const double rendered =
                    ContrastRatio(LuminanceAt(face(i), 5), beneath[static_cast<std::size_t>(i)]);
                EXPECT_GE(std::log(rendered), LogShareFloor * std::log(art))
                    << (side ? "dark" : "light") << " checker on point " << i << ": rendered " << rendered
                    << " : 1 where the art has " << art << " : 1";
            }
            // Each side meets a point colour that the art sets it apart from.
            EXPECT_GT(probed[0], 0);
            EXPECT_GT(probed[1], 0);
        }
}

// The pixels where two renders differ, as a mask, and its 4-connected blobs.
struct Blob {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    std::vector<std::pair<int, int>> cells;
    int Width() const { return maxX - minX + 1; }
    int Height() const { return maxY - minY + 1; }
};

std::vector<Blob> Blobs(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int w,
                        int h) {
    std::vector<char> mask(static_cast<std::size_t>(w) * h, 0);
    for (std::size_t i = 0; i < mask.size(); ++i) {
        int d = 0;
        for (int k = 0; k < 3; ++k) d += std::abs(a[i * 4 + k] - b[i * 4 + k]);
        mask[i] = d > 24;
    }
    std::vector<Blob> blobs;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (!mask[static_cast<std::size_t>(y) * w + x]) continue;
            Blob blob;
            stack.assign(1, {x, y});
            mask[static_cast<std::size_t>(y) * w + x] = 0;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                blob.cells.emplace_back(cx, cy);
                blob.minX = std::min(blob.minX, cx), blob.maxX = std::max(blob.maxX, cx);
                blob.minY = std::min(blob.minY, cy), blob.maxY = std::max(blob.maxY, cy);
                const std::pair<int, int> next[] = {{cx + 1, cy}, {cx - 1, cy}, {cx, cy + 1}, {cx, cy - 1}};
                for (const auto& [nx, ny] : next) {
                    if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                    char& m = mask[static_cast<std::size_t>(ny) * w + nx];
                    if (!m) continue;
                    m = 0;
                    stack.emplace_back(nx, ny);
                }
            }
            blobs.push_back(std::move(blob));
        }
    return blobs;
}

// How many separate runs a blob has in its most broken column: 1 for a round or oval pip, more
// where rows of it alternate with rows of the body.
int MostRunsInAColumn(const Blob& blob) {
    const int w = blob.Width(), h = blob.Height();
    std::vector<char> cell(static_cast<std::size_t>(w) * h, 0);
    for (const auto& [x, y] : blob.cells)
        cell[static_cast<std::size_t>(y - blob.minY) * w + (x - blob.minX)] = 1;
    int most = 0;
    for (int x = 0; x < w; ++x) {
        int runs = 0;
        for (int y = 0; y < h; ++y)
            if (cell[static_cast<std::size_t>(y) * w + x] &&
                (y == 0 || !cell[static_cast<std::size_t>(y - 1) * w + x]))
                ++runs;
        most = std::max(most, runs);
    }
    return most;
}

TEST_F(PieceLegibilityRenderTest, RolledDiceShowPipsNotDashesAtTheGameWindowSizes) {
    // The pips are what a render with them differs from the same render without them. Every pip the
    // player sees must be a solid round or oval spot at least MinimumPipPixels across; a side face
    // seen nearly edge-on turned its rows of pips into one-pixel dashes stacked over each other.
    struct Case {
        int width, height, first, second;
    };
    const Case cases[] = {{1280, 720, 2, 5}, {1280, 720, 6, 3}, {1920, 1080, 2, 5}, {1920, 1080, 4, 1}};
    for (const Case& c : cases) {
        const std::string name = "legibility_dice_" + std::to_string(c.first) + std::to_string(c.second) +
                                 "_" + std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(name);
        auto rolled = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
        rolled->CurrentPlayerIndex = 0;
        rolled->FirstDie = c.first;
        rolled->SecondDie = c.second;
        rolled->DieStates = {BoardDieState::Fresh, BoardDieState::Fresh};
        Show(CosmeticLook::FromLegacy(BoardSkin::Prism), c.width, c.height, rolled);
        view->Update();  // a frame of the game
        Draw(name);
        const std::vector<std::uint8_t> withPips = pixels;
        std::vector<std::pair<Node*, bool>> kept;
        for (const auto& die : view->DieVisuals())
            for (auto* pip : die->Pips()) {
                kept.emplace_back(&pip->GetNode(), pip->GetNode().ActiveSelf());
                pip->GetNode().SetActive(false);
            }
        Draw("");
        for (auto& [node, active] : kept) node->SetActive(active);

        const std::vector<Blob> blobs = Blobs(withPips, pixels, w, h);
        EXPECT_GE(static_cast<int>(blobs.size()), c.first + c.second) << "every pip of the top faces shows";
        for (const Blob& blob : blobs) {
            const std::string where = "spot at (" + std::to_string(blob.minX) + ", " +
                                      std::to_string(blob.minY) + ") " + std::to_string(blob.Width()) + "x" +
                                      std::to_string(blob.Height());
            EXPECT_GE(std::min(blob.Width(), blob.Height()), BoardDieVisual::MinimumPipPixels) << where;
            EXPECT_EQ(MostRunsInAColumn(blob), 1) << where;
        }
    }
}

}  // namespace
}  // namespace velmo
