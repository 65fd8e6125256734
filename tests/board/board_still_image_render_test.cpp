// The board in motion drawn over the renderer's still image against the same frames drawn whole, in
// every skin: a checker flight, a roll of the dice, a computer's move of four checkers and a long
// flight that leaves its stack far behind (drawn again in two rectangles or more). The two pictures
// must agree exactly (a tolerance of 0 levels of 255 in every channel of every pixel) where everything
// is opaque; Prism's glass, blended again only inside rectangles over the still picture, may differ by
// 1 level in a few pixels (the software rasteriser interpolates a triangle cut by a rectangle a
// rounding apart), never more. Most motion frames must really be drawn over the still image and, with
// glass, blend it again over a part of the screen only. PNGs of a frame in mid-flight (both ways) stay
// in the build tree. Going back to a look whose shadow map and stage light were kept gives the
// pictures of a renderer that draws them again, to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/board_material_spec.h"
#include "board/board_test_snapshots.h"
#include "board/board_view.h"
#include "board/studio_lighting.h"
#include "board_view_fixture.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"
#include "ui/game_preferences.h"

namespace velmo {
namespace {

using namespace platform::gfx;
using testing::Publish;
using testing::PublishedMove;

constexpr int Width = 480;
constexpr int Height = 270;
// Largest difference allowed in any channel of any pixel, in levels of 255, without glass and with it;
// and the share of channel values that may differ at all with glass.
constexpr int Tolerance = 0;
constexpr int GlassTolerance = 1;
constexpr double GlassDifferingShare = 0.01;
// Every this many frames the frame is drawn whole as well and compared.
constexpr int CompareEvery = 3;

enum class Motion { Flight, Roll, ComputerMove, LongFlight };

struct Comparison {
    int Compared = 0;
    int OverStill = 0;
    // Frames drawn over the still image that blended (and tone mapped) less than half the screen again.
    int PartlyBlended = 0;
    // Frames over the still image that shaded (and, with glass, blended) again in two rectangles or
    // more: movers far apart.
    int SeveralReshaded = 0;
    int SeveralReblended = 0;
    // Of the frames compared, those drawn over the still image in two rectangles or more.
    int ComparedSeveral = 0;
    int WorstDifference = 0;
    long long PixelsOver = 0;
    long long Differing = 0;
    long long Channels = 0;
};

class BoardStillImageRender : public ::testing::TestWithParam<BoardSkin> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "still", .Width = Width, .Height = Height, .Hidden = true}, error)
                     .release();
        ASSERT_NE(window, nullptr) << error;
        shaders = BoardTestShaders();
        reused = new SceneRenderer();
        whole = new SceneRenderer();
        separate = new SceneRenderer();
        shadedOverdrawn = new SceneRenderer();
        whole->SetStillImageReuse(false);
        separate->SetToneMapInPass(false);
        shadedOverdrawn->SetStillImageReuse(false);
        shadedOverdrawn->SetDepthPrePass(false);
        for (SceneRenderer* renderer : {reused, whole, separate, shadedOverdrawn}) {
            renderer->SetQuality(RenderQuality::Economy);
            ASSERT_TRUE(renderer->Initialize(*shaders, error)) << error;
        }
    }
    static void TearDownTestSuite() {
        delete reused;
        delete whole;
        delete separate;
        delete shadedOverdrawn;
        reused = whole = separate = shadedOverdrawn = nullptr;
        delete window;
        window = nullptr;
        shaders.reset();
    }
    void SetUp() override {
        ASSERT_NE(reused, nullptr);
        GameLocale::Initialize(UiLanguage::English, {}, false);
        GamePreferences::UseStore(&preferences);
        scene = std::make_unique<Scene>(shaders);
        host = std::make_unique<platform::ComponentHost>(clock);
        view = StartGameBoard(*host, *scene, clock, GetParam(), Width, Height, position);
    }
    void TearDown() override {
        host.reset();
        scene.reset();
        GamePreferences::UseStore(nullptr);
    }

    void Start(Motion motion) {
        PublishedMove move;
        move.Revision = ++revision;
        if (motion == Motion::Roll) {
            move.Kind = BoardPresentationKind::Dice;
            move.RollDice = true;
            move.RollingPlayer = 0;
            move.FirstDie = 6;
            move.SecondDie = 3;
        } else if (motion == Motion::Flight) {
            move.Steps = {{1, 0, 5, 5}};
        } else if (motion == Motion::LongFlight) {
            // Off the head and along the whole row: the checker soon flies far from the stack that
            // closes up behind it.
            move.Steps = {{1, 0, 11, 11}};
        } else {
            // The computer (dark) plays four checkers off its head and across the board.
            move.Steps = {{-1, 12, 16, 4}, {-1, 12, 16, 4}, {-1, 12, 20, 8}, {-1, 16, 22, 6}};
        }
        position = Publish(*position, move);
        view->SetSnapshot(position);
    }

    std::vector<std::uint8_t> Draw(SceneRenderer& renderer) {
        renderer.Render(*scene, *view->ViewCamera(), Width, Height);
        return platform::ReadFramebuffer(Width, Height);
    }

    // How far one picture is from another: the largest difference of a channel, the share of pixels
    // with a channel more than a level off, and the mean difference of a channel, in levels of 255.
    struct Apart {
        int Worst = 0;
        double BeyondOne = 0;
        double Mean = 0;
    };
    static Apart Measure(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        Apart d;
        long long beyond = 0, sum = 0;
        for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
            int pixel = 0;
            for (std::size_t c = 0; c < 3; ++c) {
                const int delta = std::abs(a[i + c] - b[i + c]);
                pixel = std::max(pixel, delta);
                sum += delta;
            }
            d.Worst = std::max(d.Worst, pixel);
            beyond += pixel > 1;
        }
        const double pixels = static_cast<double>(a.size() / 4);
        d.BeyondOne = static_cast<double>(beyond) / pixels;
        d.Mean = static_cast<double>(sum) / (pixels * 3);
        return d;
    }
    // Prism tone mapped in the material pass against the separate pass. The glass reads the opaque
    // picture in 8 bits and undoes the curve on it, so a read is off by up to half a level before the
    // glass changes it, and a filtered read across a sharp edge (the stage's rim under the frame) is
    // the mean of two levels, not of two lights: at most 0.1 % of the pixels more than a level off, none
    // more than 24, and a mean under 0.15 of a level.
    static void ExpectGlassInPassHolds(const Apart& d) {
        EXPECT_LE(d.BeyondOne, 0.001) << "pixels more than a level off";
        EXPECT_LE(d.Worst, 24);
        EXPECT_LT(d.Mean, 0.15) << "the picture drifts";
    }

    // Plays the motion to its end, drawing every frame over the still image and every few frames
    // whole as well.
    Comparison Play(Motion motion, const std::string& name) {
        Comparison result;
        Draw(*reused);  // the still board on screen before the motion
        Start(motion);
        host->Step();
        for (int frame = 0; view->IsAnimating() && frame < 600; ++frame) {
            const auto fast = Draw(*reused);
            const RenderStats& stats = reused->LastStats();
            const bool several =
                stats.StillImageUsed && (stats.ReshadedRects >= 2 || stats.ReblendedRects >= 2);
            if (stats.StillImageUsed && !stats.StillImageBuilt) {
                ++result.OverStill;
                result.PartlyBlended += stats.ReblendedPixels * 2 < Width * Height &&
                                        stats.StillPictureRebuiltPixels * 2 < Width * Height;
                result.SeveralReshaded += stats.ReshadedRects >= 2;
                result.SeveralReblended += stats.ReblendedRects >= 2;
            }
            if (frame % CompareEvery == 0) {
                const auto slow = Draw(*whole);
                ++result.Compared;
                result.ComparedSeveral += several;
                for (std::size_t i = 0; i < fast.size(); ++i) {
                    if (i % 4 == 3) continue;
                    const int d = std::abs(fast[i] - slow[i]);
                    result.WorstDifference = std::max(result.WorstDifference, d);
                    result.PixelsOver += d > Tolerance;
                    result.Differing += d > 0;
                    ++result.Channels;
                }
                if (frame == 9) {
                    const std::string base = std::string(VELMO_TEST_OUTPUT) + "/still_" + name;
                    EXPECT_TRUE(platform::WritePng(base + "_reused.png", Width, Height, fast));
                    EXPECT_TRUE(platform::WritePng(base + "_whole.png", Width, Height, slow));
                }
            }
            host->Step();
        }
        EXPECT_FALSE(view->IsAnimating());
        return result;
    }

    static inline platform::DesktopWindow* window = nullptr;
    static inline std::shared_ptr<ShaderLibrary> shaders;
    static inline SceneRenderer* reused = nullptr;
    static inline SceneRenderer* whole = nullptr;
    static inline SceneRenderer* separate = nullptr;
    static inline SceneRenderer* shadedOverdrawn = nullptr;
    MemoryPreferenceStore preferences;
    platform::FakeClock clock{1.0 / 60.0};
    std::unique_ptr<Scene> scene;
    std::unique_ptr<platform::ComponentHost> host;
    BoardView* view = nullptr;
    BoardSnapshotPtr position;
    std::int64_t revision = 1;
};

