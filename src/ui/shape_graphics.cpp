/*
 * Draws the UI's simple shapes by turning each node's local rectangle and the graphic's colour
 * into a mesh through ShapeMesh. Setters that change what is drawn mark the vertices dirty, and
 * BuildMesh then reads the fields afresh. Where a mesh also reads the palette, PaletteInputs
 * writes those colours to out and answers how many there are, so the two methods of a shape must
 * be changed together.
 */
#include "ui/shape_graphics.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui2d/node.h"
#include "ui/demand_rendering.h"
#include "ui/shape_mesh.h"
#include "ui/ui_theme.h"

namespace velmo {

namespace {

using platform::ui2d::Mesh;
using platform::ui2d::Rect;
using platform::ui2d::Vec2;

// Lets a yes or no from the palette be listed among the colours of PaletteInputs.
UiColor PrismFlag(const UiPalette& palette) {
    return UiColor(palette.IsPrism() ? 1.0f : 0.0f);
}

}  // namespace

void Disc::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    std::optional<UiColor> edge;
    if (SunGradient) edge = UiTheme::Palette().WallEnd();
    ShapeMesh::Disc(mesh, r.Center(), std::min(r.Width, r.Height) / 2, GetColor(), AA(), edge);
}

std::size_t Disc::PaletteInputs(const UiPalette& palette, UiColor* out) const {
    // Without the gradient the mesh reads no palette colour.
    if (!SunGradient) return 0;
    out[0] = palette.WallEnd();
    return 1;
}

void Ring::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    // The radius is that of the stroke's middle, so the stroke stays inside the box: 100 wide with
    // thickness 4 gives 48, and the outer edge is at 50. A box smaller than the thickness gives 0,
    // not a negative radius.
    const float radius = std::max(0.0f, (std::min(r.Width, r.Height) - Thickness) / 2);
    const float aa = AA();
    if (!Dashed) {
        ShapeMesh::Arc(mesh, r.Center(), radius, Thickness, 0, 360, GetColor(), aa);
        return;
    }
    // About one dash for every 14 units of circumference, and at least 8. A radius of 48 gives
    // 301.6 / 14, rounded to 22; each dash fills the first half of its step.
    const int n = std::max(8, static_cast<int>(std::nearbyint(2 * std::numbers::pi_v<float> * radius / 14)));
    for (int i = 0; i < n; ++i) {
        const float from = 360.0f * static_cast<float>(i) / static_cast<float>(n);
        const float to = 360.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        ShapeMesh::Arc(mesh, r.Center(), radius, Thickness, from, to, GetColor(), aa);
    }
}

void Arc::SetSweep(float start, float end) {
    StartDegrees = start;
    EndDegrees = end;
    // The mesh holds the old angles until it is rebuilt.
    SetVerticesDirty();
}

void Arc::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    // Same formula as Ring, so an arc and a ring of equal box and thickness coincide.
    const float radius = std::max(0.0f, (std::min(r.Width, r.Height) - Thickness) / 2);
    ShapeMesh::Arc(mesh, r.Center(), radius, Thickness, StartDegrees, EndDegrees, GetColor(), AA());
}

void Capsule::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    // A negative Radius asks for fully round ends, half the shorter side.
    const float radius = Radius < 0 ? std::min(r.Width, r.Height) / 2 : Radius;
    const float aa = AA();
    if (Outline > 0) {
        // The stroke is centred on its path, so the path moves in by half the stroke, and the
        // corner radius shrinks with it, to keep the outer edge on the rectangle.
        const float inset = Outline / 2;
        const Rect inner{r.X + inset, r.Y + inset, r.Width - Outline, r.Height - Outline};
        ShapeMesh::Stroke(mesh, ShapeMesh::Rounded(inner, std::max(0.0f, radius - inset), aa), Outline,
                          GetColor(), aa, true, false);
        return;
    }
    const std::vector<Vec2> outline = ShapeMesh::Rounded(r, radius, aa);
    const UiPalette& palette = UiTheme::Palette();
    if (WallGradient && palette.IsPrism())
        ShapeMesh::RadialWall(mesh, r, outline, GetColor(), palette.WallEnd(), aa);
    else
        ShapeMesh::Convex(mesh, outline, GetColor(), aa);
}

