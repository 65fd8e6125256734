// What the renderer may skip or cheapen without changing the board's picture, rendered at 1280x720
// through SDL's offscreen driver with the game's own shader library: the economy level against the
// full one, the shadow map kept while nothing that casts a shadow moves, the opaque copy only for
// glass, and the Prism frame's glass and caustic passes really running. PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/board_die_visual.h"
#include "board/board_material_spec.h"
#include "board/board_shaders.h"
#include "board/board_view.h"
#include "board/procedural_meshes.h"
#include "board/studio_lighting.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/shader.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"

namespace velmo {
namespace {

using namespace platform::gfx;
using platform::DesktopWindow;

constexpr int Width = 1280;
constexpr int Height = 720;

using Pixels = std::vector<std::uint8_t>;

struct Difference {
    double Mean = 0;        // mean absolute difference per channel, 0..255
    double FarShare = 0;    // share of pixels with a channel more than 24 levels off
};

Difference Compare(const Pixels& a, const Pixels& b) {
    Difference d;
    std::size_t far = 0, sum = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a[i + c]) - int(b[i + c]));
            sum += static_cast<std::size_t>(delta);
            worst = std::max(worst, delta);
        }
        far += worst > 24;
    }
    const double pixels = static_cast<double>(a.size() / 4);
    d.Mean = static_cast<double>(sum) / (pixels * 3);
    d.FarShare = static_cast<double>(far) / pixels;
    return d;
}

// The share of pixels with a channel more than `levels` off.
double ShareBeyond(const Pixels& a, const Pixels& b, int levels) {
    std::size_t beyond = 0;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(a[i + c]) - int(b[i + c])));
        beyond += worst > levels;
    }
    return static_cast<double>(beyond) / static_cast<double>(a.size() / 4);
}

BoardSnapshotPtr Starting() {
    auto s = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    s->CurrentPlayerIndex = 0;
    return s;
}

class BoardRenderQualityTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = DesktopWindow::Create({.Title = "quality", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = MakeBoardShaderLibrary();
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
        shaders.reset();
    }
    void SetUp() override {
        ASSERT_NE(window, nullptr);
        scene = std::make_unique<Scene>(shaders);
        view = std::make_unique<BoardView>(BoardViewPlatform{.Scene = scene.get()});
        view->Initialize();
        view->ViewCamera()->SetPixelSize(Width, Height);
    }
    void TearDown() override {
        view.reset();
        scene.reset();
    }

    std::unique_ptr<SceneRenderer> MakeRenderer(RenderQuality quality, bool economyShading = true) {
        auto renderer = std::make_unique<SceneRenderer>();
        renderer->SetQuality(quality);
        renderer->SetEconomyShading(economyShading);
        std::string error;
        EXPECT_TRUE(renderer->Initialize(*shaders, error)) << error;
        return renderer;
    }
    // The look of `skin` in the game's framing, white to move.
    void Show(BoardSkin skin) {
        view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
        view->SetPerspective(0, false);
        view->SetGameView(true, false, 72, 32);
        view->SetSnapshot(Starting());
    }
    Pixels Draw(SceneRenderer& renderer, const std::string& name) {
        renderer.Render(*scene, *view->ViewCamera(), Width, Height);
        Pixels pixels = platform::ReadFramebuffer(Width, Height);
        EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", Width, Height, pixels));
        return pixels;
    }
    Pixels Draw(SceneRenderer& renderer) {
        renderer.Render(*scene, *view->ViewCamera(), Width, Height);
        return platform::ReadFramebuffer(Width, Height);
    }
    int Luma(const Pixels& pixels, Vec3 world) const {
        const Vec3 s = view->ViewCamera()->WorldToScreenPoint(world);
        const int x = std::clamp(static_cast<int>(s.x), 0, Width - 1), y = std::clamp(static_cast<int>(s.y), 0, Height - 1);
        const auto* p = &pixels[(static_cast<std::size_t>(Height - 1 - y) * Width + x) * 4];
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    }

    static inline DesktopWindow* window = nullptr;
    static inline std::shared_ptr<ShaderLibrary> shaders;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<BoardView> view;
};

TEST(RenderQualityChoice, SoftwareRasterisersGetEconomyAndTheVariableWins) {
    struct Case {
        const char* renderer;
        const char* variable;
        RenderQuality expected;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", nullptr, RenderQuality::Economy},
        {"softpipe", nullptr, RenderQuality::Economy},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", nullptr, RenderQuality::Full},
        {"", nullptr, RenderQuality::Full},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "full", RenderQuality::Full},
        {"Mali-G78", "economy", RenderQuality::Economy},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", "fastest", RenderQuality::Economy},  // unknown: ignored
        {"Adreno (TM) 640", "", RenderQuality::Full},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SceneRenderer::ChooseQuality(c.renderer, c.variable), c.expected)
            << c.renderer << " / " << (c.variable ? c.variable : "(unset)");
}

TEST_F(BoardRenderQualityTest, EconomyLooksLikeFull) {
    auto full = MakeRenderer(RenderQuality::Full);
    auto economy = MakeRenderer(RenderQuality::Economy);
    EXPECT_EQ(full->ShadowMapSize(), 2048);
    EXPECT_EQ(economy->ShadowMapSize(), 1024);
    for (BoardSkin skin : {BoardSkin::Solstice, BoardSkin::Prism}) {
        const std::string id = CosmeticLook::BoardId(skin);
        SCOPED_TRACE(id);
        Show(skin);
        auto& die = *view->DieVisuals()[0];
        die.Place(5, {2.2f, 0.72f, 0}, 0);  // a die standing on the court throws a shadow there
        const Pixels a = Draw(*full, "quality_full_" + id);
        const Pixels b = Draw(*economy, "quality_economy_" + id);
        ASSERT_TRUE(full->LastStats().ShadowMapRendered);
        ASSERT_TRUE(economy->LastStats().ShadowMapRendered);
        const Difference d = Compare(a, b);
        EXPECT_LT(d.Mean, 0.6) << "economy drifts from the full picture";
        EXPECT_LT(d.FarShare, 0.002) << "economy changes whole regions";
        // Both show the die's shadow on the court at the same strength.
        const Vec3 towards = Vec3(scene->GetGlobalVector("_VelmoKeyDirection"));
        const Vec3 away = glm::normalize(Vec3{-towards.x, 0, -towards.z});
        const Vec3 shade = Vec3{2.2f, 0.245f, 0} + away * 0.8f, open = Vec3{2.2f, 0.245f, 0} - away * 1.3f;
        EXPECT_LT(Luma(a, shade) + 20, Luma(a, open));
        EXPECT_NEAR(Luma(b, shade), Luma(a, shade), 6);
    }
}