TEST_P(BoardStillImageRender, FlightRollAndComputerMoveMatchWholeFrames) {
    const std::string skin = CosmeticLook::BoardId(GetParam());
    for (const auto& [motion, what] :
         {std::pair{Motion::Flight, "flight"}, std::pair{Motion::Roll, "roll"},
          std::pair{Motion::ComputerMove, "computer_move"}, std::pair{Motion::LongFlight, "long_flight"}}) {
        SCOPED_TRACE(what);
        const Comparison c = Play(motion, skin + "_" + what);
        EXPECT_GE(c.Compared, 5);
        const bool glass = GetParam() == BoardSkin::Prism;
        EXPECT_LE(c.WorstDifference, glass ? GlassTolerance : Tolerance)
            << c.PixelsOver << " channel values differ by more than " << Tolerance;
        EXPECT_LE(static_cast<double>(c.Differing), static_cast<double>(c.Channels) * GlassDifferingShare)
            << c.Differing << " of " << c.Channels << " channel values differ";
        // The first frame of each newly moving set draws the image; the others draw over it, and
        // with glass blend a part of the screen again only.
        EXPECT_GE(c.OverStill * 10, c.Compared * CompareEvery * 7)
            << c.OverStill << " of about " << c.Compared * CompareEvery;
        if (glass) {
            EXPECT_GE(c.PartlyBlended * 10, c.OverStill * 7) << c.PartlyBlended << " of " << c.OverStill;
        }
        // A checker that flies far from the stack it left: the two are drawn again apart, and those
        // frames are among the ones compared.
        if (motion == Motion::LongFlight) {
            EXPECT_GE(c.SeveralReshaded * 3, c.OverStill) << c.SeveralReshaded << " of " << c.OverStill;
            EXPECT_GE(c.ComparedSeveral, 3);
        }
    }
}

