/*
 * Holds the vertex and index arrays of a mesh and draws a fresh version number from one
 * process-wide counter on each change to them. Setters replace a whole array at a time. Indices
 * are checked against the positions present at that moment, so positions have to be set first.
 * Normals and bounds are derived from the arrays only when asked for, and have to be recalculated
 * after the positions change.
 */
#include "platform/gfx/mesh.h"

#include <atomic>

#include "common/errors.h"

namespace velmo::platform::gfx {

namespace {
std::atomic<int> liveMeshes{0};
}

Mesh::Mesh() {
    ++liveMeshes;
}
Mesh::Mesh(std::string name) : Name(std::move(name)) {
    ++liveMeshes;
}
Mesh::~Mesh() {
    --liveMeshes;
}
std::uint64_t Mesh::NextVersion() {
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1) + 1;
}

int Mesh::LiveCount() {
    return liveMeshes.load();
}

void Mesh::SetPositions(std::vector<Vec3> values) {
    positions = std::move(values);
    version = NextVersion();
}

void Mesh::SetNormals(std::vector<Vec3> values) {
    normals = std::move(values);
    version = NextVersion();
}

void Mesh::SetUv0(std::vector<Vec2> values) {
    uv0 = std::move(values);
    version = NextVersion();
}

void Mesh::SetIndices(std::vector<std::uint32_t> values) {
    // Both checks run before anything is stored, so a throw leaves the old triangles and version
    // in place. An empty list passes and clears the triangles.
    if (values.size() % 3 != 0)
        throw ArgumentError("The index count must be a multiple of three.", "indices");
    for (auto index : values)
        if (index >= positions.size()) throw ArgumentError("An index lies beyond the vertices.", "indices");
    indices = std::move(values);
    version = NextVersion();
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> sums(positions.size(), Vec3{0});
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        auto a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // Clockwise front faces in a left-handed frame: (b - a) x (c - a) points out of the front.
        Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        // The cross product is added at full length, which is twice the triangle's area, so a
        // triangle of area 2 pulls the normal four times as hard as one of area 0.5.
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    // A vertex that no triangle uses has a zero sum, which a plain normalise would divide by.
    for (auto& n : sums) n = NormalizedOrZero(n);
    normals = std::move(sums);
    version = NextVersion();
}

void Mesh::RecalculateBounds() {
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starting from the first point rather than from zero keeps the origin out of the box: x
    // values 3 and 5 give 3..5, not 0..5.
    Vec3 lo = positions[0], hi = positions[0];
    for (const auto& p : positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    bounds = Bounds::FromMinMax(lo, hi);
}

}  // namespace velmo::platform::gfx
