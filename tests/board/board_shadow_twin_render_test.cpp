// The slabs' shadow twins against the slabs themselves, in every look, at the game's 1280x720: the
// still board and frames of a checker flight drawn at the Economy level once with every slab casting
// its shadow with its twin and once with the slab itself. The twins keep the picture when no channel
// of any pixel is more than ShadowWorst levels off and at most ShadowShareOverOne of the pixels have
// a channel more than a level off (a shadow's soft edge moved by a fraction of a pixel). Twins wrong
// the way a twin can be (the slab's box without its rounding, a slab grown by a few texels of the
// shadow map) must fail that tolerance, and the renderer casts with a twin only at the Economy level.
// PNGs of both pictures stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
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
constexpr int ShadowWorst = 8;
constexpr double ShadowShareOverOne = 0.0002;

using Pixels = BoardStandInRender::Pixels;

struct Difference : PixelDifference {
    bool Holds() const { return Count > 0 && Worst <= ShadowWorst && ShareOverOne() <= ShadowShareOverOne; }
};

std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << "worst " << d.Worst << ", over 1 level " << d.ShareOverOne() * 100 << " % of " << d.Count
               << " pixels";
}

// A slab's twin made wrong: every point of `twin` scaled about the slab's centre line by `grow` across
// and its rounding replaced by the box around it when `square`.
std::shared_ptr<Mesh> Wrong(const Mesh& twin, float grow, bool square) {
    std::vector<Vec3> positions = twin.Positions();
    const Bounds box = twin.LocalBounds();
    for (Vec3& p : positions) {
        if (square) {
            p.x = p.x < box.Center.x ? box.Min().x : box.Max().x;
            p.z = p.z < box.Center.z ? box.Min().z : box.Max().z;
        }
        p.x = box.Center.x + (p.x - box.Center.x) * grow;
        p.z = box.Center.z + (p.z - box.Center.z) * grow;
    }
    std::vector<Vec3> normals = twin.Normals();
    std::vector<Vec2> uv = twin.Uv0();
    std::vector<int> triangles(twin.Indices().begin(), twin.Indices().end());
    return ProceduralMeshes::Make("Wrong shadow twin", std::move(positions), std::move(triangles),
                                  std::move(uv), &normals);
}

class BoardShadowTwinRender : public BoardStandInRender {
protected:
    void SetUp() override {
        BoardStandInRender::SetUp();
        if (!scene) return;
        scene->ForEachActive([&](const Node& node) {
            for (const auto& component : node.Components())
                if (auto* r = dynamic_cast<MeshRenderer*>(component.get()); r && r->ShadowMesh)
                    twins.emplace_back(r, r->ShadowMesh);
        });
    }

    // Every slab casting with `make(its twin)` (none: with the slab itself).
    void UseTwins(const std::function<std::shared_ptr<Mesh>(const std::shared_ptr<Mesh>&)>& make) {
        for (auto& [r, twin] : twins) r->ShadowMesh = make ? make(twin) : nullptr;
    }
    // The board with the slabs casting with `make`'s twins against the slabs themselves.
    Difference Compare(const std::function<std::shared_ptr<Mesh>(const std::shared_ptr<Mesh>&)>& make,
                       const std::string& name) {
        Difference difference;
        CompareStillAndFlight(
            [&](bool standIn, const std::string& picture) {
                UseTwins(standIn ? make : nullptr);
                Pixels pixels = Draw();
                if (standIn)
                    EXPECT_GT(renderer->LastStats().ShadowMeshes, 0) << picture;
                else
                    EXPECT_EQ(renderer->LastStats().ShadowMeshes, 0) << picture;
                return pixels;
            },
            [&](const Pixels& withTwins, const Pixels& full) { difference.Add(withTwins, full); },
            "shadow_twin_" + name, "twin");
        return difference;
    }

    std::vector<std::pair<MeshRenderer*, std::shared_ptr<Mesh>>> twins;
};

TEST_P(BoardShadowTwinRender, TheTwinsKeepThePictureOfTheStillBoardAndAFlight) {
    ASSERT_FALSE(twins.empty());
    const Difference d =
        Compare([](const std::shared_ptr<Mesh>& twin) { return twin; }, SkinName({GetParam(), 0}));
    EXPECT_TRUE(d.Holds()) << d;
}

TEST_P(BoardShadowTwinRender, ASquareOrGrownTwinFails) {
    ASSERT_FALSE(twins.empty());
    struct Case {
        const char* Name;
        float Grow;
        bool Square;
    };
    const Case cases[] = {{"square", 1, true}, {"grown", 1.03f, false}};
    for (const Case& c : cases) {
        const Difference d =
            Compare([&c](const std::shared_ptr<Mesh>& twin) { return Wrong(*twin, c.Grow, c.Square); },
                    SkinName({GetParam(), 0}) + "_" + c.Name);
        EXPECT_FALSE(d.Holds()) << c.Name << ": " << d;
    }
}

// At the Full level every caster casts with its own mesh.
TEST_P(BoardShadowTwinRender, TheFullLevelCastsWithTheSlabsThemselves) {
    ASSERT_FALSE(twins.empty());
    std::string error;
    SceneRenderer full;
    full.SetQuality(RenderQuality::Full);
    full.SetStillImageReuse(false);
    ASSERT_TRUE(full.Initialize(*shaders, error)) << error;
    full.Render(*scene, *view->ViewCamera(), Width, Height);
    EXPECT_EQ(full.LastStats().ShadowMeshes, 0);
    renderer->Render(*scene, *view->ViewCamera(), Width, Height);
    EXPECT_GT(renderer->LastStats().ShadowMeshes, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryLook, BoardShadowTwinRender,
                         ::testing::Values(BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                                           BoardSkin::Obsidian, BoardSkin::Celadon),
                         SkinName);

}  // namespace
}  // namespace velmo
