#pragma once
// One die of the board: a rounded body with 21 inset pips under a root that carries the pick box.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gfx_math.h"

namespace velmo::platform::gfx {
class Camera;
class Material;
class Mesh;
class MeshRenderer;
class Node;
}  // namespace velmo::platform::gfx

namespace velmo {

class DieHit;

class BoardDieVisual {
public:
    using Vec3 = platform::gfx::Vec3;
    using MeshPtr = std::shared_ptr<platform::gfx::Mesh>;
    using MaterialPtr = std::shared_ptr<platform::gfx::Material>;
    // Makes a renderer from (name, mesh, local position, parent).
    using Create = std::function<platform::gfx::MeshRenderer*(const std::string&, const MeshPtr&, Vec3,
                                                              platform::gfx::Node&)>;

    // The face normal of each face value: 0 zero, 1 up, 2 back (-z), 3 right, 4 left, 5 forward, 6 down.
    static const std::array<Vec3, 7> Normals;
    static constexpr float BodyWidth = 0.65f;
    static constexpr float BodyHeight = 0.59f;
    static constexpr float EdgeRadius = 0.14f;   // of the rounded body
    static constexpr float PipRadius = 0.0525f;  // of the lens-shaped pip
    static constexpr float PipSpacing = 0.152f;  // of a face's pattern, from its centre
    // The pattern's spacing along a face axis: the full spacing, less where the face's flat part is
    // shorter than the pattern with its pips' rims.
    static float PipSpacingAlong(Vec3 axis);

    BoardDieVisual(const std::string& name, platform::gfx::Node& parent, const MeshPtr& bodyMesh,
                   const MeshPtr& pipMesh, const Create& create);

    platform::gfx::Node& Root() const { return *root; }
    platform::gfx::MeshRenderer& Body() const { return *body; }
    DieHit& Hit() const { return *hit; }
    const std::vector<platform::gfx::MeshRenderer*>& Pips() const { return pips; }
    // The face shown; 0 means hidden.
    int Face() const { return face; }
    // Uniform scale of the root.
    float Scale = 1;

    // Shows `face` (the root is active exactly for 1..6).
    void Value(int face);
    // The rotation that turns face value `face` (clamped to 1..6) up, then turns by `yaw` degrees about +y.
    static platform::gfx::Quat Rotation(int face, float yaw);
    // Value(face), moves the root to `center`, scales it by Scale and, for face > 0, turns it.
    void Place(int face, Vec3 center, float yaw);
    // Body and pip materials; a muted die neither casts nor receives shadows.
    void Materials(const MaterialPtr& bodyMaterial, const MaterialPtr& dots, bool muted);

    // A pip narrower than this on the screen, across its foreshortened direction, is a sliver of one
    // or two pixel rows: drawn, it aliases into short dashes (a side face seen nearly edge-on shows
    // its rows of pips as stacked lines). Its face is left plain instead, as the eye would read it.
    static constexpr float MinimumPipPixels = 3.0f;
    // How many pixels a pip of face `face` (1..6) spans on `camera`'s screen in its narrowest
    // direction; 0 for a face turned away from the camera (the body hides it) or behind it.
    float PipPixels(int face, const platform::gfx::Camera& camera) const;
    // Shows each face's pips exactly when they span at least MinimumPipPixels on `camera`.
    void FitPipsTo(const platform::gfx::Camera& camera);

private:
    platform::gfx::Node* root = nullptr;
    platform::gfx::MeshRenderer* body = nullptr;
    DieHit* hit = nullptr;
    std::vector<platform::gfx::MeshRenderer*> pips;
    std::vector<int> pipFaces;  // the face value of each pip
    int face = 0;
};

}  // namespace velmo
