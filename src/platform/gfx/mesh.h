#pragma once
// A triangle mesh: positions, normals, one texture-coordinate channel and one triangle list. Front
// faces wind clockwise as seen by the camera. Meshes are shared (std::shared_ptr); the renderer uploads
// a mesh on first use and again after every change, and releases its buffers once the last owner lets
// the mesh go.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {

class Mesh {
public:
    Mesh();
    explicit Mesh(std::string name);
    ~Mesh();
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    std::string Name;

    const std::vector<Vec3>& Positions() const { return positions; }
    const std::vector<Vec3>& Normals() const { return normals; }
    const std::vector<Vec2>& Uv0() const { return uv0; }
    const std::vector<std::uint32_t>& Indices() const { return indices; }
    int VertexCount() const { return static_cast<int>(positions.size()); }
    int TriangleCount() const { return static_cast<int>(indices.size() / 3); }

    // Each setter marks the mesh changed. Normals and texture coordinates must match the positions in
    // count (or be empty) when the mesh is drawn; indices must lie below the vertex count.
    void SetPositions(std::vector<Vec3> values);
    void SetNormals(std::vector<Vec3> values);
    void SetUv0(std::vector<Vec2> values);
    // Throws ArgumentError("indices") when the count is not a multiple of three or an index is out of range.
    void SetIndices(std::vector<std::uint32_t> values);
    // Area-weighted face normals summed per vertex (vertices are not welded), then normalised.
    void RecalculateNormals();
    void RecalculateBounds();
    const Bounds& LocalBounds() const { return bounds; }

    // A dynamic mesh is expected to change often (streamed buffers).
    bool Dynamic = false;
    // Grows on every change and is never shared by two meshes of one process (a new mesh at the address
    // of a released one is told apart); the renderer re-uploads when it differs from what it holds.
    std::uint64_t Version() const { return version; }

    // Meshes alive in this process (for leak checks in tests and benchmarks).
    static int LiveCount();

private:
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv0;
    std::vector<std::uint32_t> indices;
    Bounds bounds;
    static std::uint64_t NextVersion();
    std::uint64_t version = NextVersion();
};

}  // namespace velmo::platform::gfx
