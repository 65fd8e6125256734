// The generated solids: vertex and triangle counts, bounds, unit normals and outward winding.
#include "board/procedural_meshes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/errors.h"
#include "flat_caps.h"
#include "platform/gfx/mesh.h"

namespace velmo {
namespace {

using platform::gfx::Mesh;
using Vec2 = platform::gfx::Vec2;
using Vec3 = platform::gfx::Vec3;
using testing::CapTriangles;
using testing::FanCapped;
using testing::IsCap;
using testing::Triangle;

// Every normal is unit length or zero, and every triangle's geometric normal agrees with the supplied
// normals of its corners (clockwise front faces point out of the solid).
void ExpectOutwardUnitNormals(const Mesh& mesh, float minimumAgreement = 0.0f) {
    for (const auto& n : mesh.Normals()) {
        float length = glm::length(n);
        EXPECT_TRUE(std::abs(length - 1) < 1e-4f || length == 0) << length;
    }
    const auto& p = mesh.Positions();
    const auto& idx = mesh.Indices();
    int disagreeing = 0;
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        Vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        if (glm::length(face) < 1e-9f) continue;
        Vec3 average = mesh.Normals()[idx[t]] + mesh.Normals()[idx[t + 1]] + mesh.Normals()[idx[t + 2]];
        if (glm::dot(glm::normalize(face), average) <= minimumAgreement) ++disagreeing;
    }
    EXPECT_EQ(disagreeing, 0) << mesh.Name;
}

TEST(RoundedCoordinates, SpansTheHalfExtentWithEqualAngleSteps) {
    EXPECT_EQ(ProceduralMeshes::RoundedCoordinates(2, 0), (std::vector<float>{-2, 2}));
    auto values = ProceduralMeshes::RoundedCoordinates(0.5f, 0.1f);
    ASSERT_EQ(values.size(), 18u);
    EXPECT_FLOAT_EQ(values.front(), -0.5f);
    EXPECT_FLOAT_EQ(values.back(), 0.5f);
    EXPECT_FLOAT_EQ(values[8], -0.4f);
    EXPECT_FLOAT_EQ(values[9], 0.4f);
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]);
}

TEST(RoundedBox, CountsBoundsAndRadiusClamping) {
    auto die = ProceduralMeshes::RoundedBox({0.65f, 0.59f, 0.65f}, 0.14f);
    EXPECT_EQ(die->Name, "Smooth rounded die");
    EXPECT_EQ(die->VertexCount(), 1944);
    EXPECT_EQ(die->TriangleCount(), 3468);
    EXPECT_NEAR(die->LocalBounds().Min().y, 0, 1e-6f);
    EXPECT_NEAR(die->LocalBounds().Max().y, 0.59f, 1e-5f);
    EXPECT_NEAR(die->LocalBounds().Size().x, 0.65f, 1e-5f);
    ExpectOutwardUnitNormals(*die);

    for (float radius : {0.0f, -1.0f}) {
        auto box = ProceduralMeshes::RoundedBox({1, 2, 3}, radius);
        EXPECT_EQ(box->VertexCount(), 24);
        EXPECT_EQ(box->TriangleCount(), 12);
        for (const auto& n : box->Normals()) EXPECT_FLOAT_EQ(glm::length(n), 1);
        ExpectOutwardUnitNormals(*box, 0.99f);
    }
    // A radius beyond the smallest half extent is clamped to it: the box stays inside its size.
    auto round = ProceduralMeshes::RoundedBox({1, 0.4f, 1}, 5);
    EXPECT_NEAR(round->LocalBounds().Size().x, 1, 1e-4f);
    EXPECT_NEAR(round->LocalBounds().Size().y, 0.4f, 1e-4f);
}

