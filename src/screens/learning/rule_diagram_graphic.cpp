/*
 * Draws a chapter's diagram into one mesh: either the two result panels, or the board with a
 * figure of checkers, arrows and marks added after it. BuildMesh puts the target mesh, the palette
 * and the aa value into members that the drawing helpers read, so the helpers work only while it
 * runs. They take stage coordinates with y down and convert them with ToMesh just before calling
 * ShapeMesh.
 */
#include "screens/learning/rule_diagram_graphic.h"

#include <cmath>

#include "platform/ui2d/node.h"
#include "ui/shape_mesh.h"
#include "ui/ui_theme.h"

namespace velmo {

// Only marks the vertices dirty; the shapes change when BuildMesh next runs. The value needs no
// range check, because Figure draws the clock for an index it has no case for.
void RuleDiagramGraphic::SetChapter(int value) {
    chapter = value;
    SetVerticesDirty();
}

// Points 0 to 11 run right to left along the bottom, 12 to 23 left to right along the top, with 12
// extra after the sixth column for the middle line. Point 0 is column 11, so 44 + 374 + 12 = 430;
// point 12 is column 0, so 44.
float RuleDiagramGraphic::PointX(int point) {
    const int column = point < 12 ? 11 - point : point - 12;
    return 44.0f + 34.0f * static_cast<float>(column) + (column >= 6 ? 12.0f : 0.0f);
}

// These are the palette colours the drawing below uses. A further colour used there belongs here
// too, and the returned count must match the entries written.
std::size_t RuleDiagramGraphic::PaletteInputs(const UiPalette& p, UiColor* out) const {
    out[0] = p.Table();
    out[1] = p.Paper();
    out[2] = p.Ink();
    out[3] = p.Accent();
    out[4] = p.Danger();
    return 5;
}

UiColor RuleDiagramGraphic::Blend(const UiColor& foreground, float strength) const {
    return ShapeMesh::SurfaceBlend(foreground, palette->Table(), strength);
}

void RuleDiagramGraphic::BuildMesh(platform::ui2d::Mesh& target) {
    target.Clear();
    mesh = &target;
    palette = &UiTheme::Palette();
    aa = AA();
    if (chapter == 7) {
        Result();
    } else {
        Board();
        Figure();
    }
    mesh = nullptr;
}

void RuleDiagramGraphic::Fill(const Rect& r, float radius, const UiColor& c) {
    ShapeMesh::Convex(*mesh, ShapeMesh::Rounded(ToMesh(r), radius, aa), c, aa);
}

void RuleDiagramGraphic::OutlineRect(const Rect& r, float radius, float width, const UiColor& c) {
    ShapeMesh::Stroke(*mesh, ShapeMesh::Rounded(ToMesh(r), radius, aa), width, c, aa, true, true);
}

void RuleDiagramGraphic::Line(const std::vector<Vec2>& points, float width, const UiColor& c) {
    std::vector<Vec2> local;
    local.reserve(points.size());
    for (const Vec2& p : points) local.push_back(ToMesh(p));
    ShapeMesh::Stroke(*mesh, local, width, c, aa, false, true);
}

void RuleDiagramGraphic::Triangle(Vec2 a, Vec2 b, Vec2 c, const UiColor& color) {
    Vec2 ma = ToMesh(a), mb = ToMesh(b), mc = ToMesh(c);
    const Vec2 ab = mb - ma, ac = mc - ma;
    // Puts the corners in counter-clockwise order whatever order the caller used. Board's bottom
    // triangles give a cross product of 26 * 87 = 2262 and stay as they are; the top ones give
    // -2262 and have two corners swapped.
    if (ab.x * ac.y - ab.y * ac.x < 0) std::swap(mb, mc);
    ShapeMesh::Convex(*mesh, {ma, mb, mc}, color, aa);
}

void RuleDiagramGraphic::Disc(Vec2 p, float radius, const UiColor& c) {
    ShapeMesh::Disc(*mesh, ToMesh(p), radius, c, aa);
}

void RuleDiagramGraphic::Ring(Vec2 p, float radius, float width, const UiColor& c) {
    ShapeMesh::Arc(*mesh, ToMesh(p), radius, width, 0, 360, c, aa);
}

void RuleDiagramGraphic::Checker(Vec2 p, bool opponent, float radius) {
    Disc(p, radius, opponent ? palette->Ink() : palette->Paper());
    Ring(p, radius - 1, 2, palette->Ink());
    // An ink outline does not show on an ink fill, so the opponent's checker gets an inner ring in
    // the table colour.
    if (opponent) Ring(p, radius - 5, 1.4f, palette->Table());
}

void RuleDiagramGraphic::Stack(int point, int count, bool opponent) {
    const float x = PointX(point);
    const float base = BaseY(point);
    const float step = point < 12 ? -18.0f : 18.0f;  // towards the middle of the board
    // Goes from the far end to the base, so the base checker is added last. Checkers are 26 wide
    // but 18 apart and overlap: Stack(0, 3, false) draws y = 189, 207, then 225.
    for (int i = count - 1; i >= 0; --i) Checker({x, base + step * static_cast<float>(i)}, opponent, 13);
}

void RuleDiagramGraphic::Outline(Vec2 p, float radius, const UiColor& c) {
    Ring(p, radius, 2.5f, c);
}

void RuleDiagramGraphic::Ghost(Vec2 p) {
    Outline(p, 14, palette->Accent());
    Disc(p, 3, palette->Accent());
}

void RuleDiagramGraphic::Cross(Vec2 p) {
    Line({{p.x - 8, p.y - 8}, {p.x + 8, p.y + 8}}, 3, palette->Danger());
    Line({{p.x - 8, p.y + 8}, {p.x + 8, p.y - 8}}, 3, palette->Danger());
}

void RuleDiagramGraphic::Arrow(const UiColor& c, const std::vector<Vec2>& points) {
    Line(points, 2.8f, c);
    if (points.size() < 2) return;
    const Vec2 tip = points.back();
    Vec2 d = tip - points[points.size() - 2];
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    // Two equal last points give no direction and would divide by zero, so the arrow stays without
    // a head.
    if (length <= 0) return;
    d = d / length;
    const Vec2 normal{-d.y, d.x};
    Triangle(tip, tip - d * 10.0f + normal * 5.0f, tip - d * 10.0f - normal * 5.0f, c);
}

// Leaves `from` vertically to the lane at height y, crosses, and turns back to `to`. Move(0, 2,
// 191, c) runs (430, 208), (430, 191), (362, 191), (362, 208). The lane must differ from the end
// height, or the last piece has no length and the head is dropped.
void RuleDiagramGraphic::Move(int from, int to, float y, const UiColor& c) {
    const float fx = PointX(from), tx = PointX(to);
    Arrow(c, {{fx, ArrowEndY(from)}, {fx, y}, {tx, y}, {tx, ArrowEndY(to)}});
}

void RuleDiagramGraphic::Die(float x, float y, int value) {
    const Rect face{x, y, 40, 40};
    Fill(face, 8, palette->Paper());
    OutlineRect(face, 8, 1.8f, palette->Ink());
    // Offsets are in steps of 10 from the middle of the face. A 5 takes the centre and both
    // diagonals, a 3 the centre and one diagonal.
    auto pip = [&](float i, float j) { Disc({x + 20 + 10 * i, y + 20 + 10 * j}, 3.1f, palette->Ink()); };
    if (value % 2 == 1) pip(0, 0);
    if (value >= 2) {
        pip(-1, -1);
        pip(1, 1);
    }
    if (value >= 4) {
        pip(1, -1);
        pip(-1, 1);
    }
}

void RuleDiagramGraphic::Home() {
    OutlineRect({254, 26, 199, 92}, 5, 2, palette->Accent());
}

void RuleDiagramGraphic::Board() {
    const Rect frame{20, 20, 440, 240};
    Fill(frame, 10, palette->Table());
    OutlineRect(frame, 10, 2, palette->Ink());
    Line({{240, 24}, {240, 256}}, 2, Blend(palette->Ink(), 0.25f));
    for (int p = 0; p < 24; ++p) {
        const float x = PointX(p);
        const bool bottom = p < 12;
        const float base = bottom ? 251.0f : 29.0f;
        const float apex = bottom ? 164.0f : 116.0f;
        const UiColor colour = Blend(p % 2 == 0 ? palette->Accent() : palette->Ink(), 0.21f);
        Triangle({x - 13, base}, {x + 13, base}, {x, apex}, colour);
    }
}

void RuleDiagramGraphic::Result() {
    for (int i = 0; i < 2; ++i) {
        const float x0 = 62.0f + 204.0f * static_cast<float>(i);
        const Rect panel{x0, 87, 150, 73};
        Fill(panel, 8, palette->Table());
        OutlineRect(panel, 8, 2, palette->Ink());
        for (float y : {112.0f, 125.0f, 138.0f}) Checker({x0 + 28, y}, false, 13);
        if (i == 0)
            Checker({x0 + 114, 127}, true, 13);
        else
            Outline({x0 + 114, 127}, 13, Blend(palette->Ink(), 0.45f));
    }
}

// The literal x values repeat PointX: 430, 362, 328, 294 and 260 are points 0, 2, 3, 4 and 5
// below, and 23, 21, 20, 19 and 18 above. The texts for these figures sit in RuleDiagramView's
// label table in the same coordinates, so a shape and its label have to move together.
void RuleDiagramGraphic::Figure() {
    const UiColor& accent = palette->Accent();
    const UiColor& danger = palette->Danger();
    switch (chapter) {
    case 0:
        Home();
        Stack(0, 3, false);
        Stack(12, 3, true);
        Checker({430, 225}, false, 16);
        Arrow(accent, {{410, 154}, {77, 154}, {77, 117}, {427, 117}});
        Arrow(accent, {{430, 99}, {461, 99}});
        break;
    case 1:
        Stack(0, 2, false);
        Stack(12, 2, true);
        Die(181, 105, 5);
        Die(261, 105, 3);
        Outline({201, 125}, 30, accent);
        break;
    case 2:
        Checker({430, 225}, false, 13);
        Ghost({362, 225});
        Ghost({260, 225});
        Move(0, 2, 191, accent);
        Move(2, 5, 165, accent);
        break;
    case 3:
        Stack(0, 4, false);
        Ghost({328, 225});
        Ghost({294, 225});
        Move(0, 3, 178, accent);
        Move(0, 4, 145, danger);
        Cross({323, 145});
        break;
    case 4:
        Checker({430, 225}, false, 13);
        Checker({362, 225}, true, 13);
        Ghost({328, 225});
        Move(0, 2, 198, danger);
        Cross({362, 225});
        Move(0, 3, 155, accent);
        break;
    case 5:
        for (float x : {260.0f, 294.0f, 328.0f, 362.0f, 396.0f, 430.0f}) Checker({x, 55}, false, 13);
        Stack(12, 2, true);
        Checker({430, 225}, true, 13);
        Arrow(accent, {{280, 85}, {446, 85}, {446, 197}});
        break;
    case 6:
        Home();
        Checker({328, 55}, false, 13);
        Checker({430, 55}, false, 13);
        // This checker stands on point 20 and needs four steps to pass point 23, which is the 4 in
        // the label table.
        Outline({328, 55}, 16, accent);
        Arrow(accent, {{328, 72}, {328, 102}, {462, 102}});
        Line({{454, 36}, {469, 36}, {469, 113}, {454, 113}}, 2, palette->Ink());
        break;
    default:  // 8 and up (and any stray index): the clock
        Checker({294, 225}, false, 13);
        Checker({146, 225}, false, 13);
        Checker({180, 55}, true, 13);
        Ring({240, 91}, 30, 2.6f, palette->Ink());
        Line({{240, 72}, {240, 91}, {256, 98}}, 2.6f, palette->Ink());
        break;
    }
}

}  // namespace velmo