// The Economy level's cheaper shading against the same level shaded as at Full, in every look: a pixel
// may move by a few levels where the grain's bump dented a highlight, and nowhere by more than 6 levels
// but on a few hundredths of a percent of the frame (a shifted or lost soft shadow edge alone is
// thousands of pixels); the die's shadow keeps its strength, and the picture stays as near to Full's.
TEST_F(BoardRenderQualityTest, EconomyShadingKeepsThePicture) {
    auto full = MakeRenderer(RenderQuality::Full);
    auto plain = MakeRenderer(RenderQuality::Economy, false);
    auto cheaper = MakeRenderer(RenderQuality::Economy);
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast, BoardSkin::Obsidian,
                           BoardSkin::Celadon}) {
        const std::string id = CosmeticLook::BoardId(skin);
        SCOPED_TRACE(id);
        Show(skin);
        view->DieVisuals()[0]->Place(5, {2.2f, 0.72f, 0}, 0);
        const Pixels reference = Draw(*plain, "economy_shading_before_" + id);
        const Pixels shaded = Draw(*cheaper, "economy_shading_after_" + id);
        const Pixels best = Draw(*full);
        EXPECT_LT(ShareBeyond(reference, shaded, 6), 2e-4) << "the cheaper shading changes what a player sees";
        EXPECT_LT(Compare(reference, shaded).Mean, 0.25) << "the cheaper shading drifts";
        const Difference fromFull = Compare(best, shaded);
        EXPECT_LT(fromFull.Mean, 0.6) << "economy drifts from the full picture";
        EXPECT_LT(fromFull.FarShare, 0.002) << "economy changes whole regions";
        const Vec3 towards = Vec3(scene->GetGlobalVector("_VelmoKeyDirection"));
        const Vec3 away = glm::normalize(Vec3{-towards.x, 0, -towards.z});
        const Vec3 shade = Vec3{2.2f, 0.245f, 0} + away * 0.8f;
        EXPECT_NEAR(Luma(shaded, shade), Luma(reference, shade), 2) << "the die's shadow changed";
    }
}

// A glass material that names its solid by keyword (a checker or the frame) is drawn by a program that
// marches that solid alone; the picture is the one the uniform "_Shape" gives without the keywords.
TEST_F(BoardRenderQualityTest, GlassSolidKeywordsKeepThePicture) {
    auto renderer = MakeRenderer(RenderQuality::Economy);
    Show(BoardSkin::Prism);
    std::vector<Material*> glass;
    scene->ForEachActive([&](const Node& node) {
        for (const auto& component : node.Components())
            if (auto* r = dynamic_cast<const MeshRenderer*>(component.get());
                r && r->SharedMaterial && r->SharedMaterial->GetShader()->Name() == OpticalGlassShader &&
                std::find(glass.begin(), glass.end(), r->SharedMaterial.get()) == glass.end())
                glass.push_back(r->SharedMaterial.get());
    });
    ASSERT_GE(glass.size(), 2u) << "the checkers' and the frame's glass";
    int checkers = 0, frames = 0;
    for (Material* m : glass) {
        const bool checker = m->GetFloat("_Shape") > 0.5f;
        EXPECT_TRUE(m->IsKeywordEnabled(std::string(checker ? CheckerSolidKeyword : FrameSolidKeyword)));
        EXPECT_FALSE(m->IsKeywordEnabled(std::string(checker ? FrameSolidKeyword : CheckerSolidKeyword)));
        (checker ? checkers : frames) += 1;
    }
    EXPECT_GT(checkers, 0);
    EXPECT_GT(frames, 0);
    const Pixels named = Draw(*renderer, "glass_solid_by_keyword");
    for (Material* m : glass) {
        m->DisableKeyword(std::string(CheckerSolidKeyword));
        m->DisableKeyword(std::string(FrameSolidKeyword));
    }
    const Pixels byUniform = Draw(*renderer, "glass_solid_by_uniform");
    EXPECT_EQ(ShareBeyond(named, byUniform, 1), 0.0);
}

