/*
 * Draws a die as a mesh from its value, its state and the current palette. The setters store a
 * value and mark the vertices dirty; BuildMesh does the work later, scaling the face and pips by
 * the shorter side of the rectangle. ColorsFor serves both BuildMesh and PaletteInputs, so the
 * colours reported are those drawn.
 */
#include "ui/die_face.h"

#include <algorithm>

#include "platform/ui2d/node.h"
#include "ui/shape_mesh.h"
#include "ui/theme_catalog.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

using platform::ui2d::Mesh;
using platform::ui2d::Rect;
using platform::ui2d::Vec2;

UiColor Over(const UiColor& colour, const UiColor& surface) {
    return ShapeMesh::SurfaceBlend(colour, surface, 0.34f);
}

}  // namespace

void DieFace::SetValue(int v) {
    value = std::clamp(v, 1, 6);
    SetVerticesDirty();
}

void DieFace::SetState(DieFaceState s) {
    state = s;
    SetVerticesDirty();
}

UiColor DieFace::ColorOf(std::string_view hex) {
    return ThemeCatalog::Hex(hex);
}

DieFace::Colors DieFace::ColorsFor(const UiPalette& p, bool prism, bool highContrast, bool targetMark) {
    // The order decides: a target mark overrides the skin, and prism is tested before high
    // contrast.
    if (targetMark) return {p.MoveMark(), p.IsPrism() ? p.WallEnd() : p.OnWall()};
    if (prism) return {ColorOf("FCEDDB"), ColorOf("9D1234")};
    if (highContrast) return {ColorOf("FCF2E2"), p.OnWall()};
    return {ColorOf("FCF2E2"), p.Accent()};
}

void DieFace::BuildMesh(Mesh& mesh) {
    const UiPalette& p = UiTheme::Palette();
    const Rect r = GetNode().LocalRect();
    const float m = std::min(r.Width, r.Height);
    const Vec2 centre = r.Center();
    const Rect square{centre.x - m / 2, centre.y - m / 2, m, m};
    Colors colors =
        ColorsFor(p, p.IsPrism(), UiTheme::CurrentSkin() == BoardSkin::HighContrast, IsTargetMark);
    // Face and pips are blended with the surface colour by the same weight.
    if (state == DieFaceState::Used) {
        const UiColor& surface = p[SurfaceRole()];
        colors = {Over(colors.Face, surface), Over(colors.Pips, surface)};
    }
    const float aa = AA();
    ShapeMesh::Convex(mesh, ShapeMesh::Rounded(square, (IsTargetMark ? 0.25f : 0.2f) * m, aa), colors.Face,
                      aa);

    // Pip positions are steps of k from the centre. For an ordinary die with m = 100 the outer
    // pips lie 27 away on each axis with radius 9, so they reach 36 of the 50 available.
    const float k = (IsTargetMark ? 0.25f : 0.27f) * m;
    const float radius = (IsTargetMark ? 0.0964f : 0.09f) * m;
    auto pip = [&](float i, float j) {
        ShapeMesh::Disc(mesh, centre + Vec2(i, j) * k, radius, colors.Pips, aa);
    };
    // The pips add up: 5 is the centre plus both diagonals, and 6 is both diagonals plus the two
    // at middle height.
    if (value % 2 == 1) pip(0, 0);
    if (value >= 2) {
        pip(-1, 1);
        pip(1, -1);
    }
    if (value >= 4) {
        pip(1, 1);
        pip(-1, -1);
    }
    if (value == 6) {
        pip(-1, 0);
        pip(1, 0);
    }
    // The inset of 6 and the width of 4 are fixed units and do not scale with the die as the pips
    // do.
    if (state == DieFaceState::Blocked)
        ShapeMesh::Stroke(mesh, {square.Min() + Vec2(6, 6), square.Max() - Vec2(6, 6)}, 4, colors.Pips, aa,
                          false, true);
}

std::size_t DieFace::PaletteInputs(const UiPalette& p, UiColor* out) const {
    const bool highContrast = UiTheme::CurrentSkin() == BoardSkin::HighContrast;
    const Colors colors = ColorsFor(p, p.IsPrism(), highContrast, IsTargetMark);
    out[0] = colors.Face;
    out[1] = colors.Pips;
    // The third entry is filled in each state, so the count stays 3 and out needs room for three
    // colours. Unless the die is used, it is a constant that the palette cannot change.
    out[2] = state == DieFaceState::Used ? p[SurfaceRole()] : UiColor(0);
    return 3;
}

}  // namespace velmo
