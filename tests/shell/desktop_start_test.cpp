// The whole desktop game on SDL's offscreen driver and a clock that moves a 60th of a second a frame:
// the first picture is Home complete (faded in, the board's camera at rest and framed for the window),
// and a still Home draws no second frame; Home holds only the programs it draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "app/desktop_game.h"
#include "board/board_material_spec.h"
#include "board/board_view.h"
#include "platform/core/data_folder.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "platform/desktop/desktop_host.h"
#include "platform/gfx/camera.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/graphic.h"
#include "sessions/local_match_controller.h"
#include "shell/app_handle.h"
#include "rules/cosmetic_look.h"
#include "shell/app/velmo_app.h"
#include "shell/look_keeper.h"
#include "shell/navigator.h"
#include "support/interface_fonts.h"
#include "ui/board_skin.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

class DesktopStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_FAIL() << *missing;
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The level the software rasteriser gets, whatever this machine renders with.
        setenv("VELMO_RENDER_QUALITY", "economy", 1);
        platform::DataFolder::SetOverride(data.Path());
        std::string error;
        game = DesktopGame::Create(
            {.HiddenWindow = true, .Width = 640, .Height = 360, .Sound = false, .Clock = &clock}, error);
        ASSERT_NE(game, nullptr) << error;
    }
    void TearDown() override {
        game.reset();
        unsetenv("VELMO_RENDER_QUALITY");
        platform::DataFolder::SetOverride(std::nullopt);
    }

    // Runs frames until one more is drawn (at most `limit`); false when none was.
    bool RunUntilDrawn(int limit = 120) {
        platform::DesktopHost& host = game->Host();
        const auto before = host.FramesDrawn();
        for (int i = 0; i < limit && host.FramesDrawn() == before; ++i)
            if (!host.RunFrame()) return false;
        return host.FramesDrawn() > before;
    }
    // The frame that first draws the board in Prism (glass and caustic, which no other look draws
    // with) once the player took it, saved, and `then` ran: the programs that frame compiled itself;
    // -1 when no frame showed it.
    int ProgramsPrismsFirstFrameCompiles(const std::function<void()>& then) {
        VelmoApp* app = game->App();
        const CosmeticLook prism = CosmeticLook::FromLegacy(BoardSkin::Prism);
        app->Looks().SaveLook(prism, false);
        app->Looks().PresentLook(prism);
        then();
        for (int i = 0; i < 240; ++i) {
            if (!game->Host().RunFrame()) return -1;
            const platform::gfx::RenderStats* stats = game->SceneStats();
            if (stats && stats->DrawsByShader.contains(std::string(OpticalGlassShader)))
                return stats->ProgramsCompiled;
        }
        return -1;
    }

    platform::TempFolder data{"velmo-desktop-start"};
    platform::FakeClock clock{1.0 / 60};
    std::unique_ptr<DesktopGame> game;
};

TEST_F(DesktopStartTest, TheFirstPictureIsHomeCompleteAndAStillHomeDrawsNothingMore) {
    platform::DesktopHost& host = game->Host();
    int frames = 0;
    while (host.FramesDrawn() == 0 && frames < 120) {
        ASSERT_TRUE(host.RunFrame());
        ++frames;
    }
    ASSERT_EQ(host.FramesDrawn(), 1u) << "nothing was presented in " << frames << " frames";
    VelmoApp* app = game->App();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
    // Within a few frames of Home being built, not after its motions were waited out.
    EXPECT_LE(frames, 6);
    // What was presented is Home at rest: fully faded in, the camera's settling move ended.
    UiScreenRoot* screen = app->Frame().CurrentScreenRoot().Get();
    ASSERT_NE(screen, nullptr);
    const auto* group = screen->Rect().GetComponent<platform::ui2d::AlphaGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Alpha, 1);
    EXPECT_TRUE(group->Interactable);
    ASSERT_NE(app->Services().Board().Get(), nullptr);
    EXPECT_FALSE(app->Services().Board()->IsCameraMoving());
    // Framed for this window from the first frame, not for a default size and then again.
    ASSERT_NE(app->Services().Board()->ViewCamera(), nullptr);
    EXPECT_EQ(app->Services().Board()->ViewCamera()->PixelWidth(), host.Window().PixelWidth());
    EXPECT_EQ(app->Services().Board()->ViewCamera()->PixelHeight(), host.Window().PixelHeight());
    // The board of opaque objects was tone mapped by its materials from the first picture on: no
    // half-float image was made for it.
    ASSERT_NE(game->SceneStats(), nullptr);
    EXPECT_TRUE(game->SceneStats()->ToneMappedInPass);

    // Two seconds of a still Home: the pacer's full-rate start and its settling draw nothing new.
    for (int i = 0; i < 120; ++i) ASSERT_TRUE(host.RunFrame());
    EXPECT_EQ(host.FramesDrawn(), 1u);
    EXPECT_EQ(host.FramesSkipped(), 120u);

    // A change is still drawn, once.
    host.RequestRedraw();
    host.RunFrame();
    for (int i = 0; i < 30; ++i) host.RunFrame();
    EXPECT_EQ(host.FramesDrawn(), 2u);
}

