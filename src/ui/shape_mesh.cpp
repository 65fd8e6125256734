/*
 * Turns circles, arcs, rounded rectangles, polygons and polylines into indexed triangles by
 * appending vertices to a mesh and joining them in rings or strips. Pixel supplies the fringe
 * width that callers pass on as aa, and Segments turns it, with the radius, into a point count.
 * Arc only computes a centre line and leaves the drawing to Stroke, which borrows Disc for its
 * round ends; Rounded returns an outline that Convex, Stroke or RadialWall can consume. Nothing is
 * kept between calls, and since each builder reads its base index from the mesh, several shapes
 * can share one mesh.
 */
#include "ui/shape_mesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ui2d/graphic.h"

namespace velmo {

namespace {

using Vec2 = ShapeMesh::Vec2;

constexpr float Pi = std::numbers::pi_v<float>;

// A direction counts as zero below this squared length.
Vec2 Unit(Vec2 v) {
    // The limit is on the square, so vectors shorter than 0.00001 give exactly (0, 0) instead of a
    // division by almost zero. Stroke compares against that exact zero to detect a missing
    // neighbour.
    const float lengthSquared = v.x * v.x + v.y * v.y;
    if (lengthSquared < 1e-10f) return {0, 0};
    return v / std::sqrt(lengthSquared);
}

float Dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

UiColor Lerp(const UiColor& a, const UiColor& b, float t) {
    return a + (b - a) * t;
}

}  // namespace

float ShapeMesh::Pixel(const platform::ui2d::Node& rect) {
    // At a scale of 2 a pixel is 0.5 local units. The floor of 0.01 caps the result at 100 units,
    // so an element scaled to zero doesn't divide by zero.
    const float distance = std::abs(rect.LocalToScreen().Scale.x);
    return 1.0f / std::max(0.01f, distance);
}

int ShapeMesh::Segments(float radius, float pixel) {
    const double ratio = pixel > 0 ? static_cast<double>(radius) / pixel : 1.0;
    // The count grows with the square root of the size in pixels: a radius of 100 pixels gives
    // ceil(62.8) = 63 segments, while 10 pixels gives 20, which the clamp raises to 24.
    const double n = std::ceil(2.0 * std::numbers::pi * std::sqrt(std::max(1.0, ratio)));
    return static_cast<int>(std::clamp(n, 24.0, 192.0));
}

std::uint32_t ShapeMesh::Vert(Mesh& vh, Vec2 p, const UiColor& c) {
    return vh.Add(p, platform::ui2d::ToRgba8(c));
}

void ShapeMesh::Quad(Mesh& vh, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    vh.Quad(a, b, c, d);
}

UiColor ShapeMesh::Clear(const UiColor& c) {
    // Red, green and blue are kept so that only the alpha changes across a fringe, not the hue.
    return {c.r, c.g, c.b, 0};
}

UiColor ShapeMesh::SurfaceBlend(const UiColor& foreground, const UiColor& surface, float opacity) {
    const float t = std::clamp(opacity, 0.0f, 1.0f);
    // The result is opaque, so the dimmed look doesn't depend on what is drawn underneath: black
    // over white at 0.25 gives 0.75 grey.
    return {surface.r + (foreground.r - surface.r) * t, surface.g + (foreground.g - surface.g) * t,
            surface.b + (foreground.b - surface.b) * t, 1};
}

void ShapeMesh::Disc(Mesh& vh, Vec2 center, float radius, const UiColor& c, float aa,
                     std::optional<UiColor> edge) {
    radius = std::max(0.0f, radius);
    const int n = Segments(radius, aa);
    const UiColor e = edge.value_or(c);
    const UiColor fringe = Clear(e);
    const std::uint32_t middle = Vert(vh, center, c);
    // Read after the centre vertex is added, so the rings start here. Point i owns three vertices:
    // first + 3i at 72% of the radius, then the rim, then the transparent fringe.
    const std::uint32_t first = static_cast<std::uint32_t>(vh.Vertices.size());
    for (int i = 0; i < n; ++i) {
        const float angle = 2 * Pi * static_cast<float>(i) / static_cast<float>(n);
        const Vec2 direction{std::cos(angle), std::sin(angle)};
        Vert(vh, center + direction * (0.72f * radius), c);
        Vert(vh, center + direction * radius, e);
        Vert(vh, center + direction * (radius + aa), fringe);
    }
    for (int i = 0; i < n; ++i) {
        const std::uint32_t a = first + 3 * static_cast<std::uint32_t>(i);
        // The modulo joins the last spoke to the first, which closes the circle without a
        // duplicate set of vertices.
        const std::uint32_t b = first + 3 * static_cast<std::uint32_t>((i + 1) % n);
        vh.Triangle(middle, a, b);
        Quad(vh, a, a + 1, b + 1, b);
        Quad(vh, a + 1, a + 2, b + 2, b + 1);
    }
}

void ShapeMesh::Arc(Mesh& vh, Vec2 center, float radius, float width, float from, float to, const UiColor& c,
                    float aa) {
    const float sweep = std::clamp(to - from, -360.0f, 360.0f);
    if (std::abs(sweep) < 0.01f) return;
    const int segments = Segments(radius, aa);
    // The arc takes its share of the full circle's segments: 240 degrees of 63 segments is 42. At
    // least two keep a tiny arc bent around its middle.
    const int e =
        std::max(2, static_cast<int>(std::ceil(std::abs(sweep) * static_cast<float>(segments) / 360.0f)));
    const bool closed = std::abs(sweep) >= 359.99f;
    std::vector<Vec2> points;
    // On a full circle point e would fall on point 0, so it is left out and Stroke joins the ends
    // itself. An open arc keeps it and has e + 1 points.
    const int last = closed ? e - 1 : e;
    points.reserve(static_cast<std::size_t>(last + 1));
    for (int k = 0; k <= last; ++k) {
        const float degrees = from + sweep * static_cast<float>(k) / static_cast<float>(e);
        const float theta = degrees * Pi / 180.0f;
        // Sine for x and cosine for y give clockwise angles from the top: 0 degrees is (0, 1) and
        // 90 degrees is (1, 0).
        points.push_back(center + Vec2(std::sin(theta), std::cos(theta)) * radius);
    }
    Stroke(vh, points, width, c, aa, closed, true);
}

std::vector<Vec2> ShapeMesh::Rounded(const Rect& r, float radius, float aa) {
    // Half the shorter side is the largest radius at which opposite corner arcs still fit; a
    // larger request becomes a pill.
    radius = std::clamp(radius, 0.0f, std::min(r.Width, r.Height) / 2);
    if (radius < 0.001f)
        return {{r.XMin(), r.YMin()}, {r.XMax(), r.YMin()}, {r.XMax(), r.YMax()}, {r.XMin(), r.YMax()}};
    const int perCorner = std::max(4, Segments(radius, aa) / 4) + 1;
    // The order matches the angles below: corner k covers 90k to 90k + 90 degrees, starting at the
    // top right, so the whole outline runs counter-clockwise.
    const Vec2 centres[4] = {{r.XMax() - radius, r.YMax() - radius},
                             {r.XMin() + radius, r.YMax() - radius},
                             {r.XMin() + radius, r.YMin() + radius},
                             {r.XMax() - radius, r.YMin() + radius}};
    std::vector<Vec2> points;
    points.reserve(static_cast<std::size_t>(4 * perCorner));
    auto near = [](Vec2 a, Vec2 b) { return Dot(a - b, a - b) <= 1e-6f; };
    for (int k = 0; k < 4; ++k)
        for (int j = 0; j < perCorner; ++j) {
            const float degrees = 90.0f * static_cast<float>(k) +
                                  90.0f * static_cast<float>(j) / static_cast<float>(perCorner - 1);
            const float angle = degrees * Pi / 180.0f;
            const Vec2 p = centres[k] + Vec2(std::cos(angle), std::sin(angle)) * radius;
            // In a pill neighbouring arcs meet. In a 40 by 20 rectangle of radius 10, the second
            // arc ends at the middle of the left side where the third begins. A repeated point
            // would leave an edge without direction, and so a wrong fringe normal.
            if (!points.empty() && near(p, points.back())) continue;
            points.push_back(p);
        }
    // The same meeting can happen between the last point, at 360 degrees, and the first, which the
    // loop can't compare.
    if (points.size() > 1 && near(points.back(), points.front())) points.pop_back();
    return points;
}

void ShapeMesh::Convex(Mesh& vh, const std::vector<Vec2>& path, const UiColor& color, float aa) {
    const std::size_t n = path.size();
    if (n < 3) return;
    // The mean of the corners lies inside a convex polygon, so a fan from it covers the area
    // without folding over.
    Vec2 mean{0, 0};
    for (const Vec2& p : path) mean += p;
    mean /= static_cast<float>(n);
    const UiColor fringe = Clear(color);
    const std::uint32_t middle = Vert(vh, mean, color);
    const std::uint32_t first = static_cast<std::uint32_t>(vh.Vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = path[i];
        const Vec2 dIn = Unit(p - path[(i + n - 1) % n]);
        const Vec2 dOut = Unit(path[(i + 1) % n] - p);
        // For a counter-clockwise path (dy, -dx) points outwards; the sum of both edges' normals
        // gives the corner's bisector.
        const Vec2 m = Unit({dIn.y + dOut.y, -dIn.x - dOut.x});
        // Moving along the bisector must be longer to stay aa away from both edges: at a right
        // angle the dot product is 0.707 and s is 1.41. Sharp corners stop at 2 so the fringe
        // doesn't grow into a spike.
        const float s = std::min(2.0f, 1.0f / std::max(0.5f, Dot(m, {dOut.y, -dOut.x})));
        Vert(vh, p, color);
        Vert(vh, p + m * (aa * s), fringe);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = first + 2 * static_cast<std::uint32_t>(i);
        const std::uint32_t b = first + 2 * static_cast<std::uint32_t>((i + 1) % n);
        vh.Triangle(middle, a, b);
        Quad(vh, a, a + 1, b + 1, b);
    }
}

void ShapeMesh::Stroke(Mesh& vh, const std::vector<Vec2>& points, float width, const UiColor& c, float aa,
                       bool closed, bool roundEnds) {
    const std::size_t n = points.size();
    if (width <= 0 || n < 2) return;
    const float half = width / 2, outer = half + aa;
    const UiColor fringe = Clear(c);
    const std::uint32_t first = static_cast<std::uint32_t>(vh.Vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 p = points[i];
        const Vec2 previous = i > 0 ? points[i - 1] : (closed ? points[n - 1] : p);
        const Vec2 next = i + 1 < n ? points[i + 1] : (closed ? points[0] : p);
        Vec2 dIn = Unit(p - previous), dOut = Unit(next - p);
        // The first and last points of an open line lack one neighbour and take the direction of
        // the only segment they touch, which leaves the end cut square.
        if (dIn == Vec2(0, 0)) dIn = dOut;
        if (dOut == Vec2(0, 0)) dOut = dIn;
        const Vec2 m = Unit({-dIn.y - dOut.y, dIn.x + dOut.x});
        const float s = std::min(2.5f, 1.0f / std::max(0.4f, Dot(m, {-dOut.y, dOut.x})));
        // Four vertices cross the line from its right side to its left: fringe, solid, solid,
        // fringe. The index arithmetic below relies on this order and on the stride of 4.
        Vert(vh, p - m * (outer * s), fringe);
        Vert(vh, p - m * (half * s), c);
        Vert(vh, p + m * (half * s), c);
        Vert(vh, p + m * (outer * s), fringe);
    }
    // An open line has one segment fewer than points; the modulo below wraps only when the line is
    // closed.
    const std::size_t segments = closed ? n : n - 1;
    for (std::size_t k = 0; k < segments; ++k) {
        const std::uint32_t a = first + 4 * static_cast<std::uint32_t>(k);
        const std::uint32_t b = first + 4 * static_cast<std::uint32_t>((k + 1) % n);
        for (std::uint32_t band = 0; band < 3; ++band)
            Quad(vh, a + band, b + band, b + band + 1, a + band + 1);
    }
    if (!closed && roundEnds) {
        Disc(vh, points.front(), half, c, aa);
        Disc(vh, points.back(), half, c, aa);
    }
}

void ShapeMesh::RadialWall(Mesh& vh, const Rect& bounds, const std::vector<Vec2>& outline,
                           const UiColor& core, const UiColor& edge, float aa) {
    if (outline.size() < 3) return;
    std::vector<Vec2> samples;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
        const float length = std::sqrt(Dot(b - a, b - a));
        // Long straight edges are cut into pieces of at most 12 units, because the gradient varies
        // along them: a length of 30 becomes three steps of 10. The end point is left to the next
        // edge.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / 12.0f)));
        for (int k = 0; k < steps; ++k)
            samples.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(steps)));
    }
    constexpr float Inner = 0.5112f, OuterRadius = 0.71f;
    auto g = [](float x) { return std::clamp((x - Inner) / (OuterRadius - Inner), 0.0f, 1.0f); };
    const Vec2 centre = bounds.Center();
    const std::size_t n = samples.size();
    const std::uint32_t middle = Vert(vh, centre, core);
    const std::uint32_t first = static_cast<std::uint32_t>(vh.Vertices.size());
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 q = samples[i];
        // Dividing by the width and height puts the middle of a side at 0.5 and a square corner at
        // 0.707, whatever the proportions.
        const Vec2 u{(q.x - centre.x) / std::max(bounds.Width, 1e-6f),
                     (q.y - centre.y) / std::max(bounds.Height, 1e-6f)};
        const float t = std::sqrt(Dot(u, u));
        // The bands start where the ray crosses the inner radius. At a square corner f0 is 0.5112
        // / 0.707 = 0.72; at the middle of a side it is 1, so the seven vertices coincide and the
        // core colour reaches the rim.
        const float f0 = std::min(1.0f, Inner / std::max(t, 0.0001f));
        for (int k = 0; k <= 6; ++k) {
            const float f = f0 + (1 - f0) * static_cast<float>(k) / 6.0f;
            Vert(vh, centre + (q - centre) * f, Lerp(core, edge, g(t * f)));
        }
        const Vec2 dIn = Unit(q - samples[(i + n - 1) % n]);
        const Vec2 dOut = Unit(samples[(i + 1) % n] - q);
        const Vec2 m = Unit({dIn.y + dOut.y, -dIn.x - dOut.x});
        const float s = std::min(2.0f, 1.0f / std::max(0.5f, Dot(m, {dOut.y, -dOut.x})));
        Vert(vh, q + m * (aa * s), Clear(Lerp(core, edge, g(t))));
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint32_t a = first + 8 * static_cast<std::uint32_t>(i);
        const std::uint32_t b = first + 8 * static_cast<std::uint32_t>((i + 1) % n);
        vh.Triangle(middle, a, b);
        // Each sample has eight vertices, seven along the gradient and one fringe, so seven quads
        // join neighbours and the last of them is the fringe.
        for (std::uint32_t k = 0; k < 7; ++k) Quad(vh, a + k, a + k + 1, b + k + 1, b + k);
    }
}

}  // namespace velmo
