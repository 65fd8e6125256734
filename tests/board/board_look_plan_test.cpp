/*
 * Checks the path from a chosen cosmetic look to the data the board is drawn from, comparing plain
 * values without a renderer. A look is resolved for rendering, and BoardLookPlan::Build turns the
 * result and the set of supported shaders into material specs and placement numbers. Backdrop
 * visibility, view tints and the choice of die look are separate functions, tested further down.
 * Many expected colours are read from the theme catalogue or the resolved look; the hex strings
 * and numbers written out here are fixed expectations.
 */
#include "board/board_look_plan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/errors.h"
#include "rules/cosmetic_catalog.h"
#include "rules/cosmetic_look.h"
#include "ui/art_profiles.h"
#include "ui/board_theme.h"
#include "ui/rendered_cosmetic_look.h"
#include "ui/theme_catalog.h"
#include "ui/ui_palette.h"

namespace velmo {
namespace {

constexpr float Eps = 1e-5f;

// Also used for four-component shader vectors such as bounds. The ASSERT keeps an empty optional
// from being dereferenced, but it returns only from this helper, so the calling test goes on with
// its next check.
void ExpectColor(const std::optional<glm::vec4>& actual, glm::vec4 expected, const std::string& what) {
    ASSERT_TRUE(actual.has_value()) << what;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR((*actual)[i], expected[i], Eps) << what << " channel " << i;
}

BoardLookPlan PlanOf(const CosmeticLook& look, const BoardShaderSupport& shaders = {}) {
    return BoardLookPlan::Build(look.ResolveForRendering(), shaders);
}

// Each factory's fixed properties, checked on every material of a plan.
void ExpectFactoryShape(const BoardMaterialSpec& m) {
    EXPECT_TRUE(m.Instanced) << m.Name;
    EXPECT_FALSE(m.Name.empty());
    EXPECT_TRUE(m.Color("_BaseColor").has_value()) << m.Name;
    if (m.Shader == MatteCeramicShader) {
        EXPECT_EQ(m.Float("_GrainScale"), 108.0f) << m.Name;
        EXPECT_EQ(m.Float("_BumpStrength"), 0.38f) << m.Name;
        EXPECT_TRUE(m.Float("_Smoothness") && m.Float("_Grain") && m.Float("_Reflectance")) << m.Name;
    } else if (m.Shader == OpticalGlassShader) {
        EXPECT_EQ(m.Float("_IOR"), 1.49f) << m.Name;
        EXPECT_EQ(m.Float("_Roughness"), 0.08f) << m.Name;
        EXPECT_EQ(m.Float("_Smoothness"), 0.95f) << m.Name;
        EXPECT_TRUE(m.Color("_EdgeColor").has_value()) << m.Name;
    } else if (m.Shader == StandardLitShader) {
        EXPECT_TRUE(m.Float("_Metallic") && m.Float("_Smoothness")) << m.Name;
    } else {
        // A material with some other shader fails here, so a new shader needs its own branch.
        EXPECT_TRUE(m.Shader == StandardUnlitShader || m.Shader == ProjectedCausticShader) << m.Name;
    }
}

TEST(BoardLookPlan, EveryCatalogueLookBuildsACompletePlan) {
    // The fixed count makes an added or removed item show up; the loop alone would pass on an
    // empty catalogue.
    ASSERT_EQ(CosmeticCatalog::All().size(), 27u);
    for (const auto& item : CosmeticCatalog::All()) {
        // One item is put on an otherwise default look, so a failure points at that item. A board
        // item is applied as a collection, the other kinds through their slot.
        CosmeticLook look;
        if (item.Kind() == CosmeticCatalog::BoardKind) look = look.WithCollection(item.Id());
        if (item.Kind() == CosmeticCatalog::CheckersKind) look = look.With(CosmeticSlot::Checkers, item.Id());
        if (item.Kind() == CosmeticCatalog::DiceKind) look = look.With(CosmeticSlot::Dice, item.Id());
        if (item.Kind() == CosmeticCatalog::AvatarKind) look = look.With(CosmeticSlot::Avatar, item.Id());
        const auto rendered = look.ResolveForRendering();
        const auto plan = BoardLookPlan::Build(rendered, {});
        ASSERT_NE(plan.Theme, nullptr) << item.Id();
        const auto all = plan.Materials();
        // Only a lower bound: the plan has optional materials, such as the caustic and the
        // contrast mark, that some looks lack.
        EXPECT_GE(all.size(), 18u) << item.Id();
        for (const auto* m : all) ExpectFactoryShape(*m);
        // Piece materials follow the resolved art.
        ExpectColor(plan.LightCheckers.Color("_BaseColor"), rendered.Checkers().Light.Base, item.Id());
        ExpectColor(plan.DarkCheckers.Color("_BaseColor"), rendered.Checkers().Dark.Base, item.Id());
        ExpectColor(plan.DiceBody.Color("_BaseColor"), rendered.Dice().Body.Base, item.Id());
        ExpectColor(plan.DicePips.Color("_BaseColor"), rendered.Dice().Pips.Base, item.Id());
        ExpectColor(plan.OpeningDarkDie.Color("_BaseColor"), rendered.Dice().OpeningDarkBody.Base, item.Id());
        ExpectColor(plan.OpeningLightPips.Color("_BaseColor"), rendered.Dice().OpeningLightPips.Base,
                    item.Id());
        // Either kind of glass is enough: a glass frame with plain checkers needs the texture, and
        // so do glass checkers on a solid board.
        EXPECT_EQ(plan.RequiresOpaqueTexture,
                  rendered.Board().GlassFrame || rendered.Checkers().UsesOptical())
            << item.Id();
        if (rendered.Checkers().UsesOptical()) {
            const bool lightGlass = rendered.Checkers().Light.Shader == CosmeticSurfaceShader::Optical;
            const auto& glass = lightGlass ? plan.LightCheckers : plan.DarkCheckers;
            EXPECT_EQ(glass.Shader, OpticalGlassShader);
            // Shape 1 goes with the checker and 0 with the frame. The checker has equal x and z
            // bounds and no opening, so its inner bounds are zero.
            EXPECT_EQ(glass.Float("_Shape"), 1.0f);
            EXPECT_EQ(glass.Float("_Density"), 1.8f);
            ExpectColor(glass.Vector("_VolumeBounds"), {0.423f, 0.228f, 0.423f, 0}, item.Id());
            ExpectColor(glass.Vector("_InnerBounds"), {0, 0, 0, 0}, item.Id());
        }
    }
}

struct ThemeRow {
    BoardSkin skin;
    const char* tray;
    bool glass;
    bool keyline;
};

TEST(BoardLookPlan, PerThemeBoardDetails) {
    const ThemeRow rows[] = {
        {BoardSkin::Prism, "6B152E", true, false},        {BoardSkin::Solstice, "C9AE88", false, false},
        {BoardSkin::HighContrast, "29374D", false, true}, {BoardSkin::Obsidian, "C9AE88", false, false},
        {BoardSkin::Celadon, "C9AE88", false, false},
    };
    for (const auto& row : rows) {
        const std::string what = CosmeticLook::BoardId(row.skin);
        const auto rendered = CosmeticLook::FromLegacy(row.skin).ResolveForRendering();
        const auto plan = BoardLookPlan::Build(rendered, {});
        const BoardTheme& theme = ThemeCatalog::Get(row.skin);
        // Compared by address: the plan must point at the catalogue's own theme, not at a copy.
        // The colour checks below read from that same theme.
        ASSERT_EQ(plan.Theme, &theme) << what;
        EXPECT_EQ(plan.StudioPreset, rendered.Board().StudioPreset) << what;
        ExpectColor(plan.Background, theme.Background, what);
        ExpectColor(plan.Details.Trays.Color("_BaseColor"), ThemeCatalog::Hex(row.tray), what);
        EXPECT_EQ(plan.Details.Trays.Name, "Recessed bear-off channels");
        EXPECT_EQ(plan.Details.Trays.Float("_Smoothness"), 0.1f);
        EXPECT_EQ(plan.Details.Trays.Float("_Reflectance"), 0.3f);
        ExpectColor(plan.Spine.Color("_BaseColor"), row.glass ? ThemeCatalog::Hex("BB9984") : theme.Body,
                    what);
        EXPECT_EQ(plan.Spine.Float("_Smoothness"), 0.12f);
        EXPECT_EQ(plan.Spine.Float("_Reflectance"), 0.65f);
        EXPECT_EQ(plan.Spine.Float("_Grain"), 0.035f);
        ExpectColor(plan.Mark.Color("_BaseColor"), ThemeCatalog::GetUi(row.skin).MoveMark(), what);
        EXPECT_EQ(plan.Mark.Shader, StandardUnlitShader);
        EXPECT_EQ(plan.Mark.Name, "Move indication");
        // A played die is a third of the way from the court colour to its own.
        const glm::vec4 f = theme.Field;
        // The blend covers all four channels: a field value of 0.2 and a die value of 0.8 give 0.2
        // + 0.6 * 0.34 = 0.404.
        ExpectColor(plan.Details.PlayedDie.Color("_BaseColor"), f + (rendered.Dice().Body.Base - f) * 0.34f,
                    what);
        ExpectColor(plan.Details.PlayedPips.Color("_BaseColor"), f + (rendered.Dice().Pips.Base - f) * 0.34f,
                    what);
        EXPECT_EQ(plan.Details.ContrastMark.has_value(), row.keyline) << what;
        if (row.keyline) {
            ExpectColor(plan.Details.ContrastMark->Color("_BaseColor"),
                        ThemeCatalog::HighContrastUi().OnWall(), what);
        }
        // Family placement.
        const auto& p = plan.Placement;
        EXPECT_EQ(p.GlassBoard, row.glass) << what;
        // The stage lies 0.16 below the ground in both families: -0.95 - 0.16 = -1.11 and -0.5 -
        // 0.16 = -0.66. If one moves, the other has to follow.
        EXPECT_NEAR(p.GroundY, row.glass ? -0.95f : -0.5f, Eps);
        EXPECT_NEAR(p.StageY, row.glass ? -1.11f : -0.66f, Eps);
        // Both frames have their top at 0.34.
        EXPECT_NEAR(p.FrameBaseY + p.FrameHeight, 0.34f, Eps) << what;
        EXPECT_EQ(p.CausticActive, row.glass);
        EXPECT_EQ(p.SubstrateActive, !row.glass);
        EXPECT_NEAR(p.SunPosition.z, row.glass ? 14.0f : 9.5f, Eps);
        // The lift of 0.001 keeps this surface out of the ground's plane, where the two would
        // flicker against each other.
        EXPECT_NEAR(p.CobaltPosition.y, p.GroundY + 0.001f, Eps);
        // This holds because the default shader support includes the caustic. Without that shader
        // the placement stays active but the material is missing.
        EXPECT_EQ(plan.Caustic.has_value(), row.glass) << what;
        // The sun disc glows on the glass board only.
        EXPECT_EQ(plan.Sun.Name, row.glass ? "Warm luminous circle" : "Solar orange");
        EXPECT_EQ(plan.Sun.HasKeyword("_EMISSION"), row.glass);
        ExpectColor(plan.Stage.Color("_StageGlow"), rendered.Board().Glow, what);
        EXPECT_EQ(plan.Stage.Float("_StudioStage"), 1.0f);
        ExpectColor(plan.Cobalt.Color("_BaseColor"), ThemeCatalog::Hex("1829A2"), what);
        // The glass frame only on Prism.
        EXPECT_EQ(plan.Body.Shader == OpticalGlassShader, row.glass) << what;
    }
}

TEST(BoardLookPlan, GlassBoardCausticAndFrame) {
    const auto plan = PlanOf(CosmeticLook::FromLegacy(BoardSkin::Prism));
    const BoardTheme& theme = ThemeCatalog::Prism();
    ASSERT_TRUE(plan.Caustic.has_value());
    EXPECT_EQ(plan.Caustic->Name, "Optical caustic");
    EXPECT_EQ(plan.Caustic->Shader, ProjectedCausticShader);
    EXPECT_TRUE(plan.Caustic->Instanced);
    ExpectColor(plan.Caustic->Color("_BaseColor"), {theme.Accent.r, theme.Accent.g, theme.Accent.b, 0.25f},
                "caustic");
    // The same four numbers as in the body's _VolumeBounds below, in another order: 1.25 comes
    // last here and second there. A change of frame size must reach both.
    ExpectColor(plan.Caustic->Vector("_FrameBounds"), {7.35f, 4.9f, 0.64f, 1.25f}, "caustic");
    EXPECT_EQ(plan.Caustic->Float("_Intensity"), 1.8f);
    EXPECT_EQ(plan.Body.Float("_Shape"), 0.0f);
    EXPECT_EQ(plan.Body.Float("_Density"), 1.25f);
    ExpectColor(plan.Body.Vector("_VolumeBounds"), {7.35f, 1.25f, 4.9f, 0.64f}, "frame");
    ExpectColor(plan.Body.Vector("_InnerBounds"), {6.34f, 4.59f, 0.2f, 0}, "frame");
    EXPECT_TRUE(plan.RequiresOpaqueTexture);
    EXPECT_FALSE(PlanOf(CosmeticLook::FromLegacy(BoardSkin::Solstice)).RequiresOpaqueTexture);
}

TEST(BoardLookPlan, MissingCustomShadersFallBack) {
    BoardShaderSupport none;
    none.Ceramic = none.Optical = none.Caustic = false;
    const auto plan = PlanOf(CosmeticLook::FromLegacy(BoardSkin::Prism), none);
    for (const auto* m : plan.Materials()) {
        EXPECT_TRUE(m->Shader == StandardLitShader || m->Shader == StandardUnlitShader) << m->Name;
    }
    // Without the caustic shader the light plane keeps no material of this look.
    EXPECT_FALSE(plan.Caustic.has_value());
    // Placement follows the look and not the shaders, so code that applies the plan has to cope
    // with an active light plane that has no material.
    EXPECT_TRUE(plan.Placement.CausticActive);
    // Glass becomes lit with metallic 0.3 and smoothness 0.93; ceramic becomes lit with metallic 0.
    EXPECT_EQ(plan.Body.Float("_Metallic"), 0.3f);
    EXPECT_EQ(plan.Body.Float("_Smoothness"), 0.93f);
    EXPECT_EQ(plan.Spine.Float("_Metallic"), 0.0f);
    // The ceramic's own smoothness carries over to the lit fallback, while glass changes from 0.95
    // to 0.93.
    EXPECT_EQ(plan.Spine.Float("_Smoothness"), 0.12f);
    EXPECT_FALSE(plan.Spine.HasKeyword("_EMISSION"));

    // Lit is what the custom shaders fall back to and has no fallback itself, so leaving it out
    // throws instead of giving a plan with gaps.
    BoardShaderSupport noLit;
    noLit.Lit = false;
    EXPECT_THROW(PlanOf(CosmeticLook::FromLegacy(BoardSkin::Solstice), noLit), InvalidOperationError);
}

TEST(BoardLookPlan, LitFactoryEmission) {
    const auto m = board_materials::Lit("Glow", {0.5f, 0.25f, 1, 1}, 0.2f, 0.6f, 0.4f, {});
    EXPECT_TRUE(m.HasKeyword("_EMISSION"));
    // The strength 0.4 scales all four channels of the base colour, alpha included: 0.5, 0.25, 1,
    // 1 becomes 0.2, 0.1, 0.4, 0.4. With strength 0, as below, no emission colour is set.
    ExpectColor(m.Color("_EmissionColor"), {0.2f, 0.1f, 0.4f, 0.4f}, "emission");
    EXPECT_FALSE(board_materials::Lit("Plain", {1, 1, 1, 1}, 0, 0.5f, 0, {}).Color("_EmissionColor"));
}

TEST(BoardBackdrop, VisibilityPerThemeAndView) {
    struct Row {
        BoardViewMode view;
        BoardSkin skin;
        bool stage, sun, cobalt;
    };
    // The flags are filled by position, so their order in the struct matters. The game view sets
    // only the first and loses the sun; the art view sets the second as well and keeps it.
    const BoardViewMode home{};
    const BoardViewMode game{true, false, false, false};
    const BoardViewMode art{true, true, false, false};
    const BoardViewMode showcase{false, false, true, false};
    const BoardViewMode homeShowcase{false, false, true, true};
    // The home showcase hides all three parts. Cobalt needs both the right skin and the right
    // view: Solstice shows it in the showcase and art views, but Prism and Celadon go without it
    // there. High contrast has no sun even in the plain home view.
    const Row rows[] = {
        {home, BoardSkin::Solstice, true, true, false},
        {showcase, BoardSkin::Solstice, true, true, true},
        {art, BoardSkin::Solstice, true, true, true},
        {game, BoardSkin::Solstice, true, false, false},
        {homeShowcase, BoardSkin::Solstice, false, false, false},
        {home, BoardSkin::HighContrast, true, false, false},
        {showcase, BoardSkin::Prism, true, true, false},
        {art, BoardSkin::Celadon, true, true, false},
        {game, BoardSkin::Prism, true, false, false},
    };
    for (const auto& r : rows) {
        const auto v = BoardBackdropVisibility::For(r.skin, r.view);
        EXPECT_EQ(v.Stage, r.stage);
        EXPECT_EQ(v.Sun, r.sun);
        EXPECT_EQ(v.Cobalt, r.cobalt);
    }
}

TEST(BoardViewTints, StageCheckersPointsAndCausticFollowTheView) {
    for (const bool gameplay : {false, true}) {
        const auto prism = CosmeticLook::FromLegacy(BoardSkin::Prism).ResolveForRendering();
        const auto t = BoardViewTints::For(prism, ThemeCatalog::Prism(), gameplay);
        ExpectColor(t.StageColor, gameplay ? prism.Board().GameplayStage : prism.Board().Stage, "stage");
        // Outside gameplay the values equal those the plan puts in its materials, 1 for the studio
        // stage and 1.8 for the caustic, so leaving the game view can bring the plan's look back.
        EXPECT_EQ(t.StudioStage, gameplay ? 0.35f : 1.0f);
        EXPECT_EQ(t.StageGrain, gameplay ? 0.025f : 0.06f);
        const glm::vec4 a = ThemeCatalog::Prism().PointA;
        // In the game view the even points move halfway to a fixed colour: channel values 0.2 and
        // 0.6 would give 0.4.
        ExpectColor(t.EvenPoints, gameplay ? a + (ThemeCatalog::Hex("493544") - a) * 0.5f : a, "points");
        EXPECT_EQ(t.CausticIntensity, gameplay ? 0.68f : 1.8f);
        EXPECT_EQ(t.DarkCheckers.has_value(), prism.Checkers().UsesOptical());
        if (t.DarkCheckers) {
            ExpectColor(t.DarkCheckers, gameplay ? prism.Checkers().GameplayDark : prism.Checkers().Dark.Base,
                        "dark");
        }

        const auto solstice = CosmeticLook::FromLegacy(BoardSkin::Solstice).ResolveForRendering();
        const auto s = BoardViewTints::For(solstice, ThemeCatalog::Solstice(), gameplay);
        // Solstice gets no value here in either view, rather than its unchanged colour, so a
        // caller has to test these before use.
        EXPECT_FALSE(s.EvenPoints.has_value());
        EXPECT_FALSE(s.CausticIntensity.has_value());
        EXPECT_EQ(s.DarkCheckers.has_value(), solstice.Checkers().UsesOptical());
    }
}

TEST(BoardDieLook, OpeningBeatsMutedOnTheSecondDieOnly) {
    // The arguments are the die's index, the opening flag and the muted flag. Opening wins on
    // index 1 even when muted is set; index 0 ignores it and goes by muted alone.
    EXPECT_EQ(ChooseDieLook(1, true, true), BoardDieLook::Opening);
    EXPECT_EQ(ChooseDieLook(1, true, false), BoardDieLook::Opening);
    EXPECT_EQ(ChooseDieLook(0, true, true), BoardDieLook::Played);
    EXPECT_EQ(ChooseDieLook(0, true, false), BoardDieLook::Fresh);
    EXPECT_EQ(ChooseDieLook(1, false, true), BoardDieLook::Played);
    EXPECT_EQ(ChooseDieLook(3, false, false), BoardDieLook::Fresh);
}

}  // namespace
}  // namespace velmo
