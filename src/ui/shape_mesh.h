#pragma once
// The kit of mesh builders behind every vector shape, glyph and die face of the interface. Each
// shape is a solid part plus a fringe one screen pixel (`aa`) wide whose outer vertices are fully
// transparent, so edges look smooth at any scale without textures or multisampling. Meshes are built
// in an element's local rectangle (x right, y up). Arc angles are degrees clockwise from straight up;
// Rounded uses the usual counter-clockwise angle from the x axis; closed outlines that Convex and
// RadialWall fill run counter-clockwise, and every triangle they make is counter-clockwise.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui2d/node.h"
#include "platform/ui2d/ui_types.h"
#include "ui/ui_color.h"

namespace velmo {

class ShapeMesh {
public:
    using Mesh = platform::ui2d::Mesh;
    using Vec2 = platform::ui2d::Vec2;
    using Rect = platform::ui2d::Rect;

    ShapeMesh() = delete;

    // The local length of one screen pixel for an element (the on-screen length of one local unit
    // taken as at least 0.01).
    static float Pixel(const platform::ui2d::Node& rect);
    // Segments of a full circle: ceil(2π·sqrt(max(1, radius / pixel))), clamped to 24..192.
    static int Segments(float radius, float pixel);
    // Appends a vertex and returns its index.
    static std::uint32_t Vert(Mesh& vh, Vec2 p, const UiColor& c);
    // The triangles (a, b, c) and (c, d, a).
    static void Quad(Mesh& vh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
    // The colour with alpha 0.
    static UiColor Clear(const UiColor& c);
    // surface + (foreground − surface) × clamp(opacity, 0, 1) on red, green and blue; alpha 1.
    static UiColor SurfaceBlend(const UiColor& foreground, const UiColor& surface, float opacity);

    // A filled circle; with an edge colour it shades from c at 72% of the radius to the edge at the rim.
    static void Disc(Mesh& vh, Vec2 center, float radius, const UiColor& c, float aa,
                     std::optional<UiColor> edge = std::nullopt);
    // A stroked arc with round ends (none when it closes a full circle); angles in degrees.
    static void Arc(Mesh& vh, Vec2 center, float radius, float width, float from, float to, const UiColor& c,
                    float aa);
    // The counter-clockwise outline of a rounded rectangle, without repeated points.
    static std::vector<Vec2> Rounded(const Rect& r, float radius, float aa);
    // Fills a convex counter-clockwise polygon.
    static void Convex(Mesh& vh, const std::vector<Vec2>& path, const UiColor& color, float aa);
    // Strokes a polyline with mitred joins (capped at 2.5 half-widths) and optional round ends.
    static void Stroke(Mesh& vh, const std::vector<Vec2>& points, float width, const UiColor& c, float aa,
                       bool closed, bool roundEnds);
    // Fills an outline with a radial gradient from core to edge between normalised radii 0.5112 and
    // 0.71 of the ellipse that fits the bounds.
    static void RadialWall(Mesh& vh, const Rect& bounds, const std::vector<Vec2>& outline,
                           const UiColor& core, const UiColor& edge, float aa);
};

}  // namespace velmo
