// The board view's looks: applying a look or a colour theme, binding the materials of the moving
// pieces and markers, and the backdrop that each view shows. What every material holds is worked out
// by BoardLookPlan; this file makes the materials and hands them to the scene.

#include <algorithm>
#include <cmath>
#include <string>

#include "board/board_die_visual.h"
#include "board/board_geometry.h"
#include "board/board_look_plan.h"
#include "board/board_markers.h"
#include "board/board_shaders.h"
#include "board/board_view.h"
#include "board/procedural_meshes.h"
#include "board/studio_lighting.h"
#include "common/errors.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/lighting.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"
#include "platform/gfx/scene.h"
#include "rules/cosmetic_look.h"
#include "ui/art_profiles.h"
#include "ui/board_theme.h"
#include "ui/rendered_cosmetic_look.h"
#include "ui/theme_catalog.h"
#include "ui/ui_palette.h"

namespace velmo {

using platform::gfx::Material;
using platform::gfx::Node;
using platform::gfx::Scene;
using platform::gfx::Vec3;

namespace {

// Looks each shader up afresh on every call and keeps nothing, so a shader that reaches the scene
// later counts from the next material built. The flags go to the material plans, which make their
// specs before Make asks for the shader itself.
BoardShaderSupport SupportOf(const Scene& scene) {
    BoardShaderSupport s;
    s.Ceramic = scene.FindShader(std::string(MatteCeramicShader)) != nullptr;
    s.Optical = scene.FindShader(std::string(OpticalGlassShader)) != nullptr;
    s.Caustic = scene.FindShader(std::string(ProjectedCausticShader)) != nullptr;
    s.Lit = scene.FindShader(std::string(StandardLitShader)) != nullptr;
    return s;
}

// Makes the material of a spec and registers it with the look's materials.
BoardView::MaterialPtr Make(const Scene& scene, std::vector<BoardView::MaterialPtr>& registry,
                            const BoardMaterialSpec& spec) {
    auto shader = scene.FindShader(spec.Shader);
    // A spec whose shader the scene lacks throws here, before a material exists or anything enters
    // the registry.
    if (!shader) throw InvalidOperationError("The shader \"" + spec.Shader + "\" is missing.");
    auto material = std::make_shared<Material>(std::move(shader));
    material->Name = spec.Name;
    material->EnableInstancing = spec.Instanced;
    for (const auto& [name, value] : spec.Colors) material->SetColor(name, value);
    for (const auto& [name, value] : spec.Vectors) material->SetVector(name, value);
    for (const auto& [name, value] : spec.Floats) material->SetFloat(name, value);
    for (const auto& keyword : spec.Keywords) material->EnableKeyword(keyword);
    // The registry shares ownership with the renderers and members that use the material. SetLook
    // empties it when the art changes, so it holds the materials made since then.
    registry.push_back(material);
    return material;
}

// Board parts are optional: here and in the two helpers below a null renderer is skipped, which
// lets callers pass members without testing them.
void SetMaterial(BoardView::Renderer* renderer, const BoardView::MaterialPtr& material) {
    if (renderer) renderer->SharedMaterial = material;
}

void SetActive(BoardView::Renderer* renderer, bool active) {
    if (renderer) renderer->GetNode().SetActive(active);
}

void Place(BoardView::Renderer* renderer, Vec3 position) {
    if (renderer) renderer->GetNode().SetLocalPosition(position);
}

// Compares the three parts of a look that the board draws. Looks that differ elsewhere count as
// the same art, and SetLook then keeps its materials.
bool SameArt(const CosmeticLook& a, const CosmeticLook& b) {
    return a.Board() == b.Board() && a.Checkers() == b.Checkers() && a.Dice() == b.Dice();
}

}  // namespace

// ---- Material factories -------------------------------------------------------------------------

BoardView::MaterialPtr BoardView::Ceramic(const std::string& name, Color color, float smoothness,
                                          float reflectance, float grain) {
    // The scene is dereferenced untested, so it must exist before a material factory is called.
    const Scene& scene = *platform.Scene;
    return Make(scene, materials,
                board_materials::Ceramic(name, color, smoothness, reflectance, grain, SupportOf(scene)));
}

BoardView::MaterialPtr BoardView::Lit(const std::string& name, Color color, float metallic, float smoothness,
                                      float emission) {
    const Scene& scene = *platform.Scene;
    return Make(scene, materials,
                board_materials::Lit(name, color, metallic, smoothness, emission, SupportOf(scene)));
}

BoardView::MaterialPtr BoardView::Optical(const std::string& name, Color color, Color edge, bool checker) {
    const Scene& scene = *platform.Scene;
    return Make(scene, materials, board_materials::Optical(name, color, edge, checker, SupportOf(scene)));
}

BoardView::MaterialPtr BoardView::UnlitPlayedMaterial(const std::string& name, Color color) {
    return Make(*platform.Scene, materials, board_materials::UnlitPlayed(name, color));
}

// The whole list shares one material object, so a later SetColor through one of these renderers
// shows on all of them. UpdateBackdropVisibility tints the even points this way.
void BoardView::Apply(const std::vector<Renderer*>& list, const MaterialPtr& material) {
    for (Renderer* renderer : list) SetMaterial(renderer, material);
}

// ---- Looks and themes ---------------------------------------------------------------------------

void BoardView::ApplyStartingLook() {
    SetTheme(ThemeCatalog::Prism());
}

void BoardView::SetTheme(const BoardTheme& value) {
    // Only the theme's Id is used. The look is derived from it, and SetLook then takes the working
    // theme from the plan, so edits to other fields of the value passed in have no effect.
    SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(value.Id)));
}

