/*
 * Builds a die from a body and separately placed pips, then shows, turns and dresses it as one
 * object. Everything hangs under one root node whose origin is the die's centre, so placing the
 * root moves the body, the pips and the pick box together. The face table drives both where pips
 * are built and how large they appear to a camera. Pip visibility depends on the pose and the
 * camera, so `FitPipsTo` has to run again after either changes.
 */
#include "board/board_die_visual.h"

#include <algorithm>
#include <cmath>

#include "board/board_hits.h"
#include "platform/gfx/box_collider.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"

namespace velmo {

using platform::gfx::Quat;

// Opposite faces add up to 7 and have opposite normals. The `Normal` entries in `Frames` must
// agree with these, or `Rotation` would turn up a face other than the one carrying the pips.
const std::array<BoardDieVisual::Vec3, 7> BoardDieVisual::Normals = {
    Vec3{0, 0, 0},  Vec3{0, 1, 0}, Vec3{0, 0, -1}, Vec3{1, 0, 0},
    Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, -1, 0}};

float BoardDieVisual::PipSpacingAlong(Vec3 axis) {
    // The body is flat only inside its rounded edges. Up and down a side face that flat part is
    // shorter than across it (the die is lower than it is wide), and a pip spaced as on the top face
    // hung over the edge's curve, standing off it and showing as a dash past the die's outline.
    if (std::abs(axis.y) < 0.5f) return PipSpacing;
    // 0.295 - 0.14 - 0.0525 = 0.1025, so a pip's outer rim ends at 0.155, just where the rounding
    // begins.
    return std::min(PipSpacing, BodyHeight / 2 - EdgeRadius - PipRadius);
}