TEST(RoundedSlab, RingCountsAndZeroBevel) {
    auto slab = ProceduralMeshes::RoundedSlab(6.04f, 9.14f, 0.065f, 0.12f, 0.015f);
    EXPECT_EQ(slab->Name, "Soft rounded slab");
    // Each cap adds its four corners' centres.
    EXPECT_EQ(slab->VertexCount(), 18 * 68 + 2 * 4);
    EXPECT_NEAR(slab->LocalBounds().Size().x, 6.04f, 1e-4f);
    EXPECT_NEAR(slab->LocalBounds().Size().z, 9.14f, 1e-4f);
    EXPECT_NEAR(slab->LocalBounds().Max().y, 0.065f, 1e-6f);
    ExpectOutwardUnitNormals(*slab);

    // Without a bevel only the wall (ring 8 to 9) and the two caps make triangles; a cap is four corner
    // fans of 16 steps, four side bands of two triangles and the middle rectangle's two.
    auto flat = ProceduralMeshes::RoundedSlab(2, 1, 0.1f, 0.2f, 0);
    EXPECT_EQ(flat->TriangleCount(), 68 * 2 + 2 * (4 * 16 + 4 * 2 + 2));
    ExpectOutwardUnitNormals(*flat);
}

// The shadow twin of the board's slabs (substrate, court, stage): the slab's outline in fewer steps,
// every one of its points a point of the slab's own outline, its box the slab's box.
TEST(RoundedSlabShadow, InscribedInTheSlabWithItsBoxInFarFewerTriangles) {
    struct Case {
        float Width, Depth, Height, Radius, Bevel;
    };
    const Case cases[] = {{14.5f, 9.68f, 0.65f, 0.55f, 0.17f},
                          {6.04f, 9.14f, 0.065f, 0.12f, 0.015f},
                          {60, 45, 0.16f, 0.6f, 0.04f},
                          {2, 1, 0.1f, 0.2f, 0}};
    for (const Case& c : cases) {
        auto slab = ProceduralMeshes::RoundedSlab(c.Width, c.Depth, c.Height, c.Radius, c.Bevel);
        auto twin = ProceduralMeshes::RoundedSlabShadow(c.Width, c.Depth, c.Height, c.Radius, c.Bevel);
        const std::string name = std::to_string(c.Width) + "x" + std::to_string(c.Depth);
        ASSERT_GT(twin->TriangleCount(), 0) << name;
        EXPECT_LE(twin->TriangleCount() * (c.Bevel > 0 ? 8 : 3), slab->TriangleCount()) << name;
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(twin->LocalBounds().Min()[axis], slab->LocalBounds().Min()[axis], 1e-5f) << name;
            EXPECT_NEAR(twin->LocalBounds().Max()[axis], slab->LocalBounds().Max()[axis], 1e-5f) << name;
        }
        int away = 0;
        for (const Vec3& p : twin->Positions()) {
            float nearest = INFINITY;
            for (const Vec3& q : slab->Positions()) nearest = std::min(nearest, glm::length(p - q));
            away += nearest > 1e-5f;
        }
        EXPECT_EQ(away, 0) << name << ": twin points off the slab's outline";
        ExpectOutwardUnitNormals(*twin);
    }
}

TEST(RectSolid, SquareCornersCollapseWithoutDegenerateTriangles) {
    std::vector<ProceduralMeshes::RectSection> rings{{2, 1, 0, 0, 0, -1}, {2, 1, 0, 0.5f, 1, 0}};
    auto solid = ProceduralMeshes::RectSolid("Square", rings, 2, 1, true);
    // Each corner arc collapses to one point: 4 distinct ring edges remain per ring.
    const auto& p = solid->Positions();
    const auto& idx = solid->Indices();
    for (std::size_t t = 0; t < idx.size(); t += 3) {
        Vec3 face = glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]]);
        EXPECT_GT(glm::length(face), 0) << t;
    }
    // The walls' quads, and each cap only its middle rectangle (the corner fans and side bands collapse).
    EXPECT_EQ(solid->TriangleCount(), 4 * 2 + 2 + 2);
    EXPECT_THROW(ProceduralMeshes::RectSolid("None", {}, 1, 1, true), ArgumentError);
}

