// Looks on the board scene: the materials each look binds, the board family's placement, what an
// equal or avatar-only look leaves alone, keylines, muted dice and the backdrop per view.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/board_die_visual.h"
#include "board/board_view.h"
#include "board/studio_lighting.h"
#include "board_view_fixture.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/scene.h"
#include "rules/cosmetic_catalog.h"
#include "rules/cosmetic_look.h"
#include "ui/art_profiles.h"
#include "ui/board_theme.h"
#include "ui/rendered_cosmetic_look.h"
#include "ui/theme_catalog.h"

namespace velmo {
namespace {

using namespace platform::gfx;

// Switches the board between cosmetic looks and reads back the materials, meshes, colours and
// active nodes that the scene then carries. A look that changes the board's appearance makes
// SetLook bind a new set of materials, listed by LookMaterials, and the tests compare it with what
// the renderers hold or with the theme and the resolved look. The studio test also calls Update
// after a look, because that stands for the frame in which its environment is needed. Two derived
// fixtures withhold shaders to reach the fallbacks, and Selecting supplies a position with rings
// and dice.
std::shared_ptr<const CosmeticLook> LookOf(BoardSkin skin) {
    return std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin));
}

class BoardViewLooks : public BoardViewFixture {
protected:
    // Every renderer under the board that would be drawn has a material of the current look.
    void ExpectEveryVisibleRendererBound(const std::string& what) {
        const auto& mine = view->LookMaterials();
        // The raw pointers serve only for comparing identity, and the view's own list keeps the
        // materials alive meanwhile.
        const std::set<const Material*> current = [&] {
            std::set<const Material*> s;
            for (const auto& m : mine) s.insert(m.get());
            return s;
        }();
        int visible = 0;
        // Inactive nodes are not visited, so hidden markers may hold anything. Inside the callback
        // a fatal assertion ends only the visit of that one node.
        scene.ForEachActive([&](const Node& node) {
            for (const auto& c : node.Components()) {
                const auto* r = dynamic_cast<const MeshRenderer*>(c.get());
                if (!r || !r->Enabled || !r->SharedMesh) continue;
                ASSERT_NE(r->SharedMaterial, nullptr) << what << ": " << node.Name();
                // Membership goes by pointer, so a material left over from the previous look is
                // caught even if its name and values are the same.
                EXPECT_TRUE(current.count(r->SharedMaterial.get())) << what << ": " << node.Name();
                EXPECT_TRUE(r->SharedMaterial->EnableInstancing) << node.Name();
                ++visible;
            }
        });
        // Without a minimum, a scene in which nothing is visible would pass unnoticed.
        EXPECT_GT(visible, 40) << what;
    }

    const Material& MaterialOf(const std::string& node) { return *RendererOf(node).SharedMaterial; }
};

TEST_F(BoardViewLooks, EveryCatalogueLookBindsItsOwnMaterialsAndDropsTheOldOnes) {
    // Counts the live materials that do not belong to the look. With 50 alive and 20 in the look
    // the baseline is 30, so after a change to a look of 22 exactly 52 may be alive.
    const int baseline = Material::LiveCount() - static_cast<int>(view->LookMaterials().size());
    for (const auto& item : CosmeticCatalog::All()) {
        // Starts from the default look for each item, so an item is tested alone and nothing piles
        // up from earlier rounds.
        CosmeticLook look;
        if (item.Kind() == CosmeticCatalog::BoardKind) look = look.WithCollection(item.Id());
        if (item.Kind() == CosmeticCatalog::CheckersKind) look = look.With(CosmeticSlot::Checkers, item.Id());
        if (item.Kind() == CosmeticCatalog::DiceKind) look = look.With(CosmeticSlot::Dice, item.Id());
        if (item.Kind() == CosmeticCatalog::AvatarKind) look = look.With(CosmeticSlot::Avatar, item.Id());
        view->SetLook(std::make_shared<const CosmeticLook>(look));
        // Compares values, because the view was given a new object made from the local look.
        EXPECT_EQ(*view->CurrentLook(), look);
        ExpectEveryVisibleRendererBound(item.Id());
        // The old look's materials are gone once the new look is bound.
        EXPECT_EQ(Material::LiveCount() - baseline, static_cast<int>(view->LookMaterials().size()))
            << item.Id();
        const auto& checkers = view->CheckerVisuals();
        // The light checkers come first in the list and the dark ones last, so indices 0 and 29
        // cover one of each.
        EXPECT_EQ(checkers[0]->Renderer->SharedMaterial->Name, "Light checkers");
        EXPECT_EQ(checkers[29]->Renderer->SharedMaterial->Name, "Dark checkers");
    }
}

