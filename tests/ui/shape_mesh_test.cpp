// The mesh kit and the shape graphics: counts, fringes, colours, winding, arcs, joins and meters.
#include "ui/shape_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/interface_fonts.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui/die_face.h"
#include "ui/glyph.h"
#include "ui/shape_graphics.h"
#include "ui/theme_catalog.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Mesh;
using platform::ui2d::Node;
using platform::ui2d::Rect;
using platform::ui2d::Rgba8;
using Vec2 = platform::ui2d::Vec2;

const UiColor Red{1, 0, 0, 1};

float SignedArea(const Mesh& mesh, std::size_t triangle) {
    const Vec2 a = mesh.Vertices[mesh.Indices[3 * triangle]].Position;
    const Vec2 b = mesh.Vertices[mesh.Indices[3 * triangle + 1]].Position;
    const Vec2 c = mesh.Vertices[mesh.Indices[3 * triangle + 2]].Position;
    return ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
}

// No triangle of the mesh turns clockwise (degenerate ones are allowed).
void ExpectCounterClockwise(const Mesh& mesh) {
    for (std::size_t t = 0; t < mesh.Indices.size() / 3; ++t)
        ASSERT_GE(SignedArea(mesh, t), -1e-4f) << "triangle " << t;
}

int CountAlpha(const Mesh& mesh, std::uint8_t alpha) {
    int n = 0;
    for (const auto& v : mesh.Vertices) n += v.Colour.A == alpha ? 1 : 0;
    return n;
}

TEST(ShapeMeshTest, SegmentsFollowTheOnScreenRadius) {
    EXPECT_EQ(ShapeMesh::Segments(4, 1), 24);
    EXPECT_EQ(ShapeMesh::Segments(100, 1), 63);
    EXPECT_EQ(ShapeMesh::Segments(10000, 1), 192);
    EXPECT_EQ(ShapeMesh::Segments(50, 0.5f), 63);  // 100 pixels
    EXPECT_EQ(ShapeMesh::Segments(0, 1), 24);
}

TEST(ShapeMeshTest, ColoursAreStoredAsRoundedBytesAndBlendsAreOpaque) {
    Mesh mesh;
    ShapeMesh::Vert(mesh, {0, 0}, {0.5f, 1.2f, -0.1f, 0.25f});
    EXPECT_EQ(mesh.Vertices[0].Colour, (Rgba8{128, 255, 0, 64}));
    EXPECT_EQ(mesh.Vertices[0].Uv, Vec2(0, 0));
    const UiColor blend = ShapeMesh::SurfaceBlend({1, 0, 0, 0.3f}, {0, 0, 1, 0.5f}, 0.25f);
    EXPECT_EQ(blend, UiColor(0.25f, 0, 0.75f, 1));
    EXPECT_EQ(ShapeMesh::SurfaceBlend(Red, {0, 0, 1, 1}, 3), UiColor(1, 0, 0, 1));
    EXPECT_EQ(ShapeMesh::Clear({0.2f, 0.3f, 0.4f, 1}), UiColor(0.2f, 0.3f, 0.4f, 0));
}

