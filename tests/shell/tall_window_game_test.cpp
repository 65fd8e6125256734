// The game screen in a wide and in a tall window, with a checker picked up so that its destinations
// and their route-dice tags show: the board takes most of the width beside the side column, the
// column's controls stay beside the board inside the window, and neither picture crops. Each size is
// drawn (scene and interface) to a PNG.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/board_view.h"
#include "game/game_hud.h"
#include "localisation/l.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/input/input_event.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/input_field.h"
#include "platform/window/desktop_window.h"
#include "sessions/local_match_controller.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/navigator.h"
#include "shell/screen_id.h"
#include "ui/form_input_field.h"
#include "ui/input_bar.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/sun_panel.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

struct WindowShape {
    const char* Name;
    int Width, Height;
    float MinimumBoardShare;  // of the window's width
};

class TallWindowGameTest : public AppFixture, public ::testing::WithParamInterface<WindowShape> {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        const WindowShape shape = GetParam();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "tall", .Width = shape.Width, .Height = shape.Height, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(ui.Initialize(error)) << error;
        ASSERT_TRUE(sceneRenderer.Initialize(scene.Shaders(), error)) << error;
        device.Width = shape.Width;
        device.Height = shape.Height;
        device.Safe = {0, 0, static_cast<float>(shape.Width), static_cast<float>(shape.Height)};
        canvas.SetScreenSize(shape.Width, shape.Height);
        Create();
        // The desktop draws at the window's size from the first frame.
        for (int i = 0; i < 4; ++i) {
            Frames(1);
            sceneRenderer.Render(scene, *app->Services().Board()->ViewCamera(), shape.Width, shape.Height);
        }
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.BeginFrame();
            Frame();
        }
    }
    void Settle() {
        Frames(10);
        for (int i = 0; i < 600 && app->Services().Board()->RequiresContinuousRendering(); ++i) Frames(1);
    }
    // A finger down and up on the middle of the named control, as a player taps it.
    bool Tap(const std::string& name) {
        canvas.ForceLayout();
        Node* node = FindActive(canvas.Root(), name);
        if (!node) return false;
        const auto r = node->ScreenRect();
        platform::InputEvent down;
        down.Kind = platform::InputKind::FingerDown;
        down.Finger = 1;
        down.X = r.X + r.Width / 2;
        down.Y = r.Y + r.Height / 2;
        canvas.HandleInput(down);
        Frames(1);
        platform::InputEvent up = down;
        up.Kind = platform::InputKind::FingerUp;
        canvas.HandleInput(up);
        Frames(1);
        return true;
    }
    // The board and the interface as the window shows them, to <name>_<width>x<height>.png.
    void WritePicture(const std::string& name) {
        const WindowShape shape = GetParam();
        sceneRenderer.Render(scene, *app->Services().Board()->ViewCamera(), shape.Width, shape.Height);
        ui.Render(canvas.BuildDrawList(), canvas.Atlas());
        const auto pixels = platform::ReadFramebuffer(shape.Width, shape.Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + "_" +
                                           std::to_string(shape.Width) + "x" + std::to_string(shape.Height) +
                                           ".png",
                                       shape.Width, shape.Height, pixels));
    }
    static Node* FindActive(Node& root, const std::string& name) {
        if (root.Name() == name && root.ActiveInHierarchy()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = FindActive(root.Child(i), name)) return found;
        return nullptr;
    }

    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer ui;
    platform::gfx::SceneRenderer sceneRenderer;
};

TEST_P(TallWindowGameTest, TheBoardAndTheSideColumnShareTheWindow) {
    const WindowShape shape = GetParam();
    app->Match().Training()->Configure(BotDifficulty::Intermediate, true);
    app->Match().Training()->StartNew();
    app->Match().BindTraining();
    app->Nav().ShowGame();
    Settle();
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    // Wait for the opening roll to hand over the turn, then pick up the first checker that can move.
    for (int i = 0; i < 400 && !(app->Match().Training()->Snapshot() &&
                                 app->Match().Training()->Snapshot()->InputEnabled);
         ++i)
        Frames(1);
    ASSERT_TRUE(app->Match().Training()->Snapshot() && app->Match().Training()->Snapshot()->InputEnabled);
    bool picked = false;
    for (int p = 0; p < 24 && !picked; ++p) picked = app->Match().Training()->SelectSource(p);
    ASSERT_TRUE(picked);
    Settle();
    ASSERT_FALSE(app->Match().Training()->Snapshot()->MoveTargets.empty());

    const platform::gfx::PixelRect board = app->Services().Board()->BoardScreenRect();
    EXPECT_GE(board.Width, shape.MinimumBoardShare * static_cast<float>(shape.Width)) << shape.Name;
    EXPECT_GE(board.X, 0);
    EXPECT_GE(board.Y, 0);
    EXPECT_LE(board.Y + board.Height, static_cast<float>(shape.Height) + 1);
    // The side column's buttons stand right of the board and inside the window.
    canvas.ForceLayout();
    for (const char* name : {"Menu game", "Undo step"}) {
        Node* node = FindActive(canvas.Root(), name);
        ASSERT_NE(node, nullptr) << name;
        const platform::ui2d::Rect r = node->ScreenRect();
        EXPECT_GE(r.X, board.X + board.Width - 1) << name;
        EXPECT_LE(r.X + r.Width, static_cast<float>(shape.Width) + 1) << name;
        EXPECT_GE(r.Y, -1) << name;
        EXPECT_LE(r.Y + r.Height, static_cast<float>(shape.Height) + 1) << name;
    }

    WritePicture("game_targets");
}