// At the Economy level the glass finds its path through a checker or the frame without marching it,
// and counts of that path what the full level's march would: in Prism, with checkers on the board,
// one lifted and tipped so that the rays cross it at other angles, and from the other side, the
// picture stays the marched one. Tolerance: a pixel beyond 6 levels on at most 2e-5 of the frame
// (18 pixels; 2 are, where a sample of the march lies on the frame's wall; a path cut short at the
// frame's walls or counted unlike the march is thousands of pixels, a corner's arc taken for the
// rectangle's corner a hundred, and stepping to the walls from inside, which stops short on rays
// along a wall, sixty), and the mean difference at most a fiftieth of a level beyond what the other
// cheaper terms give.
TEST_F(BoardRenderQualityTest, TheGlassPathWithoutAMarchKeepsThePicture) {
    auto marched = MakeRenderer(RenderQuality::Economy, false);
    auto traced = MakeRenderer(RenderQuality::Economy);
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"starting position", [] {}},
        {"a checker lifted and tipped", [&] {
             Node* checkers = scene->Root().FindDescendant("Checkers");
             ASSERT_TRUE(checkers && !checkers->Children().empty());
             Node& checker = *checkers->Children().front();
             checker.SetLocalPosition(checker.LocalPosition() + Vec3{0.3f, 0.9f, 0.2f});
             checker.SetLocalRotation(glm::angleAxis(glm::radians(50.0f), glm::normalize(Vec3{1, 0, 0.4f})) *
                                      checker.LocalRotation());
         }},
        {"seen from the other side", [&] { view->SetPerspective(1, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(BoardSkin::Prism);
        c.arrange();
        const std::string id = "glass_path_" + std::to_string(&c - cases);
        const Pixels reference = Draw(*marched, id + "_marched");
        const Pixels shown = Draw(*traced, id + "_traced");
        const double beyond = ShareBeyond(reference, shown, 6);
        const double mean = Compare(reference, shown).Mean;
        EXPECT_LT(beyond, 2e-5) << "the glass's path changes what a player sees";
        EXPECT_LT(mean, 0.25) << "the glass's path drifts";
    }
}

// The caustic's light plane is a ring round the frame, without the middle where its band gives no
// light (shifted along the key light as the fragment shifts the band): the picture is the whole
// slab's, at both levels, in the game's light and the showcase's (another light, another intensity),
// from the other side, and frame by frame while a checker flies over the frame's edge (the still
// picture kept and the moved parts redrawn). Tolerance: no channel more than 1 level off, and 1 level
// on at most 1e-4 of the pixels (the ring's triangles interpolate the stage's position apart from
// the slab's in the last bit); a hole that misses the shift or reaches into the band is thousands.
TEST_F(BoardRenderQualityTest, TheCausticRingKeepsTheWholeSlabsPicture) {
    const auto slab = ProceduralMeshes::RoundedSlab(BoardView::CausticWidth, BoardView::CausticDepth,
                                                    BoardView::CausticHeight, BoardView::CausticRadius,
                                                    BoardView::CausticBevel);
    auto plane = [&]() -> MeshRenderer& {
        Node* node = scene->Root().FindDescendant("Optical light on the stage");
        EXPECT_NE(node, nullptr);
        return *node->GetComponent<MeshRenderer>();
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the game's light", [] {}},
        {"seen from the other side", [&] { view->SetPerspective(1, false); }},
        {"the showcase's light", [&] { view->SetGameView(false, false, 72, 32); }},
    };
    for (RenderQuality quality : {RenderQuality::Economy, RenderQuality::Full}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) +
                         (quality == RenderQuality::Economy ? " (economy)" : " (full)"));
            Show(BoardSkin::Prism);
            c.arrange();
            ASSERT_EQ(view->Studio()->Gameplay(), std::string(c.name) != "the showcase's light");
            const auto ring = plane().SharedMesh;
            ASSERT_TRUE(ring && ring->Name == "Optical light ring");
            Node* checkers = scene->Root().FindDescendant("Checkers");
            ASSERT_TRUE(checkers && !checkers->Children().empty());
            Node& flyer = *checkers->Children().front();
            const Vec3 start = flyer.LocalPosition();
            // The still board, then a flight out over the frame's near edge and the stage.
            const Vec3 flight[] = {start, start + Vec3{0.8f, 1.2f, 1.5f}, start + Vec3{1.4f, 1.6f, 4.2f},
                                   start + Vec3{1.9f, 0.9f, 6.4f}};
            std::vector<Pixels> withRing, withSlab;
            for (auto* pictures : {&withRing, &withSlab}) {
                plane().SharedMesh = pictures == &withRing ? ring : slab;
                auto renderer = MakeRenderer(quality);
                for (const Vec3& at : flight) {
                    flyer.SetLocalPosition(at);
                    pictures->push_back(Draw(*renderer));
                }
            }
            plane().SharedMesh = ring;
            flyer.SetLocalPosition(start);
            for (std::size_t f = 0; f < withRing.size(); ++f) {
                SCOPED_TRACE("frame " + std::to_string(f));
                if (f == 0 || f + 1 == withRing.size()) {
                    const std::string id = "caustic_ring_" + std::to_string(&c - cases) + "_" +
                                           (quality == RenderQuality::Economy ? "economy_" : "full_") +
                                           std::to_string(f);
                    EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + id + "_ring.png",
                                                   Width, Height, withRing[f]));
                    EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + id + "_slab.png",
                                                   Width, Height, withSlab[f]));
                }
                EXPECT_EQ(ShareBeyond(withSlab[f], withRing[f], 1), 0.0)
                    << "the ring cuts the caustic's light";
                EXPECT_LE(ShareBeyond(withSlab[f], withRing[f], 0), 1e-4)
                    << "the ring cuts the caustic's light";
            }
        }
    }
}