TEST_F(DesktopStartTest, HomeCompilesWhatItDrawsAndTheGameTheRestRightAfterItsFirstFrame) {
    platform::DesktopHost& host = game->Host();
    for (int i = 0; i < 120 && host.FramesDrawn() == 0; ++i) ASSERT_TRUE(host.RunFrame());
    // Idle frames at Home: its posted work has run.
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(host.RunFrame());
    auto app = AppHandle::Of(game->App());
    ASSERT_TRUE(app);
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
    const platform::gfx::SceneRenderer& renderer = game->Renderer();
    const int atHome = renderer.CompiledPrograms();
    EXPECT_GT(atHome, 0);
    // The twins and variants play would need later are still waiting.
    EXPECT_TRUE(renderer.HasDeferredProgramsInUse());

    LocalMatchController& training = *app->Match().Training();
    training.Configure(BotDifficulty::Intermediate, true);
    training.StartNew();
    app->Match().BindTraining();
    app->Nav().ShowGame();
    int frames = 0;
    const auto drawnBefore = host.FramesDrawn();
    while (!(app->Frame().CurrentScreen() == ScreenId::Game && host.FramesDrawn() > drawnBefore) &&
           frames < 600) {
        ASSERT_TRUE(host.RunFrame());
        ++frames;
    }
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game) << "no game after " << frames << " frames";
    // The frame after the game's first one has compiled the rest, before anything can be dragged.
    ASSERT_TRUE(host.RunFrame());
    EXPECT_FALSE(renderer.HasDeferredProgramsInUse());
    EXPECT_GT(renderer.CompiledPrograms(), atHome);
    EXPECT_TRUE(game->Failure().empty()) << game->Failure();
}

// Home readies only its own look's programs (each compiled one holds driver memory): the frame that
// first shows Prism from Home compiles its glass and caustic. On the look picker, whose every choice
// may go on next, the idle compile readies them first, and that frame only draws.
TEST_F(DesktopStartTest, TheLookPickerReadiesEveryLooksProgramsAndHomeDoesNot) {
    platform::DesktopHost& host = game->Host();
    ASSERT_TRUE(RunUntilDrawn());
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(host.RunFrame());
    EXPECT_GT(ProgramsPrismsFirstFrameCompiles([] {}), 0) << "Home compiled another look's programs";
}

TEST_F(DesktopStartTest, ALookPickedOnTheLookPickerOnlyDrawsItsFirstFrame) {
    platform::DesktopHost& host = game->Host();
    ASSERT_TRUE(RunUntilDrawn());
    VelmoApp* app = game->App();
    app->Nav().ShowCollectionScreen(false, false);
    ASSERT_TRUE(RunUntilDrawn());
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Collection);
    for (int i = 0; i < 30; ++i) ASSERT_TRUE(host.RunFrame());
    // Taken there, the look shows on the board as the player goes back Home.
    EXPECT_EQ(ProgramsPrismsFirstFrameCompiles([app] { app->Nav().ShowHomeScreen(); }), 0)
        << "the picker left the look's programs to its frame";
    EXPECT_TRUE(game->Failure().empty()) << game->Failure();
}

}  // namespace
}  // namespace velmo::testing
