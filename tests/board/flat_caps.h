#pragma once
// The flat caps of a generated solid, found by their place (flat at the solid's top or bottom), and
// the solid with its caps closed by one fan from the middle: the way the rounded solids were capped
// before their caps were cut into short pieces, kept to show the pieces' picture is that one.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "board/procedural_meshes.h"
#include "platform/gfx/mesh.h"

namespace velmo::testing {

using Triangle = std::array<std::uint32_t, 3>;

// The mesh's triangles lying flat at its top (`top`) or at its bottom, whichever way they face.
inline std::vector<Triangle> CapTriangles(const platform::gfx::Mesh& mesh, bool top) {
    const float y = top ? mesh.LocalBounds().Max().y : mesh.LocalBounds().Min().y;
    const auto& p = mesh.Positions();
    const auto& idx = mesh.Indices();
    std::vector<Triangle> caps;
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3) {
        const Triangle tri{idx[t], idx[t + 1], idx[t + 2]};
        if (p[tri[0]].y != y || p[tri[1]].y != y || p[tri[2]].y != y) continue;
        const platform::gfx::Vec3 face = glm::cross(p[tri[1]] - p[tri[0]], p[tri[2]] - p[tri[0]]);
        if (std::abs(face.y) > 0.999f * glm::length(face)) caps.push_back(tri);
    }
    return caps;
}

inline bool IsCap(const Triangle& tri, const std::vector<Triangle>& caps) {
    return std::find(caps.begin(), caps.end(), tri) != caps.end();
}

// The mesh with each of its caps closed the simple way instead: one fan from the middle of the cap
// over its outline (the edges of the cap that no other cap triangle shares).
inline std::shared_ptr<platform::gfx::Mesh> FanCapped(const platform::gfx::Mesh& mesh) {
    std::vector<platform::gfx::Vec3> positions = mesh.Positions();
    std::vector<platform::gfx::Vec3> normals = mesh.Normals();
    std::vector<platform::gfx::Vec2> uv = mesh.Uv0();
    // A flat mesh (a slab's top alone) is one cap.
    const bool flat = mesh.LocalBounds().Max().y == mesh.LocalBounds().Min().y;
    const auto top = CapTriangles(mesh, true);
    const auto bottom = flat ? std::vector<Triangle>{} : CapTriangles(mesh, false);
    std::vector<int> triangles;
    const auto& idx = mesh.Indices();
    for (std::size_t t = 0; t + 2 < idx.size(); t += 3)
        if (const Triangle tri{idx[t], idx[t + 1], idx[t + 2]}; !IsCap(tri, top) && !IsCap(tri, bottom))
            triangles.insert(triangles.end(), {int(tri[0]), int(tri[1]), int(tri[2])});
    for (const auto* caps : {&top, &bottom}) {
        if (caps->empty()) continue;
        std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
        for (const Triangle& tri : *caps)
            for (int k = 0; k < 3; ++k) edges.emplace(tri[k], tri[(k + 1) % 3]);
        const int middle = static_cast<int>(positions.size());
        positions.push_back({0, positions[(*caps)[0][0]].y, 0});
        normals.push_back({0, caps == &top ? 1.0f : -1.0f, 0});
        uv.emplace_back(0.5f, 0.5f);
        for (const auto& [from, to] : edges)
            if (!edges.count({to, from})) triangles.insert(triangles.end(), {middle, int(from), int(to)});
    }
    return ProceduralMeshes::Make("Fan-capped " + mesh.Name, std::move(positions), std::move(triangles),
                                  std::move(uv), &normals);
}

}  // namespace velmo::testing