// At the Economy level the glass looks the key light's shadow up once: a checker's body and shine
// share it, and the frame's shine goes without it. Against the same level with the shadowed shine of
// VelmoLit, in Prism: the game's board, a checker flying over the frame's near edge and a die on the
// frame (their shadows on it), the other side and the showcase's light and camera. Tolerance: no
// pixel more than 2 levels off, and at most 0.1 % of the pixels 1 level off (a checker's body without
// its shadow, or a lost shadow on the frame's lit glass, is thousands of pixels many levels off).
TEST_F(BoardRenderQualityTest, TheGlassShadowLookedUpOnceKeepsThePicture) {
    auto reference = MakeBoardShaderLibrary();
    ShaderSource shadowed = OpticalGlassShaderSource();
    shadowed.Fragment = "#define VELMO_GLASS_SHADOWED_SHINE 1\n" + shadowed.Fragment;
    reference->Add(shadowed);
    auto renderer = [&](const ShaderLibrary& library) {
        auto made = std::make_unique<SceneRenderer>();
        made->SetQuality(RenderQuality::Economy);
        std::string error;
        EXPECT_TRUE(made->Initialize(library, error)) << error;
        return made;
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"the game's board", [] {}},
        {"a checker over the frame's edge", [&] {
             Node* checkers = scene->Root().FindDescendant("Checkers");
             ASSERT_TRUE(checkers && !checkers->Children().empty());
             Node& checker = *checkers->Children().front();
             checker.SetLocalPosition(checker.LocalPosition() + Vec3{0.6f, 1.1f, 4.4f});
         }},
        {"a light checker held over a dark one", [&] {
             // Its shadow falls on the dark checker's face.
             Node* checkers = scene->Root().FindDescendant("Checkers");
             ASSERT_TRUE(checkers);
             Node *dark = nullptr, *light = nullptr;
             for (const auto& child : checkers->Children()) {
                 auto* r = child->GetComponent<MeshRenderer>();
                 if (!r || !r->SharedMaterial) continue;
                 const bool glass = r->SharedMaterial->GetShader()->Name() == OpticalGlassShader;
                 if (glass && !dark) dark = child.get();
                 if (!glass && !light) light = child.get();
             }
             ASSERT_TRUE(dark && light);
             const Vec3 towards = Vec3(scene->GetGlobalVector("_VelmoKeyDirection"));
             light->SetLocalPosition(dark->LocalPosition() + towards * (0.6f / towards.y));
         }},
        {"a die on the frame", [&] { view->DieVisuals()[0]->Place(5, {6.83f, 0.64f, -1.0f}, 20); }},
        {"seen from the other side", [&] { view->SetPerspective(1, false); }},
        {"the showcase", [&] { view->SetGameView(false, false, 72, 32); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(BoardSkin::Prism);
        c.arrange();
        auto before = renderer(*reference);
        auto after = renderer(*shaders);
        const std::string id = "glass_shadow_once_" + std::to_string(&c - cases);
        const Pixels a = Draw(*before, id + "_before");
        const Pixels b = Draw(*after, id + "_after");
        EXPECT_EQ(ShareBeyond(a, b, 2), 0.0) << "the glass's shadow shows where it was left out";
        EXPECT_LE(ShareBeyond(a, b, 0), 1e-3) << "the glass's shadow shows where it was left out";
    }
}

// The caustic leaves a pixel as it is where its band, at the brightest ripple, adds under half a
// level to the stage's colour: against the caustic drawn at every pixel of its plane, in Prism at both
// levels, the still board, a checker flying out over the frame's edge frame by frame (the still picture
// kept), the other side, the showcase's light and a camera that clips the scene's light. Tolerance:
// no channel more than 1 level off, and 1 level on at most 1 % of the pixels (where the band fades
// out on the stage, an addition under half a level still rounds up; a band cut where it still shows
// is a ring of pixels off by several levels).
TEST_F(BoardRenderQualityTest, TheCausticLeavesUnlitPixelsWithoutChangingThePicture) {
    auto reference = MakeBoardShaderLibrary();
    ShaderSource everyPixel = ProjectedCausticShaderSource();
    everyPixel.Fragment = "#define VELMO_CAUSTIC_EVERY_PIXEL 1\n" + everyPixel.Fragment;
    reference->Add(everyPixel);
    auto renderer = [&](const ShaderLibrary& library, RenderQuality quality) {
        auto made = std::make_unique<SceneRenderer>();
        made->SetQuality(quality);
        std::string error;
        EXPECT_TRUE(made->Initialize(library, error)) << error;
        return made;
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool flight;
    };
    const Case cases[] = {
        {"the still board", [] {}, false},
        {"a checker flying over the frame's edge", [] {}, true},
        {"seen from the other side", [&] { view->SetPerspective(1, false); }, false},
        {"the showcase's light", [&] { view->SetGameView(false, false, 72, 32); }, false},
        {"a camera that clips", [&] { view->ViewCamera()->AllowHdr = false; }, false},
    };
    for (RenderQuality quality : {RenderQuality::Economy, RenderQuality::Full}) {
        for (const auto& c : cases) {
            const std::string level = quality == RenderQuality::Economy ? "economy" : "full";
            SCOPED_TRACE(std::string(c.name) + " (" + level + ")");
            Show(BoardSkin::Prism);
            view->ViewCamera()->AllowHdr = true;
            c.arrange();
            Node* checkers = scene->Root().FindDescendant("Checkers");
            ASSERT_TRUE(checkers && !checkers->Children().empty());
            Node& flyer = *checkers->Children().front();
            const Vec3 start = flyer.LocalPosition();
            std::vector<Vec3> flight{start};
            if (c.flight)
                flight.insert(flight.end(), {start + Vec3{0.8f, 1.2f, 1.5f}, start + Vec3{1.4f, 1.6f, 4.2f},
                                             start + Vec3{1.9f, 0.9f, 6.4f}});
            std::vector<Pixels> before, after;
            for (auto* pictures : {&before, &after}) {
                auto made = renderer(pictures == &before ? *reference : *shaders, quality);
                for (const Vec3& at : flight) {
                    flyer.SetLocalPosition(at);
                    pictures->push_back(Draw(*made));
                }
            }
            flyer.SetLocalPosition(start);
            for (std::size_t f = 0; f < before.size(); ++f) {
                SCOPED_TRACE("frame " + std::to_string(f));
                const std::string id =
                    "caustic_unlit_" + std::to_string(&c - cases) + "_" + level + "_" + std::to_string(f);
                EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + id + "_every.png",
                                               Width, Height, before[f]));
                EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + id + "_lit.png", Width,
                                               Height, after[f]));
                EXPECT_EQ(ShareBeyond(before[f], after[f], 1), 0.0)
                    << "the caustic's light is cut where it shows";
                EXPECT_LE(ShareBeyond(before[f], after[f], 0), 1e-2)
                    << "the caustic's light is cut where it shows";
            }
        }
    }
    view->ViewCamera()->AllowHdr = true;
}

// At the Economy level the glass goes front to back, each pixel kept to the first object drawn
// there, so that a checker under a nearer one in its row is not shaded there: against the glass drawn
// back to front, in Prism, the still board, a checker flying over its row and out over the frame's
// edge frame by frame (the still picture kept and the moved parts drawn again), the other side, the
// showcase and a camera that clips. The same to the bit: a checker shown under its neighbour, or the
// frame's own triangles in another order, is thousands of pixels many levels off.
TEST_F(BoardRenderQualityTest, TheGlassDrawnNearestFirstKeepsThePicture) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool flight;
    };
    const Case cases[] = {
        {"the still board", [] {}, false},
        {"a checker flying over its row", [] {}, true},
        {"seen from the other side", [&] { view->SetPerspective(1, false); }, false},
        {"the showcase", [&] { view->SetGameView(false, false, 72, 32); }, false},
        {"a camera that clips", [&] { view->ViewCamera()->AllowHdr = false; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Show(BoardSkin::Prism);
        view->ViewCamera()->AllowHdr = true;
        c.arrange();
        Node* checkers = scene->Root().FindDescendant("Checkers");
        ASSERT_TRUE(checkers && !checkers->Children().empty());
        Node& flyer = *checkers->Children().back();
        const Vec3 start = flyer.LocalPosition();
        std::vector<Vec3> flight{start};
        if (c.flight)
            flight.insert(flight.end(), {start + Vec3{0.3f, 0.5f, 0.6f}, start + Vec3{0.8f, 0.9f, 2.4f},
                                         start + Vec3{1.4f, 1.2f, 4.8f}, start + Vec3{1.9f, 0.9f, 6.4f}});
        std::vector<Pixels> before, after;
        for (auto* pictures : {&before, &after}) {
            auto made = MakeRenderer(RenderQuality::Economy);
            made->SetNearestBlendedFirst(pictures == &after);
            for (const Vec3& at : flight) {
                flyer.SetLocalPosition(at);
                pictures->push_back(Draw(*made));
                ASSERT_TRUE(made->LastStats().ToneMappedInPass);
            }
        }
        flyer.SetLocalPosition(start);
        for (std::size_t f = 0; f < before.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const std::string id =
                "glass_nearest_first_" + std::to_string(&c - cases) + "_" + std::to_string(f);
            EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + id + "_back_to_front.png",
                                           Width, Height, before[f]));
            EXPECT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + id + "_nearest_first.png",
                                           Width, Height, after[f]));
            EXPECT_EQ(ShareBeyond(before[f], after[f], 0), 0.0) << "the glass shows another surface";
        }
    }
    view->ViewCamera()->AllowHdr = true;
}

