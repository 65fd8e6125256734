// The board view's scene: construction, the one-time build of the board, its pieces and the dice, and
// the tear-down of everything the view generated.
#include "board/board_view.h"

#include <algorithm>

#include "board/board_die_visual.h"
#include "board/board_hits.h"
#include "board/procedural_meshes.h"
#include "board/studio_lighting.h"
#include "common/errors.h"
#include "platform/gfx/box_collider.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/line_strip.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"

namespace velmo {

using platform::gfx::Node;

namespace {

// Column of a display point from the left, and its x in world units.
float PointX(int display) {
    // Both rows share twelve columns, so display points 0 and 23 give column 11 at the right, and
    // 11 and 12 give column 0 at the left. The two column formulas leave room for the spine:
    // column 5 lands at x = -0.80 and column 6 at +0.80, symmetric about the board's centre.
    int b = display < 12 ? 11 - display : display - 12;
    float designX = b < 6 ? 68 + (b + 0.5f) * 67.333336f : 512 + (b - 6 + 0.5f) * 67.333336f;
    return (designX - 492) * BoardView::BoardUnitsPerPixel;
}

}  // namespace

// Unites the world bounds of the shadow casters under the view's node, leaving out the checkers
// and dice, then raises the top to leave room for their motion.
void BoardView::UpdateShadowVolume() {
    if (!viewNode || !studio || !studio->Key()) return;
    // Above the highest resting part: a die's throw starts about two units up, a checker's arc
    // rises at most 1.35 over its path.
    constexpr float MotionHeadroom = 2.6f;
    platform::gfx::Bounds box;
    bool any = false;
    auto visit = [&](auto& self, const Node& node) -> void {
        // Returning here prunes the whole subtree, so a hidden parent hides its children's bounds
        // too, and moving pieces cannot change the box.
        if (!node.ActiveSelf() || &node == piecesRoot || &node == diceRoot) return;
        for (const auto& component : node.Components()) {
            const auto* renderer = dynamic_cast<const platform::gfx::MeshRenderer*>(component.get());
            // A renderer without a material does not count, so the result depends on materials
            // being bound before this runs.
            if (!renderer || !renderer->Enabled || !renderer->CastShadows || !renderer->SharedMesh ||
                !renderer->SharedMaterial)
                continue;
            const platform::gfx::Bounds bounds = renderer->WorldBounds();
            // The first bounds replace the default box instead of joining it; otherwise the
            // default's own extent would be included.
            if (any)
                box.Encapsulate(bounds);
            else
                box = bounds;
            any = true;
        }
        for (const auto& child : node.Children()) self(self, *child);
    };
    visit(visit, *viewNode);
    if (!any) {
        studio->Key()->ShadowVolume.reset();
        return;
    }
    Vec3 lo = box.Min(), hi = box.Max();
    // The headroom is measured from y = 0 at the lowest: a top at 0.4 gives 3.0, a top at -0.2
    // gives 2.6.
    hi.y = std::max(hi.y, 0.0f) + MotionHeadroom;
    studio->Key()->ShadowVolume = platform::gfx::Bounds::FromMinMax(lo, hi);
}

Node& BoardView::CheckerVisual::Transform() const {
    return Renderer->GetNode();
}

BoardView::BoardView(const BoardViewPlatform& platform) : platform(platform) {
    if (!platform.Scene) throw ArgumentNullError("platform.Scene");
}

// OnDestroy may have run the same tear-down already; a second run then finds null pointers and
// empty lists. If the view is still built, its scene must still exist here, because viewNode is a
// raw pointer into it.
BoardView::~BoardView() {
    TearDown();
}

void BoardView::OnDestroy() {
    TearDown();
}

void BoardView::Initialize() {
    // viewNode doubles as the "already built" mark. TearDown sets it back to null, so a later call
    // builds the scene anew.
    if (viewNode) return;
    auto& scene = *platform.Scene;
    viewNode = &scene.Root().CreateChild("Board view");
    // Checkers, markers and dice get separate roots under the board, which lets UpdateShadowVolume
    // skip whole groups by comparing one node.
    world = &viewNode->CreateChild("Sculptural board");
    piecesRoot = &world->CreateChild("Checkers");
    marksRoot = &world->CreateChild("Input markers");
    diceRoot = &world->CreateChild("Dice");

    auto& cameraNode = viewNode->CreateChild("Board camera");
    viewCamera = &cameraNode.AddComponent<platform::gfx::Camera>();
    viewCamera->Orthographic = true;
    viewCamera->NearClip = 0.1f;
    viewCamera->FarClip = 80;
    viewCamera->AllowHdr = true;
    viewCamera->Clear = platform::gfx::CameraClear::SolidColor;

    studio = std::make_unique<StudioLighting>(scene, *viewNode);
    studio->Initialize(*viewCamera);

    BuildArchitecture();

    // These shared meshes must exist before CreateAnimationRig, which hands them to the checkers,
    // markers and dice.
    checkerMesh = Track(ProceduralMeshes::Checker());
    farCheckerMesh = Track(ProceduralMeshes::FarChecker());
    dieMesh = Track(ProceduralMeshes::RoundedBox({0.65f, 0.59f, 0.65f}, 0.14f));
    // The profile repeats its first point to close the loop, giving a flat ring from radius 0.51
    // to 0.55. The pip's profile starts and ends on the axis, so it needs no closing point.
    markerMesh = Track(ProceduralMeshes::Lathe(
        "Input ring", {{0.51f, 0}, {0.55f, 0}, {0.55f, 0.016f}, {0.51f, 0.016f}, {0.51f, 0}}, 64));
    pipMesh = Track(ProceduralMeshes::Lathe(
        "Inset die pip", {{0, -0.005f}, {0.045f, -0.005f}, {0.0525f, 0}, {0.045f, 0.005f}, {0, 0.005f}}, 20));

    // The rig comes first because the look and the snapshot that follow work on its objects.
    CreateAnimationRig();
    ApplyStartingLook();
    SetGameView(false, false, 72, 32);
    SetSnapshot(std::make_shared<const BoardSnapshot>(BoardSnapshot::Initial()));
}

Node& BoardView::Child(const std::string& name) {
    return world->CreateChild(name);
}

// The position is local to the parent, and the node owns the returned renderer. No material is set
// here; the looks supply it later.
BoardView::Renderer* BoardView::MeshObject(const std::string& name, const MeshPtr& mesh, Vec3 pos,
                                           Node& parent) {
    auto& node = parent.CreateChild(name);
    node.SetLocalPosition(pos);
    auto& renderer = node.AddComponent<platform::gfx::MeshRenderer>(mesh);
    renderer.CastShadows = true;
    renderer.ReceiveShadows = true;
    return &renderer;
}

// The drawn mesh and the shadow mesh are built from the same dimensions, so a change of shape must
// reach both calls.
BoardView::Renderer* BoardView::Slab(const std::string& name, Vec3 pos, float w, float d, float h, float r,
                                     float b) {
    Renderer* slab = MeshObject(name, Track(ProceduralMeshes::RoundedSlab(w, d, h, r, b)), pos, *world);
    slab->ShadowMesh = Track(ProceduralMeshes::RoundedSlabShadow(w, d, h, r, b));
    return slab;
}

// Adds a shared reference to the list behind GeneratedMeshes and hands the same mesh back, so a
// creation call can be wrapped in place.
BoardView::MeshPtr BoardView::Track(MeshPtr mesh) {
    meshes.push_back(mesh);
    return mesh;
}

void BoardView::BuildArchitecture() {
    ceramicFrame =
        Track(ProceduralMeshes::RoundedFrame(14.7f, 9.88f, 0.8f, 12.68f, 9.18f, 0.64f, 0.2f, 0.17f));
    // The glass outline is only stored here; the frame object below starts with the ceramic one.
    glassFrame = Track(ProceduralMeshes::RoundedFrame(14.7f, 9.8f, 1.25f, 12.68f, 9.18f, 0.64f, 0.2f, 0.23f));

    bodies.push_back(MeshObject("Monolithic frame", ceramicFrame, {0, -0.46f, 0}, *world));
    substrate = Slab("Solid ceramic foundation", {0, -0.46f, 0}, 14.5f, 9.68f, 0.65f, 0.55f, 0.17f);
    // Each court is 6.04 wide, so its inner edge is at 3.316 - 3.02 = 0.296, just under the
    // spine's edge at 0.3. The spine sits 0.002 higher, which keeps the overlapping tops from
    // coinciding.
    fields.push_back(Slab("Left playing court", {-3.316f, 0.18f, 0}, 6.04f, 9.14f, 0.065f, 0.12f, 0.015f));
    fields.push_back(Slab("Right playing court", {3.316f, 0.18f, 0}, 6.04f, 9.14f, 0.065f, 0.12f, 0.015f));
    spine = Slab("Center spine", {0, 0.182f, 0}, 0.6f, 9.14f, 0.065f, 0.08f, 0.015f);
    for (int i = 0; i < 24; ++i) {
        float x = PointX(i);
        // The index is a display point: 0 to 11 lie on the negative z side, 12 to 23 on the
        // positive side with the flag set. Even and odd points go to separate lists so that each
        // can take its own material.
        auto* point =
            MeshObject("Point " + std::to_string(i), Track(ProceduralMeshes::Point(0.89f, 3.79f, i > 11)),
                       {x, 0.252f, i < 12 ? -4.55f : 4.55f}, *world);
        (i % 2 == 0 ? pointEven : pointOdd).push_back(point);
        auto& hit = Child("Point hit " + std::to_string(i));
        hit.SetLocalPosition({x, 0.8f, i <= 11 ? -2.7f : 2.7f});
        // Columns are about 1.006 apart, so boxes 0.99 wide nearly touch without overlapping, and
        // are a little wider than the 0.89 point drawn.
        hit.AddComponent<platform::gfx::BoxCollider>(Vec3{0.99f, 1.25f, 3.79f});
        hit.AddComponent<PointHit>(i);
    }
    // The stage's flat top and its rim are two objects: at the Economy level the top is shaded as
    // facing straight up, from its slow light's texture, which the rim's bevels are not.
    {
        auto [top, rim] =
            ProceduralMeshes::SplitUpwardFaces(*ProceduralMeshes::RoundedSlab(60, 45, 0.16f, 0.6f, 0.04f));
        // The base at -0.66 plus the thickness of 0.16 puts the stage's top at -0.5, the value of
        // GroundY. The thin planes below start just above that height so their surfaces do not
        // coincide with it.
        floor = MeshObject("Stage", Track(top), {0, -0.66f, 0}, *world);
        // The shadow shape is the whole slab, although this object draws only its top.
        floor->ShadowMesh = Track(ProceduralMeshes::RoundedSlabShadow(60, 45, 0.16f, 0.6f, 0.04f));
        stageRim = MeshObject("Stage rim", Track(rim), {0, 0, 0}, floor->GetNode());
    }
    aperture = MeshObject(
        "Solar backdrop",
        Track(ProceduralMeshes::Lathe("Solar circle", {{0, 0}, {8.5f, 0}, {8.5f, 0.006f}, {0, 0.006f}}, 128)),
        {7.8f, -0.496f, 9.5f}, *world);
    aperture->CastShadows = false;
    cobaltBackdrop = Slab("Cobalt architectural plane", {-12, -0.499f, 10}, 24, 20, 0.002f, 0.1f, 0.0005f);
    cobaltBackdrop->GetNode().SetLocalEulerAngles({0, -24, 0});
    cobaltBackdrop->CastShadows = false;
    caustic = Slab("Optical light on the stage", {0, -0.499f, 0}, CausticWidth, CausticDepth, CausticHeight,
                   CausticRadius, CausticBevel);
    caustic->CastShadows = false;
    // Keeps the whole slab at hand for when the caustic's mesh has been swapped for a ring.
    causticSlab = caustic->SharedMesh;

    platform.Scene->SetGlobalFloat("_VelmoGroundY", GroundY);
    BuildBearOffTrays();
}

void BoardView::BuildBearOffTrays() {
    for (int i = 0; i < 2; ++i) {
        // The zero x and z are placeholders; PositionBearOffTrays sets the real place once both
        // trays exist.
        trays[i] = Slab("Integrated bear-off tray " + std::to_string(i), {0, 0.348f, 0}, 0.6f, 4.36f, 0.035f,
                        0.19f, 0.012f);
        auto& node = trays[i]->GetNode();
        // The touch box is wider and much taller than the tray, reaching from 0.2 below its origin
        // to 0.8 above.
        node.AddComponent<platform::gfx::BoxCollider>(Vec3{0.7f, 1, 4.36f}, Vec3{0, 0.3f, 0});
        node.AddComponent<BearOffHit>(i);
    }
    PositionBearOffTrays();
}

void BoardView::PositionBearOffTrays() {
    for (int i = 0; i < 2; ++i) {
        // A missing tray is skipped, so a change of perspective before the build or after
        // tear-down does nothing here.
        if (!trays[i]) continue;
        bool own = i == ownPlayer;
        float s = own ? 1.0f : -1.0f;
        // The trays stay diagonally opposite. With homeBottom false the own tray is at x 6.83, z
        // 2.28 and the other at -6.83, -2.28; with it true both z values change sign.
        if (homeBottom) s = -s;
        trays[i]->GetNode().SetLocalPosition({own ? 6.83f : -6.83f, 0.348f, 2.28f * s});
    }
}

void BoardView::CreateAnimationRig() {
    // The stacks hold raw pointers to the visuals replaced below, so they are emptied first.
    // Fifteen is one side's full set, the most a single stack can need.
    for (auto& stack : stacks) {
        stack.clear();
        stack.reserve(15);
    }
    for (int j = 0; j < 30; ++j) {
        auto visual = std::make_unique<CheckerVisual>();
        // Indices 0 to 14 are the light side and 15 to 29 the dark side, so index 15 is named
        // "Black checker 1".
        visual->Sign = j < 15 ? 1 : -1;
        std::string name =
            j < 15 ? "White checker " + std::to_string(j + 1) : "Black checker " + std::to_string(j - 14);
        visual->Renderer = MeshObject(name, checkerMesh, {0, 0, 0}, *piecesRoot);
        visual->Renderer->FarMesh = farCheckerMesh;
        visual->Renderer->FarPixels = FarCheckerPixels;
        // Checkers start hidden until a position is placed.
        visual->Transform().SetActive(false);
        checkerVisuals[j] = std::move(visual);
    }
    for (int p = 0; p < 24; ++p) {
        Vec3 at = StackPosition(p, 0, 1);
        // Ring and keyline share one mesh; the keyline lies 0.002 lower, so the two surfaces do
        // not coincide.
        pointRings[p] =
            MeshObject("Point ring " + std::to_string(p), markerMesh, {at.x, 0.267f, at.z}, *marksRoot);
        pointDots[p] = MeshObject("Point ring keyline " + std::to_string(p), markerMesh, {at.x, 0.265f, at.z},
                                  *marksRoot);
        for (auto* marker : {pointRings[p], pointDots[p]}) {
            marker->CastShadows = marker->ReceiveShadows = false;
            marker->GetNode().SetActive(false);
        }
    }
    // Four dice cover a double, which is played four times.
    for (int k = 0; k < 4; ++k) {
        dieVisuals[k] = std::make_unique<BoardDieVisual>("Die " + std::to_string(k + 1), *diceRoot, dieMesh,
                                                         pipMesh, &BoardView::MeshObject);
        dieVisuals[k]->Scale = DieScale;
    }
    offTarget = MeshObject("Bear off target", markerMesh, {7.7f, 0.35f, 3.55f}, *marksRoot);
    // Only x and z are scaled: the outer radius grows from 0.55 to about 0.80 while the ring keeps
    // its thickness.
    offTarget->GetNode().SetLocalScale({1.45f, 1, 1.45f});
    offTarget->CastShadows = offTarget->ReceiveShadows = false;
    offTarget->GetNode().SetActive(false);
}

void BoardView::TearDown() {
    // Pointers into the scene go first; the scene objects with the view's node; then every generated
    // mesh and material, so nothing the view made outlives it.
    draggedChecker = nullptr;
    // Stacks point at the checker visuals without owning them, so they are emptied before the
    // visuals are freed.
    for (auto& stack : stacks) stack.clear();
    for (auto& visual : checkerVisuals) visual.reset();
    for (auto& die : dieVisuals) die.reset();
    pointRings.fill(nullptr);
    pointDots.fill(nullptr);
    trays.fill(nullptr);
    bodies.clear();
    fields.clear();
    pointEven.clear();
    pointOdd.clear();
    floor = stageRim = aperture = caustic = cobaltBackdrop = substrate = spine = offTarget = homeBackdrop =
        nullptr;
    routePreview = nullptr;
    // The lighting was built on the view's node, so it goes before that node is destroyed.
    studio.reset();
    if (viewNode) {
        // The cameras, board and pieces hang below this node, which is why the raw pointers to
        // them are nulled around this call.
        viewNode->Destroy();
        viewNode = nullptr;
    }
    viewCamera = nullptr;
    world = piecesRoot = marksRoot = diceRoot = nullptr;
    homeBackdropMaterial.reset();
    homeBackdropMesh.reset();
    materials.clear();
    // Clearing the list drops only its own references. Each named field holds another, so a new
    // material field must be added here to be released.
    for (auto* material :
         {&whiteMaterial, &blackMaterial, &markMaterial, &diceMaterial, &pipMaterial, &usedDiceMaterial,
          &usedPipMaterial, &contrastMarkMaterial, &openingDarkDieMaterial, &openingLightPipMaterial})
        material->reset();
    meshes.clear();
    // The same holds for meshes: a field left out of this list would keep its mesh alive after
    // tear-down.
    for (auto* mesh :
         {&checkerMesh, &farCheckerMesh, &dieMesh, &markerMesh, &pipMesh, &ceramicFrame, &glassFrame,
          &causticSlab, &causticRing, &selectedMarkerMesh, &contrastMarkerMesh, &selectedContrastMarkerMesh})
        mesh->reset();
}

}  // namespace velmo
