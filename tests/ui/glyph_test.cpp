// Icon glyphs and die faces: scale, bounds, the table's edge rules, pips, states and colours.
#include "ui/glyph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>

#include "platform/ui2d/node.h"
#include "ui/die_face.h"
#include "ui/shape_mesh.h"
#include "ui/theme_catalog.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::ui2d::Mesh;
using platform::ui2d::Node;
using platform::ui2d::Rgba8;
using platform::ui2d::ToRgba8;
using Vec2 = platform::ui2d::Vec2;

// Starts inside out so that the first vertex sets both corners. With no opaque vertex min stays
// above max.
struct Bounds {
    Vec2 min{1e9f, 1e9f}, max{-1e9f, -1e9f};
};
// The bounds of the opaque vertices.
Bounds Solid(const Mesh& mesh) {
    Bounds b;
    for (const auto& v : mesh.Vertices)
        if (v.Colour.A > 0) {
            b.min = glm::min(b.min, v.Position);
            b.max = glm::max(b.max, v.Position);
        }
    return b;
}

// Builds glyphs and dice as children of one root and inspects the meshes they produce, without a
// canvas or a screen. Make sizes a node, adds the component and binds its colour; the test then
// sets a kind or value and reads positions and colours from the mesh. The theme is shared by the
// whole process and one test changes it, so it is set back to Solstice on both sides of every
// test.
class GlyphTest : public ::testing::Test {
protected:
    void SetUp() override { UiTheme::Set(BoardSkin::Solstice); }
    void TearDown() override { UiTheme::Set(BoardSkin::Solstice); }
    template <typename T>
    T& Make(float w, float h) {
        Node& node = root.CreateChild("g");
        node.SetSizeDelta({w, h});
        auto& g = node.AddComponent<T>();
        g.Bind(UiRole::Ink, 1);
        return g;
    }
    Node root{"root"};
};

TEST_F(GlyphTest, EveryKindDrawsInsideItsBoxAtTheShorterSidesScale) {
    // The cast relies on the kinds being numbered without gaps from 0.
    for (int k = 0; k < GlyphKindCount; ++k) {
        auto& glyph = Make<Glyph>(56, 40);
        glyph.Kind = static_cast<GlyphKind>(k);
        glyph.Refresh();
        const Mesh& mesh = glyph.GetMesh();
        SCOPED_TRACE("kind " + std::to_string(k));
        ASSERT_FALSE(mesh.Vertices.empty());
        ASSERT_EQ(mesh.Indices.size() % 3, 0u);
        const Bounds b = Solid(mesh);
        // The design box is 28 units of 40/28 local units: ±20 around the centre, plus at most half
        // the widest stroke (4.4 design units).
        const float limit = 20 + 2.2f * 40 / 28 + 1e-3f;
        EXPECT_GE(b.min.x, -limit);
        EXPECT_LE(b.max.x, limit);
        EXPECT_GE(b.min.y, -limit);
        EXPECT_LE(b.max.y, limit);
        for (const auto& v : mesh.Vertices)
            ASSERT_EQ(v.Colour.R, ToRgba8(ThemeCatalog::SolsticeUi().Ink()).R);
    }
}

