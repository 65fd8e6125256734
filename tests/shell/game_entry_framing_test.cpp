// Every way into a game frames the board for play: from the computer sheet at each level, the two-player
// sheet, the sheet that replaces a saved game (new game and keep), Home's continue, the ranked queue
// and the rating section. Each road taps the controls a player taps, against the whole local backend,
// and then checks the board's framing and that the home backdrop has gone. The game screen it reaches
// is drawn (board and interface) through SDL's offscreen driver to a PNG per road.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/velmo_screens.h"
#include "board/board_shaders.h"
#include "home/home_screen.h"
#include "platform/gfx/camera.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/node.h"
#include "platform/window/desktop_window.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "shell/game_framing_check.h"
#include "shell/local_backend_app_fixture.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

struct Road {
    const char* name;
    bool savedGame;  // a game against the computer is under way before the road starts
    std::vector<std::string> taps;
    bool online;  // the road ends in a ranked match
};

void PrintTo(const Road& road, std::ostream* out) {
    *out << road.name;
}

class GameEntryFraming : public LocalBackendAppFixture, public ::testing::WithParamInterface<Road> {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
                     {.Title = "entries", .Width = 1280, .Height = 720, .Hidden = true}, error)
                     .release();
        if (!window) return;
        scenes = new platform::gfx::SceneRenderer();
        ui = new platform::UiRenderer();
        if (!scenes->Initialize(*MakeBoardShaderLibrary(), error) || !ui->Initialize(error))
            TearDownTestSuite();
    }
    static void TearDownTestSuite() {
        delete ui;
        ui = nullptr;
        delete scenes;
        scenes = nullptr;
        delete window;
        window = nullptr;
    }
    // The board under the interface, as the game window shows them.
    void Draw(const std::string& name) {
        ASSERT_NE(ui, nullptr) << "no offscreen GL context";
        auto* camera = app->Services().Board()->ViewCamera();
        ASSERT_NE(camera, nullptr);
        scenes->Render(scene, *camera, 1280, 720);
        ui->Render(canvas.BuildDrawList(), canvas.Atlas());
        const auto pixels = platform::ReadFramebuffer(1280, 720);
        ASSERT_TRUE(
            platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + ".png", 1280, 720, pixels));
    }
    void Settle() {
        for (int i = 0; i < 30; ++i) Frame();
    }
    static Node* Search(Node& node, const std::string& name) {
        if (node.Name() == name && node.ActiveInHierarchy() && node.GetComponent<UiControl>()) return &node;
        for (int i = 0; i < node.ChildCount(); ++i)
            if (Node* found = Search(node.Child(i), name)) return found;
        return nullptr;
    }
    inline static platform::DesktopWindow* window = nullptr;
    inline static platform::gfx::SceneRenderer* scenes = nullptr;
    inline static platform::UiRenderer* ui = nullptr;

    void Tap(const std::string& name) {
        UiControl* control = nullptr;
        ASSERT_TRUE(FramesUntil([&] {
            Node* node = Search(canvas.Root(), name);
            control = node ? node->GetComponent<UiControl>() : nullptr;
            return control && control->IsInteractable();
        })) << "no usable \""
            << name << "\" on " << app->Frame().CurrentScreen();
        control->Activate();
        Frame();
    }
};

TEST_P(GameEntryFraming, TheBoardTakesTheGameFraming) {
    const Road& road = GetParam();
    AppHandle& shell = *app;
    if (road.savedGame) {
        auto* training = shell.Match().Training().Get();
        ASSERT_NE(training, nullptr);
        training->Configure(BotDifficulty::Beginner, false);
        shell.Nav().StartNewTraining();
        ASSERT_TRUE(training->HasGame());
    }
    shell.Nav().ShowHomeScreen();
    Settle();
    ASSERT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
    ASSERT_TRUE(shell.Services().Board()->IsHomeShowcaseView());
    for (const auto& tap : road.taps) {
        Tap(tap);
        if (HasFatalFailure()) return;
    }
    if (road.online) {
        ASSERT_TRUE(
            FramesUntil([&] { return shell.Match().Online() && shell.Match().Online()->HasMatch(); }));
    }
    ASSERT_TRUE(FramesUntil([&] { return shell.Frame().CurrentScreen() == ScreenId::Game; }, 5))
        << "on " << shell.Frame().CurrentScreen();
    // The home screen fades out over some frames; whatever it does meanwhile must not reframe the board.
    Settle();
    EXPECT_TRUE(HasGameFraming(*shell.Services().Board(), scene, 1280, 720));
    EXPECT_EQ(VelmoScreens::Of(shell).Home().homeView.Get(), nullptr) << "the home screen is still there";
    Draw(std::string("game_entry_") + road.name);
}

const Road Roads[] = {
    {"ComputerBeginner", false, {"Computer", "Difficulty Beginner", "Start offline"}, false},
    {"ComputerIntermediate", false, {"Computer", "Difficulty Intermediate", "Start offline"}, false},
    {"ComputerExpert", false, {"Computer", "Difficulty Expert", "Start offline"}, false},
    {"TwoPlayers", false, {"Hotseat", "Start offline"}, false},
    {"ReplaceWithANewGame", true, {"Computer", "Start offline", "Replace offline save"}, false},
    {"ReplaceSheetKeepsTheSave", true, {"Hotseat", "Start offline", "Keep offline save"}, false},
    {"HomeContinue", true, {"Home primary"}, false},
    {"RankedQueue", false, {"Ranked"}, true},
    {"RatingSection", false, {"Profile", "Meta tab Ladder", "Ranking play"}, true},
};

INSTANTIATE_TEST_SUITE_P(Entries, GameEntryFraming, ::testing::ValuesIn(Roads),
                         [](const ::testing::TestParamInfo<Road>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace velmo::testing