// How many of the mesh's triangles at height y cover the point (x, z) facing up, and how many facing down.
struct Cover {
    int Up = 0;
    int Down = 0;
};
// The mesh's triangles lying at one height, to ask which of them cover a point.
class Level {
public:
    Level(const Mesh& mesh, float y) {
        const auto& p = mesh.Positions();
        const auto& idx = mesh.Indices();
        for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
            const Vec3 a = p[idx[t]], b = p[idx[t + 1]], c = p[idx[t + 2]];
            if (std::abs(a.y - y) <= 1e-6f && std::abs(b.y - y) <= 1e-6f && std::abs(c.y - y) <= 1e-6f)
                triangles.push_back({a, b, c});
        }
    }
    Cover At(Vec2 q) const {
        Cover cover;
        // Signed areas in (z, x), so that a triangle facing +y has all three positive.
        auto edge = [&](Vec3 from, Vec3 to) {
            return (to.z - from.z) * (q.x - from.x) - (to.x - from.x) * (q.y - from.z);
        };
        for (const auto& [a, b, c] : triangles) {
            const float e0 = edge(a, b), e1 = edge(b, c), e2 = edge(c, a);
            if (e0 > 0 && e1 > 0 && e2 > 0) ++cover.Up;
            if (e0 < 0 && e1 < 0 && e2 < 0) ++cover.Down;
        }
        return cover;
    }

private:
    std::vector<std::array<Vec3, 3>> triangles;
};

// A rounded rectangle's inside, as the outlines are drawn (distance to the corner arcs' centres).
bool InsideRounded(Vec2 q, Vec2 centre, float width, float depth, float radius) {
    const Vec2 e = glm::abs(q - centre) - Vec2{width / 2 - radius, depth / 2 - radius};
    return glm::length(glm::max(e, Vec2{0, 0})) + std::min(std::max(e.x, e.y), 0.0f) < radius;
}

// The cap triangles that are slivers: longer than a corner's reach (the diagonal of the corner's
// square, sqrt(2) radius) and thinner across their longest edge than half the band round the outline
// (the radius) or half the middle rectangle's shorter side.
int Slivers(const Mesh& mesh, const std::vector<Triangle>& caps, float radius, float middleShorter) {
    const float thinnest = 0.5f * (middleShorter > 1e-6f ? std::min(radius, middleShorter) : radius);
    const auto& p = mesh.Positions();
    int slivers = 0;
    for (const Triangle& tri : caps) {
        float longest = 0;
        for (int k = 0; k < 3; ++k) longest = std::max(longest, glm::length(p[tri[k]] - p[tri[(k + 1) % 3]]));
        const float area = glm::length(glm::cross(p[tri[1]] - p[tri[0]], p[tri[2]] - p[tri[0]])) / 2;
        slivers += longest > std::sqrt(2.0f) * radius * 1.001f && 2 * area / longest < thinnest;
    }
    return slivers;
}

double CapArea(const Mesh& mesh, const std::vector<Triangle>& caps) {
    const auto& p = mesh.Positions();
    double area = 0;
    for (const Triangle& tri : caps)
        area += glm::length(glm::cross(p[tri[1]] - p[tri[0]], p[tri[2]] - p[tri[0]])) / 2;
    return area;
}

// The board's slabs and the shapes whose cap pieces collapse.
struct SlabCase {
    const char* Name;
    float Width, Depth, Height, Radius, Bevel;
};
const SlabCase Slabs[] = {
    {"stage", 60, 45, 0.16f, 0.6f, 0.04f},
    {"foundation", 14.5f, 9.68f, 0.65f, 0.55f, 0.17f},
    {"court", 6.04f, 9.14f, 0.065f, 0.12f, 0.015f},
    {"spine", 0.6f, 9.14f, 0.065f, 0.08f, 0.015f},
    {"tray", 0.6f, 4.36f, 0.035f, 0.19f, 0.012f},
    {"cobalt", 24, 20, 0.002f, 0.1f, 0.0005f},
    {"no bevel", 2, 1, 0.1f, 0.2f, 0},
    {"stadium", 3, 1, 0.1f, 0.5f, 0.02f},
    {"circle", 2, 2, 0.1f, 1, 0.02f},
    {"square corners", 2, 1, 0.1f, 0, 0},
};