TEST_F(BoardViewLooks, TheStartingLookLeavesNoEnvironmentBehindThatNoFrameDraws) {
    // The board starts in its starting look (Prism); the player's Solstice look follows before the
    // first frame, which then draws with the Solstice studio only.
    ASSERT_NE(view->Studio(), nullptr);
    EXPECT_EQ(view->Studio()->ActiveSkin(), StudioLighting::PrismSkin);
    view->SetLook(LookOf(BoardSkin::Solstice));
    view->Update();
    // The Prism look was replaced before any Update, so its environment must not have been made.
    EXPECT_EQ(view->Studio()->RubyEnvironment(), nullptr);
    ASSERT_NE(view->Studio()->CeramicEnvironment(), nullptr);
    EXPECT_EQ(scene.Reflection.Cube, view->Studio()->CeramicEnvironment());

    // A Prism look that a frame showed keeps its studio: switching back paints nothing again.
    view->SetLook(LookOf(BoardSkin::Prism));
    view->Update();
    const auto ruby = view->Studio()->RubyEnvironment();
    ASSERT_NE(ruby, nullptr);
    EXPECT_EQ(scene.Reflection.Cube, ruby);
    view->SetLook(LookOf(BoardSkin::Solstice));
    view->Update();
    view->SetLook(LookOf(BoardSkin::Prism));
    // No Update runs before this check, so the pointer must be the one kept since the earlier
    // Prism frame, through a Solstice frame in between.
    EXPECT_EQ(view->Studio()->RubyEnvironment(), ruby);
}

TEST_F(BoardViewLooks, EqualLookDoesNothingAndAvatarOrBadgeRebuildsNothing) {
    view->SetLook(LookOf(BoardSkin::Celadon));
    // This copy shares ownership of the materials. They stay alive during the test, so a rebuilt
    // set cannot land on the same addresses and pass as the old one.
    const auto before = view->LookMaterials();
    const auto current = view->CurrentLook();
    view->SetLook(LookOf(BoardSkin::Celadon));
    // The second call brings an equal look in a different object, and the view must keep the first
    // object.
    EXPECT_EQ(view->CurrentLook(), current);
    EXPECT_EQ(view->LookMaterials(), before);

    const auto avatar =
        std::make_shared<const CosmeticLook>(current->With(CosmeticSlot::Avatar, "avatar-moon"));
    // The avatar changes nothing on the board, so the look object is exchanged while the materials
    // stay.
    view->SetLook(avatar);
    EXPECT_EQ(view->CurrentLook(), avatar);
    const auto badge = std::make_shared<const CosmeticLook>(avatar->With(CosmeticSlot::Badge, "solar-gold"));
    view->SetLook(badge);
    EXPECT_EQ(view->CurrentLook(), badge);
    EXPECT_EQ(view->LookMaterials(), before);

    // Null selects the default look. It differs from the Celadon look on the board, so this time
    // the materials are rebuilt.
    view->SetLook(nullptr);
    EXPECT_EQ(*view->CurrentLook(), CosmeticLook::Default());
    EXPECT_NE(view->LookMaterials(), before);
}

TEST_F(BoardViewLooks, BoardFamiliesPlaceFrameGroundStageAndLightPlane) {
    // Prism appears twice with Solstice between, so the way back to glass is tested as well as the
    // way out.
    for (const BoardSkin skin :
         {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::Prism, BoardSkin::Obsidian}) {
        view->SetLook(LookOf(skin));
        const bool glass = skin == BoardSkin::Prism;
        MeshRenderer& frame = RendererOf("Monolithic frame");
        // Adds the node's height to the top of its mesh, so frames with different meshes can be
        // held to one common upper edge.
        const float top = frame.GetNode().LocalPosition().y + frame.SharedMesh->LocalBounds().Max().y;
        EXPECT_NEAR(top, 0.34f, 1e-4f);
        EXPECT_EQ(frame.SharedMaterial->GetShader()->Name(),
                  glass ? "Velmo/Optical Glass" : "Velmo/Matte Ceramic");
        // The shader's ground height and the top of the stage mesh below have to agree, at -0.95
        // for glass and -0.5 otherwise.
        EXPECT_NEAR(scene.GetGlobalFloat("_VelmoGroundY"), glass ? -0.95f : -0.5f, 1e-6f);
        MeshRenderer& stage = RendererOf("Stage");
        const float stageTop = stage.GetNode().LocalPosition().y + stage.SharedMesh->LocalBounds().Max().y;
        EXPECT_NEAR(stageTop, glass ? -0.95f : -0.5f, 1e-4f);
        // The foundation and the light plane exclude each other: glass shows the light plane, the
        // other looks show the foundation.
        EXPECT_EQ(Find("Solid ceramic foundation").ActiveSelf(), !glass);
        MeshRenderer& light = RendererOf("Optical light on the stage");
        EXPECT_EQ(light.GetNode().ActiveSelf(), glass);
        if (glass) {
            EXPECT_EQ(light.SharedMaterial->Name, "Optical caustic");
            EXPECT_TRUE(view->ViewCamera()->RequiresOpaqueTexture);
            EXPECT_EQ(MaterialOf("Center spine").GetColor("_BaseColor"), ThemeCatalog::Hex("BB9984"));
        } else {
            EXPECT_EQ(MaterialOf("Solid ceramic foundation").Name, "Board body");
        }
        // Compares addresses, so the view must point at the catalogue's own entry and not at a
        // copy.
        EXPECT_EQ(view->Theme(), &ThemeCatalog::Get(skin));
        EXPECT_EQ(view->ViewCamera()->BackgroundColor, ThemeCatalog::Get(skin).Background);
        EXPECT_EQ(MaterialOf("Integrated bear-off tray 0").Name, "Recessed bear-off channels");
    }
}

