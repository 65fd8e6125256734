#include "board/board_die_visual.h"

#include <algorithm>
#include <cmath>

#include "board/board_hits.h"
#include "platform/gfx/box_collider.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"

namespace velmo {

using platform::gfx::Quat;

const std::array<BoardDieVisual::Vec3, 7> BoardDieVisual::Normals = {
    Vec3{0, 0, 0},  Vec3{0, 1, 0}, Vec3{0, 0, -1}, Vec3{1, 0, 0},
    Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, -1, 0}};

float BoardDieVisual::PipSpacingAlong(Vec3 axis) {
    // The body is flat only inside its rounded edges. Up and down a side face that flat part is
    // shorter than across it (the die is lower than it is wide), and a pip spaced as on the top face
    // hung over the edge's curve, standing off it and showing as a dash past the die's outline.
    if (std::abs(axis.y) < 0.5f) return PipSpacing;
    return std::min(PipSpacing, BodyHeight / 2 - EdgeRadius - PipRadius);
}

BoardDieVisual::BoardDieVisual(const std::string& name, platform::gfx::Node& parent, const MeshPtr& bodyMesh,
                               const MeshPtr& pipMesh, const Create& create) {
    root = &parent.CreateChild(name);
    root->AddComponent<platform::gfx::BoxCollider>(Vec3{BodyWidth, BodyHeight, BodyWidth});
    hit = &root->AddComponent<DieHit>();
    body = create("Rounded die", bodyMesh, Vec3{0, -BodyHeight / 2, 0}, *root);

    struct FaceFrame {
        int Face;
        Vec3 Centre, First, Second, Normal;
    };
    const float h = BodyHeight / 2, w = BodyWidth / 2;
    const FaceFrame frames[6] = {
        {1, {0, h, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   {6, {0, -h, 0}, {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {2, {0, 0, -w}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}}, {5, {0, 0, w}, {-1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {3, {w, 0, 0}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}},   {4, {-w, 0, 0}, {0, 0, -1}, {0, 1, 0}, {-1, 0, 0}},
    };
    for (const auto& frame : frames) {
        const int f = frame.Face;
        std::vector<std::pair<float, float>> offsets;
        if (f % 2 == 1) offsets.emplace_back(0.0f, 0.0f);
        if (f > 1) offsets.insert(offsets.end(), {{-1.0f, -1.0f}, {1.0f, 1.0f}});
        if (f > 3) offsets.insert(offsets.end(), {{-1.0f, 1.0f}, {1.0f, -1.0f}});
        if (f == 6) offsets.insert(offsets.end(), {{-1.0f, 0.0f}, {1.0f, 0.0f}});
        for (auto [a, b] : offsets) {
            Vec3 at = frame.Centre + frame.First * (a * PipSpacingAlong(frame.First)) +
                      frame.Second * (b * PipSpacingAlong(frame.Second));
            auto* pip = create("Pip " + std::to_string(f), pipMesh, at, *root);
            pip->GetNode().SetLocalRotation(platform::gfx::FromToRotation({0, 1, 0}, frame.Normal));
            pips.push_back(pip);
        }
    }
    root->SetActive(false);
}

void BoardDieVisual::Value(int value) {
    face = value;
    hit->Face = value;
    root->SetActive(value >= 1 && value <= 6);
}

Quat BoardDieVisual::Rotation(int value, float yaw) {
    Vec3 n = Normals[std::clamp(value, 1, 6)];
    return platform::gfx::EulerDegrees(0, yaw, 0) * platform::gfx::FromToRotation(n, {0, 1, 0});
}

void BoardDieVisual::Place(int value, Vec3 center, float yaw) {
    Value(value);
    root->SetLocalPosition(center);
    root->SetLocalScale(Scale);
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

}  // namespace velmo