// Both caps of every slab and of its shadow twin cover the outline of the slab's top and bottom
// exactly once, facing out, with the normals and uv of a flat cap, in pieces that are no slivers and
// none collapsed; closed by one fan from the middle, the same caps are slivers.
TEST(RectSolidCaps, CoverTheOutlineOnceFacingOutInShortPieces) {
    for (const SlabCase& c : Slabs)
        for (const int steps : {16, 4}) {
            const auto mesh =
                steps == 16
                    ? ProceduralMeshes::RoundedSlab(c.Width, c.Depth, c.Height, c.Radius, c.Bevel)
                    : ProceduralMeshes::RoundedSlabShadow(c.Width, c.Depth, c.Height, c.Radius, c.Bevel);
            const std::string name = std::string(c.Name) + (steps == 16 ? "" : " shadow");
            ExpectOutwardUnitNormals(*mesh);
            // The caps' outline: the slab's box less the bevel, its corners of the radius less the bevel.
            const float r = c.Radius - c.Bevel, width = c.Width - 2 * c.Bevel, depth = c.Depth - 2 * c.Bevel;
            const Vec2 middle{c.Width - 2 * c.Radius, c.Depth - 2 * c.Radius};
            const float step = 3.14159265f / 2 / steps;
            const double outlineArea =
                double(width) * depth - 4.0 * r * r + 2.0 * steps * r * r * std::sin(double(step));
            const float margin = 2 * r * (1 - std::cos(step / 2)) + 2e-4f * std::max(c.Width, c.Depth);
            const auto& p = mesh->Positions();
            const auto& idx = mesh->Indices();
            int collapsed = 0;
            for (std::size_t t = 0; t < idx.size(); t += 3)
                collapsed +=
                    glm::length(glm::cross(p[idx[t + 1]] - p[idx[t]], p[idx[t + 2]] - p[idx[t]])) == 0;
            EXPECT_EQ(collapsed, 0) << name;
            for (const bool top : {true, false}) {
                const auto caps = CapTriangles(*mesh, top);
                const float y = top ? c.Height : 0;
                ASSERT_FALSE(caps.empty()) << name;
                EXPECT_NEAR(CapArea(*mesh, caps), outlineArea, 1e-5 * outlineArea) << name;
                for (const Triangle& tri : caps)
                    for (const std::uint32_t v : tri) {
                        EXPECT_GT(mesh->Normals()[v].y * (top ? 1 : -1), 0.9999f) << name;
                        EXPECT_NEAR(mesh->Uv0()[v].x, p[v].x / c.Width + 0.5f, 1e-6f) << name;
                        EXPECT_NEAR(mesh->Uv0()[v].y, p[v].z / c.Depth + 0.5f, 1e-6f) << name;
                    }
                EXPECT_EQ(Slivers(*mesh, caps, r, std::min(middle.x, middle.y)), 0) << name;
                if (r > 0 && std::max(middle.x, middle.y) > 0) {
                    const auto fan = FanCapped(*mesh);
                    const auto fanCaps = CapTriangles(*fan, top);
                    EXPECT_NEAR(CapArea(*fan, fanCaps), outlineArea, 1e-5 * outlineArea) << name;
                    EXPECT_GT(Slivers(*fan, fanCaps, r, std::min(middle.x, middle.y)), 0)
                        << name << ": a fan";
                }
                // Points over the whole cap and closer over each corner, leaving out those within the
                // chords' depth of the outline.
                std::vector<Vec2> points;
                for (float x = -c.Width / 2; x <= c.Width / 2; x += c.Width / 97.3f)
                    for (float z = -c.Depth / 2; z <= c.Depth / 2; z += c.Depth / 89.1f)
                        points.emplace_back(x, z);
                for (const float sx : {-1.0f, 1.0f})
                    for (const float sz : {-1.0f, 1.0f})
                        for (float u = -1.3f; u <= 1.3f; u += 0.0917f)
                            for (float v = -1.3f; v <= 1.3f; v += 0.0931f)
                                points.emplace_back(sx * (middle.x / 2 + u * r), sz * (middle.y / 2 + v * r));
                int wrong = 0, checked = 0;
                const Level level(*mesh, y);
                for (const Vec2 q : points) {
                    const bool inside = InsideRounded(q, {0, 0}, width, depth, r);
                    if (InsideRounded(q, {0, 0}, width + 2 * margin, depth + 2 * margin, r + margin) !=
                        InsideRounded(q, {0, 0}, width - 2 * margin, depth - 2 * margin,
                                      std::max(r - margin, 0.0f)))
                        continue;
                    ++checked;
                    const Cover cover = level.At(q);
                    wrong += (top ? cover.Up : cover.Down) != (inside ? 1 : 0) ||
                             (top ? cover.Down : cover.Up) != 0;
                }
                EXPECT_GT(checked, 5000) << name;
                EXPECT_EQ(wrong, 0) << name << (top ? " top" : " bottom");
            }
        }
}

