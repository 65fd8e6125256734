/*
 * Turns a glyph kind into mesh geometry. BuildMesh checks the kind and hands Draw a Pen, which
 * maps design-space points into the node's rectangle and passes them to the ShapeMesh primitives.
 * Curve and Ellipse produce point lists still in design units, so their output has to go through
 * the Pen as well. The stroke width is shared by reference between the Glyph and its Pen, so a
 * drawing that changes it must put it back.
 */
#include "ui/glyph.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui2d/node.h"
#include "ui/shape_mesh.h"

namespace velmo {

namespace {

using platform::ui2d::Mesh;
using platform::ui2d::Rect;
using Vec2 = platform::ui2d::Vec2;

constexpr float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// Draws design-space drawings into a mesh.
class Pen {
public:
    Pen(Mesh& mesh, const Rect& r, const UiColor& color, float aa, float& strokeWidth)
        : mesh(mesh), color(color), aa(aa), strokeWidth(strokeWidth) {
        // A 56 x 84 rectangle gives scale 2: the drawing takes 56 x 56 and stays centred, with the
        // spare height split above and below.
        scale = std::min(r.Width, r.Height) / 28.0f;
        center = r.Center();
    }

    // Negating y turns the design box's downward axis into the mesh's upward one. At scale 2 the
    // design point (-11, -7) lands 22 left of the centre and 14 above it.
    Vec2 Map(Vec2 p) const { return center + Vec2(p.x * scale, -p.y * scale); }
    std::vector<Vec2> Map(const std::vector<Vec2>& points) const {
        std::vector<Vec2> mapped;
        mapped.reserve(points.size());
        for (const Vec2& p : points) mapped.push_back(Map(p));
        return mapped;
    }
    float Width() const { return strokeWidth * scale; }

    void Line(std::vector<Vec2> points) {
        ShapeMesh::Stroke(mesh, Map(points), Width(), color, aa, false, true);
    }
    void Closed(const std::vector<Vec2>& points) {
        ShapeMesh::Stroke(mesh, Map(points), Width(), color, aa, true, false);
    }
    void Ring(Vec2 c, float r) { ShapeMesh::Arc(mesh, Map(c), r * scale, Width(), 0, 360, color, aa); }
    void Dot(Vec2 c, float r) { ShapeMesh::Disc(mesh, Map(c), r * scale, color, aa); }
    void Filled(const std::vector<Vec2>& points) { ShapeMesh::Convex(mesh, Map(points), color, aa); }
    void RoundedBox(float x, float y, float w, float h, float radius) {
        // Rounded works in design units here, so the edge softness is divided by the scale; Closed
        // then maps the points to mesh units.
        Closed(ShapeMesh::Rounded(Rect{x, y, w, h}, radius, aa / scale));
    }

