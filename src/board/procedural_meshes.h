#pragma once
// The generated solids of the board scene. Every generator builds in local coordinates with the solid
// resting on y = 0 and answers a new mesh that belongs to the caller.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {
class Mesh;
}

namespace velmo {

class ProceduralMeshes {
public:
    using Vec2 = platform::gfx::Vec2;
    using Vec3 = platform::gfx::Vec3;
    using MeshPtr = std::shared_ptr<platform::gfx::Mesh>;

    // One rounded-rectangle ring of a RectSolid.
    struct RectSection {
        float Width = 0;           // outer size along x
        float Depth = 0;           // outer size along z
        float Radius = 0;          // corner radius
        float Y = 0;               // height of the ring
        float RadialNormal = 0;    // outward horizontal part of the surface normal
        float VerticalNormal = 0;  // vertical part of the surface normal
        RectSection() = default;
        RectSection(float width, float depth, float radius, float y, float radialNormal, float verticalNormal)
            : Width(width),
              Depth(depth),
              Radius(radius),
              Y(y),
              RadialNormal(radialNormal),
              VerticalNormal(verticalNormal) {}
    };

    // A box of full size `size` with every edge and corner rounded by `radius`, resting on y = 0.
    static MeshPtr RoundedBox(Vec3 size, float radius);
    static Vec3 Abs(Vec3 value);
    // The grid coordinates of one box face along one axis: [-half, half] without rounding, else 18 values.
    static std::vector<float> RoundedCoordinates(float half, float radius);
    // A mesh's triangles whose three normals all point straight up (within 0.1 degrees: a flat top), and
    // the rest; each with only the vertices it uses. Either may be empty.
    static std::pair<MeshPtr, MeshPtr> SplitUpwardFaces(const platform::gfx::Mesh& mesh);
    // A rounded-rectangle slab with bevelled top and bottom edges.
    static MeshPtr RoundedSlab(float width, float depth, float height, float radius, float bevel);
    // RoundedSlab's outline in fewer steps, for drawing its shadow: each bevel in two steps of 45
    // degrees (the slab's has eight) and each corner in four (the slab's has sixteen). Every point of
    // the slab lies within 0.08 of the bevel plus 0.02 of the corner radius of this solid.
    static MeshPtr RoundedSlabShadow(float width, float depth, float height, float radius, float bevel);
    // A rectangular ring with an opening, bevelled on all four edges of its cross-section.
    static MeshPtr RoundedFrame(float width, float depth, float height, float innerWidth, float innerDepth,
                                float radius, float innerRadius, float bevel);
    // A solid stitched from the rings in order, optionally closed by flat caps (else the last ring is
    // stitched back to the first); each ring's corners in `cornerSteps` steps. A cap is cut into short
    // pieces: a fan over each corner from its arc's centre, a band along each straight side and the
    // rectangle between the four centres, without the pieces that collapse (square corners, circles,
    // stadiums). Throws ArgumentError ("sections") without a ring.
    static MeshPtr RectSolid(const std::string& name, const std::vector<RectSection>& sections, float width,
                             float depth, bool caps, int cornerSteps = 16);
    // RoundedSlab without a rounded-rectangle opening in its top (of that size and corners, centred on
    // `holeCentre` in x, z) and without its bottom: its walls, and its top as a ring from the top's
    // outline in to the opening's. The opening must lie inside the top's straight part (its box within
    // the top's box less the top's corner radius on every side): else ArgumentError("hole").
    static MeshPtr RoundedSlabWithOpening(float width, float depth, float height, float radius, float bevel,
                                          Vec2 holeCentre, float holeWidth, float holeDepth,
                                          float holeRadius);
    static MeshPtr Checker();
    // The checker's twin for where it is small on screen: the same profile with every second point of
    // its curves and every second side (FarCheckerSides), so each of its vertices is a vertex of
    // Checker() with the same normal (the full profile's), and no point of the checker lies farther
    // than 1 % of its radius from the twin's surface. A quarter of the checker's triangles.
    static MeshPtr FarChecker();
    static constexpr int FarCheckerSides = 32;
    // Appends `steps` points of the cubic Bezier curve (the start point itself is not appended).
    static void BezierProfile(std::vector<Vec2>& profile, Vec2 start, Vec2 controlA, Vec2 controlB, Vec2 end,
                              int steps);
    // A solid of revolution about y; each profile point is (distance from the axis, height). Throws
    // ArgumentError("profile") for fewer than two points.
    static MeshPtr Lathe(const std::string& name, const std::vector<Vec2>& profile, int sides);
    // The same with the profile's tangent at each point given (one per point, unit length).
    static MeshPtr Lathe(const std::string& name, const std::vector<Vec2>& profile,
                         const std::vector<Vec2>& tangents, int sides);
    // The tangent a lathe gives each profile point: the mean of the directions to its neighbours (the
    // ends of a closed profile are neighbours).
    static std::vector<Vec2> ProfileTangents(const std::vector<Vec2>& profile);
    // A flat triangle in y = 0 facing up, its tip on -z when `top`, else on +z.
    static MeshPtr Point(float width, float length, bool top);
    // Makes the mesh; a null `normals` recomputes them.
    static MeshPtr Make(const std::string& name, std::vector<Vec3> vertices, std::vector<int> triangles,
                        std::vector<Vec2> uv, const std::vector<Vec3>* normals);

    // The checker's lathe profile (35 points).
    static std::vector<Vec2> CheckerProfile();
};

}  // namespace velmo
