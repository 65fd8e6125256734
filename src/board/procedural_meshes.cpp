/*
 * Computes the board's shapes as vertex and triangle lists. Slabs and frames are stacks of
 * rounded-rectangle rings which `BuildRectSolid` joins with quads, checkers are a profile turned
 * about the vertical axis by `Lathe`, and boxes are six grids pushed onto a rounded surface. Their
 * normals are worked out along with the vertices, so shading stays smooth however coarse the steps
 * are. The builders share no changing state and all end in `Make`, which fills the mesh.
 */
#include "board/procedural_meshes.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "platform/gfx/mesh.h"

namespace velmo {

using platform::gfx::Mesh;
using platform::gfx::NormalizedOrZero;

namespace {
constexpr float Pi = 3.14159265358979f;
using RectSection = ProceduralMeshes::RectSection;

// The rounded slab's rings, bottom to top: each bevel a quarter circle in 8 / `stride` steps.
std::vector<RectSection> SlabRings(float width, float depth, float height, float radius, float bevel,
                                   int stride) {
    // The radius is settled first because the bevel's limit depends on it. Two bevels take at most
    // 0.96 of the height, which leaves some straight wall, and the inset never uses up the corner
    // radius. With height 1 and radius 0.2 the bevel is at most 0.19, so the smallest corner
    // radius is 0.01.
    radius = std::clamp(radius, 0.0f, std::min(width, depth) / 2);
    bevel = std::clamp(bevel, 0.0f, std::min(0.48f * height, 0.95f * radius));
    std::vector<RectSection> rings;
    // The lower bevel starts inset by the whole bevel at height 0 with its normal straight down,
    // and ends at the full outline at height `bevel` with its normal sideways. `stride` must
    // divide 8, or the ring at the full outline is missed: 1 gives nine rings, 4 gives three.
    for (int i = 0; i <= 8; i += stride) {
        float t = i * Pi / 16, s = bevel * (1 - std::sin(t));
        rings.emplace_back(width - 2 * s, depth - 2 * s, radius - s, bevel * (1 - std::cos(t)), std::sin(t),
                           -std::cos(t));
    }
    // The upper bevel runs from the full outline to the inset top. Its first ring and the lower
    // bevel's last one bound the straight wall. With a bevel of 0 the rings of each group share
    // one place but keep different normals, which gives a hard edge.
    for (int i = 0; i <= 8; i += stride) {
        float t = i * Pi / 16, s = bevel * (1 - std::cos(t));
        rings.emplace_back(width - 2 * s, depth - 2 * s, radius - s, height - bevel + bevel * std::sin(t),
                           std::cos(t), std::sin(t));
    }
    return rings;
}

// How a solid's last ring meets its first: closed by flat caps, stitched back to the first ring (a
// ring-shaped solid), or left open.
enum class SolidEnds { Caps, Loop, Open };

// Vertices, normals and texture coordinates run in parallel, one entry each per vertex, and
// `Triangles` holds indices into them in threes. Whatever adds a vertex must add to all three
// lists.
struct SolidParts {
    std::vector<ProceduralMeshes::Vec3> Vertices, Normals;
    std::vector<ProceduralMeshes::Vec2> Uv;
    std::vector<int> Triangles;