// The Economy level tone maps a frame in the material pass, Prism's too: its glass reads the opaque
// picture back through the tone curve's inverse and its caustic is composited over it in the scene's
// light. The picture is that of the separate pass within one level of 255 in the opaque looks, on
// the still board and with the dice in the air; Prism's within its stated tolerance (GlassInPass).
TEST_P(BoardStillImageRender, ToneMappingInTheMaterialPassMatchesTheSeparatePass) {
    const std::string skin = CosmeticLook::BoardId(GetParam());
    const bool glass = GetParam() == BoardSkin::Prism;
    Start(Motion::Roll);
    for (const int frames : {0, 12}) {
        SCOPED_TRACE(frames);
        for (int i = 0; i < frames; ++i) host->Step();
        const auto inPass = Draw(*reused);
        const bool mapped = reused->LastStats().ToneMappedInPass;
        const auto apart = Draw(*separate);
        EXPECT_FALSE(separate->LastStats().ToneMappedInPass);
        EXPECT_TRUE(mapped);
        if (glass) {
            ExpectGlassInPassHolds(Measure(inPass, apart));
        } else {
            EXPECT_LE(Measure(inPass, apart).Worst, 1);
        }
        const std::string base =
            std::string(VELMO_TEST_OUTPUT) + "/tone_map_" + skin + "_" + std::to_string(frames);
        EXPECT_TRUE(platform::WritePng(base + "_in_pass.png", Width, Height, inPass));
        EXPECT_TRUE(platform::WritePng(base + "_separate.png", Width, Height, apart));
    }
}

