// The rounded slabs' caps in short pieces (a fan over each corner, a band along each side, the middle
// rectangle) against the same slabs capped by one fan from the middle, in every look, at the game's
// 1280x720: the still board drawn at the Economy level and at the Full level, once with the slabs (and
// their shadow twins) as built and once with every cap a fan. The pieces keep the picture when no
// channel of any pixel is more than CapsWorst levels off and at most CapsShareDiffering of the pixels
// differ at all (the two triangulations interpolate the same flat cap, so only float rounding at single
// pixels may differ: measured one level at most, at 110 to 209 of the 1843200 pixels of a look's two
// pictures). Caps wrong the way a cap can be (facing into the slab, the middle rectangle left out,
// the normals at the arcs' centres tilted by 3 degrees) must fail that tolerance. PNGs of both pictures stay
// in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/board_view.h"
#include "board/procedural_meshes.h"
#include "board_stand_in_render.h"
#include "flat_caps.h"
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
constexpr int CapsWorst = 2;
constexpr double CapsShareDiffering = 0.0005;

using Pixels = BoardStandInRender::Pixels;
using MeshPtr = std::shared_ptr<Mesh>;

struct Difference : PixelDifference {
    bool Holds() const { return Count > 0 && Worst <= CapsWorst && ShareDiffering() <= CapsShareDiffering; }
};

std::ostream& operator<<(std::ostream& out, const Difference& d) {
    return out << "worst " << d.Worst << ", " << d.Differing << " of " << d.Count << " pixels differing ("
               << d.ShareDiffering() * 100 << " %)";
}

bool IsSlab(const MeshPtr& mesh) {
    return mesh && (mesh->Name == "Soft rounded slab" || mesh->Name == "Soft rounded slab's shadow");
}

enum class WrongCaps { FacingIn, NoMiddle, Tilted };

// The slab's caps made wrong: every cap triangle turned to face into the slab, the cap triangles with
// no corner on the cap's outline (the middle rectangle) left out, or the normals of the caps' corners
// off the outline (the arcs' centres) tilted by 3 degrees.
MeshPtr Wrong(const Mesh& slab, WrongCaps how) {
    const auto top = testing::CapTriangles(slab, true), bottom = testing::CapTriangles(slab, false);
    std::set<std::uint32_t> outline;
    for (const auto* caps : {&top, &bottom}) {
        std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (const auto& tri : *caps)
            for (int k = 0; k < 3; ++k) edges.emplace(tri[k], tri[(k + 1) % 3]);
        for (const auto& [from, to] : edges)
            if (!edges.count({to, from})) outline.insert({from, to});
    }
    std::vector<int> triangles;
    const auto& idx = slab.Indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const testing::Triangle tri{idx[t], idx[t + 1], idx[t + 2]};
        const bool cap = testing::IsCap(tri, top) || testing::IsCap(tri, bottom);
        if (cap && how == WrongCaps::NoMiddle && !outline.count(tri[0]) && !outline.count(tri[1]) &&
            !outline.count(tri[2]))
            continue;
        if (cap && how == WrongCaps::FacingIn)
            triangles.insert(triangles.end(), {int(tri[0]), int(tri[2]), int(tri[1])});
        else
            triangles.insert(triangles.end(), {int(tri[0]), int(tri[1]), int(tri[2])});
    }
    std::vector<Vec3> positions = slab.Positions();
    std::vector<Vec3> normals = slab.Normals();
    std::vector<Vec2> uv = slab.Uv0();
    if (how == WrongCaps::Tilted)
        for (const auto* caps : {&top, &bottom})
            for (const auto& tri : *caps)
                for (const std::uint32_t v : tri)
                    if (!outline.count(v)) normals[v] = glm::normalize(Vec3{0.0524f, normals[v].y, 0});
    return ProceduralMeshes::Make("Wrong caps", std::move(positions), std::move(triangles), std::move(uv),
                                  &normals);
}