void BoardView::SetLook(const std::shared_ptr<const CosmeticLook>& look) {
    // A null look means the default one. The comparison below is by value, so a separate but equal
    // look object also returns early, without rebuilding.
    auto next = look ? look : std::make_shared<const CosmeticLook>(CosmeticLook::Default());
    if (currentLook && *next == *currentLook) return;
    const auto previous = currentLook;
    currentLook = next;
    // Refreshed before the art comparison below, so that appearance matches the current look even
    // when the materials are kept.
    appearance = std::make_shared<const RenderedCosmeticLook>(next->ResolveForRendering());
    // An avatar or badge change costs nothing on the board.
    if (previous && SameArt(*previous, *next)) return;

    Scene& scene = *platform.Scene;
    const BoardLookPlan plan = BoardLookPlan::Build(*appearance, SupportOf(scene));
    if (isAnimating) CancelPresentation(true);

    // The old materials stay on their renderers until the new ones are bound, and go last.
    std::vector<MaterialPtr> retired = std::move(materials);
    // A moved-from vector is valid but its contents are unspecified, so it is cleared before the
    // new materials are registered.
    materials.clear();
    theme = plan.Theme;
    if (viewCamera) viewCamera->RequiresOpaqueTexture = plan.RequiresOpaqueTexture;

    // The board family's placement.
    const BoardFamilyPlacement& place = plan.Placement;
    if (!bodies.empty() && bodies[0]) {
        // The first body is the frame, and it alone changes mesh between glass and ceramic. Its x
        // and z are kept and just the height follows the plan.
        bodies[0]->SharedMesh = place.GlassBoard ? glassFrame : ceramicFrame;
        Vec3 p = bodies[0]->GetNode().LocalPosition();
        bodies[0]->GetNode().SetLocalPosition({p.x, place.FrameBaseY, p.z});
    }
    if (floor) {
        Vec3 p = floor->GetNode().LocalPosition();
        floor->GetNode().SetLocalPosition({p.x, place.StageY, p.z});
    }
    Place(aperture, place.SunPosition);
    Place(cobaltBackdrop, place.CobaltPosition);
    Place(caustic, place.CausticPosition);
    SetActive(caustic, place.CausticActive);
    SetActive(substrate, place.SubstrateActive);
    scene.SetGlobalFloat("_VelmoGroundY", place.GroundY);
    if (studio) studio->SetTheme(plan.StudioPreset);

    // Board materials.
    auto make = [&](const BoardMaterialSpec& spec) { return Make(scene, materials, spec); };
    Apply(bodies, make(plan.Body));
    // The substrate shares the first body's new material instead of having its own, so this must
    // follow the Apply to the bodies.
    if (substrate && !bodies.empty() && bodies[0]) substrate->SharedMaterial = bodies[0]->SharedMaterial;
    Apply(fields, make(plan.Courts));
    if (spine) {
        spine->GetNode().SetLocalScale(1.0f);
        spine->SharedMaterial = make(plan.Spine);
    }
    Apply(pointEven, make(plan.PointA));
    Apply(pointOdd, make(plan.PointB));
    SetMaterial(floor, make(plan.Stage));
    // The rim takes the stage's spec without the top keyword. Keywords belong to a material, so
    // the rim needs its own, and later tints must be written to both.
    BoardMaterialSpec rim = plan.Stage;
    std::erase(rim.Keywords, std::string(StageTopKeyword));
    SetMaterial(stageRim, make(rim));
    SetMaterial(aperture, make(plan.Sun));
    SetMaterial(cobaltBackdrop, make(plan.Cobalt));

    // Pieces and marks.
    whiteMaterial = make(plan.LightCheckers);
    // The piece and mark materials are just stored here. BindAnimationMaterials puts them on the
    // checkers, dice and rings further down, so all of them must be made before that call.
    blackMaterial = make(plan.DarkCheckers);
    diceMaterial = make(plan.DiceBody);
    pipMaterial = make(plan.DicePips);
    openingDarkDieMaterial = make(plan.OpeningDarkDie);
    openingLightPipMaterial = make(plan.OpeningLightPips);
    markMaterial = make(plan.Mark);
    // Needs the theme and appearance set above, and makes the played-die and contrast materials
    // and marker meshes that BindAnimationMaterials reads.
    BindBoardDetailMaterials();

    // Without the caustic shader the light plane keeps no material and is not drawn.
    if (caustic) {
        if (plan.Caustic) {
            caustic->SharedMaterial = make(*plan.Caustic);
        } else {
            caustic->SharedMaterial = nullptr;
            caustic->GetNode().SetActive(false);
        }
    }
    if (viewCamera) viewCamera->BackgroundColor = plan.Background;

    // Must follow the making of the materials, because it writes the current view's tints into
    // them. Run earlier, it would tint the retired ones and the new ones would show their untinted
    // colours.
    UpdateBackdropVisibility();
    BindAnimationMaterials();
    Reframe();
    FitCausticToLight();
    retired.clear();
}