// The sheet that sets up an offline game, over Home: the board keeps a fair share of the width beside
// it, clear of the sheet's strip, and the strip with its rows stays inside the window.
TEST_P(TallWindowGameTest, TheBoardKeepsItsRoomBesideTheOfflineSheet) {
    const WindowShape shape = GetParam();
    app->Nav().ShowHomeScreen();
    Settle();
    app->Nav().ShowOfflineSetup(UiText{});
    Settle();
    ASSERT_TRUE(app->Panel().IsOpen());
    ASSERT_EQ(app->Panel().Open()->Name(), "Offline setup");
    canvas.ForceLayout();

    const platform::gfx::PixelRect board = app->Services().Board()->BoardScreenRect();
    Node* frame = FindActive(canvas.Root(), "Game panel frame");
    ASSERT_NE(frame, nullptr);
    const platform::ui2d::Rect strip = frame->ScreenRect();
    EXPECT_GE(board.Width, 0.3f * static_cast<float>(shape.Width)) << shape.Name;
    EXPECT_GE(board.X, 0);
    EXPECT_LE(board.X + board.Width, strip.X + 1) << "the board runs under the sheet";
    EXPECT_GE(strip.X, 0);
    EXPECT_LE(strip.X + strip.Width, static_cast<float>(shape.Width) + 1);
    EXPECT_GE(strip.Y, -1);
    EXPECT_LE(strip.Y + strip.Height, static_cast<float>(shape.Height) + 1);
    for (const char* name : {"Difficulty Beginner", "Difficulty Expert", "Start offline", "Offline back"}) {
        Node* node = FindActive(*frame, name);
        ASSERT_NE(node, nullptr) << name;
        const platform::ui2d::Rect r = node->ScreenRect();
        EXPECT_GE(r.X, strip.X - 1) << name;
        EXPECT_LE(r.X + r.Width, strip.X + strip.Width + 1) << name;
        EXPECT_GE(r.Y, strip.Y - 1) << name;
        EXPECT_LE(r.Y + r.Height, strip.Y + strip.Height + 1) << name;
    }

    WritePicture("offline_setup");
}

// Starting a new offline game over an unfinished one: the sheet that asks first takes the setup
// sheet's place without its disc dropping back and rising again, and the board behind it shows the
// game that would be replaced.
TEST_P(TallWindowGameTest, TheReplaceSheetTakesTheSetupSheetsPlace) {
    const WindowShape shape = GetParam();
    LocalMatchController& training = *app->Match().Training();
    training.Configure(BotDifficulty::Beginner, false);
    app->Nav().StartNewTraining();
    Settle();
    ASSERT_TRUE(training.HasGame());
    const BoardSnapshotPtr game = training.Snapshot();
    ASSERT_NE(game, nullptr);
    app->Nav().ShowHomeScreen();
    Settle();
    app->Nav().ShowOfflineSetup(UiText{});
    Settle();
    Frames(30);  // the disc's rise is over
    ASSERT_EQ(app->Panel().Open()->Name(), "Offline setup");
    auto sunOf = [&]() -> SunPanel* {
        Node* open = app->Panel().Open();
        Node* rect = open ? open->FindChild("SunPanel") : nullptr;
        return rect ? rect->GetComponent<SunPanel>() : nullptr;
    };
    ASSERT_NE(sunOf(), nullptr);
    const float edge = sunOf()->Center().x - sunOf()->Radius();
    const float radius = sunOf()->Radius();

    ASSERT_TRUE(Tap("Start offline"));
    ASSERT_TRUE(app->Panel().IsOpen());
    ASSERT_EQ(app->Panel().Open()->Name(), "Replace offline save");
    // Every frame of the change keeps the disc's edge where it stood.
    for (int i = 0; i < 20; ++i) {
        ASSERT_NE(sunOf(), nullptr);
        EXPECT_NEAR(sunOf()->Center().x - sunOf()->Radius(), edge, 1) << "frame " << i;
        EXPECT_NEAR(sunOf()->Radius(), radius, 1) << "frame " << i;
        Frames(1);
    }
    Settle();
    const BoardSnapshotPtr& shown = app->Services().Board()->CurrentSnapshot();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Points, game->Points) << "the board behind shows another position";
    EXPECT_EQ(shown->FirstDie, game->FirstDie);
    EXPECT_EQ(shown->SecondDie, game->SecondDie);
    canvas.ForceLayout();
    Node* frame = FindActive(canvas.Root(), "Game panel frame");
    ASSERT_NE(frame, nullptr);
    const platform::gfx::PixelRect board = app->Services().Board()->BoardScreenRect();
    EXPECT_GE(board.Width, 0.3f * static_cast<float>(shape.Width)) << shape.Name;
    EXPECT_LE(board.X + board.Width, frame->ScreenRect().X + 1) << "the board runs under the sheet";

    WritePicture("replace_save");
}