TEST_F(GlyphTest, StrokesScaleWithTheBoxAndRatingRestoresItsWidth) {
    auto& menu = Make<Glyph>(56, 40);
    menu.Kind = GlyphKind::Menu;
    menu.Refresh();
    // The middle bar runs from x -11 to 11 design units with a stroke of 2.6: half-width 1.3 × 40/28.
    const Mesh& mesh = menu.GetMesh();
    // In numbers: the stroke is 2.6 × 1.43 = 3.71 high, the bar starts at x -15.71 and its upper
    // edge lies at (7 + 1.3) × 1.43 = 11.86.
    const float scale = 40.0f / 28.0f;
    const Vec2 upper = mesh.Vertices[2].Position,
               lower = mesh.Vertices[1].Position;  // first bar, first column
    EXPECT_NEAR(upper.y - lower.y, 2.6f * scale, 1e-4);
    EXPECT_NEAR(upper.x, -11 * scale, 1e-4);
    EXPECT_NEAR(upper.y, 7 * scale + 1.3f * scale, 1e-4);  // design y -7 is up on screen

    auto& rating = Make<Glyph>(28, 28);
    rating.Kind = GlyphKind::Rating;
    // The box is 28 wide, so the scale is 1 and widths can be read off directly. The bars come out
    // 4.4 wide although 3 is set here, and the field must read 3 again after drawing.
    rating.StrokeWidth = 3;
    rating.Refresh();
    const Mesh& bars = rating.GetMesh();
    EXPECT_NEAR(std::abs(bars.Vertices[2].Position.x - bars.Vertices[1].Position.x), 4.4f, 1e-4);
    EXPECT_FLOAT_EQ(rating.StrokeWidth, 3);

    auto& outside = Make<Glyph>(28, 28);
    // A number that is no kind must leave the mesh empty.
    outside.Kind = static_cast<GlyphKind>(23);
    outside.Refresh();
    EXPECT_TRUE(outside.GetMesh().Vertices.empty());
}

TEST_F(GlyphTest, CurvesAndEllipses) {
    std::vector<Vec2> path;
    Glyph::Curve(path, {0, 0}, {0, 10}, {10, 10}, {10, 0});
    // 16 steps plus the starting point. The curve added below brings only its 16 new points, 17 +
    // 16 = 33.
    ASSERT_EQ(path.size(), 17u);
    EXPECT_EQ(path.front(), Vec2(0, 0));
    EXPECT_EQ(path.back(), Vec2(10, 0));
    EXPECT_NEAR(path[8].y, 7.5f, 1e-5);  // B(0.5) = 3/4 of the control height
    Glyph::Curve(path, {10, 0}, {10, -5}, {20, -5}, {20, 0});
    EXPECT_EQ(path.size(), 33u);  // the continuing curve does not repeat its start

    const auto arc = Glyph::Ellipse(0, 11, 10, 9, 180, 360);
    // 24 steps over 180° are 7.5° each, so index 12 is 180 + 90 = 270°.
    ASSERT_EQ(arc.size(), 25u);
    EXPECT_NEAR(arc[0].x, -10, 1e-4);
    EXPECT_NEAR(arc[12].y, 2, 1e-4);  // at 270° the arc tops out (y down): 11 − 9
    EXPECT_NEAR(arc[24].x, 10, 1e-4);
}

// Pip centres: the Disc centre vertices, each followed by 3 × segments ring vertices.
std::vector<Vec2> Pips(const Mesh& mesh, std::size_t faceVertices, int segments) {
    std::vector<Vec2> centres;
    // Walks in strides of one whole pip. The condition asks for a complete pip to be left, so a
    // shorter rest of the mesh gives no centre.
    for (std::size_t i = faceVertices; i + 1 + 3 * static_cast<std::size_t>(segments) <= mesh.Vertices.size();
         i += 1 + 3 * static_cast<std::size_t>(segments))
        centres.push_back(mesh.Vertices[i].Position);
    return centres;
}