// The slab with an opening covers, once and facing up, the slab's own top outside the opening and
// nothing else, and keeps every wall triangle of the slab as it was, whatever the slab's shape (with
// and without a bevel, square corners in the opening). Points near an edge (the chords of the arcs)
// are left out of the cover check.
TEST(RoundedSlabWithOpening, CoversTheSlabsTopOnceOutsideTheOpeningAndKeepsItsWalls) {
    struct Case {
        float Width, Depth, Height, Radius, Bevel;
        Vec2 Centre;
        float HoleWidth, HoleDepth, HoleRadius;
    };
    const Case cases[] = {{20, 15, 0.001f, 0.4f, 0.0002f, {0.45f, -0.3f}, 14.0f, 9.1f, 0.29f},
                          {6, 4, 0.2f, 0.5f, 0, {0.2f, 0.1f}, 3, 2, 0.3f},
                          {10, 8, 0.3f, 1.0f, 0.1f, {-0.5f, 0.4f}, 5, 3, 0}};
    for (const Case& k : cases) {
        const std::string name = std::to_string(k.Width) + "x" + std::to_string(k.Depth);
        auto slab = ProceduralMeshes::RoundedSlab(k.Width, k.Depth, k.Height, k.Radius, k.Bevel);
        auto open = ProceduralMeshes::RoundedSlabWithOpening(
            k.Width, k.Depth, k.Height, k.Radius, k.Bevel, k.Centre, k.HoleWidth, k.HoleDepth, k.HoleRadius);
        // The walls: each triangle of the slab that is not a cap's is in the new mesh at the same places.
        const auto& sp = slab->Positions();
        const auto& si = slab->Indices();
        const auto& op = open->Positions();
        const auto& oi = open->Indices();
        const auto top = CapTriangles(*slab, true), bottom = CapTriangles(*slab, false);
        ASSERT_FALSE(top.empty());
        ASSERT_FALSE(bottom.empty());
        std::size_t walls = 0;
        for (std::size_t t = 0; t < si.size(); t += 3) {
            const Triangle tri{si[t], si[t + 1], si[t + 2]};
            if (IsCap(tri, top) || IsCap(tri, bottom)) continue;
            ASSERT_LT(walls + 2, oi.size()) << name;
            for (int j = 0; j < 3; ++j) EXPECT_EQ(op[oi[walls + j]], sp[tri[j]]) << name;
            walls += 3;
        }
        EXPECT_GT(walls, 0u);
        ExpectOutwardUnitNormals(*open);
        const float margin = 0.01f;
        auto near = [&](Vec2 q, Vec2 centre, float w, float d, float r) {
            return InsideRounded(q, centre, w + 2 * margin, d + 2 * margin, r + margin) !=
                   InsideRounded(q, centre, w - 2 * margin, d - 2 * margin, std::max(r - margin, 0.0f));
        };
        int wrong = 0, checked = 0, downs = 0, slabWrong = 0;
        const Level openTop(*open, k.Height), openBottom(*open, 0), slabTop(*slab, k.Height);
        for (float x = -k.Width / 2 - 0.5f; x <= k.Width / 2 + 0.5f; x += k.Width / 115.7f)
            for (float z = -k.Depth / 2 - 0.5f; z <= k.Depth / 2 + 0.5f; z += k.Depth / 87.7f) {
                const Vec2 q{x, z};
                const float topWidth = k.Width - 2 * k.Bevel, topDepth = k.Depth - 2 * k.Bevel;
                const float topRadius = k.Radius - k.Bevel;
                if (near(q, {0, 0}, topWidth, topDepth, topRadius) ||
                    near(q, k.Centre, k.HoleWidth, k.HoleDepth, k.HoleRadius))
                    continue;
                const bool inTop = InsideRounded(q, {0, 0}, topWidth, topDepth, topRadius);
                const bool inHole = InsideRounded(q, k.Centre, k.HoleWidth, k.HoleDepth, k.HoleRadius);
                ++checked;
                const Cover openCover = openTop.At(q);
                slabWrong += slabTop.At(q).Up != (inTop ? 1 : 0);
                downs += openCover.Down + openBottom.At(q).Down;
                wrong += openCover.Up != (inTop && !inHole ? 1 : 0);
            }
        EXPECT_GT(checked, 5000) << name;
        EXPECT_EQ(slabWrong, 0) << name;
        EXPECT_EQ(wrong, 0) << name;
        EXPECT_EQ(downs, 0) << name << ": nothing faces down: the bottom is left out";
    }

    // An opening that reaches the top's corners or beyond it is refused.
    auto make = [](Vec2 at, float w, float d) {
        return ProceduralMeshes::RoundedSlabWithOpening(20, 15, 0.1f, 0.4f, 0.01f, at, w, d, 0.3f);
    };
    EXPECT_THROW(make({0, 0}, 19.5f, 9), ArgumentError);
    EXPECT_THROW(make({3, 0}, 14, 9), ArgumentError);
    EXPECT_THROW(make({0, 0}, 0, 9), ArgumentError);
    EXPECT_NO_THROW(make({2.5f, 1.5f}, 14, 9));
}