// The game menu closed over the game: the side column's disc moves back from where the menu's disc
// stood, without a jump to another size first.
TEST_P(TallWindowGameTest, TheSideColumnsDiscLeavesFromTheClosedMenusDisc) {
    app->Match().Training()->Configure(BotDifficulty::Intermediate, true);
    app->Match().Training()->StartNew();
    app->Match().BindTraining();
    app->Nav().ShowGame();
    Settle();
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    ASSERT_TRUE(Tap("Menu game"));
    Settle();
    Frames(30);
    ASSERT_TRUE(app->Panel().IsOpen());
    Node* rect = app->Panel().Open()->FindChild("SunPanel");
    ASSERT_NE(rect, nullptr);
    const SunPanel* menuSun = rect->GetComponent<SunPanel>();
    ASSERT_NE(menuSun, nullptr);
    const float edge = menuSun->Center().x - menuSun->Radius();
    const float top = menuSun->Center().y + menuSun->Radius();

    ASSERT_TRUE(Tap("Close game panel"));
    ASSERT_FALSE(app->Panel().IsOpen());
    const SunPanel* hudSun = app->Match().Hud()->Sun();
    ASSERT_NE(hudSun, nullptr);
    // Two frames have passed with the tap: the disc has left by no more than those frames' share of
    // its move, from the menu disc's place.
    float last = hudSun->Center().x - hudSun->Radius();
    EXPECT_NEAR(hudSun->Center().y + hudSun->Radius(), top, 0.2f * hudSun->Radius());
    EXPECT_GE(last, edge - 1) << "the disc jumped wider than the menu's";
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const float now = hudSun->Center().x - hudSun->Radius();
        EXPECT_GE(now, last - 1) << "frame " << i << ": the disc grows again on its way back";
        last = now;
    }
}

// A sheet with a form (the e-mail sign-in's): the field, the line under it and the submit capsule
// are drawn at the strip's scale and stay inside the strip, under the explanation.
TEST_P(TallWindowGameTest, AFormSheetKeepsItsFieldInsideTheStrip) {
    app->Nav().ShowHomeScreen();
    Settle();
    InputBar& bar = app->Panel().FormPanel(
        "Link email", L::Raw("Link an email"),
        L::Raw("Link an email to this profile. Your name, rating and history are kept."), "Email field",
        L::Raw("Email address"), "Send code", L::Raw("Send the code"), [](const std::string&) {},
        static_cast<int>(platform::ui2d::ContentType::EmailAddress), 254, false);
    ASSERT_NE(bar.Field(), nullptr);
    ASSERT_NE(bar.Action(), nullptr);
    ASSERT_NE(bar.Feedback(), nullptr);
    bar.SetFeedback(L::Raw("On this device the sign-in is not kept once the game closes."), false);
    Settle();
    Frames(30);
    canvas.ForceLayout();
    Node* frame = FindActive(canvas.Root(), "Game panel frame");
    Node* explanation = FindActive(canvas.Root(), "Form explanation");
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(explanation, nullptr);
    const platform::ui2d::Rect strip = frame->ScreenRect();
    const platform::ui2d::Rect above = explanation->ScreenRect();
    struct Part {
        const char* Name;
        platform::ui2d::Rect Box;
    };
    const Part parts[] = {{"field", bar.Field()->GetNode().ScreenRect()},
                          {"feedback", bar.Feedback()->GetNode().ScreenRect()},
                          {"capsule", bar.Action()->GetNode().ScreenRect()}};
    for (const Part& part : parts) {
        EXPECT_GE(part.Box.X, strip.X - 1) << part.Name;
        EXPECT_LE(part.Box.X + part.Box.Width, strip.X + strip.Width + 1) << part.Name;
        EXPECT_LE(part.Box.Y + part.Box.Height, above.Y + 1) << part.Name << " is not under the explanation";
        EXPECT_GE(part.Box.Y, strip.Y - 1) << part.Name;
    }
    // The capsule takes less than half of the strip, leaving room for the action beside it.
    EXPECT_LE(parts[2].Box.Width, strip.Width / 2 + 1);
    // The field's text is drawn at the strip's scale, as the explanation's is.
    ASSERT_NE(bar.Field()->TextComponent(), nullptr);
    const float fieldScale =
        bar.Field()->GetNode().ScreenRect().Width / bar.Field()->GetNode().LocalRect().Width;
    const float stripScale = strip.Width / frame->LocalRect().Width;
    EXPECT_NEAR(fieldScale, stripScale, 0.01f);

    WritePicture("form_sheet");
}

INSTANTIATE_TEST_SUITE_P(Windows, TallWindowGameTest,
                         ::testing::Values(WindowShape{"Wide1280", 1280, 720, 0.7f},
                                           WindowShape{"Tall960", 960, 1080, 0.65f}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace velmo::testing