TEST_F(GlyphTest, DieFacesPlaceTheirPipsByValue) {
    auto& die = Make<DieFace>(100, 60);  // a 60 × 60 face
    // The face is laid down first, as one centre vertex and two rings of the outline's length. The
    // first pip therefore starts at this index.
    const std::size_t face = 1 + 2 * ShapeMesh::Rounded({-30, -30, 60, 60}, 12, 1).size();
    // Sizes follow the shorter side: pip radius 0.09 × 60 = 5.4 and distance from the middle 0.27
    // × 60 = 16.2. The segment count must be derived the same way as in the drawing, or Pips would
    // step to the wrong vertices.
    const int segments = ShapeMesh::Segments(0.09f * 60, 1);
    const float k = 0.27f * 60;
    // Values are clamped to 1 to 6: 0 shows one pip and 9 shows six.
    die.SetValue(0);
    EXPECT_EQ(die.Value(), 1);
    EXPECT_EQ(Pips(die.GetMesh(), face, segments), (std::vector<Vec2>{{0, 0}}));
    die.SetValue(9);
    EXPECT_EQ(die.Value(), 6);
    // The comparison is ordered, so this also fixes the sequence in which pips are drawn, with the
    // two in the middle row last.
    const std::vector<Vec2> six{{-k, k}, {k, -k}, {k, k}, {-k, -k}, {-k, 0}, {k, 0}};
    EXPECT_EQ(Pips(die.GetMesh(), face, segments), six);
    die.SetValue(5);
    EXPECT_EQ(Pips(die.GetMesh(), face, segments).size(), 5u);
    // Face and pips in the Solstice colours.
    EXPECT_EQ(die.GetMesh().Vertices[0].Colour, ToRgba8(DieFace::ColorOf("FCF2E2")));
    EXPECT_EQ(die.GetMesh().Vertices[face].Colour, ToRgba8(ThemeCatalog::SolsticeUi().Accent()));
}

TEST_F(GlyphTest, DieFaceStatesAndTargetMarks) {
    auto& die = Make<DieFace>(60, 60);
    die.SetValue(3);
    // The count for a plain three. A used die is only recoloured and keeps it, so whatever lies
    // from this index on in the blocked die is the slash.
    const std::size_t fresh = die.GetMesh().Vertices.size();
    die.SetState(DieFaceState::Used);
    const UiPalette& p = ThemeCatalog::SolsticeUi();
    EXPECT_EQ(die.GetMesh().Vertices[0].Colour,
              ToRgba8(ShapeMesh::SurfaceBlend(DieFace::ColorOf("FCF2E2"), p.Paper(), 0.34f)));
    EXPECT_EQ(die.GetMesh().Vertices.size(), fresh);
    die.SetState(DieFaceState::Blocked);
    const Mesh& blocked = die.GetMesh();
    EXPECT_EQ(blocked.Vertices[0].Colour, ToRgba8(DieFace::ColorOf("FCF2E2")));
    EXPECT_GT(blocked.Vertices.size(), fresh);  // the slash
    // Its first column sits at the lower-left corner + (6, 6).
    const Vec2 slashStart =
        (blocked.Vertices[fresh + 1].Position + blocked.Vertices[fresh + 2].Position) / 2.0f;
    EXPECT_NEAR(slashStart.x, -24, 1e-4);
    EXPECT_NEAR(slashStart.y, -24, 1e-4);

    UiTheme::Set(BoardSkin::Prism);
    auto& target = Make<DieFace>(60, 60);
    // Set directly on the component, so a Refresh has to follow before the mesh is read.
    target.IsTargetMark = true;
    target.Refresh();
    EXPECT_EQ(target.GetMesh().Vertices[0].Colour, ToRgba8(ThemeCatalog::PrismUi().MoveMark()));
    auto& prism = Make<DieFace>(60, 60);
    EXPECT_EQ(prism.GetMesh().Vertices[0].Colour, ToRgba8(DieFace::ColorOf("FCEDDB")));
    const DieFace::Colors targetColors = DieFace::ColorsFor(ThemeCatalog::PrismUi(), true, false, true);
    EXPECT_EQ(targetColors.Pips, ThemeCatalog::PrismUi().WallEnd());
    // The die was built under Prism and is not refreshed here; its mesh must follow the new skin
    // by itself.
    UiTheme::Set(BoardSkin::HighContrast);
    EXPECT_EQ(prism.GetMesh().Vertices.back().Colour.R, ToRgba8(ThemeCatalog::HighContrastUi().OnWall()).R);
}

}  // namespace
}  // namespace velmo