namespace {

// `First` and `Second` are perpendicular unit vectors in the face along which its pattern is laid
// out; `Centre` is relative to the die's centre.
struct FaceFrame {
    int Face;
    BoardDieVisual::Vec3 Centre, First, Second, Normal;
};
constexpr float HalfHeight = BoardDieVisual::BodyHeight / 2, HalfWidth = BoardDieVisual::BodyWidth / 2;
const FaceFrame Frames[6] = {
    {1, {0, HalfHeight, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
    {6, {0, -HalfHeight, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
    {2, {0, 0, -HalfWidth}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
    {5, {0, 0, HalfWidth}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    {3, {HalfWidth, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},
    {4, {-HalfWidth, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
};

}  // namespace

BoardDieVisual::BoardDieVisual(const std::string& name, platform::gfx::Node& parent, const MeshPtr& bodyMesh,
                               const MeshPtr& pipMesh, const Create& create) {
    root = &parent.CreateChild(name);
    root->AddComponent<platform::gfx::BoxCollider>(Vec3{BodyWidth, BodyHeight, BodyWidth});
    hit = &root->AddComponent<DieHit>();
    // The box and the face centres are measured from the middle of the die, so the body mesh is
    // lowered by half its height, which suits a mesh whose base is at its origin.
    body = create("Rounded die", bodyMesh, Vec3{0, -BodyHeight / 2, 0}, *root);

    for (const auto& frame : Frames) {
        const int f = frame.Face;
        std::vector<std::pair<float, float>> offsets;
        // Patterns build up in layers: odd faces get a centre pip, faces above 1 a diagonal pair,
        // faces above 3 the other diagonal, and 6 a middle pair. Five is thus 1 + 2 + 2, and the
        // six faces total 21.
        if (f % 2 == 1) offsets.emplace_back(0.0f, 0.0f);
        if (f > 1) offsets.insert(offsets.end(), {{-1.0f, -1.0f}, {1.0f, 1.0f}});
        if (f > 3) offsets.insert(offsets.end(), {{-1.0f, 1.0f}, {1.0f, -1.0f}});
        if (f == 6) offsets.insert(offsets.end(), {{-1.0f, 0.0f}, {1.0f, 0.0f}});
        for (auto [a, b] : offsets) {
            Vec3 at = frame.Centre + frame.First * (a * PipSpacingAlong(frame.First)) +
                      frame.Second * (b * PipSpacingAlong(frame.Second));
            auto* pip = create("Pip " + std::to_string(f), pipMesh, at, *root);
            // Turns the pip's +y axis to point out of its face.
            pip->GetNode().SetLocalRotation(platform::gfx::FromToRotation({0, 1, 0}, frame.Normal));
            pips.push_back(pip);
            // Kept in step with `pips`: the same index in both lists describes one pip.
            pipFaces.push_back(f);
        }
    }
    // Stays hidden until `Value` receives a face from 1 to 6.
    root->SetActive(false);
}

void BoardDieVisual::Value(int value) {
    face = value;
    // The pick component carries the same value, so a hit reports the face being shown.
    hit->Face = value;
    root->SetActive(value >= 1 && value <= 6);
}

Quat BoardDieVisual::Rotation(int value, float yaw) {
    Vec3 n = Normals[std::clamp(value, 1, 6)];
    // The right-hand factor acts first: the face is turned up, then the die spins about the
    // vertical, which leaves that face on top.
    return platform::gfx::EulerDegrees(0, yaw, 0) * platform::gfx::FromToRotation(n, {0, 1, 0});
}

void BoardDieVisual::Place(int value, Vec3 center, float yaw) {
    Value(value);
    root->SetLocalPosition(center);
    root->SetLocalScale(Scale);
    // A hidden die keeps its previous rotation, as 0 has no face to turn up.
    if (value > 0) root->SetLocalRotation(Rotation(value, yaw));
}

void BoardDieVisual::Materials(const MaterialPtr& bodyMaterial, const MaterialPtr& dots, bool muted) {
    body->SharedMaterial = bodyMaterial;
    body->CastShadows = body->ReceiveShadows = !muted;
    for (auto* pip : pips) {
        pip->SharedMaterial = dots;
        pip->CastShadows = pip->ReceiveShadows = !muted;
    }
}

float BoardDieVisual::PipPixels(int value, const platform::gfx::Camera& camera) const {
    const FaceFrame* frame = nullptr;
    for (const auto& f : Frames)
        if (f.Face == value) frame = &f;
    // Values outside 1..6 match no frame and count as invisible.
    if (!frame) return 0;
    const Vec3 centre = root->TransformPoint(frame->Centre);
    const Vec3 normal = root->Rotation() * frame->Normal;
    const platform::gfx::Node& eye = camera.GetNode();
    // Orthographic view rays are parallel, so the camera's position does not matter there; in
    // perspective the direction depends on where the face is.
    const Vec3 towardsCamera = camera.Orthographic ? -eye.Forward() : eye.Position() - centre;
    if (glm::dot(normal, towardsCamera) <= 0) return 0;
    const Vec3 c = camera.WorldToScreenPoint(centre);
    if (c.z <= 0) return 0;
    // The pip's outline is a small circle on the face: on the screen, nearly an ellipse whose
    // conjugate half-axes are the images of two perpendicular radii. Its narrowest diameter is
    // twice the smaller singular value of the 2x2 map they span.
    const Vec3 a =
        camera.WorldToScreenPoint(root->TransformPoint(frame->Centre + frame->First * PipRadius)) - c;
    const Vec3 b =
        camera.WorldToScreenPoint(root->TransformPoint(frame->Centre + frame->Second * PipRadius)) - c;
    const float sum = a.x * a.x + a.y * a.y + b.x * b.x + b.y * b.y;
    const float det = std::abs(a.x * b.y - a.y * b.x);
    // `sum` is the two squared singular values added and `det` their product unsquared, so this is
    // the smaller root of a quadratic. Half-axes of (4, 0) and (0, 1) give 17 and 4, then (17 -
    // 15) / 2 = 1: a width of 2 pixels, below the minimum of 3. The inner maximum guards the root
    // against rounding below zero.
    const float smaller = (sum - std::sqrt(std::max(0.0f, sum * sum - 4 * det * det))) / 2;
    return 2 * std::sqrt(std::max(0.0f, smaller));
}

void BoardDieVisual::FitPipsTo(const platform::gfx::Camera& camera) {
    if (!root->ActiveSelf()) return;
    // Measured once per face and shared by its pips, so a face's pattern appears or vanishes
    // whole. Slot 0 is unused.
    std::array<bool, 7> legible{};
    for (int f = 1; f <= 6; ++f)
        legible[static_cast<std::size_t>(f)] = PipPixels(f, camera) >= MinimumPipPixels;
    for (std::size_t i = 0; i < pips.size(); ++i) {
        platform::gfx::Node& node = pips[i]->GetNode();
        const bool show = legible[static_cast<std::size_t>(pipFaces[i])];
        if (node.ActiveSelf() != show) node.SetActive(show);
    }
}

}  // namespace velmo