    // Squared distance between two vertices. Callers compare it with 1e-12, which treats points
    // closer than 1e-6 as one.
    float Squared(int a, int b) const {
        const ProceduralMeshes::Vec3 d =
            Vertices[static_cast<std::size_t>(a)] - Vertices[static_cast<std::size_t>(b)];
        return glm::dot(d, d);
    }
};

// Closes the ring of `section` whose first vertex is `ring` with a flat cap facing up (`up`) or down:
// a fan over each corner from its arc's centre, a band along each straight side and the rectangle
// between the four centres, so that no piece reaches from the outline far across the cap (a fan from
// the middle would make each corner's steps long slivers). Pieces that collapse (square corners, a
// side no longer than its two corners, as in a circle or a stadium) are left out.
void AppendCap(SolidParts& parts, const RectSection& section, int ring, int cornerSteps, bool up, float width,
               float depth) {
    // Half the distances between the corner arcs' centres. One of them is 0 for a stadium and both
    // are for a circle; the centres then coincide and `add` drops the pieces between them.
    const float hx = section.Width / 2 - section.Radius, hz = section.Depth / 2 - section.Radius;
    const ProceduralMeshes::Vec2 centres[4] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
    const int centre = static_cast<int>(parts.Vertices.size());
    for (const auto& c : centres) {
        parts.Vertices.push_back({c.x, section.Y, c.y});
        parts.Normals.push_back({0, up ? 1.0f : -1.0f, 0});
        parts.Uv.emplace_back(c.x / width + 0.5f, c.y / depth + 0.5f);
    }
    // (a, b, c) as the top faces; the bottom takes them the other way round.
    auto add = [&](int a, int b, int c) {
        if (parts.Squared(a, b) < 1e-12f || parts.Squared(b, c) < 1e-12f || parts.Squared(c, a) < 1e-12f)
            return;
        if (up)
            parts.Triangles.insert(parts.Triangles.end(), {a, b, c});
        else
            parts.Triangles.insert(parts.Triangles.end(), {a, c, b});
    };
    // Each corner owns both ends of its arc, so it has one point more than it has steps: with 16
    // steps, 17 points per corner and 68 per ring. The ring must have been built with the same
    // `cornerSteps`.
    const int perCorner = cornerSteps + 1;
    for (int c = 0; c < 4; ++c) {
        const int own = centre + c, next = centre + (c + 1) % 4;
        const int first = ring + c * perCorner, last = first + cornerSteps;
        const int nextFirst = ring + ((c + 1) % 4) * perCorner;
        // Angles grow from +x towards +z, so naming the later point first makes the triangle face
        // up.
        for (int i = 0; i < cornerSteps; ++i) add(own, first + i + 1, first + i);
        // These two triangles fill the band between this corner's last point and the next corner's
        // first, along the straight side.
        add(own, nextFirst, last);
        add(own, next, nextFirst);
    }
    add(centre, centre + 2, centre + 1);
    add(centre, centre + 3, centre + 2);
}

// Every ring has the same number of points in the same angular order, so point i of one ring pairs
// with point i of the next. Rings must be listed so that the outer wall is climbed from bottom to
// top, or its faces turn inward. `cornerSteps` must be at least 1, as it divides the quarter turn.
SolidParts BuildRectSolid(const std::vector<RectSection>& sections, float width, float depth, SolidEnds ends,
                          int cornerSteps) {
    if (sections.empty()) throw ArgumentError("A solid needs at least one ring.", "sections");
    const int Ring = 4 * (cornerSteps + 1);
    const float step = 90.0f / static_cast<float>(cornerSteps);
    const int count = static_cast<int>(sections.size());
    SolidParts parts;
    // The 8 extra places are for the four corner centres that each of the two caps adds.
    parts.Vertices.reserve(count * Ring + 8);
    for (const auto& section : sections) {
        float hx = section.Width / 2 - section.Radius, hz = section.Depth / 2 - section.Radius;
        const ProceduralMeshes::Vec2 centres[4] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i <= cornerSteps; ++i) {
                // Corner c covers the quarter turn from c * 90 degrees. Corner 1 starts at the
                // angle where corner 0 ended, but about another centre, so the step between those
                // two points is the straight side.
                float phi = (c * 90.0f + i * step) * Pi / 180;
                float cs = std::cos(phi), sn = std::sin(phi);
                ProceduralMeshes::Vec3 p{centres[c].x + section.Radius * cs, section.Y,
                                         centres[c].y + section.Radius * sn};
                parts.Vertices.push_back(p);
                parts.Normals.push_back(NormalizedOrZero(ProceduralMeshes::Vec3{
                    section.RadialNormal * cs, section.VerticalNormal, section.RadialNormal * sn}));
                // The texture is laid on from above: x from -width / 2 to width / 2 becomes 0 to
                // 1, and likewise z over the depth. Walls use the same mapping, so it doesn't
                // advance with height.
                parts.Uv.emplace_back(p.x / width + 0.5f, p.z / depth + 0.5f);
            }
    }
    // An open or capped stack of n rings has n - 1 strips; a loop has one more, from the last ring
    // back to the first.
    int strips = ends == SolidEnds::Loop ? count : count - 1;
    for (int s = 0; s < strips; ++s) {
        int next = (s + 1) % count;
        if (next == s) continue;
        const auto& a0 = sections[s];
        const auto& a1 = sections[next];
        // Rings in the same place, as a bevel of 0 yields, would only add quads without area.
        if (a0.Width == a1.Width && a0.Depth == a1.Depth && a0.Y == a1.Y) continue;
        for (int i = 0; i < Ring; ++i) {
            int i2 = (i + 1) % Ring;
            int a = Ring * s + i, b = Ring * s + i2, c = Ring * next + i2, d = Ring * next + i;
            // On a square corner all of the arc's points coincide, so the quads there are left
            // out. When only one ring's edge has collapsed, the quad stays, as its other triangle
            // still has area.
            if (parts.Squared(a, b) < 1e-12f && parts.Squared(d, c) < 1e-12f) continue;
            parts.Triangles.insert(parts.Triangles.end(), {a, c, b, a, d, c});
        }
    }
    if (ends == SolidEnds::Caps) {
        AppendCap(parts, sections.back(), Ring * (count - 1), cornerSteps, true, width, depth);
        AppendCap(parts, sections.front(), 0, cornerSteps, false, width, depth);
    }
    return parts;
}
}  // namespace