// The same in motion, each frame drawn over the still image by both renderers (a frame in pass draws
// the glass again over its still picture in 8 bits, one of the separate pass in the scene's light):
// a checker flight and a computer's move of four checkers, every frame compared; then the still board
// brighter, seen by a camera that clips the scene at 1 (no high dynamic range) and by one that does
// not. A glass that read the 8-bit picture as light (60 levels off, 6 % of the pixels beyond one), a
// caustic blended over it in 8 bits (20 % beyond one) or a curve's inverse left from the game's
// exposure (a mean of 13 levels off) breaks the tolerance.
TEST_P(BoardStillImageRender, ToneMappingInTheMaterialPassHoldsInMotionAndForAClippingCamera) {
    const std::string skin = CosmeticLook::BoardId(GetParam());
    const bool glass = GetParam() == BoardSkin::Prism;
    auto compare = [&](const std::string& name) {
        const auto inPass = Draw(*reused);
        EXPECT_TRUE(reused->LastStats().ToneMappedInPass);
        const auto apart = Draw(*separate);
        const Apart d = Measure(inPass, apart);
        if (glass) {
            ExpectGlassInPassHolds(d);
        } else {
            EXPECT_LE(d.Worst, 1);
        }
        if (!name.empty()) {
            const std::string base = std::string(VELMO_TEST_OUTPUT) + "/tone_map_" + skin + "_" + name;
            EXPECT_TRUE(platform::WritePng(base + "_in_pass.png", Width, Height, inPass));
            EXPECT_TRUE(platform::WritePng(base + "_separate.png", Width, Height, apart));
        }
        return reused->LastStats();
    };
    for (const auto& [motion, what] :
         {std::pair{Motion::Flight, "flight"}, std::pair{Motion::ComputerMove, "computer_move"}}) {
        SCOPED_TRACE(what);
        compare("");
        Start(motion);
        host->Step();
        int frames = 0, overStill = 0;
        for (; view->IsAnimating() && frames < 600; ++frames) {
            SCOPED_TRACE(frames);
            const RenderStats stats = compare(frames == 9 ? what : "");
            overStill += stats.StillImageUsed && !stats.StillImageBuilt;
            host->Step();
        }
        EXPECT_GE(frames, 10);
        EXPECT_GE(overStill * 2, frames) << "most frames are drawn over the still image";
    }
    // Brighter than the game's setting, so that much of the picture lies near where the camera clips.
    scene->PostProcess.PostExposure = 1.5f;
    for (const bool hdr : {false, true}) {
        SCOPED_TRACE(hdr);
        view->ViewCamera()->AllowHdr = hdr;
        compare(hdr ? "brighter" : "clipping_camera");
    }
}

