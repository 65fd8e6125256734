// The generated solids: vertex and triangle counts, bounds, unit normals and outward winding.
#include "board/procedural_meshes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/errors.h"
#include "platform/gfx/mesh.h"

namespace velmo {
namespace {

using platform::gfx::Mesh;
using Vec2 = platform::gfx::Vec2;
using Vec3 = platform::gfx::Vec3;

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
    EXPECT_EQ(slab->VertexCount(), 18 * 68 + 2);
    EXPECT_NEAR(slab->LocalBounds().Size().x, 6.04f, 1e-4f);
    EXPECT_NEAR(slab->LocalBounds().Size().z, 9.14f, 1e-4f);
    EXPECT_NEAR(slab->LocalBounds().Max().y, 0.065f, 1e-6f);
    ExpectOutwardUnitNormals(*slab);

    // Without a bevel only the wall (ring 8 to 9) and the two caps make triangles.
    auto flat = ProceduralMeshes::RoundedSlab(2, 1, 0.1f, 0.2f, 0);
    EXPECT_EQ(flat->TriangleCount(), 68 * 2 + 68 * 2);
    ExpectOutwardUnitNormals(*flat);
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
    EXPECT_EQ(solid->TriangleCount(), 4 * 2 + 4 + 4);
    EXPECT_THROW(ProceduralMeshes::RectSolid("None", {}, 1, 1, true), ArgumentError);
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