// Chooses the mesh of the light plane: a ring with a hole where the caustic has nothing to light,
// or the whole slab when a ring cannot be used. Update calls it every frame, so the last ring is
// kept with the light direction, frame bounds and placement it was built for.
void BoardView::FitCausticToLight() {
    if (!caustic || !causticSlab) return;
    const platform::gfx::DirectionalLight* key = studio ? studio->Key() : nullptr;
    // Without a key light or a material there is nothing to work the hole out from, so the whole
    // slab is shown.
    if (!key || !caustic->SharedMaterial) {
        caustic->SharedMesh = causticSlab;
        return;
    }
    const Vec3 towards = key->TowardsLight();
    // As used below, x and y are half the frame's width and depth, z is its corner radius, and w
    // is the value that CausticShift combines with the light direction.
    const Vec4 frame = caustic->SharedMaterial->GetVector("_FrameBounds");
    const platform::gfx::Mat4 place = caustic->GetNode().LocalToWorld();
    // The match is exact, so any change in light, frame or placement builds a new ring, while a
    // still scene costs three comparisons. The mesh is assigned even on a match, since an earlier
    // call may have put the slab back.
    if (causticRing && towards == causticRingLight && frame == causticRingFrame &&
        place == causticRingPlace) {
        caustic->SharedMesh = causticRing;
        return;
    }
    // The fragment works in the stage's x and z: the ring is drawn in the slab's own frame, which
    // only moves it (else the whole slab stays).
    const Vec2 shift = CausticShift(towards, frame.w);
    // Column 3 of the matrix is the slab's translation. With the slab at x = 2 and a shift of 0.5,
    // the hole's centre is at -1.5 in the slab's own frame.
    const Vec2 centre = shift - Vec2{place[3].x, place[3].z};
    // A little inside the band's edge, so that rounding at the hole's rim cannot cut a lit pixel.
    const float inside = CausticBandInside + 0.01f;
    // The hole shrinks by the inset on both sides: a half width of 5 with an inset of 0.3 gives 2
    // * (5 - 0.3) = 9.4. A frame smaller than the inset gives a negative size, which the test
    // below turns down.
    const float holeWidth = 2 * (frame.x - inside), holeDepth = 2 * (frame.y - inside);
    // The bevel narrows the slab's flat top on every side, and its corner radius shrinks by the
    // same amount.
    const float topHalfWidth = CausticWidth / 2 - CausticBevel,
                topHalfDepth = CausticDepth / 2 - CausticBevel, topRadius = CausticRadius - CausticBevel;
    // Subtracting only the translation is right just for a slab that is neither turned nor scaled,
    // hence the identity test. The hole must also keep clear of the rounded corners: its far edge,
    // centre offset plus half its size, has to stay within the straight part of the top in both
    // directions.
    const bool fits = glm::mat3(place) == glm::mat3(1.0f) && holeWidth > 0 && holeDepth > 0 &&
                      std::abs(centre.x) + holeWidth / 2 < topHalfWidth - topRadius &&
                      std::abs(centre.y) + holeDepth / 2 < topHalfDepth - topRadius;
    if (!fits) {
        // With no ring kept, the match above fails and the fit is worked out again on each call
        // until it holds.
        causticRing.reset();
        caustic->SharedMesh = causticSlab;
        return;
    }
    causticRing = ProceduralMeshes::RoundedSlabWithOpening(CausticWidth, CausticDepth, CausticHeight,
                                                           CausticRadius, CausticBevel, centre, holeWidth,
                                                           holeDepth, std::max(frame.z - inside, 0.0f));
    causticRing->Name = "Optical light ring";
    // The keys are stored once the ring is built, so they describe the mesh that is kept.
    causticRingLight = towards;
    causticRingFrame = frame;
    causticRingPlace = place;
    caustic->SharedMesh = causticRing;
}

