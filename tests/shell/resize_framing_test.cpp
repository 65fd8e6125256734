// A window that changes size re-frames every screen: Home and the game screen, after each resize
// between 640x360, 1280x720 and 1920x1080, frame the board and lay out their interface exactly as a
// screen built afresh at that size does. Each size is drawn (scene and interface) to a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "board/board_view.h"
#include "home/home_screen_layout.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "sessions/local_match_controller.h"
#include "shell/app_fixture.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

struct Size {
    int Width, Height;
};

// What a screen's framing comes to: the board's rectangle and the screen rectangles of named nodes.
struct Framing {
    platform::gfx::PixelRect Board;
    // One rectangle for each name given to Measure, in the same order, so two framings compare
    // node by node when both were measured with the same list.
    std::vector<platform::ui2d::Rect> Nodes;
};

// The hidden window keeps its 1920x1080 size throughout. Resize changes what the device and the
// canvas report and how large a picture is rendered, which is how one window serves all three
// sizes.
class ResizeFramingTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so this one has to stop by
        // itself before it creates a window and an app.
        if (IsSkipped()) return;
        // SDL picks its video driver from the environment when video starts, so this has to be set
        // before the window is created.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        // One window as large as the largest size; smaller pictures use its lower-left corner.
        window = platform::DesktopWindow::Create(
            {.Title = "resize", .Width = 1920, .Height = 1080, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(ui.Initialize(error)) << error;
        ASSERT_TRUE(sceneRenderer.Initialize(scene.Shaders(), error)) << error;
        Create();
        // A few frames bring the app up to Home; both tests start from there, and the assertion
        // below stops them if another screen is showing.
        Frames(4);
        ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            clock.BeginFrame();
            Frame();
        }
    }
    // Runs ten frames whatever happens, then up to 600 more while the board still asks for
    // continuous rendering. The cap keeps an animation that never ends from hanging the test, and
    // reaching it is not reported as a failure.
    void Settle() {
        Frames(10);
        for (int i = 0; i < 600 && app->Services().Board()->RequiresContinuousRendering(); ++i) Frames(1);
    }
    // The device, its safe area and the canvas all take the new size before the next frame runs;
    // otherwise that frame would mix two sizes. The safe area is the whole screen, so no inset
    // takes part in the comparison.
    void Resize(Size size) {
        device.Width = size.Width;
        device.Height = size.Height;
        device.Safe = {0, 0, static_cast<float>(size.Width), static_cast<float>(size.Height)};
        canvas.SetScreenSize(size.Width, size.Height);
        // The desktop draws every frame of a resize at the window's new size.
        for (int i = 0; i < 3; ++i) {
            Frames(1);
            sceneRenderer.Render(scene, *app->Services().Board()->ViewCamera(), size.Width, size.Height);
        }
        Settle();
    }
    // Layout is forced first so that the rectangles belong to the current size and tree. A name
    // that is not found fails the test but still adds an empty rectangle, which keeps the later
    // indices in step. An empty list measures the board alone.
    Framing Measure(std::initializer_list<const char*> names) {
        canvas.ForceLayout();
        Framing framing{app->Services().Board()->BoardScreenRect(), {}};
        for (const char* name : names) {
            Node* node = FindActive(canvas.Root(), name);
            EXPECT_NE(node, nullptr) << name;
            framing.Nodes.push_back(node ? node->ScreenRect() : platform::ui2d::Rect{});
        }
        return framing;
    }
    // Depth first, parents before children. A hidden node of the same name is passed over, though
    // its children are still searched.
    static Node* FindActive(Node& root, const std::string& name) {
        if (root.Name() == name && root.ActiveInHierarchy()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = FindActive(root.Child(i), name)) return found;
        return nullptr;
    }
    // Each edge position and extent may differ by one pixel, which leaves room for rounding. The
    // count is asserted before the loop because the loop indexes both lists by the size of the
    // fresh one.
    static void ExpectSame(const Framing& resized, const Framing& fresh, const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_NEAR(resized.Board.X, fresh.Board.X, 1);
        EXPECT_NEAR(resized.Board.Y, fresh.Board.Y, 1);
        EXPECT_NEAR(resized.Board.Width, fresh.Board.Width, 1);
        EXPECT_NEAR(resized.Board.Height, fresh.Board.Height, 1);
        ASSERT_EQ(resized.Nodes.size(), fresh.Nodes.size());
        for (std::size_t i = 0; i < fresh.Nodes.size(); ++i) {
            EXPECT_NEAR(resized.Nodes[i].X, fresh.Nodes[i].X, 1) << "node " << i;
            EXPECT_NEAR(resized.Nodes[i].Y, fresh.Nodes[i].Y, 1) << "node " << i;
            EXPECT_NEAR(resized.Nodes[i].Width, fresh.Nodes[i].Width, 1) << "node " << i;
            EXPECT_NEAR(resized.Nodes[i].Height, fresh.Nodes[i].Height, 1) << "node " << i;
        }
    }
    // The scene goes first and the interface over it, then the finished picture is read back. For
    // Home at 640x360 the file is resized_home_640x360.png in the test output directory.
    void Draw(const std::string& name, Size size) {
        sceneRenderer.Render(scene, *app->Services().Board()->ViewCamera(), size.Width, size.Height);
        ui.Render(canvas.BuildDrawList(), canvas.Atlas());
        const auto pixels = platform::ReadFramebuffer(size.Width, size.Height);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT) + "/" + name + "_" +
                                           std::to_string(size.Width) + "x" + std::to_string(size.Height) +
                                           ".png",
                                       size.Width, size.Height, pixels));
    }

    // Declared before the renderers so that it is destroyed after them, while they may still have
    // graphics resources to release.
    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer ui;
    platform::gfx::SceneRenderer sceneRenderer;
};