// The Economy level draws the opaque objects' depth first so that each pixel is shaded once; the
// picture is the one without that pre-pass to the bit (a tolerance of 0), on the still board, with
// the dice in the air and with a checker in flight.
TEST_P(BoardStillImageRender, TheDepthPrePassLeavesThePictureAsItIs) {
    const std::string skin = CosmeticLook::BoardId(GetParam());
    for (const auto& [motion, frames] :
         {std::pair{Motion::Roll, 0}, std::pair{Motion::Roll, 12}, std::pair{Motion::Flight, 9}}) {
        SCOPED_TRACE(frames);
        if (frames > 0) {
            Start(motion);
            for (int i = 0; i < frames; ++i) host->Step();
        }
        const auto once = Draw(*whole);
        EXPECT_TRUE(whole->LastStats().DepthPrePass);
        // The checkers (thousands of triangles each over a few thousand pixels) keep to the depth test;
        // Prism's are glass, drawn after the opaque objects anyway.
        if (GetParam() != BoardSkin::Prism) {
            EXPECT_GE(whole->LastStats().PrePassSkipped, 30);
        }
        EXPECT_LT(whole->LastStats().PrePassSkipped, whole->LastStats().DrawCalls);
        const auto overdrawn = Draw(*shadedOverdrawn);
        EXPECT_FALSE(shadedOverdrawn->LastStats().DepthPrePass);
        EXPECT_EQ(whole->LastStats().ToneMappedInPass, shadedOverdrawn->LastStats().ToneMappedInPass);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < once.size(); ++i) differing += i % 4 != 3 && once[i] != overdrawn[i];
        EXPECT_EQ(differing, 0u);
        const std::string base =
            std::string(VELMO_TEST_OUTPUT) + "/pre_pass_" + skin + "_" + std::to_string(frames);
        EXPECT_TRUE(platform::WritePng(base + "_on.png", Width, Height, once));
        EXPECT_TRUE(platform::WritePng(base + "_off.png", Width, Height, overdrawn));
        for (int i = 0; i < 120 && view->IsAnimating(); ++i) host->Step();
    }
}