ProceduralMeshes::Vec3 ProceduralMeshes::Abs(Vec3 value) {
    return glm::abs(value);
}

std::vector<float> ProceduralMeshes::RoundedCoordinates(float half, float radius) {
    if (radius <= 0) return {-half, half};
    std::vector<float> values(18);
    for (int i = 0; i <= 8; ++i) {
        float a = -(half - radius) - std::tan((8 - i) * Pi / 32) * radius;
        values[i] = a;
        values[17 - i] = -a;
    }
    return values;
}

// Each face is a flat grid whose points are clamped to an inner box, smaller by the radius on
// every side, and then moved out from there by the radius. Flat parts stay flat while edges and
// corners become round. The radius is limited to the smallest half size so that the inner box
// never turns inside out.
ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedBox(Vec3 size, float radius) {
    Vec3 h = size * 0.5f;
    float r = std::clamp(radius, 0.0f, std::min({h.x, h.y, h.z}));
    Vec3 inner = h - Vec3{r};
    const Vec3 faces[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    std::vector<int> triangles;
    auto extent = [&](Vec3 a) { return h.x * std::abs(a.x) + h.y * std::abs(a.y) + h.z * std::abs(a.z); };
    for (const Vec3& n : faces) {
        // `t1` is any axis lying in the face, and `t2` is the cross product of the normal and
        // `t1`. This order makes `t1` cross `t2` equal the normal, so the triangles below face
        // outward on all six faces.
        Vec3 t1 = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 t2{n.y * t1.z - n.z * t1.y, n.z * t1.x - n.x * t1.z, n.x * t1.y - n.y * t1.x};
        auto u = RoundedCoordinates(extent(t1), r);
        auto v = RoundedCoordinates(extent(t2), r);
        Vec3 centre = n * extent(n);
        int base = static_cast<int>(vertices.size());
        int nu = static_cast<int>(u.size()), nv = static_cast<int>(v.size());
        for (int j = 0; j < nv; ++j)
            for (int k = 0; k < nu; ++k) {
                Vec3 p = centre + t1 * u[k] + t2 * v[j];
                Vec3 c = glm::clamp(p, -inner, inner);
                // Without a radius `p` and `c` are the same point and give no direction, so the
                // face's own normal is used.
                Vec3 normal = r > 0 ? NormalizedOrZero(p - c) : n;
                // Lifting by half the height puts the origin at the middle of the underside
                // instead of the box's centre.
                vertices.push_back(c + normal * r + Vec3{0, h.y, 0});
                normals.push_back(normal);
                uv.emplace_back(static_cast<float>(k) / (nu - 1), static_cast<float>(j) / (nv - 1));
            }
        for (int k = 0; k < nu - 1; ++k)
            for (int j = 0; j < nv - 1; ++j) {
                // `w` is a grid point and `x` the one above it in the next row, `nu` places
                // further on.
                int w = base + k + j * nu, x = w + nu;
                triangles.insert(triangles.end(), {w, w + 1, x + 1, w, x + 1, x});
            }
    }
    return Make("Smooth rounded die", std::move(vertices), std::move(triangles), std::move(uv), &normals);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedSlab(float width, float depth, float height, float radius,
                                                        float bevel) {
    return RectSolid("Soft rounded slab", SlabRings(width, depth, height, radius, bevel, 1), width, depth,
                     true);
}

// Keeps the slab's outline and bevel but takes coarser steps: each bevel has rings at 0, 45 and 90
// degrees and each corner four steps, which makes six rings of 20 points.
ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedSlabShadow(float width, float depth, float height,
                                                              float radius, float bevel) {
    return RectSolid("Soft rounded slab's shadow", SlabRings(width, depth, height, radius, bevel, 4), width,
                     depth, true, 4);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedFrame(float width, float depth, float height,
                                                         float innerWidth, float innerDepth, float radius,
                                                         float innerRadius, float bevel) {
    radius = std::clamp(radius, 0.0f, std::min(width, depth) / 2);
    // The last term keeps the outer and inner bevels from meeting on the frame's top: a wall 1
    // wide allows at most 0.45 for each. It turns negative when the opening is wider than the
    // frame, so the upper bound is raised to 0 below, as `std::clamp` needs bounds in order.
    float limit = std::min(
        {0.48f * height, 0.95f * radius, 0.45f * std::min(width - innerWidth, depth - innerDepth) / 2});
    bevel = std::clamp(bevel, 0.0f, std::max(0.0f, limit));
    innerRadius = std::clamp(innerRadius, 0.0f, std::min(innerWidth, innerDepth) / 2);
    std::vector<RectSection> rings;
    // The rings go once round the wall's cross-section: up the outside, over the top, down the
    // opening's side. Closing the loop from the last ring to the first makes the flat underside,
    // so the order of these four groups must stay.
    for (int i = 0; i <= 8; ++i) {
        float t = i * Pi / 16, s = bevel * (1 - std::sin(t));
        rings.emplace_back(width - 2 * s, depth - 2 * s, radius - s, bevel * (1 - std::cos(t)), std::sin(t),
                           -std::cos(t));
    }
    for (int i = 0; i <= 8; ++i) {
        float t = i * Pi / 16, s = bevel * (1 - std::cos(t));
        rings.emplace_back(width - 2 * s, depth - 2 * s, radius - s, height - bevel + bevel * std::sin(t),
                           std::cos(t), std::sin(t));
    }
    // In the opening the inset widens the ring instead of narrowing it, and the radial normal is
    // negative because this wall faces the middle.
    for (int i = 0; i <= 8; ++i) {
        float t = i * Pi / 16, s = bevel * (1 - std::sin(t));
        rings.emplace_back(innerWidth + 2 * s, innerDepth + 2 * s, innerRadius + s,
                           height - bevel + bevel * std::cos(t), -std::sin(t), std::cos(t));
    }
    for (int i = 0; i <= 8; ++i) {
        float t = i * Pi / 16, s = bevel * (1 - std::cos(t));
        rings.emplace_back(innerWidth + 2 * s, innerDepth + 2 * s, innerRadius + s, bevel * (1 - std::sin(t)),
                           -std::cos(t), -std::sin(t));
    }
    return RectSolid("Continuous monolithic frame", rings, width, depth, false);
}

// Without `caps` the rings are closed into a loop, not left open, so a plain stack of rings passed
// that way gets a wall through its inside.
ProceduralMeshes::MeshPtr ProceduralMeshes::RectSolid(const std::string& name,
                                                      const std::vector<RectSection>& sections, float width,
                                                      float depth, bool caps, int cornerSteps) {
    SolidParts parts =
        BuildRectSolid(sections, width, depth, caps ? SolidEnds::Caps : SolidEnds::Loop, cornerSteps);
    return Make(name, std::move(parts.Vertices), std::move(parts.Triangles), std::move(parts.Uv),
                &parts.Normals);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedSlabWithOpening(float width, float depth, float height,
                                                                   float radius, float bevel, Vec2 holeCentre,
                                                                   float holeWidth, float holeDepth,
                                                                   float holeRadius) {
    // The slab's walls alone, without its caps (the bottom faces the stage, which is never seen from
    // below); the top is closed below by a ring from its outline in to the opening's.
    constexpr int CornerSteps = 16, Ring = 4 * (CornerSteps + 1);
    const std::vector<RectSection> rings = SlabRings(width, depth, height, radius, bevel, 1);
    SolidParts parts = BuildRectSolid(rings, width, depth, SolidEnds::Open, CornerSteps);
    std::vector<Vec3>& vertices = parts.Vertices;
    std::vector<Vec3>& normals = parts.Normals;
    std::vector<Vec2>& uv = parts.Uv;
    std::vector<int>& triangles = parts.Triangles;
    // Index of the top ring's first vertex; that ring is the last one built.
    const int rim = Ring * (static_cast<int>(rings.size()) - 1);
    // The top ring starts at (width / 2, height, depth / 2 - radius) and turns a quarter by its 17th point.
    const Vec3 corner = vertices[static_cast<std::size_t>(rim)];
    // Measured from the vertices because the top is smaller than the slab and its radius and bevel
    // may have been clamped. For a 4 by 2 slab of height 1 with radius 0.5 and bevel 0.1, the
    // corner is at x 1.9, z 0.5 and the half depth is 0.9, so the top's radius is 0.4.
    const float halfWidth = corner.x,
                halfDepth = std::abs(vertices[static_cast<std::size_t>(rim + CornerSteps)].z);
    const float topRadius = halfDepth - corner.z;
    holeRadius = std::clamp(holeRadius, 0.0f, std::min(holeWidth, holeDepth) / 2);
    // The opening must fit the rectangle inside the corner radii, 1.5 by 0.5 in half sizes for
    // that slab. Testing for the good case and negating it also turns away NaN, which fails every
    // comparison.
    if (!(holeWidth > 0 && holeDepth > 0 && std::abs(holeCentre.x) + holeWidth / 2 < halfWidth - topRadius &&
          std::abs(holeCentre.y) + holeDepth / 2 < halfDepth - topRadius))
        throw ArgumentError("The opening must lie inside the slab's flat top.", "hole");
    // The opening's outline as the rings are outlined: 17 points on each corner's arc, at the same
    // angles as the top ring's, so the quad between a point of one and its partner never folds.
    const int hole = static_cast<int>(vertices.size());
    const float hx = holeWidth / 2 - holeRadius, hz = holeDepth / 2 - holeRadius;
    const Vec2 centres[4] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
    // The 16 steps of 5.625 degrees have to agree with `CornerSteps`; if that changes without
    // them, the points no longer pair up with the top ring's.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= 16; ++i) {
            float phi = (c * 90.0f + i * 5.625f) * Pi / 180;
            Vec3 p{holeCentre.x + centres[c].x + holeRadius * std::cos(phi), height,
                   holeCentre.y + centres[c].y + holeRadius * std::sin(phi)};
            vertices.push_back(p);
            normals.push_back({0, 1, 0});
            uv.emplace_back(p.x / width + 0.5f, p.z / depth + 0.5f);
        }
    // Each quad's two triangles are tested apart. At a square corner of the opening the inner edge
    // collapses while the outer one doesn't, and the remaining triangles fan out from that corner.
    for (int i = 0; i < Ring; ++i) {
        int i2 = (i + 1) % Ring;
        int outer = rim + i, outerNext = rim + i2, inner = hole + i, innerNext = hole + i2;
        if (parts.Squared(outer, outerNext) >= 1e-12f)
            triangles.insert(triangles.end(), {inner, outerNext, outer});
        if (parts.Squared(inner, innerNext) >= 1e-12f)
            triangles.insert(triangles.end(), {inner, innerNext, outerNext});
    }
    return Make("Rounded slab with an opening", std::move(vertices), std::move(triangles), std::move(uv),
                &normals);
}

namespace {
// The checker's profile: the flat base, the lower curve to the side, the straight side, the rim and
// the cup down to the axis. A point of a curve is kept when its step is a multiple of `stride`
// (every curve's step count is even, so its end stays).
struct CheckerCurve {
    // Control points of a cubic curve, with x the distance from the axis and y the height. `Start`
    // must equal the profile's last point when the curve is added, since only the points after it
    // are appended.
    ProceduralMeshes::Vec2 Start, ControlA, ControlB, End;
    int Steps;
};
const CheckerCurve CheckerLower{{0.325f, 0.008f}, {0.381f, 0.008f}, {0.423f, 0.03f}, {0.423f, 0.078f}, 8};
const CheckerCurve CheckerRim{{0.423f, 0.147f}, {0.423f, 0.196f}, {0.394f, 0.228f}, {0.344f, 0.228f}, 10};
const CheckerCurve CheckerCup{{0.344f, 0.228f}, {0.222f, 0.228f}, {0.159f, 0.181f}, {0, 0.181f}, 14};

// The profile and, for each point, whether a profile of every `stride`-th curve step keeps it.
std::vector<ProceduralMeshes::Vec2> CheckerPoints(int stride, std::vector<bool>& kept) {
    // The full profile has 35 points: these two, 8 of the lower curve, the one that ends the
    // straight side, 10 of the rim and 14 of the cup. A stride of 2 keeps 19 of them. `kept` must
    // grow in step with the profile.
    std::vector<ProceduralMeshes::Vec2> profile{{0, 0.008f}, {0.325f, 0.008f}};
    kept.assign(2, true);
    auto curve = [&](const CheckerCurve& c) {
        ProceduralMeshes::BezierProfile(profile, c.Start, c.ControlA, c.ControlB, c.End, c.Steps);
        for (int i = 1; i <= c.Steps; ++i) kept.push_back(i % stride == 0);
    };
    curve(CheckerLower);
    profile.emplace_back(0.423f, 0.147f);
    kept.push_back(true);
    curve(CheckerRim);
    curve(CheckerCup);
    return profile;
}
}  // namespace

std::vector<ProceduralMeshes::Vec2> ProceduralMeshes::CheckerProfile() {
    std::vector<bool> kept;
    return CheckerPoints(1, kept);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::Checker() {
    return Lathe("Smooth cupped checker", CheckerProfile(), 64);
}

// Tangents are taken from the full profile and thinned along with the points. A kept point
// therefore has the same tangent as on the near checker, and the shading doesn't shift between the
// two; tangents of the thinned profile would lean differently.
ProceduralMeshes::MeshPtr ProceduralMeshes::FarChecker() {
    std::vector<bool> kept;
    const std::vector<Vec2> full = CheckerPoints(2, kept);
    const std::vector<Vec2> fullTangents = ProfileTangents(full);
    std::vector<Vec2> profile, tangents;
    for (std::size_t i = 0; i < full.size(); ++i)
        if (kept[i]) {
            profile.push_back(full[i]);
            tangents.push_back(fullTangents[i]);
        }
    return Lathe("Smooth cupped checker, far", profile, tangents, FarCheckerSides);
}

void ProceduralMeshes::BezierProfile(std::vector<Vec2>& profile, Vec2 start, Vec2 controlA, Vec2 controlB,
                                     Vec2 end, int steps) {
    // Starts at 1, so `start` itself isn't added and joined curves don't repeat their common
    // point. The last step has t = 1 and lands on `end`.
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps, u = 1 - t;
        profile.push_back(start * (u * u * u) + controlA * (3 * t * u * u) + controlB * (3 * t * t * u) +
                          end * (t * t * t));
    }
}

ProceduralMeshes::MeshPtr ProceduralMeshes::Lathe(const std::string& name, const std::vector<Vec2>& profile,
                                                  int sides) {
    if (profile.size() < 2) throw ArgumentError("A lathe profile needs at least two points.", "profile");
    return Lathe(name, profile, ProfileTangents(profile), sides);
}

// Each tangent averages the directions of the segments before and after the point. In a closed
// profile the first and last points are the same place, so the neighbours wrap past the duplicate
// and both ends get one tangent. The ends of an open profile have one segment only. Fewer than two
// points give an empty list.
std::vector<ProceduralMeshes::Vec2> ProceduralMeshes::ProfileTangents(const std::vector<Vec2>& profile) {
    const int n = static_cast<int>(profile.size());
    std::vector<Vec2> tangents;
    if (n < 2) return tangents;
    Vec2 ends = profile.front() - profile.back();
    bool closed = glm::dot(ends, ends) < 1e-12f;
    tangents.reserve(profile.size());
    for (int c = 0; c < n; ++c) {
        int previous = c > 0 ? c - 1 : (closed ? n - 2 : 0);
        int next = c + 1 < n ? c + 1 : (closed ? 1 : c);
        // Both directions are brought to unit length before they are added, so a long segment
        // doesn't outweigh a short one.
        Vec2 in = NormalizedOrZero(profile[c] - profile[previous]);
        Vec2 out = NormalizedOrZero(profile[next] - profile[c]);
        Vec2 tangent = NormalizedOrZero(in + out);
        // The sum vanishes where the profile doubles back on itself. A tangent here has length 1
        // or 0, so 0.5 tells them apart, and one segment's direction is used instead.
        if (glm::dot(tangent, tangent) < 0.5f) tangent = glm::dot(out, out) > 0.5f ? out : in;
        tangents.push_back(tangent);
    }
    return tangents;
}

// The profile must run from the base outward, up and back in: its tangents are turned a quarter to
// give the normals, and the triangles follow the same order. A tangent pointing up gives a normal
// pointing away from the axis, one pointing outward gives a normal pointing down.
ProceduralMeshes::MeshPtr ProceduralMeshes::Lathe(const std::string& name, const std::vector<Vec2>& profile,
                                                  const std::vector<Vec2>& tangents, int sides) {
    if (profile.size() < 2) throw ArgumentError("A lathe profile needs at least two points.", "profile");
    if (tangents.size() != profile.size())
        throw ArgumentError("A lathe needs a tangent per point.", "tangents");
    if (sides < 3) throw ArgumentOutOfRangeError("sides");
    const int n = static_cast<int>(profile.size());
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    // One column more than there are sides: the seam's points are stored twice, because they need
    // texture coordinate 0 on one side and 1 on the other.
    vertices.reserve(n * (sides + 1));
    for (int c = 0; c < n; ++c) {
        const Vec2 tangent = tangents[c];
        Vec2 p = profile[c];
        for (int i = 0; i <= sides; ++i) {
            float phi = 2 * Pi * i / sides;
            // The closing column takes the exact first direction, since rounding in the sine of a
            // full turn would leave a hairline gap.
            Vec3 direction = i == sides ? Vec3{1, 0, 0} : Vec3{std::cos(phi), 0, std::sin(phi)};
            vertices.push_back(direction * p.x + Vec3{0, p.y, 0});
            Vec3 normal;
            // On the axis all directions meet in one point, so the normal is simply vertical. The
            // checker's base leaves the axis outward and faces down; its cup comes in to the axis
            // and faces up.
            if (p.x <= 1e-6f)
                normal = tangent.x > 0 ? Vec3{0, -1, 0} : Vec3{0, 1, 0};
            else
                normal = NormalizedOrZero(Vec3{direction.x * tangent.y, -tangent.x, direction.z * tangent.y});
            normals.push_back(normal);
            uv.emplace_back(static_cast<float>(i) / sides, static_cast<float>(c) / (n - 1));
        }
    }
    std::vector<int> triangles;
    for (int s = 0; s < n - 1; ++s) {
        int b = s * (sides + 1), b2 = b + sides + 1;
        for (int j = 0; j < sides; ++j) {
            // Where a row lies on the axis its points coincide and one triangle of the quad has no
            // area, so only the other is added.
            if (profile[s].x > 1e-6f) triangles.insert(triangles.end(), {b + j, b2 + j + 1, b + j + 1});
            if (profile[s + 1].x > 1e-6f) triangles.insert(triangles.end(), {b + j, b2 + j, b2 + j + 1});
        }
    }
    return Make(name, std::move(vertices), std::move(triangles), std::move(uv), &normals);
}

// A flat triangle at height 0 with its base on z = 0 and its tip towards -z for `top`, otherwise
// +z. The index order is swapped between the two so that both face up, and `Make` derives the
// normals from it.
ProceduralMeshes::MeshPtr ProceduralMeshes::Point(float width, float length, bool top) {
    std::vector<Vec3> vertices{{-width / 2, 0, 0}, {width / 2, 0, 0}, {0, 0, top ? -length : length}};
    std::vector<int> triangles = top ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2, 1};
    std::vector<Vec2> uv{{0, 0}, {1, 0}, {0.5f, 1}};
    return Make("Inlaid point", std::move(vertices), std::move(triangles), std::move(uv), nullptr);
}

// Returns the flat upward part first and the remainder second; either can be empty. A triangle
// belongs to the top only if all three of its normals are within about a tenth of a degree of
// vertical, so a bevel touching the top goes to the rest. Without normals everything goes to the
// rest.
std::pair<ProceduralMeshes::MeshPtr, ProceduralMeshes::MeshPtr> ProceduralMeshes::SplitUpwardFaces(
    const platform::gfx::Mesh& mesh) {
    const auto& positions = mesh.Positions();
    const auto& normals = mesh.Normals();
    const auto& uv = mesh.Uv0();
    const auto& indices = mesh.Indices();
    auto upward = [&](std::uint32_t i) { return i < normals.size() && normals[i].y >= 0.9999985f; };
    struct Part {
        std::vector<Vec3> Vertices, Normals;
        std::vector<Vec2> Uv;
        std::vector<int> Triangles;
        std::vector<int> Index;
    } parts[2];
    // `Index` maps an old vertex to its number in this part, with -1 for not copied yet. Each part
    // copies a vertex once, and one on the border between them ends up in both.
    for (Part& part : parts) part.Index.assign(positions.size(), -1);
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const bool top = upward(indices[t]) && upward(indices[t + 1]) && upward(indices[t + 2]);
        Part& part = parts[top ? 0 : 1];
        for (std::size_t k = t; k < t + 3; ++k) {
            const std::uint32_t v = indices[k];
            if (part.Index[v] < 0) {
                part.Index[v] = static_cast<int>(part.Vertices.size());
                part.Vertices.push_back(positions[v]);
                part.Normals.push_back(v < normals.size() ? normals[v] : Vec3{0, 1, 0});
                part.Uv.push_back(v < uv.size() ? uv[v] : Vec2{0, 0});
            }
            part.Triangles.push_back(part.Index[v]);
        }
    }
    auto make = [&](Part& part, const std::string& name) {
        return Make(name, std::move(part.Vertices), std::move(part.Triangles), std::move(part.Uv),
                    &part.Normals);
    };
    return {make(parts[0], mesh.Name + " (top)"), make(parts[1], mesh.Name + " (rest)")};
}

// Null `normals` means they are computed from the triangles, which is why positions and indices
// are set before that step. The bounds come last, from the finished positions.
ProceduralMeshes::MeshPtr ProceduralMeshes::Make(const std::string& name, std::vector<Vec3> vertices,
                                                 std::vector<int> triangles, std::vector<Vec2> uv,
                                                 const std::vector<Vec3>* normals) {
    auto mesh = std::make_shared<Mesh>(name);
    mesh->SetPositions(std::move(vertices));
    std::vector<std::uint32_t> indices(triangles.begin(), triangles.end());
    mesh->SetIndices(std::move(indices));
    mesh->SetUv0(std::move(uv));
    if (normals)
        mesh->SetNormals(*normals);
    else
        mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace velmo