TEST(ShapeMeshTest, DiscHasAFanARimAndATransparentFringeOnePixelOut) {
    Mesh mesh;
    ShapeMesh::Disc(mesh, {10, 20}, 4, Red, 1);
    ASSERT_EQ(mesh.Vertices.size(), 1u + 3 * 24);
    EXPECT_EQ(mesh.Indices.size(), 3u * 5 * 24);  // fan + two quads per segment
    EXPECT_EQ(CountAlpha(mesh, 0), 24);
    // Segment 0 lies on +x: inner at 72%, rim at the radius, fringe one pixel further.
    EXPECT_FLOAT_EQ(mesh.Vertices[1].Position.x, 10 + 0.72f * 4);
    EXPECT_FLOAT_EQ(mesh.Vertices[2].Position.x, 14);
    EXPECT_FLOAT_EQ(mesh.Vertices[3].Position.x, 15);
    EXPECT_EQ(mesh.Vertices[3].Colour, (Rgba8{255, 0, 0, 0}));
    ExpectCounterClockwise(mesh);

    Mesh shaded;
    ShapeMesh::Disc(shaded, {0, 0}, 4, Red, 1, UiColor(0, 0, 1, 1));
    EXPECT_EQ(shaded.Vertices[1].Colour, (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(shaded.Vertices[2].Colour, (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(shaded.Vertices[3].Colour, (Rgba8{0, 0, 255, 0}));
}

TEST(ShapeMeshTest, ArcsRunClockwiseFromTheTopAndCloseWithoutCaps) {
    Mesh quarter;
    ShapeMesh::Arc(quarter, {0, 0}, 100, 4, 0, 90, Red, 1);
    // e = ceil(90 * 63 / 360) = 16 segments, 17 points, 4 vertices each, then two round caps of radius 2.
    const std::size_t capVertices = 1 + 3 * 24;
    ASSERT_EQ(quarter.Vertices.size(), 17u * 4 + 2 * capVertices);
    EXPECT_EQ(quarter.Indices.size(), 16u * 3 * 6 + 2 * 3 * 5 * 24);
    // The first column straddles the top of the circle, the last the right-hand side.
    const Vec2 start = (quarter.Vertices[1].Position + quarter.Vertices[2].Position) / 2.0f;
    const Vec2 end = (quarter.Vertices[16 * 4 + 1].Position + quarter.Vertices[16 * 4 + 2].Position) / 2.0f;
    EXPECT_NEAR(start.x, 0, 1e-3);
    EXPECT_NEAR(start.y, 100, 1e-3);
    EXPECT_NEAR(end.x, 100, 1e-3);
    EXPECT_NEAR(end.y, 0, 1e-3);
    // Half-width 2 inside the fringe, which is one pixel wider still and transparent.
    EXPECT_NEAR(quarter.Vertices[1].Position.y, 98, 0.01);  // normal to the first chord
    EXPECT_NEAR(quarter.Vertices[0].Position.y, 97, 0.01);
    EXPECT_EQ(quarter.Vertices[0].Colour.A, 0);
    EXPECT_EQ(quarter.Vertices[1].Colour.A, 255);
    ExpectCounterClockwise(quarter);

    Mesh ring;
    ShapeMesh::Arc(ring, {0, 0}, 100, 4, 0, 360, Red, 1);
    EXPECT_EQ(ring.Vertices.size(), 63u * 4);  // closed: no repeated point, no caps
    EXPECT_EQ(ring.Indices.size(), 63u * 3 * 6);

    Mesh none;
    ShapeMesh::Arc(none, {0, 0}, 100, 4, 0, 0.005f, Red, 1);
    EXPECT_TRUE(none.Vertices.empty());
}

TEST(ShapeMeshTest, StrokeJoinsMitreAndCapTheirSpike) {
    // A right angle: the join reaches half-width × sqrt(2) from the corner.
    Mesh corner;
    ShapeMesh::Stroke(corner, {{0, 0}, {10, 0}, {10, 10}}, 2, Red, 1, false, false);
    ASSERT_EQ(corner.Vertices.size(), 12u);
    EXPECT_EQ(corner.Indices.size(), 2u * 3 * 6);
    const Vec2 inner = corner.Vertices[4 + 2].Position;  // left side of the corner column
    EXPECT_NEAR(inner.x, 9, 1e-4);
    EXPECT_NEAR(inner.y, 1, 1e-4);
    ExpectCounterClockwise(corner);

    // Nearly turning back: the mitre stops at 2.5 half-widths.
    Mesh sharp;
    const float a = 179.0f * 3.14159265f / 180.0f;
    ShapeMesh::Stroke(sharp, {{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}}, 2, Red, 1, false,
                      false);
    const Vec2 tip = sharp.Vertices[4 + 1].Position;
    EXPECT_NEAR(std::hypot(tip.x - 10, tip.y), 2.5f, 1e-3);

    // Turning exactly back, the join collapses onto the point.
    Mesh back;
    ShapeMesh::Stroke(back, {{0, 0}, {10, 0}, {0, 0}}, 2, Red, 1, false, false);
    for (int k = 4; k < 8; ++k) EXPECT_EQ(back.Vertices[static_cast<std::size_t>(k)].Position, Vec2(10, 0));

    Mesh capped;
    ShapeMesh::Stroke(capped, {{0, 0}, {10, 0}}, 2, Red, 1, false, true);
    EXPECT_EQ(capped.Vertices.size(), 8u + 2 * (1 + 3 * 24));
    Mesh nothing;
    ShapeMesh::Stroke(nothing, {{0, 0}}, 2, Red, 1, false, true);
    ShapeMesh::Stroke(nothing, {{0, 0}, {1, 1}}, 0, Red, 1, false, true);
    ShapeMesh::Convex(nothing, {{0, 0}, {1, 1}}, Red, 1);
    EXPECT_TRUE(nothing.Vertices.empty());
}

TEST(ShapeMeshTest, RoundedOutlinesHaveNoRepeatedPointsAndRunCounterClockwise) {
    const auto pill = ShapeMesh::Rounded({0, 0, 100, 40}, 20, 1);
    // Segments(20) = 29, so 4 + 1 = 8 points per corner; the two short straight sides vanish.
    EXPECT_EQ(pill.size(), 4u * 8 - 2);
    for (std::size_t i = 0; i < pill.size(); ++i) {
        const Vec2 d = pill[(i + 1) % pill.size()] - pill[i];
        EXPECT_GT(d.x * d.x + d.y * d.y, 1e-6f) << i;
    }
    EXPECT_EQ(pill.front(), Vec2(100, 20));  // the first corner starts at angle 0
    float area = 0;
    for (std::size_t i = 0; i < pill.size(); ++i) {
        const Vec2 a = pill[i], b = pill[(i + 1) % pill.size()];
        area += a.x * b.y - b.x * a.y;
    }
    EXPECT_GT(area, 0);
    EXPECT_EQ(ShapeMesh::Rounded({0, 0, 10, 10}, 0, 1).size(), 4u);

    Mesh mesh;
    ShapeMesh::Convex(mesh, pill, Red, 1);
    EXPECT_EQ(mesh.Vertices.size(), 1 + 2 * pill.size());
    EXPECT_EQ(CountAlpha(mesh, 0), static_cast<int>(pill.size()));
    ExpectCounterClockwise(mesh);
    // Fringe vertices lie outside the outline by about one pixel.
    const Vec2 fringe = mesh.Vertices[2].Position;
    EXPECT_NEAR(fringe.x, 101, 0.05);
}

TEST(ShapeMeshTest, RadialWallFadesBetweenTheTwoRadii) {
    const Rect r{-50, -50, 100, 100};
    Mesh mesh;
    const auto outline = ShapeMesh::Rounded(r, 0, 1);  // a square: 4 edges of 100, 9 steps each
    ShapeMesh::RadialWall(mesh, r, outline, Red, {0, 0, 1, 1}, 1);
    ASSERT_EQ(mesh.Vertices.size(), 1u + 36 * 8);
    EXPECT_EQ(mesh.Indices.size(), 36u * 3 * 15);
    ExpectCounterClockwise(mesh);
    // A corner sample sits at normalised radius 0.707: almost the edge colour; the first vertex of its
    // ray at 0.5112 is still the core.
    const std::size_t corner = 1 + 9 * 8;  // sample 9 = (50, -50)... the second corner
    EXPECT_EQ(mesh.Vertices[corner].Colour, (Rgba8{255, 0, 0, 255}));
    EXPECT_GT(mesh.Vertices[corner + 6].Colour.B, 240);
    EXPECT_EQ(mesh.Vertices[corner + 7].Colour.A, 0);
}

class ShapeGraphicTest : public ::testing::Test {
protected:
    void SetUp() override { UiTheme::Set(BoardSkin::Solstice); }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }
    template <typename T>
    T& Make(float w, float h) {
        Node& node = root.CreateChild("shape");
        node.SetSizeDelta({w, h});
        auto& shape = node.AddComponent<T>();
        shape.Bind(UiRole::Accent, 1);
        return shape;
    }
    Node root{"root"};
};

TEST_F(ShapeGraphicTest, MetersClampTheirProgressAndFadeTheRest) {
    auto& dots = Make<DotMeter>(300, 30);
    dots.SetProgress(5, 0);
    EXPECT_EQ(dots.Total, 1);
    EXPECT_EQ(dots.Complete, 1);
    EXPECT_EQ(dots.GetMesh().Vertices.size(), 1u + 3 * 24);
    dots.SetProgress(-2, 10);
    EXPECT_EQ(dots.Complete, 0);
    const auto& empty = dots.GetMesh();
    // Ten rings in the accent over Paper at 0.5.
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    const auto faded = platform::ui2d::ToRgba8(ShapeMesh::SurfaceBlend(p.Accent(), p.Paper(), 0.5f));
    EXPECT_EQ(empty.Vertices[1].Colour, faded);
    EXPECT_EQ(empty.Vertices.size(), 10u * 4 * ShapeMesh::Segments(9, 1));

    auto& tally = Make<TallyMeter>(300, 30);
    tally.SetProgress(2, 3);
    const auto& pills = tally.GetMesh();
    const std::size_t perPill = pills.Vertices.size() / 3;
    EXPECT_EQ(pills.Vertices[0].Colour, platform::ui2d::ToRgba8(p.Accent()));
    EXPECT_EQ(pills.Vertices[2 * perPill].Colour,
              platform::ui2d::ToRgba8(ShapeMesh::SurfaceBlend(p.Accent(), p.Paper(), 0.22f)));
}

TEST_F(ShapeGraphicTest, CapsulesAreFlatExceptWallGradientsUnderPrism) {
    auto& capsule = Make<Capsule>(100, 40);
    capsule.WallGradient = true;
    capsule.Refresh();
    const std::size_t flat = capsule.GetMesh().Vertices.size();
    EXPECT_EQ(flat, 1 + 2 * (4u * 8 - 2));  // Convex over the pill
    UiTheme::Set(BoardSkin::Prism);
    const auto& prism = capsule.GetMesh();
    EXPECT_GT(prism.Vertices.size(), flat);
    EXPECT_EQ((prism.Vertices.size() - 1) % 8, 0u);  // RadialWall: eight vertices a sample

    auto& outline = Make<Capsule>(100, 40);
    outline.Outline = 4;
    outline.Refresh();
    EXPECT_EQ(outline.GetMesh().Vertices.size() % 4, 0u);
}

TEST_F(ShapeGraphicTest, TrianglesRingsAndHairlines) {
    auto& up = Make<Triangle>(20, 10);
    up.Rotation = 90;
    up.Refresh();
    // The tip (w/2, 0) turned by 90° counter-clockwise points up.
    EXPECT_NEAR(up.GetMesh().Vertices[3].Position.x, 0, 1e-4);
    EXPECT_NEAR(up.GetMesh().Vertices[3].Position.y, 10, 1e-4);
    ExpectCounterClockwise(up.GetMesh());

    auto& dashed = Make<Ring>(100, 100);
    dashed.Dashed = true;
    dashed.Refresh();
    // radius 48.75: n = round(2π·48.75/14) = 22 dashes, each an open arc with two caps.
    const auto& mesh = dashed.GetMesh();
    const int points =
        std::max(
            2, static_cast<int>(std::ceil((360.0f / 22 * 0.5f) * ShapeMesh::Segments(48.75f, 1) / 360.0f))) +
        1;
    const std::size_t perCap = 1 + 3 * static_cast<std::size_t>(ShapeMesh::Segments(1.25f, 1));
    EXPECT_EQ(mesh.Vertices.size(), 22u * (4 * static_cast<std::size_t>(points) + 2 * perCap));

    auto& line = Make<Hairline>(80, 10);
    EXPECT_EQ(line.GetMesh().Vertices.size(), 8u);
    EXPECT_FLOAT_EQ(line.GetMesh().Vertices[1].Position.y, -0.75f);
}

TEST_F(ShapeGraphicTest, BindOverFollowsTheSurfaceRoleAndSkinChangesRebuildOnlyChangedMeshes) {
    auto& disc = Make<Disc>(20, 20);
    disc.BindOver(UiRole::Accent, 0.5f);
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    EXPECT_EQ(disc.GetColor(), ShapeMesh::SurfaceBlend(p.Accent(), p.Paper(), 0.5f));
    disc.SetSurfaceRole(UiRole::Wall);
    EXPECT_EQ(disc.GetColor(), ShapeMesh::SurfaceBlend(p.Accent(), p.Wall(), 0.5f));

    // Solstice and Celadon share Danger (B3261E): a Danger disc keeps its mesh, an Ink one rebuilds.
    auto& same = Make<Disc>(20, 20);
    same.Bind(UiRole::Danger, 1);
    auto& changed = Make<Disc>(20, 20);
    changed.Bind(UiRole::Ink, 1);
    (void)same.GetMesh();
    (void)changed.GetMesh();
    UiTheme::Set(BoardSkin::Celadon);
    EXPECT_FALSE(same.IsDirty());
    EXPECT_TRUE(changed.IsDirty());
    // An untinted graphic keeps the colour set on it.
    auto& plain = root.CreateChild("plain").AddComponent<Disc>();
    plain.SetColor(Red);
    UiTheme::Set(BoardSkin::Prism);
    EXPECT_EQ(plain.GetColor(), Red);
}

TEST_F(ShapeGraphicTest, ASkinChangeRebuildsOnlyTheMeshesWhoseColoursChanged) {
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetScreenSize(960, 540);
    auto add = [&](auto* tag, UiRole role) -> UiGraphic& {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto& g = canvas.Root().CreateChild("g").AddComponent<T>();
        g.Bind(role, 1);
        return g;
    };
    // Danger is B3261E in both Solstice and Celadon; Ink and Paper differ.
    add(static_cast<Disc*>(nullptr), UiRole::Danger);
    add(static_cast<Glyph*>(nullptr), UiRole::Danger);
    add(static_cast<Ring*>(nullptr), UiRole::Danger);
    add(static_cast<Disc*>(nullptr), UiRole::Ink);
    add(static_cast<DotMeter*>(nullptr), UiRole::Danger);  // its empty dots blend over Paper
    add(static_cast<DieFace*>(nullptr), UiRole::Danger);   // its pips are the Accent
    canvas.ForceLayout();
    EXPECT_EQ(canvas.LastRebuildCount(), 6);
    UiTheme::Set(BoardSkin::Celadon);
    canvas.ForceLayout();
    EXPECT_EQ(canvas.LastRebuildCount(), 3);
    canvas.ForceLayout();
    EXPECT_EQ(canvas.LastRebuildCount(), 0);
}

}  // namespace
}  // namespace velmo
