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
}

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
                Vec3 normal = r > 0 ? NormalizedOrZero(p - c) : n;
                vertices.push_back(c + normal * r + Vec3{0, h.y, 0});
                normals.push_back(normal);
                uv.emplace_back(static_cast<float>(k) / (nu - 1), static_cast<float>(j) / (nv - 1));
            }
        for (int k = 0; k < nu - 1; ++k)
            for (int j = 0; j < nv - 1; ++j) {
                int w = base + k + j * nu, x = w + nu;
                triangles.insert(triangles.end(), {w, w + 1, x + 1, w, x + 1, x});
            }
    }
    return Make("Smooth rounded die", std::move(vertices), std::move(triangles), std::move(uv), &normals);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedSlab(float width, float depth, float height, float radius,
                                                        float bevel) {
    radius = std::clamp(radius, 0.0f, std::min(width, depth) / 2);
    bevel = std::clamp(bevel, 0.0f, std::min(0.48f * height, 0.95f * radius));
    std::vector<RectSection> rings;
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
    return RectSolid("Soft rounded slab", rings, width, depth, true);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedSlabShadow(float width, float depth, float height,
                                                              float radius, float bevel) {
    radius = std::clamp(radius, 0.0f, std::min(width, depth) / 2);
    bevel = std::clamp(bevel, 0.0f, std::min(0.48f * height, 0.95f * radius));
    std::vector<RectSection> rings;
    for (int i = 0; i <= 8; i += 4) {
        float t = i * Pi / 16, s = bevel * (1 - std::sin(t));
        rings.emplace_back(width - 2 * s, depth - 2 * s, radius - s, bevel * (1 - std::cos(t)), std::sin(t),
                           -std::cos(t));
    }
    for (int i = 0; i <= 8; i += 4) {
        float t = i * Pi / 16, s = bevel * (1 - std::cos(t));
        rings.emplace_back(width - 2 * s, depth - 2 * s, radius - s, height - bevel + bevel * std::sin(t),
                           std::cos(t), std::sin(t));
    }
    return RectSolid("Soft rounded slab's shadow", rings, width, depth, true, 4);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedFrame(float width, float depth, float height,
                                                         float innerWidth, float innerDepth, float radius,
                                                         float innerRadius, float bevel) {
    radius = std::clamp(radius, 0.0f, std::min(width, depth) / 2);
    float limit = std::min(
        {0.48f * height, 0.95f * radius, 0.45f * std::min(width - innerWidth, depth - innerDepth) / 2});
    bevel = std::clamp(bevel, 0.0f, std::max(0.0f, limit));
    innerRadius = std::clamp(innerRadius, 0.0f, std::min(innerWidth, innerDepth) / 2);
    std::vector<RectSection> rings;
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

ProceduralMeshes::MeshPtr ProceduralMeshes::RectSolid(const std::string& name,
                                                      const std::vector<RectSection>& sections, float width,
                                                      float depth, bool caps, int cornerSteps) {
    if (sections.empty()) throw ArgumentError("A solid needs at least one ring.", "sections");
    const int Ring = 4 * (cornerSteps + 1);
    const float step = 90.0f / static_cast<float>(cornerSteps);
    const int count = static_cast<int>(sections.size());
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    std::vector<int> triangles;
    vertices.reserve(count * Ring + 2);
    for (const auto& section : sections) {
        float hx = section.Width / 2 - section.Radius, hz = section.Depth / 2 - section.Radius;
        const Vec2 centres[4] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i <= cornerSteps; ++i) {
                float phi = (c * 90.0f + i * step) * Pi / 180;
                float cs = std::cos(phi), sn = std::sin(phi);
                Vec3 p{centres[c].x + section.Radius * cs, section.Y, centres[c].y + section.Radius * sn};
                vertices.push_back(p);
                normals.push_back(NormalizedOrZero(
                    Vec3{section.RadialNormal * cs, section.VerticalNormal, section.RadialNormal * sn}));
                uv.emplace_back(p.x / width + 0.5f, p.z / depth + 0.5f);
            }
    }
    auto squared = [&](int a, int b) {
        Vec3 d = vertices[a] - vertices[b];
        return glm::dot(d, d);
    };
    int strips = caps ? count - 1 : count;
    for (int s = 0; s < strips; ++s) {
        int next = (s + 1) % count;
        if (next == s) continue;
        const auto& a0 = sections[s];
        const auto& a1 = sections[next];
        if (a0.Width == a1.Width && a0.Depth == a1.Depth && a0.Y == a1.Y) continue;
        for (int i = 0; i < Ring; ++i) {
            int i2 = (i + 1) % Ring;
            int a = Ring * s + i, b = Ring * s + i2, c = Ring * next + i2, d = Ring * next + i;
            if (squared(a, b) < 1e-12f && squared(d, c) < 1e-12f) continue;
            triangles.insert(triangles.end(), {a, c, b, a, d, c});
        }
    }
    if (caps) {
        int top = static_cast<int>(vertices.size()), bottom = top + 1;
        vertices.push_back({0, sections.back().Y, 0});
        normals.push_back({0, 1, 0});
        uv.emplace_back(0.5f, 0.5f);
        vertices.push_back({0, sections.front().Y, 0});
        normals.push_back({0, -1, 0});
        uv.emplace_back(0.5f, 0.5f);
        int last = Ring * (count - 1);
        for (int i = 0; i < Ring; ++i) {
            int i2 = (i + 1) % Ring;
            if (squared(last + i2, last + i) >= 1e-12f)
                triangles.insert(triangles.end(), {top, last + i2, last + i});
            if (squared(i, i2) >= 1e-12f) triangles.insert(triangles.end(), {bottom, i, i2});
        }
    }
    return Make(name, std::move(vertices), std::move(triangles), std::move(uv), &normals);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::RoundedSlabWithOpening(float width, float depth, float height,
                                                                   float radius, float bevel, Vec2 holeCentre,
                                                                   float holeWidth, float holeDepth,
                                                                   float holeRadius) {
    const MeshPtr slab = RoundedSlab(width, depth, height, radius, bevel);
    // RoundedSlab's rings, bottom to top, then its two cap centres (top, bottom).
    constexpr int Ring = 68;
    const auto& positions = slab->Positions();
    const int top = static_cast<int>(positions.size()) - 2, bottom = top + 1;
    const int rim = top - Ring;
    // The top ring starts at (width / 2, height, depth / 2 - radius) and turns a quarter by its 17th point.
    const Vec3 corner = positions[static_cast<std::size_t>(rim)];
    const float halfWidth = corner.x, halfDepth = std::abs(positions[static_cast<std::size_t>(rim + 16)].z);
    const float topRadius = halfDepth - corner.z;
    holeRadius = std::clamp(holeRadius, 0.0f, std::min(holeWidth, holeDepth) / 2);
    if (!(holeWidth > 0 && holeDepth > 0 && std::abs(holeCentre.x) + holeWidth / 2 < halfWidth - topRadius &&
          std::abs(holeCentre.y) + holeDepth / 2 < halfDepth - topRadius))
        throw ArgumentError("The opening must lie inside the slab's flat top.", "hole");
    std::vector<Vec3> vertices(positions.begin(), positions.end());
    std::vector<Vec3> normals(slab->Normals().begin(), slab->Normals().end());
    std::vector<Vec2> uv(slab->Uv0().begin(), slab->Uv0().end());
    std::vector<int> triangles;
    const auto& indices = slab->Indices();
    // The walls stay; the caps go (the bottom faces the stage, which is never seen from below).
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const int a = static_cast<int>(indices[t]), b = static_cast<int>(indices[t + 1]),
                  c = static_cast<int>(indices[t + 2]);
        if (a == top || a == bottom || b == top || b == bottom || c == top || c == bottom) continue;
        triangles.insert(triangles.end(), {a, b, c});
    }
    // The opening's outline as the rings are outlined: 17 points on each corner's arc, at the same
    // angles as the top ring's, so the quad between a point of one and its partner never folds.
    const int hole = static_cast<int>(vertices.size());
    const float hx = holeWidth / 2 - holeRadius, hz = holeDepth / 2 - holeRadius;
    const Vec2 centres[4] = {{hx, hz}, {-hx, hz}, {-hx, -hz}, {hx, -hz}};
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i <= 16; ++i) {
            float phi = (c * 90.0f + i * 5.625f) * Pi / 180;
            Vec3 p{holeCentre.x + centres[c].x + holeRadius * std::cos(phi), height,
                   holeCentre.y + centres[c].y + holeRadius * std::sin(phi)};
            vertices.push_back(p);
            normals.push_back({0, 1, 0});
            uv.emplace_back(p.x / width + 0.5f, p.z / depth + 0.5f);
        }
    auto squared = [&](int a, int b) {
        Vec3 d = vertices[static_cast<std::size_t>(a)] - vertices[static_cast<std::size_t>(b)];
        return glm::dot(d, d);
    };
    for (int i = 0; i < Ring; ++i) {
        int i2 = (i + 1) % Ring;
        int outer = rim + i, outerNext = rim + i2, inner = hole + i, innerNext = hole + i2;
        if (squared(outer, outerNext) >= 1e-12f) triangles.insert(triangles.end(), {inner, outerNext, outer});
        if (squared(inner, innerNext) >= 1e-12f)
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
    ProceduralMeshes::Vec2 Start, ControlA, ControlB, End;
    int Steps;
};
const CheckerCurve CheckerLower{{0.325f, 0.008f}, {0.381f, 0.008f}, {0.423f, 0.03f}, {0.423f, 0.078f}, 8};
const CheckerCurve CheckerRim{{0.423f, 0.147f}, {0.423f, 0.196f}, {0.394f, 0.228f}, {0.344f, 0.228f}, 10};
const CheckerCurve CheckerCup{{0.344f, 0.228f}, {0.222f, 0.228f}, {0.159f, 0.181f}, {0, 0.181f}, 14};

// The profile and, for each point, whether a profile of every `stride`-th curve step keeps it.
std::vector<ProceduralMeshes::Vec2> CheckerPoints(int stride, std::vector<bool>& kept) {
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
        Vec2 in = NormalizedOrZero(profile[c] - profile[previous]);
        Vec2 out = NormalizedOrZero(profile[next] - profile[c]);
        Vec2 tangent = NormalizedOrZero(in + out);
        if (glm::dot(tangent, tangent) < 0.5f) tangent = glm::dot(out, out) > 0.5f ? out : in;
        tangents.push_back(tangent);
    }
    return tangents;
}

ProceduralMeshes::MeshPtr ProceduralMeshes::Lathe(const std::string& name, const std::vector<Vec2>& profile,
                                                  const std::vector<Vec2>& tangents, int sides) {
    if (profile.size() < 2) throw ArgumentError("A lathe profile needs at least two points.", "profile");
    if (tangents.size() != profile.size())
        throw ArgumentError("A lathe needs a tangent per point.", "tangents");
    if (sides < 3) throw ArgumentOutOfRangeError("sides");
    const int n = static_cast<int>(profile.size());
    std::vector<Vec3> vertices, normals;
    std::vector<Vec2> uv;
    vertices.reserve(n * (sides + 1));
    for (int c = 0; c < n; ++c) {
        const Vec2 tangent = tangents[c];
        Vec2 p = profile[c];
        for (int i = 0; i <= sides; ++i) {
            float phi = 2 * Pi * i / sides;
            Vec3 direction = i == sides ? Vec3{1, 0, 0} : Vec3{std::cos(phi), 0, std::sin(phi)};
            vertices.push_back(direction * p.x + Vec3{0, p.y, 0});
            Vec3 normal;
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
            if (profile[s].x > 1e-6f) triangles.insert(triangles.end(), {b + j, b2 + j + 1, b + j + 1});
            if (profile[s + 1].x > 1e-6f) triangles.insert(triangles.end(), {b + j, b2 + j, b2 + j + 1});
        }
    }
    return Make(name, std::move(vertices), std::move(triangles), std::move(uv), &normals);
}

ProceduralMeshes::MeshPtr ProceduralMeshes::Point(float width, float length, bool top) {
    std::vector<Vec3> vertices{{-width / 2, 0, 0}, {width / 2, 0, 0}, {0, 0, top ? -length : length}};
    std::vector<int> triangles = top ? std::vector<int>{0, 1, 2} : std::vector<int>{0, 2, 1};
    std::vector<Vec2> uv{{0, 0}, {1, 0}, {0.5f, 1}};
    return Make("Inlaid point", std::move(vertices), std::move(triangles), std::move(uv), nullptr);
}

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