std::size_t Capsule::PaletteInputs(const UiPalette& palette, UiColor* out) const {
    // Mirrors BuildMesh: an outlined capsule returns before it uses the palette, even with
    // WallGradient set.
    if (!WallGradient || Outline > 0) return 0;
    // The flag is an input of its own because it decides between the gradient and the flat fill.
    out[0] = PrismFlag(palette);
    out[1] = palette.WallEnd();
    return 2;
}

void Hairline::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    // The line's weight comes from Thickness alone; the rectangle gives its length and its middle
    // height.
    const float middle = r.Center().y;
    ShapeMesh::Stroke(mesh, {{r.XMin(), middle}, {r.XMax(), middle}}, Thickness, GetColor(), AA(), false,
                      false);
}

void Triangle::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    const float w = r.Width, h = r.Height;
    const float angle = Rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(angle), s = std::sin(angle);
    // Unrotated, the tip points right. The turn is about the centre: at 90 degrees the tip (w/2,
    // 0) becomes (0, w/2).
    std::vector<Vec2> points{{-w / 2, -h / 2}, {w / 2, 0}, {-w / 2, h / 2}};
    for (Vec2& p : points) p = r.Center() + Vec2(p.x * c - p.y * s, p.x * s + p.y * c);
    ShapeMesh::Convex(mesh, points, GetColor(), AA());
}

void DotMeter::SetProgress(int complete, int total) {
    // Total is settled first because Complete is clamped to it: 5 of 3 becomes 3 of 3, and 0 of 0
    // becomes 0 of 1.
    Total = std::max(1, total);
    Complete = std::clamp(complete, 0, Total);
    SetVerticesDirty();
    DemandRendering::RequestFullRate(0.1f);
}

void DotMeter::BuildMesh(Mesh& mesh) {
    if (Total <= 0) return;
    const Rect r = GetNode().LocalRect();
    const float middle = r.Center().y, aa = AA();
    const UiColor faded = ShapeMesh::SurfaceBlend(GetColor(), UiTheme::Palette()[SurfaceRole()], 0.5f);
    for (int i = 0; i < Total; ++i) {
        // The first centre lies one Radius in, so the dot touches the left edge; Spacing runs from
        // centre to centre.
        const Vec2 centre{r.XMin() + Radius + Spacing * static_cast<float>(i), middle};
        // An open dot's ring has its middle 1 inside Radius and is 2.2 wide, so its outer edge,
        // Radius + 0.1, nearly matches a filled dot.
        if (i < Complete)
            ShapeMesh::Disc(mesh, centre, Radius, GetColor(), aa);
        else
            ShapeMesh::Arc(mesh, centre, Radius - 1, 2.2f, 0, 360, faded, aa);
    }
}

std::size_t DotMeter::PaletteInputs(const UiPalette& palette, UiColor* out) const {
    // The faded colour is mixed with the surface's, so it depends on that palette entry too.
    out[0] = palette[SurfaceRole()];
    return 1;
}

void TallyMeter::SetProgress(int complete, int total) {
    Total = std::max(1, total);
    Complete = std::clamp(complete, 0, Total);
    SetVerticesDirty();
    DemandRendering::RequestFullRate(0.1f);
}

void TallyMeter::BuildMesh(Mesh& mesh) {
    const Rect r = GetNode().LocalRect();
    const float aa = AA();
    const UiColor faded = ShapeMesh::SurfaceBlend(GetColor(), UiTheme::Palette()[SurfaceRole()], 0.22f);
    for (int i = 0; i < Total; ++i) {
        // Spacing runs from left edge to left edge, so the gap between pills is Spacing less
        // Width. Each pill takes the full height of the rectangle.
        const Rect pill{r.XMin() + Spacing * static_cast<float>(i), r.YMin(), Width, r.Height};
        ShapeMesh::Convex(mesh, ShapeMesh::Rounded(pill, Width / 2, aa), i < Complete ? GetColor() : faded,
                          aa);
    }
}

std::size_t TallyMeter::PaletteInputs(const UiPalette& palette, UiColor* out) const {
    out[0] = palette[SurfaceRole()];
    return 1;
}

}  // namespace velmo