// A slab splits into its flat top, facing straight up and covering the top's outline once, and the
// rest (walls, bevels, bottom), which covers none of the top: together every triangle of the slab.
TEST(SplitUpwardFaces, TheSlabsFlatTopAloneAndTheRestWithEveryOtherTriangle) {
    const float width = 20, depth = 15, height = 0.16f, radius = 0.6f, bevel = 0.04f;
    const auto slab = ProceduralMeshes::RoundedSlab(width, depth, height, radius, bevel);
    const auto [top, rest] = ProceduralMeshes::SplitUpwardFaces(*slab);
    ASSERT_TRUE(top && rest);
    EXPECT_EQ(top->Indices().size() + rest->Indices().size(), slab->Indices().size());
    EXPECT_GT(top->Indices().size(), 0u);
    for (const Vec3& n : top->Normals()) EXPECT_GE(n.y, 0.9999985f);
    for (const Vec3& p : top->Positions()) EXPECT_FLOAT_EQ(p.y, height);
    for (std::uint32_t i : rest->Indices()) EXPECT_LT(i, rest->Positions().size());
    ExpectOutwardUnitNormals(*top);
    ExpectOutwardUnitNormals(*rest);
    const Level topLevel(*top, height), restLevel(*rest, height);
    int wrong = 0, checked = 0;
    for (float x = -9.8f; x <= 9.8f; x += 0.29f)
        for (float z = -7.3f; z <= 7.3f; z += 0.31f) {
            const Vec2 q{x, z};
            if (!InsideRounded(q, {0, 0}, width - 2 * bevel - 0.02f, depth - 2 * bevel - 0.02f,
                               radius - bevel))
                continue;
            ++checked;
            wrong += topLevel.At(q).Up != 1 || restLevel.At(q).Up != 0;
        }
    EXPECT_GT(checked, 3000);
    EXPECT_EQ(wrong, 0);
}

TEST(RoundedFrame, ClosedRingOfThirtySixSections) {
    auto frame = ProceduralMeshes::RoundedFrame(14.7f, 9.88f, 0.8f, 12.68f, 9.18f, 0.64f, 0.2f, 0.17f);
    EXPECT_EQ(frame->Name, "Continuous monolithic frame");
    EXPECT_EQ(frame->VertexCount(), 36 * 68);
    EXPECT_NEAR(frame->LocalBounds().Size().x, 14.7f, 1e-4f);
    EXPECT_NEAR(frame->LocalBounds().Max().y, 0.8f, 1e-5f);
    ExpectOutwardUnitNormals(*frame);
}