TEST_F(BoardRenderQualityTest, AStillBoardReusesItsShadowMapWithoutChangingThePicture) {
    auto renderer = MakeRenderer(RenderQuality::Economy);
    Show(BoardSkin::Solstice);
    auto& die = *view->DieVisuals()[0];
    die.Place(5, {2.2f, 0.72f, 0}, 0);
    const Pixels first = Draw(*renderer, "quality_shadow_first");
    EXPECT_TRUE(renderer->LastStats().ShadowMapRendered);
    EXPECT_GT(renderer->LastStats().ShadowCasters, 30);
    const Pixels still = Draw(*renderer);
    EXPECT_FALSE(renderer->LastStats().ShadowMapRendered) << "a still board drew its shadow map again";
    EXPECT_EQ(renderer->LastStats().ShadowCasters, 0);
    EXPECT_EQ(still, first);

    // Each change that moves a shadow draws the map again, and the frame matches a renderer that
    // never had a map to reuse.
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"a die moves", [&] { die.Place(3, {1.4f, 0.72f, 0.8f}, 30); }},
        {"the light turns (gameplay variant)", [&] { view->Studio()->SetGameplayMode(!view->Studio()->Gameplay()); }},
        {"the look changes", [&] { Show(BoardSkin::Obsidian); }},
        {"a checker is lifted", [&] {
             Node* checkers = scene->Root().FindDescendant("Checkers");
             ASSERT_TRUE(checkers && !checkers->Children().empty());
             Node& checker = *checkers->Children().front();
             checker.SetLocalPosition(checker.LocalPosition() + Vec3{0, 0.6f, 0});
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const Pixels moved = Draw(*renderer);
        EXPECT_TRUE(renderer->LastStats().ShadowMapRendered);
        auto fresh = MakeRenderer(RenderQuality::Economy);
        // (Two renderers may order coplanar draws apart, a handful of pixels; a stale shadow is
        // thousands.)
        const Difference d = Compare(moved, Draw(*fresh));
        EXPECT_LT(d.FarShare, 1e-4) << "the reused map left a stale shadow";
        EXPECT_LT(d.Mean, 0.01) << "the reused map left a stale shadow";
        Draw(*renderer);
        EXPECT_FALSE(renderer->LastStats().ShadowMapRendered);
    }
}

TEST_F(BoardRenderQualityTest, PrismFrameRunsItsGlassAndCausticPasses) {
    // On the software rasteriser the Prism frame is drawn by the glass shader over the opaque copy, and
    // the stage glow by the caustic shader: neither falls back to the standard lit shader.
    auto renderer = MakeRenderer(SceneRenderer::ChooseQuality("llvmpipe", std::getenv("VELMO_RENDER_QUALITY")));
    Show(BoardSkin::Prism);
    view->ViewCamera()->OrthographicSize *= 1.4f;  // room around the board for the glow
    const Pixels before = Draw(*renderer, "quality_prism_passes");
    const RenderStats stats = renderer->LastStats();
    EXPECT_TRUE(stats.OpaqueCopied);
    const auto draws = [&](std::string_view shader) {
        auto it = stats.DrawsByShader.find(std::string(shader));
        return it == stats.DrawsByShader.end() ? 0 : it->second;
    };
    EXPECT_GT(draws(OpticalGlassShader), 0) << "the glass frame fell back";
    EXPECT_GT(draws(ProjectedCausticShader), 0) << "the caustic fell back";

    // Refraction: a green stage shows through the frame's rim.
    Material& stage = *scene->Root().FindDescendant("Stage")->GetComponent<MeshRenderer>()->SharedMaterial;
    const Color kept = stage.GetColor("_BaseColor");
    stage.SetColor("_BaseColor", {0.05f, 0.9f, 0.1f, 1});
    const Pixels green = Draw(*renderer, "quality_prism_passes_green_stage");
    stage.SetColor("_BaseColor", kept);
    const Vec3 rim{3.0f, 0.34f, -4.75f};
    const Vec3 s = view->ViewCamera()->WorldToScreenPoint(rim);
    const std::size_t at = (static_cast<std::size_t>(Height - 1 - static_cast<int>(s.y)) * Width + static_cast<int>(s.x)) * 4;
    EXPECT_GT(int(green[at + 1]) - int(before[at + 1]), 12) << "the stage does not show through the glass";

    // Caustic: the glow beside the frame goes when the light plane does.
    Node& plane = *scene->Root().FindDescendant("Optical light on the stage");
    const Vec3 beside{7.35f + 0.45f, -0.95f, 0.0f};
    const int glowing = Luma(before, beside);
    plane.SetActive(false);
    const Pixels plain = Draw(*renderer, "quality_prism_passes_without_caustic");
    plane.SetActive(true);
    EXPECT_GT(glowing, Luma(plain, beside) + 4) << "no visible caustic";

    // Solstice has no glass: no opaque copy.
    Show(BoardSkin::Solstice);
    Draw(*renderer);
    EXPECT_FALSE(renderer->LastStats().OpaqueCopied);
    EXPECT_EQ(renderer->LastStats().DrawsByShader.count(std::string(OpticalGlassShader)), 0u);
}

