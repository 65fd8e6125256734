// Stand-ins for members that the geometry, playback, input, framing and looks files define. Each is the
// smallest behaviour the scene needs to show the starting position; delete a stand-in here when its
// real member lands in its own file (the linker reports any member defined twice).
#include <cmath>

#include "board/board_die_visual.h"
#include "board/studio_lighting.h"
#include "board/board_view.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"

namespace velmo {

using platform::gfx::Material;
using platform::gfx::ShaderLibrary;

BoardView::Vec3 BoardView::StackPosition(int point, int index, int count) const {
    int d = ((point - 12 * ownPlayer) % 24 + 24) % 24;
    if (homeBottom) d = 23 - d;
    int c = d < 12 ? 11 - d : d - 12;
    float x = ((c < 6 ? 68 : 512) + ((c % 6) + 0.5f) * 67.333336f - 492) * BoardUnitsPerPixel;
    float s = std::min(60.0f, 190.0f / std::max(count - 1, 1));
    float z = (268 - s * index) * BoardUnitsPerPixel / 0.9848077f;
    return {x, 0.27f, d < 12 ? -z : z};
}

void BoardView::SetGameView(bool playing, bool useSideControls, float minimumControlHeight, float bottomPadding) {
    gameView = playing;
    sideControls = useSideControls;
    controlHeight = minimumControlHeight;
    controlPadding = bottomPadding;
    if (studio) studio->SetGameplayMode(gameView && !artView);
    if (!viewCamera) return;
    // The idle framing: looking down at 57.1 degrees from (0, 17, -11), the board's width filling the view.
    auto& node = viewCamera->GetNode();
    node.SetLocalPosition({0, 17, -11});
    node.SetLocalRotation(platform::gfx::LookRotation(Vec3{0, -17, 11}));
    viewCamera->Orthographic = true;
    viewCamera->OrthographicSize = std::max(14.8f / viewCamera->Aspect(), 9.45f * 0.84f) * 0.5f + 0.25f;
}

void BoardView::SetSnapshot(const BoardSnapshotPtr& value) {
    if (!value || !RigExists()) return;
    latestSnapshot = value;
    scheduledSnapshot = value;
    for (auto& stack : stacks) stack.clear();
    int nextWhite = 0, nextBlack = 15;
    for (int p = 0; p < 24; ++p) {
        int count = std::abs(value->Points[p]);
        for (int i = 0; i < count; ++i) {
            int& next = value->Points[p] > 0 ? nextWhite : nextBlack;
            if (next >= (value->Points[p] > 0 ? 15 : 30)) break;
            stacks[p].push_back(checkerVisuals[next++].get());
        }
    }
    for (auto& visual : checkerVisuals) visual->Transform().SetActive(false);
    for (int p = 0; p < 24; ++p)
        for (int i = 0; i < static_cast<int>(stacks[p].size()); ++i) {
            auto& node = stacks[p][i]->Transform();
            node.SetLocalPosition(StackPosition(p, i, static_cast<int>(stacks[p].size())));
            node.SetLocalScale(CheckerScale);
            node.SetLocalRotation({1, 0, 0, 0});
            node.SetActive(true);
        }
    snapshot = value;
}

void BoardView::Update() {}

void BoardView::OnPause() {}

bool BoardView::RequiresContinuousRendering() const { return false; }

void BoardView::ApplyStartingLook() {
    auto& scene = *platform.Scene;
    auto lit = scene.FindShader(ShaderLibrary::StandardLit);
    auto make = [&](const char* name, Color color, float metallic, float smoothness) {
        auto material = std::make_shared<Material>(lit);
        material->Name = name;
        material->EnableInstancing = true;
        material->SetColor("_BaseColor", color);
        material->SetFloat("_Metallic", metallic);
        material->SetFloat("_Smoothness", smoothness);
        materials.push_back(material);
        return material;
    };
    auto body = make("Board body", {0.42f, 0.06f, 0.14f, 1}, 0, 0.82f);
    auto courts = make("Satin courts", {0.93f, 0.86f, 0.8f, 1}, 0, 0.35f);
    auto pointA = make("Inlaid pigment A", {0.55f, 0.08f, 0.2f, 1}, 0, 0.5f);
    auto pointB = make("Inlaid pigment B", {0.2f, 0.16f, 0.22f, 1}, 0, 0.5f);
    auto stage = make("Studio backdrop", {0.3f, 0.07f, 0.12f, 1}, 0, 0.1f);
    auto insert = make("Central ceramic insert", {0.73f, 0.6f, 0.52f, 1}, 0, 0.12f);
    auto sun = make("Warm luminous circle", {0.95f, 0.45f, 0.3f, 1}, 0, 0.1f);
    auto cobalt = make("Architectural cobalt", {0.09f, 0.16f, 0.64f, 1}, 0, 0.4f);
    auto tray = make("Recessed bear-off channels", {0.42f, 0.08f, 0.18f, 1}, 0, 0.1f);
    whiteMaterial = make("Light checkers", {0.96f, 0.93f, 0.88f, 1}, 0, 0.75f);
    blackMaterial = make("Dark checkers", {0.12f, 0.1f, 0.13f, 1}, 0, 0.75f);
    diceMaterial = make("Dice body", {0.97f, 0.95f, 0.92f, 1}, 0, 0.8f);
    pipMaterial = make("Dice inset", {0.1f, 0.08f, 0.1f, 1}, 0, 0.5f);
    markMaterial = std::make_shared<Material>(scene.FindShader(ShaderLibrary::StandardUnlit));
    markMaterial->Name = "Move indication";
    markMaterial->SetColor("_BaseColor", {0.95f, 0.75f, 0.3f, 1});
    materials.push_back(markMaterial);

    // The Prism board stands lower, in its glass frame, on a lower stage.
    bodies[0]->SharedMesh = glassFrame;
    bodies[0]->GetNode().SetLocalPosition({0, -0.91f, 0});
    floor->GetNode().SetLocalPosition({0, -1.11f, 0});
    aperture->GetNode().SetLocalPosition({7.8f, -0.946f, 14});
    cobaltBackdrop->GetNode().SetLocalPosition({-12, -0.949f, 10});
    caustic->GetNode().SetLocalPosition({0, -0.949f, 0});
    substrate->GetNode().SetActive(false);
    caustic->GetNode().SetActive(false);
    cobaltBackdrop->GetNode().SetActive(false);
    scene.SetGlobalFloat("_VelmoGroundY", -0.95f);
    studio->SetTheme(StudioLighting::PrismSkin);

    for (auto* r : bodies) r->SharedMaterial = body;
    substrate->SharedMaterial = body;
    for (auto* r : fields) r->SharedMaterial = courts;
    spine->SharedMaterial = insert;
    for (auto* r : pointEven) r->SharedMaterial = pointA;
    for (auto* r : pointOdd) r->SharedMaterial = pointB;
    floor->SharedMaterial = stage;
    aperture->SharedMaterial = sun;
    cobaltBackdrop->SharedMaterial = cobalt;
    for (auto* r : trays) r->SharedMaterial = tray;
    for (auto& visual : checkerVisuals) visual->Renderer->SharedMaterial = visual->Sign > 0 ? whiteMaterial : blackMaterial;
    for (auto* r : pointRings) r->SharedMaterial = markMaterial;
    for (auto* r : pointDots) r->SharedMaterial = markMaterial;
    offTarget->SharedMaterial = markMaterial;
    for (auto& die : dieVisuals) die->Materials(diceMaterial, pipMaterial, false);
    viewCamera->BackgroundColor = {0.16f, 0.04f, 0.08f, 1};
}

}  // namespace velmo