class BoardViewWithoutCaustic : public BoardViewFixture {
protected:
    // Only the third flag is off, so the glass shader is still there, as the frame check in the
    // test shows.
    BoardViewWithoutCaustic() : BoardViewFixture(BoardTestShaders(true, true, false)) {}
};

TEST_F(BoardViewWithoutCaustic, PrismClearsTheLightPlaneAndDoesNotDrawIt) {
    view->SetLook(LookOf(BoardSkin::Prism));
    MeshRenderer& light = RendererOf("Optical light on the stage");
    // The light plane's material must be cleared, not left from an earlier look, and a renderer
    // without one must report itself invisible.
    EXPECT_EQ(light.SharedMaterial, nullptr);
    EXPECT_FALSE(light.IsVisible());
    EXPECT_EQ(RendererOf("Monolithic frame").SharedMaterial->GetShader()->Name(), "Velmo/Optical Glass");
}

class BoardViewWithoutCustomShaders : public BoardViewFixture {
protected:
    BoardViewWithoutCustomShaders() : BoardViewFixture(BoardTestShaders(false, false, false)) {}
};

TEST_F(BoardViewWithoutCustomShaders, EveryLookFallsBackToTheStandardShaders) {
    for (const BoardSkin skin : {BoardSkin::Prism, BoardSkin::HighContrast}) {
        view->SetLook(LookOf(skin));
        for (const auto& m : view->LookMaterials()) {
            const std::string& shader = m->GetShader()->Name();
            // Which of the two standard shaders a material gets does not matter here, only that
            // none of them asks for a missing one.
            EXPECT_TRUE(shader == ShaderLibrary::StandardLit || shader == ShaderLibrary::StandardUnlit)
                << m->Name;
        }
    }
}

// Thirteen and two keep the light side at fifteen checkers. The first die is marked used and the
// second fresh, and -1 as selection means none.
BoardSnapshotPtr Selecting(int selected, std::vector<int> sources) {
    auto s = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    s->Points[0] = 13;
    s->Points[3] = 2;
    s->InputEnabled = true;
    s->CurrentPlayerIndex = 0;
    s->SelectedPoint = selected;
    s->Sources = std::move(sources);
    s->FirstDie = 3;
    s->SecondDie = 5;
    s->DieStates = {BoardDieState::Used, BoardDieState::Fresh};
    return s;
}

TEST_F(BoardViewLooks, KeylinesOnlyInHighContrastUnderEveryActiveRing) {
    // High contrast comes first and last, so the keylines must disappear with Solstice and return
    // afterwards.
    for (const BoardSkin skin : {BoardSkin::HighContrast, BoardSkin::Solstice, BoardSkin::HighContrast}) {
        view->SetLook(LookOf(skin));
        view->SetSnapshot(Selecting(3, {0, 3}));
        for (int p = 0; p < 24; ++p) {
            MeshRenderer& ring = RendererOf("Point ring " + std::to_string(p));
            MeshRenderer& dot = RendererOf("Point ring keyline " + std::to_string(p));
            // Both sources carry a ring, and point 3 is also the selected one, which gives it a
            // different mesh.
            const bool ringOn = p == 0 || p == 3;
            EXPECT_EQ(ring.GetNode().ActiveSelf(), ringOn) << p;
            const bool keyline = ringOn && skin == BoardSkin::HighContrast;
            EXPECT_EQ(dot.GetNode().ActiveSelf(), keyline) << p;
            if (!keyline) continue;
            // The small offset puts the keyline under the ring, so the two flat markers do not
            // share a plane.
            EXPECT_NEAR(dot.GetNode().LocalPosition().y, ring.GetNode().LocalPosition().y - 0.002f, 1e-6f);
            EXPECT_EQ(dot.SharedMesh->Name,
                      p == 3 ? "Selected contrast ring keyline" : "Contrast ring keyline");
            EXPECT_EQ(ring.SharedMesh->Name, p == 3 ? "Selected checker ring" : "Input ring");
            EXPECT_EQ(dot.SharedMaterial->Name, "Contrast marker keyline");
        }
    }
}