// At the Economy level the stage's slow light (the studio's reflection, the specular lobe and the
// sweep's glow) is drawn once into a small texture over its top and read there, while its shadow and
// grain stay per pixel. In every look the picture stays within one level of the stage lit pixel by
// pixel, and the texture follows what it shows: drawn again when the look or the camera's place
// changes, and only then (a frame drawn again unchanged, or the other side's view from the same place,
// draws no light). The variant reading the texture shades its pixels as facing straight up: the
// stage's material is on its flat top alone, its rim is drawn apart.
TEST_F(BoardRenderQualityTest, TheStagesBakedLightKeepsThePictureAndFollowsLookAndCamera) {
    auto baked = MakeRenderer(RenderQuality::Economy);
    auto perPixel = MakeRenderer(RenderQuality::Economy);
    // As the game has it: each program compiled by the first frame that draws with it, the in-pass
    // ones after the first frame.
    auto asTheGame = std::make_unique<SceneRenderer>();
    asTheGame->SetQuality(RenderQuality::Economy);
    asTheGame->SetDeferInPassPrograms(true);
    asTheGame->SetCompileOnFirstUse(true);
    std::string error;
    ASSERT_TRUE(asTheGame->Initialize(*shaders, error)) << error;
    struct Step {
        BoardSkin skin;
        int player;
    };
    std::optional<BoardSkin> lastSkin;
    Vec3 lastPlace{0}, lastAxis{0};
    for (const Step step : {Step{BoardSkin::Solstice, 0}, Step{BoardSkin::Prism, 0}, Step{BoardSkin::Obsidian, 0},
                            Step{BoardSkin::Obsidian, 1}, Step{BoardSkin::HighContrast, 1},
                            Step{BoardSkin::Celadon, 0}}) {
        const std::string id = CosmeticLook::BoardId(step.skin) + "_" + std::to_string(step.player);
        SCOPED_TRACE(id);
        Show(step.skin);
        view->SetPerspective(step.player, false);
        std::vector<Material*> stage;
        scene->ForEachActive([&](const Node& node) {
            for (const auto& component : node.Components())
                if (auto* r = dynamic_cast<const MeshRenderer*>(component.get());
                    r && r->SharedMaterial && r->SharedMaterial->IsKeywordEnabled(std::string(StageTopKeyword))) {
                    stage.push_back(r->SharedMaterial.get());
                    ASSERT_TRUE(r->SharedMesh);
                    for (const Vec3& n : r->SharedMesh->Normals())
                        ASSERT_GE(n.y, 0.9999985f) << "the stage's light is read on what does not face up";
                }
        });
        ASSERT_EQ(stage.size(), 1u) << "the stage alone is drawn with its light baked";
        Node* rim = scene->Root().FindDescendant("Stage rim");
        ASSERT_TRUE(rim && rim->ActiveInHierarchy()) << "the stage's rim is not drawn";
        const Camera& camera = *view->ViewCamera();
        const int expected = lastSkin != step.skin || camera.GetNode().Position() != lastPlace ||
                             camera.GetNode().Forward() != lastAxis;
        lastSkin = step.skin;
        lastPlace = camera.GetNode().Position();
        lastAxis = camera.GetNode().Forward();
        const Pixels shown = Draw(*baked, "stage_light_baked_" + id);
        EXPECT_EQ(baked->LastStats().TopLightsDrawn, expected)
            << "the stage's light does not follow this view";
        EXPECT_EQ(Draw(*baked), shown);
        EXPECT_EQ(baked->LastStats().TopLightsDrawn, 0) << "an unchanged frame drew the stage's light again";
        const Pixels inGame = Draw(*asTheGame);
        EXPECT_EQ(asTheGame->LastStats().TopLightsDrawn, expected);
        EXPECT_TRUE(asTheGame->ShaderFailure().empty()) << asTheGame->ShaderFailure();
        EXPECT_LT(ShareBeyond(shown, inGame, 1), 5e-5) << "the game's renderer draws the stage otherwise";
        asTheGame->CompileDeferredPrograms();

        stage[0]->DisableKeyword(std::string(StageTopKeyword));
        const Pixels reference = Draw(*perPixel, "stage_light_per_pixel_" + id);
        EXPECT_EQ(perPixel->LastStats().TopLightsDrawn, 0);
        stage[0]->EnableKeyword(std::string(StageTopKeyword));
        // Besides the few edge pixels that differ between any two runs, no channel is more than a
        // level off.
        EXPECT_LT(ShareBeyond(reference, shown, 1), 5e-5) << "the baked light changes the stage";
        EXPECT_LT(Compare(reference, shown).Mean, 0.05) << "the baked light drifts";
    }
}

// The Economy level reads its tone curve from a texture drawn for the frame's settings: in every look
// (Prism's glass frames through the pass of their own, the rest in the materials' pass) and for other
// settings of the curve, one after another on the same renderer, no channel is more than a level off
// the curve computed per pixel, and the mean difference stays under a fiftieth of a level (measured
// 0.001-0.007). A curve left from the last settings, or read at the wrong place (channels swapped, a
// texel over), moves whole regions by several levels; too few texels, or texels read at a low
// precision, move the mean past the bound.
TEST_F(BoardRenderQualityTest, TheToneCurveTextureKeepsThePictureAndFollowsTheSettings) {
    auto computed = std::make_unique<SceneRenderer>();
    computed->SetQuality(RenderQuality::Economy);
    computed->SetToneCurveTexture(false);
    std::string error;
    ASSERT_TRUE(computed->Initialize(*shaders, error)) << error;
    auto read = MakeRenderer(RenderQuality::Economy);
    struct Settings {
        const char* name;
        ToneMapping mode;
        float exposure, contrast;
        bool hdr;
    };
    const Settings game{"game", ToneMapping::Neutral, 0, 4, true};
    const std::vector<Settings> others{
        {"brighter", ToneMapping::Neutral, 1.3f, 25, true},
        {"linear", ToneMapping::None, 0, 0, true},
        {"darker_flat", ToneMapping::None, -0.8f, -30, true},
        {"clipped", ToneMapping::Neutral, 0.6f, 4, false},
    };
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                           BoardSkin::Obsidian, BoardSkin::Celadon}) {
        Show(skin);
        std::vector<Settings> steps{game};
        if (skin == BoardSkin::Prism || skin == BoardSkin::Solstice)
            steps.insert(steps.end(), others.begin(), others.end());
        for (const Settings& step : steps) {
            const std::string id = CosmeticLook::BoardId(skin) + "_" + step.name;
            SCOPED_TRACE(id);
            scene->PostProcess.Mode = step.mode;
            scene->PostProcess.PostExposure = step.exposure;
            scene->PostProcess.Contrast = step.contrast;
            view->ViewCamera()->AllowHdr = step.hdr;
            // Prism through the pass of its own as well: its glass tone maps in the materials' pass
            // over the opaque picture read back through the curve's inverse, where the two curves'
            // level apart in that picture may come back as two in a few pixels of the glass. Both
            // renderers read that inverse, so the glass is held to the picture of the pass of its
            // own as well, computed: a level beyond one on at most 0.1 % of the frame (measured
            // 0.01 %) and a mean under 0.1 (measured 0.074); an inverse read a level over gives
            // 4.6 % and 0.25.
            Pixels separateComputed;
            for (const bool separate :
                 skin == BoardSkin::Prism ? std::vector{true, false} : std::vector{false}) {
                SCOPED_TRACE(separate ? "separate pass" : "in pass");
                computed->SetToneMapInPass(!separate);
                read->SetToneMapInPass(!separate);
                const std::string name = id + (separate ? "_separate" : "");
                const Pixels reference = Draw(*computed, "tone_curve_computed_" + name);
                const Pixels shown = Draw(*read, "tone_curve_read_" + name);
                EXPECT_EQ(read->LastStats().ToneMappedInPass, !separate);
                if (separate) separateComputed = reference;
                if (skin == BoardSkin::Prism && !separate) {
                    EXPECT_LE(ShareBeyond(separateComputed, shown, 1), 1e-3)
                        << "the glass reads the opaque picture back wrong";
                    EXPECT_LT(Compare(separateComputed, shown).Mean, 0.1)
                        << "the glass reads the opaque picture back wrong";
                }
                if (skin == BoardSkin::Prism && !separate) {
                    EXPECT_LE(ShareBeyond(reference, shown, 1), 1e-4)
                        << "the curve's texture is more than a level off";
                    EXPECT_EQ(ShareBeyond(reference, shown, 2), 0.0)
                        << "the curve's texture is more than two levels off";
                } else {
                    EXPECT_EQ(ShareBeyond(reference, shown, 1), 0.0)
                        << "the curve's texture is more than a level off";
                }
                EXPECT_LT(Compare(reference, shown).Mean, 0.02) << "the curve's texture drifts";
            }
            computed->SetToneMapInPass(true);
            read->SetToneMapInPass(true);
        }
        scene->PostProcess.Mode = game.mode;
        scene->PostProcess.PostExposure = game.exposure;
        scene->PostProcess.Contrast = game.contrast;
        view->ViewCamera()->AllowHdr = true;
    }
}

