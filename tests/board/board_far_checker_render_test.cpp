// The checker's far twin against the checker itself, in every look, at the game's 1280x720: the still
// board and frames of a checker flight drawn at the Economy level once with the twin standing in for
// the checkers and once with the full mesh. The twin keeps the picture when at most FarShareOverOne
// of the pixels have a channel more than a level off, at most FarShareOverEight more than eight, and
// of those at most FarShareUnexplained do not show the other picture's colour at a neighbouring pixel
// (every other one is a checker's outline moved by less than a pixel; Prism's glass also refracts
// what lies behind a moved outline). Twins that are wrong the way a twin can be (flat normals, too
// few sides for the size it is drawn at) must fail that tolerance, and the renderer draws the twin
// only at the Economy level and only where a checker is small enough on screen. PNGs of both pictures
// stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "board/board_view.h"
#include "board/procedural_meshes.h"
#include "board_stand_in_render.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "ui/board_skin.h"

namespace velmo {
namespace {

using namespace platform::gfx;

constexpr int Width = BoardStandInRender::Width;
constexpr int Height = BoardStandInRender::Height;
constexpr double FarShareOverOne = 0.004;
constexpr double FarShareOverEight = 0.0008;
constexpr double FarShareUnexplained = 0.0002;

using Pixels = BoardStandInRender::Pixels;

struct Difference {
    int Worst = 0;
    long long OverOne = 0, OverEight = 0, Count = 0;
    // Pixels more than eight levels off where neither picture has the other's colour (within eight
    // levels) at a neighbouring pixel: not an outline moved by a pixel.
    long long Unexplained = 0;
    static int Off(const Pixels& a, std::size_t i, const Pixels& b, std::size_t j) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[i + c]) - int(b[j + c])));
        return worst;
    }
    // Whether `b` has, at a pixel next to (x, y), the colour `a` has at (x, y).
    static bool Nearby(const Pixels& a, const Pixels& b, int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= Width || ny >= Height) continue;
                if (Off(a, (static_cast<std::size_t>(y) * Width + x) * 4, b,
                        (static_cast<std::size_t>(ny) * Width + nx) * 4) <= 8)
                    return true;
            }
        return false;
    }
    void Add(const Pixels& a, const Pixels& b) {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x) {
                const std::size_t i = (static_cast<std::size_t>(y) * Width + x) * 4;
                const int worst = Off(a, i, b, i);
                Worst = std::max(Worst, worst);
                OverOne += worst > 1;
                OverEight += worst > 8;
                Unexplained += worst > 8 && !Nearby(a, b, x, y) && !Nearby(b, a, x, y);
                ++Count;
            }
    }
    double ShareOverOne() const { return static_cast<double>(OverOne) / static_cast<double>(Count); }
    double ShareOverEight() const { return static_cast<double>(OverEight) / static_cast<double>(Count); }
    bool Holds() const {
        return Count > 0 && ShareOverOne() <= FarShareOverOne && ShareOverEight() <= FarShareOverEight &&
               static_cast<double>(Unexplained) <= FarShareUnexplained * static_cast<double>(Count);
    }
};

std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << "worst " << d.Worst << ", over 1 level " << d.ShareOverOne() * 100 << " %, over 8 levels "
               << d.ShareOverEight() * 100 << " %, " << d.Unexplained << " of " << d.Count
               << " not an outline moved by a pixel";
}

// The twin's triangles each with its own three corners and their face's normal: the same outline with
// a faceted surface.
std::shared_ptr<Mesh> Faceted(const Mesh& mesh) {
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uv;
    std::vector<int> triangles;
    const auto& p = mesh.Positions();
    const auto& idx = mesh.Indices();
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        const Vec3 face = glm::normalize(glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]));
        for (int k = 0; k < 3; ++k) {
            triangles.push_back(static_cast<int>(positions.size()));
            positions.push_back(p[idx[t + k]]);
            normals.push_back(face);
            uv.push_back(mesh.Uv0()[idx[t + k]]);
        }
    }
    return ProceduralMeshes::Make("Faceted checker", std::move(positions), std::move(triangles),
                                  std::move(uv), &normals);
}

class BoardFarCheckerRender : public BoardStandInRender {
protected:
    void SetUp() override {
        BoardStandInRender::SetUp();
        if (view) twin = view->CheckerVisuals().front()->Renderer->FarMesh;
    }