TEST_F(BoardViewLooks, PlayedAndFreshDiceMaterials) {
    view->SetLook(LookOf(BoardSkin::Solstice));
    view->SetSnapshot(Selecting(-1, {}));
    const auto& dice = view->DieVisuals();
    // Die 0 was marked used and die 1 fresh, so one snapshot shows both treatments side by side.
    EXPECT_EQ(dice[0]->Body().SharedMaterial->Name, "Played die");
    EXPECT_FALSE(dice[0]->Body().CastShadows);
    EXPECT_EQ(dice[0]->Pips()[0]->SharedMaterial->Name, "Played die pips");
    EXPECT_EQ(dice[1]->Body().SharedMaterial->Name, "Dice body");
    EXPECT_TRUE(dice[1]->Body().CastShadows);

    auto idle = std::make_shared<BoardSnapshot>(*Selecting(-1, {}));
    // With no current player the dice all take the played look, even the one still marked fresh.
    idle->CurrentPlayerIndex = -1;
    view->SetSnapshot(idle);
    for (const auto& die : dice) EXPECT_EQ(die->Body().SharedMaterial->Name, "Played die");
    // A played die sits a third of the way from the court colour to its own.
    const Color f = ThemeCatalog::Solstice().Field;
    const Color b = CosmeticLook::Default().ResolveForRendering().Dice().Body.Base;
    const Color played = dice[0]->Body().SharedMaterial->GetColor("_BaseColor");
    // With a court channel of 0.2 and a die channel of 0.8 the played value is 0.2 + 0.6 * 0.34 =
    // 0.404. The loop covers the three colour channels and leaves out alpha.
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(played[i], f[i] + (b[i] - f[i]) * 0.34f, 1e-5f);
}

TEST_F(BoardViewLooks, BackdropAndStageFollowTheView) {
    // One expected result per look and view. The sun shows outside a game for Solstice and Prism,
    // while high contrast goes without it even there.
    struct Row {
        BoardSkin skin;
        bool game;
        bool sun;
        float studioStage;
    };
    const Row rows[] = {{BoardSkin::Solstice, false, true, 1},
                        {BoardSkin::Solstice, true, false, 0.35f},
                        {BoardSkin::HighContrast, false, false, 1},
                        {BoardSkin::Prism, false, true, 1},
                        {BoardSkin::Prism, true, false, 0.35f}};
    for (const auto& row : rows) {
        view->SetLook(LookOf(row.skin));
        // Neighbouring rows often share a skin. The equal look then changes nothing, so the game
        // view alone has to update the stage and the backdrop.
        view->SetGameView(row.game, false, 72, 32);
        EXPECT_EQ(Find("Solar backdrop").ActiveSelf(), row.sun);
        EXPECT_FALSE(Find("Cobalt architectural plane").ActiveSelf());
        EXPECT_TRUE(Find("Stage").ActiveSelf());
        // Looked up again in each row, because a new look replaces the material behind the stage.
        const Material& stage = MaterialOf("Stage");
        EXPECT_FLOAT_EQ(stage.GetFloat("_StudioStage"), row.studioStage);
        EXPECT_FLOAT_EQ(stage.GetFloat("_Grain"), row.game ? 0.025f : 0.06f);
        const auto rendered = view->CurrentLook()->ResolveForRendering();
        // The stage has two colours in the resolved look, and a game uses its own one.
        EXPECT_EQ(stage.GetColor("_BaseColor"),
                  row.game ? rendered.Board().GameplayStage : rendered.Board().Stage);
        // The light plane is active only for glass, so its intensity is checked for Prism alone.
        if (row.skin == BoardSkin::Prism) {
            EXPECT_FLOAT_EQ(MaterialOf("Optical light on the stage").GetFloat("_Intensity"),
                            row.game ? 0.68f : 1.8f);
        }
    }
}

TEST_F(BoardViewLooks, CheckerColoursForTheOverlay) {
    view->SetLook(LookOf(BoardSkin::Obsidian));
    const auto rendered = view->CurrentLook()->ResolveForRendering();
    EXPECT_EQ(view->CheckerColor(0), rendered.Checkers().Light.Base);
    // Index 1 is the dark side, whose overlay colour is the gameplay variant and not the base
    // colour.
    EXPECT_EQ(view->CheckerColor(1), rendered.Checkers().GameplayDark);
    EXPECT_EQ(view->CheckerCountColor(0), rendered.Checkers().CountInk);
    // The number on a dark checker takes the light checkers' colour, so it stands out from its
    // ground.
    EXPECT_EQ(view->CheckerCountColor(1), rendered.Checkers().Light.Base);
}

}  // namespace
}  // namespace velmo