// Going back and forth between two looks of two families (Prism's frame and ground lie elsewhere),
// the renderer that keeps the look before draws neither the shadow map nor the stage's light again
// on going back, and its pictures (the still board and every frame of a flight after it) are those of
// a renderer that draws them each time, to the bit. What the kept map and light were drawn from is
// then changed before going back (the light turns, a checker is lifted, the stage's material changes):
// each is drawn again and the pictures still agree, so a kept map or light that no longer holds shows.
TEST_P(BoardStillImageRender, GoingBackToALookKeepsItsShadowMapAndTopLight) {
    const BoardSkin look = GetParam();
    const BoardSkin other = look == BoardSkin::Prism ? BoardSkin::Solstice : BoardSkin::Prism;
    const std::string id = CosmeticLook::BoardId(look);
    // One keeps the shadow map and the stage's light of the look before, the other does not.
    auto keeping = std::make_unique<SceneRenderer>(), forgetting = std::make_unique<SceneRenderer>();
    forgetting->SetKeepLookBefore(false);
    for (SceneRenderer* renderer : {keeping.get(), forgetting.get()}) {
        renderer->SetQuality(RenderQuality::Economy);
        std::string error;
        ASSERT_TRUE(renderer->Initialize(*shaders, error)) << error;
    }
    auto apply = [&](BoardSkin skin) {
        view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
        for (int i = 0; i < 20; ++i) host->Step();
    };
    struct Drawn {
        bool Map = false;
        int TopLights = 0;
    };
    // Both renderers draw the frame; the pictures must be the same to the bit.
    auto drawBoth = [&](const std::string& name) {
        const auto kept = Draw(*keeping);
        const Drawn drawn{keeping->LastStats().ShadowMapRendered, keeping->LastStats().TopLightsDrawn};
        const auto fresh = Draw(*forgetting);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < kept.size(); ++i) differing += i % 4 != 3 && kept[i] != fresh[i];
        EXPECT_EQ(differing, 0u) << name << ": the kept map or light changed the picture";
        if (!name.empty()) {
            const std::string base = std::string(VELMO_TEST_OUTPUT) + "/look_back_" + id + "_" + name;
            EXPECT_TRUE(platform::WritePng(base + "_kept.png", Width, Height, kept));
            EXPECT_TRUE(platform::WritePng(base + "_drawn.png", Width, Height, fresh));
        }
        return drawn;
    };

    // The game's framing settles first.
    for (int i = 0; i < 100; ++i) host->Step();
    drawBoth("");
    const long long bytesAlone = keeping->TargetBytes();
    EXPECT_EQ(bytesAlone, forgetting->TargetBytes());
    apply(other);
    EXPECT_TRUE(drawBoth("").Map) << "the other family's casters lie elsewhere";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        apply(look);
        const Drawn back = drawBoth(round == 0 ? "still" : "");
        EXPECT_FALSE(back.Map) << "going back drew the shadow map again";
        EXPECT_EQ(back.TopLights, 0) << "going back drew the stage's light again";
        EXPECT_TRUE(forgetting->LastStats().ShadowMapRendered);
        EXPECT_EQ(forgetting->LastStats().TopLightsDrawn, 1);
        apply(other);
        const Drawn there = drawBoth("");
        EXPECT_FALSE(there.Map);
        EXPECT_EQ(there.TopLights, 0);
    }
    // One more map (16-bit at this level) and one more light texture than the renderer without them.
    const long long map = static_cast<long long>(keeping->ShadowMapSize()) * keeping->ShadowMapSize() * 2;
    EXPECT_GE(keeping->TargetBytes() - forgetting->TargetBytes(), map);
    EXPECT_LE(keeping->TargetBytes() - forgetting->TargetBytes(), map + 256 * 256 * 8);

    // A flight after going back, every frame.
    apply(look);
    drawBoth("");
    Start(Motion::Flight);
    host->Step();
    int frames = 0;
    for (; view->IsAnimating() && frames < 600; ++frames) {
        drawBoth(frames == 9 ? "flight" : "");
        host->Step();
    }
    EXPECT_GT(frames, 10);
    drawBoth("");

    // What the kept map and light were drawn from changes while the other look is on.
    Material* stage = nullptr;
    auto findStage = [&] {
        stage = nullptr;
        scene->ForEachActive([&](const Node& node) {
            for (const auto& component : node.Components())
                if (auto* r = dynamic_cast<const MeshRenderer*>(component.get());
                    r && r->SharedMaterial &&
                    r->SharedMaterial->IsKeywordEnabled(std::string(StageTopKeyword)))
                    stage = r->SharedMaterial.get();
        });
        return stage != nullptr;
    };
    struct Step {
        const char* name;
        std::function<void()> change;
        bool map, light;
    };
    const Step steps[] = {
        {"light", [&] { view->Studio()->SetGameplayMode(!view->Studio()->Gameplay()); }, true, true},
        {"checker",
         [&] {
             Node* checkers = scene->Root().FindDescendant("Checkers");
             ASSERT_TRUE(checkers && !checkers->Children().empty());
             Node& checker = *checkers->Children().front();
             checker.SetLocalPosition(checker.LocalPosition() + Vec3{0, 0.6f, 0});
         },
         true, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        apply(other);
        drawBoth("");
        step.change();
        drawBoth("");
        apply(look);
        const Drawn back = drawBoth(step.name);
        if (step.map) {
            EXPECT_TRUE(back.Map) << "a kept map that no longer holds was used";
        }
        if (step.light) {
            EXPECT_EQ(back.TopLights, 1) << "a kept light that no longer holds was used";
        }
    }
    // The stage's material on going back is not the one its kept light was drawn with.
    apply(other);
    drawBoth("");
    view->SetLook(std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(look)));
    for (int i = 0; i < 20; ++i) host->Step();
    ASSERT_TRUE(findStage());
    // (The smoothness shapes the light drawn into the top's texture.)
    stage->SetFloat("_Smoothness", std::min(stage->GetFloat("_Smoothness") + 0.3f, 1.0f));
    EXPECT_EQ(drawBoth("material").TopLights, 1) << "a kept light of another material was used";
}

INSTANTIATE_TEST_SUITE_P(Skins, BoardStillImageRender,
                         ::testing::Values(BoardSkin::Prism, BoardSkin::Solstice, BoardSkin::HighContrast,
                                           BoardSkin::Obsidian, BoardSkin::Celadon),
                         [](const auto& info) {
                             std::string name = CosmeticLook::BoardId(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
}  // namespace velmo