TEST(Checker, WorkedCountsAndProfile) {
    auto profile = ProceduralMeshes::CheckerProfile();
    EXPECT_EQ(profile.size(), 35u);
    auto checker = ProceduralMeshes::Checker();
    EXPECT_EQ(checker->Name, "Smooth cupped checker");
    EXPECT_EQ(checker->VertexCount(), 2275);
    EXPECT_EQ(checker->TriangleCount(), 4224);
    EXPECT_NEAR(checker->LocalBounds().Extents.x, 0.423f, 1e-4f);
    EXPECT_NEAR(checker->LocalBounds().Max().y, 0.228f, 1e-4f);
    ExpectOutwardUnitNormals(*checker);
}

// The distance from `p` to the triangle (a, b, c).
float DistanceToTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
    const Vec3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = glm::dot(ab, ap), d2 = glm::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return glm::length(p - a);
    const Vec3 bp = p - b;
    const float d3 = glm::dot(ab, bp), d4 = glm::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return glm::length(p - b);
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return glm::length(p - (a + ab * (d1 / (d1 - d3))));
    const Vec3 cp = p - c;
    const float d5 = glm::dot(ab, cp), d6 = glm::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return glm::length(p - c);
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return glm::length(p - (a + ac * (d2 / (d2 - d6))));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
        return glm::length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
    const float denominator = 1 / (va + vb + vc);
    return glm::length(p - (a + ab * (vb * denominator) + ac * (vc * denominator)));
}