// Where no caster's shadow can reach the stage it is drawn without shadow lookups: in every look, with
// a die on the stage beside the board (its shadow there too), from the other player's side and in the
// home framing, each frame drawn whole (after one at another size), the picture is the one the stage
// lit per pixel everywhere gives. A rectangle that leaves out a caster, or is not swept along the
// light, loses a shadow on the stage. With the game's compile settings the program without lookups
// waits for the idle compile after the frame that first wants it, and the frames keep the picture.
TEST_F(BoardRenderQualityTest, TheStageWithoutShadowLookupsKeepsThePicture) {
    auto lookups = std::make_unique<SceneRenderer>();
    lookups->SetQuality(RenderQuality::Economy);
    lookups->SetUnshadowedTops(false);
    std::string error;
    ASSERT_TRUE(lookups->Initialize(*shaders, error)) << error;
    auto twin = MakeRenderer(RenderQuality::Economy);
    const auto drawWhole = [this](SceneRenderer& renderer) {
        renderer.Render(*scene, *view->ViewCamera(), Width / 2, Height / 2);
        return Draw(renderer);
    };
    struct Step {
        const char* name;
        int player;
        bool dieOnStage;
        bool home;
    };
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                           BoardSkin::Obsidian, BoardSkin::Celadon}) {
        for (const Step step : {Step{"game", 0, false, false}, Step{"die_on_stage", 0, true, false},
                                Step{"other_side", 1, true, false}, Step{"home", 0, false, true}}) {
            const std::string id = CosmeticLook::BoardId(skin) + "_" + step.name;
            SCOPED_TRACE(id);
            Show(skin);
            if (step.home) view->SetGameView(false, false, 72, 32);
            view->SetPerspective(step.player, false);
            if (step.dieOnStage) view->DieVisuals()[0]->Place(5, {9.2f, -0.32f, 1.5f}, 0);
            const Pixels reference = drawWhole(*lookups);
            EXPECT_EQ(lookups->LastStats().UnshadowedDraws, 0);
            const Pixels shown = drawWhole(*twin);
            EXPECT_GT(twin->LastStats().UnshadowedDraws, 0)
                << "the stage was drawn with its lookups everywhere";
            EXPECT_EQ(ShareBeyond(reference, shown, 0), 0.0)
                << "the stage without lookups changes the picture";
            EXPECT_TRUE(platform::WritePng(
                std::string(VELMO_TEST_OUTPUT) + "/stage_unshadowed_" + id + ".png", Width, Height, shown));
        }
    }

    auto asTheGame = std::make_unique<SceneRenderer>();
    asTheGame->SetQuality(RenderQuality::Economy);
    asTheGame->SetDeferInPassPrograms(true);
    asTheGame->SetCompileOnFirstUse(true);
    ASSERT_TRUE(asTheGame->Initialize(*shaders, error)) << error;
    Show(BoardSkin::Solstice);
    view->DieVisuals()[0]->Place(5, {9.2f, -0.32f, 1.5f}, 0);
    const Pixels first = drawWhole(*asTheGame);
    EXPECT_EQ(asTheGame->LastStats().UnshadowedDraws, 0) << "a frame compiled the program without lookups";
    asTheGame->CompileDeferredProgramsInUse();
    // The first frame kept the separate pass only because the in-pass programs waited: it asked for
    // no program without lookups. The next one, tone mapped in pass, asks for its own.
    const int compiled = asTheGame->CompiledPrograms();
    const Pixels second = drawWhole(*asTheGame);
    EXPECT_EQ(asTheGame->LastStats().UnshadowedDraws, 0) << "a frame compiled the program without lookups";
    EXPECT_TRUE(asTheGame->HasDeferredProgramsInUse());
    asTheGame->CompileDeferredProgramsInUse();
    EXPECT_FALSE(asTheGame->HasDeferredProgramsInUse())
        << "the idle compile would be asked for again and again";
    EXPECT_EQ(asTheGame->CompiledPrograms(), compiled + 1) << "programs without lookups no frame draws with";
    const Pixels reference = drawWhole(*lookups);
    const Pixels later = drawWhole(*asTheGame);
    EXPECT_GT(asTheGame->LastStats().UnshadowedDraws, 0);
    EXPECT_TRUE(asTheGame->ShaderFailure().empty()) << asTheGame->ShaderFailure();
    EXPECT_EQ(ShareBeyond(reference, later, 0), 0.0);
    EXPECT_EQ(ShareBeyond(reference, second, 0), 0.0);
    // The first frame was tone mapped in a pass of its own: within a level.
    EXPECT_EQ(ShareBeyond(reference, first, 1), 0.0);
}