void BoardView::BindBoardDetailMaterials() {
    if (!theme || !appearance) return;
    Scene& scene = *platform.Scene;
    const BoardDetailPlan details = BoardDetailPlan::Build(*theme, appearance->Dice(), SupportOf(scene));
    const MaterialPtr trayMaterial = Make(scene, materials, details.Trays);
    for (Renderer* tray : trays) SetMaterial(tray, trayMaterial);
    usedDiceMaterial = Make(scene, materials, details.PlayedDie);
    usedPipMaterial = Make(scene, materials, details.PlayedPips);
    // The marker meshes do not depend on the look, so they are made once and reused. Each profile
    // is a closed loop of radius and height pairs that repeats its first pair: this ring runs from
    // radius 0.53 to 0.59 and is 0.016 high.
    if (!selectedMarkerMesh) {
        selectedMarkerMesh = Track(ProceduralMeshes::Lathe(
            "Selected checker ring", {{0.53f, 0}, {0.59f, 0}, {0.59f, 0.016f}, {0.53f, 0.016f}, {0.53f, 0}},
            64));
    }
    if (!contrastMarkerMesh) {
        contrastMarkerMesh = Track(ProceduralMeshes::Lathe(
            "Contrast ring keyline", {{0.49f, 0}, {0.57f, 0}, {0.57f, 0.006f}, {0.49f, 0.006f}, {0.49f, 0}},
            64));
    }
    // Reaches 0.02 beyond the selected ring on both sides, 0.51 to 0.61 against 0.53 to 0.59, so
    // an edge shows inside and outside it.
    if (!selectedContrastMarkerMesh) {
        selectedContrastMarkerMesh = Track(ProceduralMeshes::Lathe(
            "Selected contrast ring keyline",
            {{0.51f, 0}, {0.61f, 0}, {0.61f, 0.006f}, {0.51f, 0.006f}, {0.51f, 0}}, 64));
    }
    // Null when the plan has no contrast mark; the dots then fall back to the plain mark material.
    contrastMarkMaterial = details.ContrastMark ? Make(scene, materials, *details.ContrastMark) : nullptr;
}