// The farthest any vertex of `fine` lies from the surface of `coarse`.
float FarthestFrom(const Mesh& fine, const Mesh& coarse) {
    const auto& p = coarse.Positions();
    const auto& idx = coarse.Indices();
    float farthest = 0;
    for (const Vec3& v : fine.Positions()) {
        float nearest = INFINITY;
        for (std::size_t t = 0; t < idx.size(); t += 3)
            nearest = std::min(nearest, DistanceToTriangle(v, p[idx[t]], p[idx[t + 1]], p[idx[t + 2]]));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

// The far twin is the same solid in fewer triangles: each of its vertices is one of the checker's, with
// the checker's normal there (smooth, not the facets' or its own coarser profile's), its bounds are the
// checker's, and no vertex of the checker lies farther from its surface than twice the distance of a
// 32-gon's chord from its circle (a side's chord and a curve step's chord, about as deep, add up: 0.96 %
// of the radius, a third of a pixel on a checker 70 pixels across). Twins a size too coarse (24 sides,
// or the curves in a third of their steps) and one with its own profile's normals are measured the
// same way and must fail.
TEST(FarChecker, IsTheCheckerInAQuarterOfItsTrianglesWithItsNormals) {
    const auto checker = ProceduralMeshes::Checker();
    const auto far = ProceduralMeshes::FarChecker();
    EXPECT_NE(far->Name, checker->Name);
    EXPECT_LE(far->TriangleCount() * 3, checker->TriangleCount());
    EXPECT_NEAR(far->LocalBounds().Min().y, checker->LocalBounds().Min().y, 1e-6f);
    EXPECT_NEAR(far->LocalBounds().Max().y, checker->LocalBounds().Max().y, 1e-6f);
    EXPECT_NEAR(far->LocalBounds().Extents.x, checker->LocalBounds().Extents.x, 1e-6f);
    EXPECT_NEAR(far->LocalBounds().Extents.z, checker->LocalBounds().Extents.z, 1e-6f);
    ExpectOutwardUnitNormals(*far);

    // The normal the checker has at `position`, or a zero vector where it has no vertex.
    auto checkerNormalAt = [&checker](Vec3 position) {
        for (std::size_t i = 0; i < checker->Positions().size(); ++i)
            if (glm::length(checker->Positions()[i] - position) < 1e-6f) return checker->Normals()[i];
        return Vec3{0};
    };
    auto normalsOff = [&](const Mesh& twin) {
        float worst = 0;
        for (std::size_t i = 0; i < twin.Positions().size(); ++i) {
            const Vec3 wanted = checkerNormalAt(twin.Positions()[i]);
            worst =
                std::max(worst, glm::length(wanted) == 0 ? 2.0f : glm::length(wanted - twin.Normals()[i]));
        }
        return worst;
    };
    const float radius = checker->LocalBounds().Extents.x;
    const float chord = radius * (1 - std::cos(3.14159265f / ProceduralMeshes::FarCheckerSides));
    EXPECT_LT(normalsOff(*far), 1e-5f);
    EXPECT_LE(FarthestFrom(*checker, *far), 2 * chord * 1.05f);

    auto everyOther = [](const std::vector<Vec2>& profile, int stride) {
        std::vector<Vec2> kept;
        for (std::size_t i = 0; i < profile.size(); ++i)
            if (i % stride == 0 || i + 1 == profile.size()) kept.push_back(profile[i]);
        return kept;
    };
    const auto profile = ProceduralMeshes::CheckerProfile();
    const auto fewerSides = ProceduralMeshes::Lathe("24 sides", everyOther(profile, 2), 24);
    const auto fewerSteps = ProceduralMeshes::Lathe("a third of the steps", everyOther(profile, 3), 32);
    EXPECT_GT(FarthestFrom(*checker, *fewerSides), 2 * chord * 1.05f);
    EXPECT_GT(FarthestFrom(*checker, *fewerSteps), 2 * chord * 1.05f);
    std::vector<bool> unused;
    std::vector<Vec2> farProfile;
    for (const Vec3& v : far->Positions())
        if (v.z == 0 && v.x >= 0 && (farProfile.empty() || farProfile.back() != Vec2{v.x, v.y}))
            farProfile.emplace_back(v.x, v.y);
    ASSERT_GT(farProfile.size(), 10u);
    const auto ownNormals =
        ProceduralMeshes::Lathe("own normals", farProfile, ProceduralMeshes::FarCheckerSides);
    EXPECT_EQ(ownNormals->TriangleCount(), far->TriangleCount());
    EXPECT_GT(normalsOff(*ownNormals), 1e-3f);
}

TEST(Lathe, AxisPointsGetVerticalNormalsAndNoCollapsedTriangles) {
    auto pip = ProceduralMeshes::Lathe(
        "Inset die pip", {{0, -0.005f}, {0.045f, -0.005f}, {0.0525f, 0}, {0.045f, 0.005f}, {0, 0.005f}}, 20);
    EXPECT_EQ(pip->VertexCount(), 5 * 21);
    EXPECT_EQ(pip->TriangleCount(), 20 * (1 + 2 + 2 + 1));
    for (int i = 0; i <= 20; ++i) {
        EXPECT_EQ(pip->Normals()[i], Vec3(0, -1, 0));
        EXPECT_EQ(pip->Normals()[4 * 21 + i], Vec3(0, 1, 0));
    }
    ExpectOutwardUnitNormals(*pip);
    auto ring = ProceduralMeshes::Lathe(
        "Input ring", {{0.51f, 0}, {0.55f, 0}, {0.55f, 0.016f}, {0.51f, 0.016f}, {0.51f, 0}}, 64);
    EXPECT_EQ(ring->TriangleCount(), 4 * 64 * 2);
    ExpectOutwardUnitNormals(*ring);
    EXPECT_THROW(ProceduralMeshes::Lathe("One", {{1, 0}}, 8), ArgumentError);
}

TEST(BezierProfile, AppendsStepsWithoutTheStart) {
    std::vector<Vec2> profile{{0, 0}};
    ProceduralMeshes::BezierProfile(profile, {0, 0}, {1, 0}, {1, 1}, {2, 1}, 4);
    ASSERT_EQ(profile.size(), 5u);
    EXPECT_EQ(profile.back(), Vec2(2, 1));
    EXPECT_NEAR(profile[2].x, 1.0f, 1e-6f);  // t = 0.5 lies midway by symmetry
    EXPECT_NEAR(profile[2].y, 0.5f, 1e-6f);
}

TEST(Point, BothRowsFaceUp) {
    for (bool top : {true, false}) {
        auto point = ProceduralMeshes::Point(0.89f, 3.79f, top);
        EXPECT_EQ(point->Name, "Inlaid point");
        ASSERT_EQ(point->TriangleCount(), 1);
        for (const auto& n : point->Normals()) EXPECT_EQ(n, Vec3(0, 1, 0));
        EXPECT_FLOAT_EQ(point->Positions()[2].z, top ? -3.79f : 3.79f);
    }
}

}  // namespace
}  // namespace velmo
