/*
 * Works out a look's materials and the values that change with the view as plain data, without
 * calling the renderer. BoardLookPlan::Build finds the theme from the board art's id, then fills
 * the placement, the specs and the nested detail plan through the board_materials factories, which
 * pick each shader or its fallback. Materials() then lists pointers into the finished plan. The
 * visibility, tint and die-look functions keep no state, so a change of view can call them again
 * without rebuilding the plan.
 */
#include "board/board_look_plan.h"

#include "rules/cosmetic_look.h"
#include "ui/art_profiles.h"
#include "ui/board_theme.h"
#include "ui/rendered_cosmetic_look.h"
#include "ui/theme_catalog.h"
#include "ui/ui_palette.h"

namespace velmo {
namespace {

UiColor Blend(UiColor from, UiColor to, float t) {
    return from + (to - from) * t;
}

}  // namespace

BoardFamilyPlacement BoardFamilyPlacement::For(bool glassBoard) {
    BoardFamilyPlacement p;
    p.GlassBoard = glassBoard;
    p.FrameBaseY = glassBoard ? -0.91f : -0.46f;
    p.FrameHeight = glassBoard ? 1.25f : 0.8f;
    p.GroundY = glassBoard ? -0.95f : -0.5f;
    p.StageY = p.GroundY - 0.16f;
    // These heights are literals 0.004 above GroundY (-0.95 and -0.5), so a change to the ground
    // height must be carried over here by hand.
    p.SunPosition = glassBoard ? glm::vec3(7.8f, -0.946f, 14.0f) : glm::vec3(7.8f, -0.496f, 9.5f);
    // The cobalt and caustic heights follow GroundY and sit 0.001 above it, clear of the ground's
    // own plane and still below the sun.
    p.CobaltPosition = {-12.0f, p.GroundY + 0.001f, 10.0f};
    p.CausticPosition = {0.0f, p.GroundY + 0.001f, 0.0f};
    p.CausticActive = glassBoard;
    p.SubstrateActive = !glassBoard;
    return p;
}

BoardDetailPlan BoardDetailPlan::Build(const BoardTheme& theme, const DiceArtProfile& dice,
                                       const BoardShaderSupport& shaders) {
    using namespace board_materials;
    const bool glass = theme.Id == BoardSkin::Prism;
    BoardDetailPlan plan;
    const char* tray = theme.Id == BoardSkin::HighContrast ? "29374D" : (glass ? "6B152E" : "C9AE88");
    plan.Trays = Ceramic("Recessed bear-off channels", ThemeCatalog::Hex(tray), 0.1f, 0.3f, 0.035f, shaders);
    // A played die is drawn flat, a third of the way from the court colour to its own colour.
    plan.PlayedDie = UnlitPlayed("Played die", Blend(theme.Field, dice.Body.Base, 0.34f));
    // Body and pips move by the same fraction, so the difference between them shrinks to 0.34 of
    // what it is on a fresh die.
    plan.PlayedPips = UnlitPlayed("Played die pips", Blend(theme.Field, dice.Pips.Base, 0.34f));
    if (theme.Id == BoardSkin::HighContrast) {
        plan.ContrastMark = UnlitPlayed("Contrast marker keyline", ThemeCatalog::HighContrastUi().OnWall());
    }
    return plan;
}

BoardLookPlan BoardLookPlan::Build(const RenderedCosmeticLook& look, const BoardShaderSupport& shaders) {
    using namespace board_materials;
    const BoardArtProfile& board = look.Board();
    const CheckerArtProfile& checkers = look.Checkers();
    const DiceArtProfile& dice = look.Dice();
    const BoardTheme& theme = ThemeCatalog::Get(CosmeticLook::Skin(board.Id));
    const bool glass = theme.Id == BoardSkin::Prism;

    BoardLookPlan plan;
    // The plan stores the theme's address, not a copy, so the catalog's entry has to outlive the
    // plan.
    plan.Theme = &theme;
    plan.StudioPreset = board.StudioPreset;
    plan.RequiresOpaqueTexture = look.RequiresOpaqueTexture();
    plan.Placement = BoardFamilyPlacement::For(glass);
    plan.Background = theme.Background;

    plan.Body = Art("Board body", board.Body, false, shaders);
    plan.Courts = Art("Satin courts", board.Court, false, shaders);
    plan.Spine = Ceramic("Central ceramic insert", glass ? ThemeCatalog::Hex("BB9984") : theme.Body, 0.12f,
                         0.65f, 0.035f, shaders);
    plan.PointA = Art("Inlaid pigment A", board.PointA, false, shaders);
    plan.PointB = Art("Inlaid pigment B", board.PointB, false, shaders);

    plan.Stage = Ceramic("Studio backdrop", board.Stage, 0.08f, 0.45f, 0.06f, shaders);
    // Must come after Ceramic(), which sets "_StudioStage" to 0 and "_StageGlow" to zero; setting
    // them again replaces those values in place.
    plan.Stage.Set("_StudioStage", 1.0f);
    plan.Stage.EnableKeyword(StageTopKeyword);
    plan.Stage.SetColor("_StageGlow", board.Glow);
    // On glass the sun is a lit material with emission 0.4, so it also gets "_EMISSION" and an
    // emission colour of 0.4 times its base.
    plan.Sun = glass ? Lit("Warm luminous circle", board.Sun, 0, 0.1f, 0.4f, shaders)
                     : Ceramic("Solar orange", board.Sun, 0.08f, 0.45f, 0.07f, shaders);
    plan.Cobalt = Ceramic("Architectural cobalt", ThemeCatalog::Hex("1829A2"), 0.08f, 0.4f, 0.06f, shaders);

    plan.LightCheckers = Art("Light checkers", checkers.Light, true, shaders);
    plan.DarkCheckers = Art("Dark checkers", checkers.Dark, true, shaders);
    plan.DiceBody = Art("Dice body", dice.Body, false, shaders);
    plan.DicePips = Art("Dice inset", dice.Pips, false, shaders);
    plan.OpeningDarkDie = Art("Opening dark die", dice.OpeningDarkBody, false, shaders);
    plan.OpeningLightPips = Art("Opening light pips", dice.OpeningLightPips, false, shaders);

    plan.Mark = UnlitPlayed("Move indication", ThemeCatalog::GetUi(theme.Id).MoveMark());

    plan.Details = BoardDetailPlan::Build(theme, dice, shaders);

    if (glass && shaders.Caustic) {
        BoardMaterialSpec caustic;
        caustic.Name = "Optical caustic";
        caustic.Shader = ProjectedCausticShader;
        caustic.SetColor("_BaseColor", UiColor(theme.Accent.r, theme.Accent.g, theme.Accent.b, 0.25f));
        // The same frame numbers as the "_VolumeBounds" of Optical(), in another order, and 1.25
        // is also the glass FrameHeight; keep the three in step.
        caustic.SetVector("_FrameBounds", glm::vec4(7.35f, 4.9f, 0.64f, 1.25f));
        caustic.Set("_Intensity", 1.8f);
        plan.Caustic = std::move(caustic);
    }
    return plan;
}

// The pointers refer to members of this plan and dangle once it is destroyed. A plan from Build
// yields 18 entries or 19, since the contrast mark and the caustic belong to different themes.
std::vector<const BoardMaterialSpec*> BoardLookPlan::Materials() const {
    std::vector<const BoardMaterialSpec*> all = {
        &Body,
        &Courts,
        &Spine,
        &PointA,
        &PointB,
        &Stage,
        &Sun,
        &Cobalt,
        &LightCheckers,
        &DarkCheckers,
        &DiceBody,
        &DicePips,
        &OpeningDarkDie,
        &OpeningLightPips,
        &Mark,
        &Details.Trays,
        &Details.PlayedDie,
        &Details.PlayedPips,
    };
    if (Details.ContrastMark) all.push_back(&*Details.ContrastMark);
    if (Caustic) all.push_back(&*Caustic);
    return all;
}

// The home showcase hides all three objects, whatever the other flags say. ArtView cancels
// gameplay even when GameView is set, so Solstice with both flags shows the stage, the sun and the
// cobalt.
BoardBackdropVisibility BoardBackdropVisibility::For(BoardSkin theme, const BoardViewMode& view) {
    const bool gameplay = view.Gameplay();
    BoardBackdropVisibility v;
    v.Stage = !view.HomeShowcaseView;
    v.Sun = !gameplay && !view.HomeShowcaseView && theme != BoardSkin::HighContrast;
    v.Cobalt = !gameplay && !view.HomeShowcaseView && theme == BoardSkin::Solstice &&
               (view.ShowcaseView || view.ArtView);
    return v;
}

// An optional left empty means that this look has no such value to apply. The theme is passed
// apart from the look and should be the one that belongs to its board.
BoardViewTints BoardViewTints::For(const RenderedCosmeticLook& look, const BoardTheme& theme, bool gameplay) {
    const BoardArtProfile& board = look.Board();
    const CheckerArtProfile& checkers = look.Checkers();
    BoardViewTints t;
    t.StageColor = gameplay ? board.GameplayStage : board.Stage;
    t.StudioStage = gameplay ? 0.35f : 1.0f;
    t.StageGrain = gameplay ? 0.025f : 0.06f;
    if (checkers.UsesOptical()) t.DarkCheckers = gameplay ? checkers.GameplayDark : checkers.Dark.Base;
    if (theme.Id == BoardSkin::Prism) {
        t.EvenPoints = gameplay ? Blend(theme.PointA, ThemeCatalog::Hex("493544"), 0.5f) : theme.PointA;
        // Outside gameplay this equals the "_Intensity" that Build gives the caustic.
        t.CausticIntensity = gameplay ? 0.68f : 1.8f;
    }
    return t;
}

BoardDieLook ChooseDieLook(int index, bool openingColors, bool muted) noexcept {
    // Tested before `muted`: with both flags set, die 1 is Opening while die 0 is Played.
    if (index == 1 && openingColors) return BoardDieLook::Opening;
    return muted ? BoardDieLook::Played : BoardDieLook::Fresh;
}

}  // namespace velmo