void BoardView::BindAnimationMaterials() {
    // SetLook can run before the moving pieces exist, and then there is nothing to bind.
    if (!RigExists()) return;
    SetMaterial(offTarget, markMaterial);
    for (const auto& checker : checkerVisuals) {
        if (checker) SetMaterial(checker->Renderer, checker->Sign > 0 ? whiteMaterial : blackMaterial);
    }
    const bool highContrast = theme && theme->Id == BoardSkin::HighContrast;
    // With no snapshot this is -1, which matches no point, so all the dots take the unselected
    // keyline.
    const int selected = latestSnapshot ? latestSnapshot->SelectedPoint : -1;
    for (int i = 0; i < 24; ++i) {
        Renderer* ring = pointRings[static_cast<std::size_t>(i)];
        Renderer* dot = pointDots[static_cast<std::size_t>(i)];
        SetMaterial(ring, markMaterial);
        if (!dot) continue;
        dot->SharedMaterial = contrastMarkMaterial ? contrastMarkMaterial : markMaterial;
        const MeshPtr& keyline = i == selected ? selectedContrastMarkerMesh : contrastMarkerMesh;
        if (keyline) dot->SharedMesh = keyline;
        const bool ringActive = ring && ring->GetNode().ActiveSelf();
        if (ring) {
            Vec3 below = ring->GetNode().LocalPosition();
            // The dot lies under its ring, lowered by KeylineDrop so that the two do not share a
            // plane.
            below.y -= BoardGeometry::KeylineDrop;
            dot->GetNode().SetLocalPosition(below);
        }
        // A keyline shows just in the high contrast theme and while its ring is active. A missing
        // ring counts as inactive.
        dot->GetNode().SetActive(highContrast && ringActive);
    }
    for (int i = 0; i < static_cast<int>(dieVisuals.size()); ++i) {
        BoardDieVisual* die = dieVisuals[static_cast<std::size_t>(i)].get();
        if (!die) continue;
        const bool muted = IsDieMuted(latestSnapshot.get(), i, isAnimating);
        // The last argument is true just for a played die, which also takes its own body and pip
        // materials.
        switch (ChooseDieLook(i, openingColors, muted)) {
            case BoardDieLook::Opening:
                die->Materials(openingDarkDieMaterial, openingLightPipMaterial, false);
                break;
            case BoardDieLook::Played:
                die->Materials(usedDiceMaterial, usedPipMaterial, true);
                break;
            case BoardDieLook::Fresh:
                die->Materials(diceMaterial, pipMaterial, false);
                break;
        }
    }
}

void BoardView::UpdateBackdropVisibility() {
    BoardViewMode view;
    view.GameView = gameView;
    view.ArtView = artView;
    view.ShowcaseView = showcaseView;
    view.HomeShowcaseView = homeShowcaseView;
    const bool gameplay = view.Gameplay();
    // Before the first look is set the backdrop is chosen as for Prism.
    const BoardSkin skin = theme ? theme->Id : BoardSkin::Prism;
    const BoardBackdropVisibility visible = BoardBackdropVisibility::For(skin, view);
    SetActive(floor, visible.Stage);
    if (marksRoot) marksRoot->SetActive(visible.Stage);
    SetActive(aperture, visible.Sun);
    SetActive(cobaltBackdrop, visible.Cobalt);
    UpdateHomeBackdropVisibility();
    if (studio) studio->SetGameplayMode(gameplay);
    // Fitted after the studio has its mode, because the fit reads the studio's key light.
    FitCausticToLight();

    // Visibility is already applied at this point. The tints need a finished look, so a call
    // before one stops here.
    if (!theme || !appearance || !floor || !floor->SharedMaterial || !blackMaterial) return;
    const BoardViewTints tints = BoardViewTints::For(*appearance, *theme, gameplay);
    for (Renderer* stage : {floor, stageRim}) {
        if (!stage || !stage->SharedMaterial) continue;
        stage->SharedMaterial->SetColor("_BaseColor", tints.StageColor);
        stage->SharedMaterial->SetFloat("_StudioStage", tints.StudioStage);
        stage->SharedMaterial->SetFloat("_Grain", tints.StageGrain);
    }
    // The tints from here on are optional. An unset one leaves the material's present value alone.
    if (tints.DarkCheckers) blackMaterial->SetColor("_BaseColor", *tints.DarkCheckers);
    if (tints.EvenPoints) {
        for (Renderer* point : pointEven)
            if (point && point->SharedMaterial)
                point->SharedMaterial->SetColor("_BaseColor", *tints.EvenPoints);
    }
    if (tints.CausticIntensity && caustic && caustic->SharedMaterial) {
        caustic->SharedMaterial->SetFloat("_Intensity", *tints.CausticIntensity);
    }
}

// Player 0 has the light checkers and any other number the dark ones. Until a look is set, plain
// white and black stand in.
BoardView::Color BoardView::CheckerColor(int player) const {
    if (!appearance) return player == 0 ? Color{1, 1, 1, 1} : Color{0, 0, 0, 1};
    return player == 0 ? appearance->Checkers().Light.Base : appearance->Checkers().GameplayDark;
}

// The count is drawn on the checker, so its colours run opposite to CheckerColor: before a look,
// black on white for player 0 and white on black otherwise.
BoardView::Color BoardView::CheckerCountColor(int player) const {
    if (!appearance) return player == 0 ? Color{0, 0, 0, 1} : Color{1, 1, 1, 1};
    return player == 0 ? appearance->Checkers().CountInk : appearance->Checkers().Light.Base;
}

}  // namespace velmo