class BoardCapsRender : public BoardStandInRender {
protected:
    struct Slab {
        MeshRenderer* Renderer;
        MeshPtr Mesh, Shadow;
        MeshPtr FanMesh, FanShadow;
    };

    void SetUp() override {
        BoardStandInRender::SetUp();
        if (!scene) return;
        scene->ForEachActive([&](const Node& node) {
            for (const auto& component : node.Components())
                if (auto* r = dynamic_cast<MeshRenderer*>(component.get()); r && IsSlab(r->SharedMesh)) {
                    Slab slab{r, r->SharedMesh, r->ShadowMesh, testing::FanCapped(*r->SharedMesh), nullptr};
                    if (IsSlab(r->ShadowMesh)) slab.FanShadow = testing::FanCapped(*r->ShadowMesh);
                    slabs.push_back(slab);
                }
        });
    }

    // Every slab drawn (and casting) with `make(its mesh)`, or with its caps as fans.
    void UseCaps(const std::function<MeshPtr(const MeshPtr&)>& make, bool fans) {
        for (Slab& s : slabs) {
            s.Renderer->SharedMesh = fans ? s.FanMesh : make(s.Mesh);
            if (s.Shadow)
                s.Renderer->ShadowMesh = fans ? s.FanShadow : (IsSlab(s.Shadow) ? make(s.Shadow) : s.Shadow);
        }
    }

    // The still board with `make`'s caps against the fans, at the Economy level and at the Full level.
    Difference Compare(const std::function<MeshPtr(const MeshPtr&)>& make, const std::string& name) {
        Difference difference;
        std::string error;
        SceneRenderer full;
        full.SetQuality(RenderQuality::Full);
        full.SetStillImageReuse(false);
        EXPECT_TRUE(full.Initialize(*shaders, error)) << error;
        for (SceneRenderer* level : {renderer, &full}) {
            const std::string base =
                std::string(VELMO_TEST_OUTPUT) + "/caps_" + name + (level == renderer ? "_economy" : "_full");
            auto draw = [&](bool fans) {
                UseCaps(make, fans);
                level->Render(*scene, *view->ViewCamera(), Width, Height);
                Pixels pixels = platform::ReadFramebuffer(Width, Height);
                EXPECT_TRUE(
                    platform::WritePng(base + (fans ? "_fans.png" : "_pieces.png"), Width, Height, pixels));
                return pixels;
            };
            const Pixels pieces = draw(false);
            const Pixels fans = draw(true);
            difference.Add(pieces, fans);
        }
        UseCaps([](const MeshPtr& mesh) { return mesh; }, false);
        return difference;
    }

    std::vector<Slab> slabs;
};

TEST_P(BoardCapsRender, TheCapsInPiecesKeepThePictureOfTheFans) {
    ASSERT_GE(slabs.size(), 5u) << "the stage, the foundation, the courts and the spine at least";
    const Difference d = Compare([](const MeshPtr& mesh) { return mesh; }, SkinName({GetParam(), 0}));
    std::cout << "caps in pieces against fans: " << d << "\n";
    EXPECT_TRUE(d.Holds()) << d;
}

TEST_P(BoardCapsRender, CapsFacingInWithoutTheirMiddleOrTiltedFail) {
    ASSERT_FALSE(slabs.empty());
    struct Case {
        const char* Name;
        WrongCaps How;
    };
    const Case cases[] = {{"facing_in", WrongCaps::FacingIn},
                          {"no_middle", WrongCaps::NoMiddle},
                          {"tilted", WrongCaps::Tilted}};
    for (const Case& c : cases) {
        const Difference d = Compare([&c](const MeshPtr& mesh) { return Wrong(*mesh, c.How); },
                                     SkinName({GetParam(), 0}) + "_" + c.Name);
        std::cout << c.Name << " against fans: " << d << "\n";
        EXPECT_FALSE(d.Holds()) << c.Name << ": " << d;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLook, BoardCapsRender,
                         ::testing::Values(BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                                           BoardSkin::Obsidian, BoardSkin::Celadon),
                         SkinName);

}  // namespace
}  // namespace velmo