    // Every checker drawn with `far` as its far mesh (none: the full mesh everywhere).
    void UseFar(const std::shared_ptr<Mesh>& far) {
        for (const auto& visual : view->CheckerVisuals()) visual->Renderer->FarMesh = far;
    }
    int ActiveCheckers() const {
        int active = 0;
        for (const auto& visual : view->CheckerVisuals()) active += visual->Transform().ActiveInHierarchy();
        return active;
    }
    // The board with `far` standing in for the checkers against the full mesh: every active checker
    // must be drawn with `far`.
    Difference Compare(const std::shared_ptr<Mesh>& far, const std::string& name) {
        Difference difference;
        CompareStillAndFlight(
            [&](bool standIn, const std::string& picture) {
                UseFar(standIn ? far : nullptr);
                Pixels pixels = Draw();
                EXPECT_EQ(renderer->LastStats().FarMeshes, standIn ? ActiveCheckers() : 0) << picture;
                return pixels;
            },
            [&](const Pixels& withFar, const Pixels& full) { difference.Add(withFar, full); },
            "far_checker_" + name, "far");
        return difference;
    }

    std::shared_ptr<Mesh> twin;
};

TEST_P(BoardFarCheckerRender, TheTwinKeepsThePictureOfTheStillBoardAndAFlight) {
    ASSERT_NE(twin, nullptr);
    const Difference d = Compare(twin, SkinName({GetParam(), 0}));
    EXPECT_TRUE(d.Holds()) << d;
}

TEST_P(BoardFarCheckerRender, AFacetedOrCoarserTwinFails) {
    ASSERT_NE(twin, nullptr);
    struct Case {
        const char* Name;
        std::shared_ptr<Mesh> Far;
    };
    const Case cases[] = {
        {"faceted", Faceted(*twin)},
        {"twelve_sides", ProceduralMeshes::Lathe("Twelve sides", ProceduralMeshes::CheckerProfile(), 12)},
    };
    for (const Case& c : cases) {
        const Difference d = Compare(c.Far, SkinName({GetParam(), 0}) + "_" + c.Name);
        EXPECT_FALSE(d.Holds()) << c.Name << ": " << d;
    }
}

// The twin stands in at the Economy level wherever a checker's box spans at most the board's
// FarCheckerPixels on screen, and nowhere at the Full level: at the game's sizes every checker is
// small enough, at 3840x2160 (the checkers over 140 pixels across) none is.
TEST_P(BoardFarCheckerRender, TheTwinIsDrawnOnlyAtTheEconomyLevelWhereACheckerIsSmall) {
    std::string error;
    SceneRenderer full;
    full.SetQuality(RenderQuality::Full);
    full.SetStillImageReuse(false);
    ASSERT_TRUE(full.Initialize(*shaders, error)) << error;
    struct Case {
        int Width, Height;
        bool AllFar;  // every checker small enough for the twin, else none
    };
    const Case cases[] = {{1280, 720, true}, {1920, 1080, true}, {960, 1080, true}, {3840, 2160, false}};
    for (const Case& c : cases) {
        view->ViewCamera()->SetPixelSize(c.Width, c.Height);
        for (int i = 0; i < 5; ++i) host->Step();
        int small = 0;
        for (const auto& visual : view->CheckerVisuals()) {
            if (!visual->Transform().ActiveInHierarchy()) continue;
            const Bounds box = visual->Renderer->WorldBounds();
            Vec2 lo{INFINITY}, hi{-INFINITY};
            for (int i = 0; i < 8; ++i) {
                const Vec3 corner{i & 1 ? box.Max().x : box.Min().x, i & 2 ? box.Max().y : box.Min().y,
                                  i & 4 ? box.Max().z : box.Min().z};
                const Vec3 s = view->ViewCamera()->WorldToScreenPoint(corner);
                lo = glm::min(lo, Vec2{s.x, s.y});
                hi = glm::max(hi, Vec2{s.x, s.y});
            }
            small += std::max(hi.x - lo.x, hi.y - lo.y) <= BoardView::FarCheckerPixels;
        }
        const std::string size = std::to_string(c.Width) + "x" + std::to_string(c.Height);
        EXPECT_EQ(small, c.AllFar ? ActiveCheckers() : 0) << size;
        renderer->Render(*scene, *view->ViewCamera(), c.Width, c.Height);
        EXPECT_EQ(renderer->LastStats().FarMeshes, small) << size;
        full.Render(*scene, *view->ViewCamera(), c.Width, c.Height);
        EXPECT_EQ(full.LastStats().FarMeshes, 0) << size;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLook, BoardFarCheckerRender,
                         ::testing::Values(BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                                           BoardSkin::Obsidian, BoardSkin::Celadon),
                         SkinName);

}  // namespace
}  // namespace velmo