    float& strokeWidthRef() { return strokeWidth; }

private:
    Mesh& mesh;
    UiColor color;
    float aa;
    float& strokeWidth;
    float scale = 1;
    Vec2 center;
};

using B = std::vector<Vec2>;

// Coordinates are design units with y down, so negative y is the upper half. A new kind needs a
// case here, an enum value, a higher GlyphKindCount, which BuildMesh tests first, and a name in
// the icon button's table.
void Draw(GlyphKind kind, Pen& pen) {
    switch (kind) {
        case GlyphKind::Menu:
            pen.Line({{-11, -7}, {11, -7}});
            pen.Line({{-11, 0}, {11, 0}});
            pen.Line({{-11, 7}, {11, 7}});
            return;
        case GlyphKind::Undo: {
            pen.Line({{-10, -9}, {-10, -1}, {-2, -1}});
            B path;
            // The second curve starts where the first ends, and Curve leaves out that shared point
            // because the path is no longer empty. The path therefore holds 17 + 16 = 33 points
            // with no zero-length segment at the joint.
            Glyph::Curve(path, {-9, -2}, {-5, -9}, {4, -10}, {8, -4});
            Glyph::Curve(path, {8, -4}, {12, 2}, {8, 9}, {-2, 9});
            pen.Line(path);
            return;
        }
        case GlyphKind::Check:
            pen.Line({{-14, 1}, {-4, 11}, {14, -9}});
            return;
        case GlyphKind::Play:
            pen.Filled({{-6, -10}, {-6, 10}, {11, 0}});
            return;
        case GlyphKind::Close:
            pen.Line({{-8, -8}, {8, 8}});
            pen.Line({{8, -8}, {-8, 8}});
            return;
        case GlyphKind::Back:
            pen.Line({{2, -9}, {-7, 0}, {2, 9}});
            pen.Line({{-6, 0}, {10, 0}});
            return;
        case GlyphKind::Chevron:
            pen.Line({{-3, -7}, {4, 0}, {-3, 7}});
            return;
        case GlyphKind::Gear:
            pen.Ring({0, 0}, 4);
            pen.Ring({0, 0}, 9);
            for (int i = 0; i < 8; ++i) {
                // Eight teeth, 45 degrees apart, run from the outer ring's radius 9 out to 13, so
                // they touch the ring.
                const float a = Radians(45.0f * static_cast<float>(i));
                const Vec2 d{std::cos(a), std::sin(a)};
                pen.Line({d * 9.0f, d * 13.0f});
            }
            return;
        case GlyphKind::Sliders:
            pen.Line({{-11, -6}, {11, -6}});
            pen.Line({{-11, 6}, {11, 6}});
            pen.Dot({-4, -6}, 3.6f);
            pen.Dot({5, 6}, 3.6f);
            return;
        case GlyphKind::User:
            pen.Ring({0, -5}, 5);
            // With y down, 180 to 360 degrees is the upper half: the shoulders rise from (-10, 11)
            // through (0, 2) to (10, 11).
            pen.Line(Glyph::Ellipse(0, 11, 10, 9, 180, 360));
            return;
        case GlyphKind::Rating: {
            float& width = pen.strokeWidthRef();
            // The width belongs to the Glyph itself, so without the restore below, the 4.4 used
            // for the bars would remain as its StrokeWidth after drawing.
            const float saved = width;
            width = 4.4f;
            pen.Line({{-9, 9}, {-9, 2}});
            pen.Line({{0, 9}, {0, -9}});
            pen.Line({{9, 9}, {9, -3}});
            width = saved;
            return;
        }
        case GlyphKind::History:
            pen.Ring({0, 0}, 10.5f);
            pen.Line({{0, -6}, {0, 0}, {4, 3}});
            return;
        case GlyphKind::Friends:
            pen.Ring({-4, -4}, 4.6f);
            pen.Line(Glyph::Ellipse(-4, 10, 9, 8, 180, 360));
            pen.Ring({8, -2}, 3.4f);
            // The fractional centre and angles make the arc run from about (9, 4) to (14, 10), a
            // partial shoulder beside the front figure.
            pen.Line(Glyph::Ellipse(8.02f, 9.92f, 6, 6, -80.6f, 0.8f));
            return;
        case GlyphKind::Award:
            pen.Ring({0, -3}, 7);
            pen.Line({{-4, 3}, {-7, 12}, {0, 9}, {7, 12}, {4, 3}});
            return;
        case GlyphKind::Book: {
            B path;
            Glyph::Curve(path, {0, -7}, {-3, -9}, {-7, -9}, {-11, -8});
            // A plain point adds the straight page edge. The next Curve starts at this same point
            // and skips it, so it is not doubled.
            path.push_back({-11, 7});
            Glyph::Curve(path, {-11, 7}, {-7, 6}, {-3, 6}, {0, 8});
            Glyph::Curve(path, {0, 8}, {3, 6}, {7, 6}, {11, 7});
            path.push_back({11, -8});
            Glyph::Curve(path, {11, -8}, {7, -9}, {3, -9}, {0, -7});
            pen.Closed(path);
            pen.Line({{0, -7}, {0, 8}});
            return;
        }
        case GlyphKind::Board:
            pen.RoundedBox(-11, -8, 22, 16, 3);
            pen.Line({{-6, -8}, {-4, -2}, {-2, -8}});
            pen.Line({{2, 8}, {4, 2}, {6, 8}});
            return;
        case GlyphKind::Sound:
            pen.Closed({{-10, -3}, {-6, -3}, {0, -8}, {0, 8}, {-6, 3}, {-10, 3}});
            // The angles are chosen so that the wave ends near (5, -5) and (5, 5), bulging to
            // about x = 7.1 in between.
            pen.Line(Glyph::Ellipse(0.101f, 0, 7, 7, -45.58f, 45.58f));
            return;
        case GlyphKind::Chat: {
            B path;
            Glyph::Curve(path, {-4, 8}, {-9, 8}, {-12, 5}, {-12, 0});
            Glyph::Curve(path, {-12, 0}, {-12, -7}, {-8, -10}, {0, -10});
            Glyph::Curve(path, {0, -10}, {8, -10}, {12, -7}, {12, -1});
            Glyph::Curve(path, {12, -1}, {12, 5}, {8, 8}, {2, 8});
            // This point is the bubble's tail: closing the path joins it back to (-4, 8), where
            // the first curve began.
            path.push_back({-5, 12});
            pen.Closed(path);
            pen.Dot({-4, -1}, 1.2f);
            pen.Dot({0, -1}, 1.2f);
            pen.Dot({4, -1}, 1.2f);
            return;
        }
        case GlyphKind::Wave: {
            // The fingers are straight segments. The list ends at (10, -3), the start of the first
            // curve, which therefore adds its points from i = 1.
            B path{{-8, 0},   {-10, -4}, {-7, -6}, {-2, -1}, {-6, -8}, {-3, -10}, {1, -4},
                   {-2, -11}, {1, -12},  {5, -5},  {3, -10}, {6, -11}, {10, -3}};
            Glyph::Curve(path, {10, -3}, {13, 5}, {7, 12}, {0, 10});
            Glyph::Curve(path, {0, 10}, {-4, 10}, {-8, 5}, {-11, 2});
            path.push_back({-8, 0});
            pen.Line(path);
            return;
        }
        case GlyphKind::Luck:
            pen.RoundedBox(-10, -10, 20, 20, 4);
            pen.Dot({-4, -4}, 1.8f);
            pen.Dot({0, 0}, 1.8f);
            pen.Dot({4, 4}, 1.8f);
            return;
        case GlyphKind::Spark:
            // Line leaves its ends unjoined, so the star repeats its first point to close the
            // outline.
            pen.Line({{-2, -11}, {1, -3}, {9, 0}, {1, 3}, {-2, 11}, {-5, 3}, {-12, 0}, {-5, -3}, {-2, -11}});
            pen.Line({{8, -12}, {8, -6}});
            pen.Line({{5, -9}, {11, -9}});
            return;
        case GlyphKind::Heart: {
            B path;
            Glyph::Curve(path, {0, 10}, {-3, 7}, {-12, 2}, {-11, -4});
            Glyph::Curve(path, {-11, -4}, {-10, -11}, {-3, -11}, {0, -5});
            Glyph::Curve(path, {0, -5}, {3, -11}, {10, -11}, {11, -4});
            Glyph::Curve(path, {11, -4}, {12, 2}, {4, 7}, {0, 10});
            pen.Line(path);
            return;
        }
        case GlyphKind::FinishFlag:
            pen.Line({{-8, 11}, {-8, -10}, {9, -10}, {6, -4}, {9, 2}, {-8, 2}});
            return;
    }
}

}  // namespace

void Glyph::Curve(std::vector<Vec2>& output, Vec2 p0, Vec2 p1, Vec2 p2, Vec2 p3) {
    for (int i = output.empty() ? 0 : 1; i <= 16; ++i) {
        const float t = static_cast<float>(i) / 16.0f, u = 1 - t;
        // These are the cubic Bernstein weights, which sum to 1. At i = 8 they are 1/8, 3/8, 3/8
        // and 1/8, so the first Undo curve passes through (-0.5, -7.875).
        output.push_back(p0 * (u * u * u) + p1 * (3 * t * u * u) + p2 * (3 * t * t * u) + p3 * (t * t * t));
    }
}

std::vector<Vec2> Glyph::Ellipse(float x, float y, float rx, float ry, float start, float end) {
    std::vector<Vec2> points;
    points.reserve(25);
    for (int i = 0; i <= 24; ++i) {
        // Dividing by 24 includes both end angles: 180 to 360 advances in steps of 7.5 degrees. An
        // end below the start runs the arc the other way.
        const float a = Radians(start + (end - start) * static_cast<float>(i) / 24.0f);
        points.push_back({x + std::cos(a) * rx, y + std::sin(a) * ry});
    }
    return points;
}

void Glyph::BuildMesh(Mesh& mesh) {
    // Kind is a public field and its integer enum can hold values without a drawing, so the range
    // is checked before a Pen is made.
    const auto value = static_cast<std::int32_t>(Kind);
    if (value < 0 || value >= GlyphKindCount) return;
    Pen pen(mesh, GetNode().LocalRect(), GetColor(), AA(), StrokeWidth);
    Draw(Kind, pen);
}

}  // namespace velmo