// At the Economy level a rough surface reads its reflection from the environment's nearest blurred
// level instead of a blend of two. Against the blend, in every look with a die on the court: the
// opaque looks (rough ceramic over the studio's soft environment) keep every pixel within a level but
// for a few slivers of grazing sides (at most 0.002 % of the frame) and a mean under 0.05; Prism,
// whose rough points reflect its deeper red studio, keeps a mean under 0.25, at most 1.2 % of the
// pixels beyond 2 levels and 0.002 % beyond 6 (its glass and polished body read as before). Full
// blends as always, and so does a polished surface (the scene's every material made smooth), to the
// bit. Taking the lower level instead of the nearest moves the opaque looks by several levels.
TEST_F(BoardRenderQualityTest, TheRoughReflectionFromOneLevelKeepsThePicture) {
    const auto make = [](RenderQuality quality, bool nearest) {
        auto renderer = std::make_unique<SceneRenderer>();
        renderer->SetQuality(quality);
        renderer->SetNearestRoughReflection(nearest);
        std::string error;
        EXPECT_TRUE(renderer->Initialize(*shaders, error)) << error;
        return renderer;
    };
    auto blended = make(RenderQuality::Economy, false);
    auto nearest = make(RenderQuality::Economy, true);
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                           BoardSkin::Obsidian, BoardSkin::Celadon}) {
        const std::string id = CosmeticLook::BoardId(skin);
        SCOPED_TRACE(id);
        Show(skin);
        view->DieVisuals()[0]->Place(5, {2.2f, 0.72f, 0}, 0);
        const Pixels reference = Draw(*blended, "rough_reflection_blended_" + id);
        const Pixels shown = Draw(*nearest, "rough_reflection_nearest_" + id);
        EXPECT_GT(ShareBeyond(reference, shown, 0), 0.0) << "the rough reflection still blends two levels";
        if (skin == BoardSkin::Prism) {
            EXPECT_LT(Compare(reference, shown).Mean, 0.25) << "the reflection drifts";
            EXPECT_LT(ShareBeyond(reference, shown, 2), 0.012) << "the reflection changes what a player sees";
            EXPECT_LT(ShareBeyond(reference, shown, 6), 2e-5) << "the reflection changes what a player sees";
        } else {
            EXPECT_LT(Compare(reference, shown).Mean, 0.05) << "the reflection drifts";
            EXPECT_LT(ShareBeyond(reference, shown, 1), 2e-5) << "the reflection is more than a level off";
        }
    }
    // Polished, every surface reads its reflection as before, to the bit.
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice}) {
        SCOPED_TRACE(CosmeticLook::BoardId(skin) + " polished");
        Show(skin);
        scene->ForEachActive([](const Node& node) {
            for (const auto& component : node.Components())
                if (auto* r = dynamic_cast<const MeshRenderer*>(component.get()); r && r->SharedMaterial) {
                    r->SharedMaterial->SetFloat("_Smoothness", 0.9f);
                    r->SharedMaterial->SetFloat("_Reflectance", 0.0f);
                }
        });
        const Pixels reference =
            Draw(*blended, "rough_reflection_polished_blended_" + CosmeticLook::BoardId(skin));
        const Pixels shown =
            Draw(*nearest, "rough_reflection_polished_nearest_" + CosmeticLook::BoardId(skin));
        EXPECT_EQ(ShareBeyond(reference, shown, 0), 0.0) << "a polished surface reads one level";
    }
    // Full keeps its blend: the setting changes nothing there.
    auto fullBlended = make(RenderQuality::Full, false);
    auto fullNearest = make(RenderQuality::Full, true);
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Solstice}) {
        SCOPED_TRACE(CosmeticLook::BoardId(skin));
        Show(skin);
        EXPECT_EQ(ShareBeyond(Draw(*fullBlended), Draw(*fullNearest), 0), 0.0) << "Full reads one level";
    }
}

// The look picker tells the renderer of every board shader, so that the idle compile readies the
// programs of whichever look the player picks: with the game's compile settings, after the idle
// compile of a Solstice board, the frame that first puts Prism on (its glass and caustic, and the
// tone-mapping pass that blending asks for) compiles nothing and shows the picture of a renderer that
// compiled everything at its start. Without the note that frame compiles them itself, and a name the library
// does not hold asks for nothing.
TEST_F(BoardRenderQualityTest, ALookReadiedOnThePickerOnlyDrawsItsFirstFrame) {
    const auto asTheGame = [this] {
        auto renderer = std::make_unique<SceneRenderer>();
        renderer->SetQuality(RenderQuality::Economy);
        renderer->SetCompileOnFirstUse(true);
        std::string error;
        EXPECT_TRUE(renderer->Initialize(*shaders, error)) << error;
        Show(BoardSkin::Solstice);
        for (int frame = 0; frame < 2; ++frame) {
            Draw(*renderer);
            // As the game: the look's materials that wait on hidden objects are in use too.
            for (const auto& material : view->LookMaterials())
                if (material) renderer->NoteMaterialInUse(*material);
            renderer->CompileDeferredProgramsInUse();
        }
        EXPECT_FALSE(renderer->HasDeferredProgramsInUse());
        EXPECT_FALSE(renderer->ToneMappingCompiled())
            << "an opaque board made the tone-mapping pass's program";
        return renderer;
    };
    auto everything = MakeRenderer(RenderQuality::Economy);

    auto unnoted = asTheGame();
    const int beforeUnnoted = unnoted->CompiledPrograms();
    Show(BoardSkin::Prism);
    Draw(*unnoted);
    EXPECT_GT(unnoted->CompiledPrograms(), beforeUnnoted) << "Prism's programs were ready without the note";

    auto readied = asTheGame();
    const int home = readied->CompiledPrograms();
    readied->NoteShaderInUse("Velmo/No Such Shader");
    EXPECT_FALSE(readied->HasDeferredProgramsInUse()) << "an unknown shader asks for an idle compile";
    for (const std::string_view name : BoardShaderNames()) readied->NoteShaderInUse(name);
    EXPECT_TRUE(readied->HasDeferredProgramsInUse()) << "the picker leaves the idle compile nothing to do";
    readied->CompileDeferredProgramsInUse();
    EXPECT_FALSE(readied->HasDeferredProgramsInUse());
    // The glass blends, so its frames tone map in a pass of their own: that program is ready too.
    EXPECT_TRUE(readied->ToneMappingCompiled());
    const int ahead = readied->CompiledPrograms();
    EXPECT_GT(ahead, home);
    for (BoardSkin skin : {BoardSkin::Prism, BoardSkin::Obsidian}) {
        const std::string id = CosmeticLook::BoardId(skin);
        SCOPED_TRACE(id);
        Show(skin);
        const Pixels shown = Draw(*readied, "look_readied_" + id);
        EXPECT_EQ(readied->CompiledPrograms(), ahead) << "the look's first frame compiled a program";
        // The same objects and materials (coplanar faces meet in the order of their materials).
        const Pixels reference = Draw(*everything, "look_readied_reference_" + id);
        EXPECT_EQ(ShareBeyond(reference, shown, 0), 0.0) << "the readied programs change the picture";
    }
}

}  // namespace
}  // namespace velmo