// Visited in this order, each size is reached by a resize from another.
const Size Sizes[] = {{1920, 1080}, {640, 360}, {1280, 720}};

TEST_F(ResizeFramingTest, HomeFollowsEverySizeChangeAsIfBuiltAtThatSize) {
    for (const Size size : Sizes) {
        const std::string where = std::to_string(size.Width) + "x" + std::to_string(size.Height);
        Resize(size);
        ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
        // Measured before ShowHomeScreen below, since that call puts the reference screen in place
        // of the one that lived through the resize. The framing holds plain values and outlasts
        // the change.
        const Framing resized = Measure({"Profile", "Settings", "Collection", "Home showcase"});
        Draw("resized_home", size);
        app->Nav().ShowHomeScreen();
        Settle();
        ExpectSame(resized, Measure({"Profile", "Settings", "Collection", "Home showcase"}), where);
        // The board sits inside the window.
        EXPECT_GE(resized.Board.X, 0) << where;
        EXPECT_LE(resized.Board.X + resized.Board.Width, size.Width + 1) << where;
    }
}

TEST_F(ResizeFramingTest, TheGameScreenFollowsEverySizeChangeAsIfOpenedAtThatSize) {
    // The match is configured, started and bound before the game screen opens, and the loop never
    // starts another, so the resized and the reopened screen show the same match.
    app->Match().Training()->Configure(BotDifficulty::Intermediate, true);
    app->Match().Training()->StartNew();
    app->Match().BindTraining();
    app->Nav().ShowGame();
    Settle();
    ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Game);
    for (const Size size : Sizes) {
        const std::string where = std::to_string(size.Width) + "x" + std::to_string(size.Height);
        Resize(size);
        // No nodes are named here, so the comparison for the game screen is of the board rectangle
        // alone.
        const Framing resized = Measure({});
        Draw("resized_game", size);
        app->Nav().ShowGame();
        Settle();
        ExpectSame(resized, Measure({}), where);
        EXPECT_GE(resized.Board.X, 0) << where;
        EXPECT_LE(resized.Board.X + resized.Board.Width, size.Width + 1) << where;
        EXPECT_GE(resized.Board.Y, 0) << where;
        // One pixel of slack again: at 640x360 the top edge may reach 361 and the right edge 641.
        EXPECT_LE(resized.Board.Y + resized.Board.Height, size.Height + 1) << where;
    }
}

}  // namespace
}  // namespace velmo::testing
