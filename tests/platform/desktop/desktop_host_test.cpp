// The desktop host's frame on the offscreen driver: drawing follows the interval, focus pauses and
// resumes the components, quitting ends the loop, and input reaches the canvas.
#include "platform/desktop/desktop_host.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/log.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/input_field.h"

namespace velmo::platform {
namespace {

class Probe : public Component {
public:
    int Updates = 0, Pauses = 0, Resumes = 0;
    void Update() override { ++Updates; }
    void OnPause() override { ++Pauses; }
    void OnResume() override { ++Resumes; }
};

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        // Set field by field: g++ 12 at -O3 takes a nested designated initializer's defaulted
        // string member for an uninitialised one.
        DesktopHostOptions options;
        options.Window.Width = 640;
        options.Window.Height = 360;
        options.Window.Hidden = true;
        host = DesktopHost::Create(options, error);
        ASSERT_NE(host, nullptr) << error;
        probe = host->Components().AddComponent<Probe>().Get();
    }
    void Push(Uint32 type, Uint8 windowEvent = 0) {
        SDL_Event e{};
        e.type = type;
        e.window.event = windowEvent;
        SDL_PushEvent(&e);
    }
    std::unique_ptr<DesktopHost> host;
    Probe* probe = nullptr;
};

TEST_F(DesktopHostTest, FramesRunEveryTimeButDrawOnlyOnTheInterval) {
    host->Pacer().SetRenderInterval(3);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(host->RunFrame());
    EXPECT_EQ(host->FramesDrawn(), 3u);
    EXPECT_EQ(probe->Updates, 9);
    host->Pacer().SetRenderInterval(1);
    for (int i = 0; i < 4; ++i) host->RunFrame();
    EXPECT_EQ(host->FramesDrawn(), 7u);
    EXPECT_EQ(host->Canvas().ScreenWidth(), 640);
}

TEST_F(DesktopHostTest, FocusPausesAndResumesAndQuitEndsTheLoop) {
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    host->RunFrame();
    EXPECT_TRUE(host->Components().IsPaused());
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    host->RunFrame();
    EXPECT_FALSE(host->Components().IsPaused());
    EXPECT_EQ(probe->Pauses, 1);
    EXPECT_EQ(probe->Resumes, 1);
    Push(SDL_QUIT);
    EXPECT_FALSE(host->RunFrame());
}

TEST_F(DesktopHostTest, InputReachesTheCanvasAndTheFrameSummary) {
    ui2d::Node& button = host->Canvas().Root().CreateChild("Button");
    button.SetSizeDelta({960, 540});
    button.AddComponent<ui2d::Image>();
    std::vector<InputKind> seen;
    host->InputReceived.Subscribe([&](const InputEvent& e) { seen.push_back(e.Kind); });
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 320;
    down.button.y = 180;
    SDL_PushEvent(&down);
    host->RunFrame();
    EXPECT_EQ(seen, (std::vector<InputKind>{InputKind::FingerDown}));
    EXPECT_TRUE(host->Input().PrimaryHeld());
    EXPECT_TRUE(host->Canvas().AnyPointerDown());
}

TEST_F(DesktopHostTest, EscapeThatLeavesATextFieldIsNotAlsoTheBackKey) {
    auto& field = host->Canvas().Root().CreateChild("Field").AddComponent<ui2d::InputField>();
    std::vector<InputKind> seen;
    host->InputReceived.Subscribe([&](const InputEvent& e) { seen.push_back(e.Kind); });
    auto escape = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
    };
    field.ActivateInputField();
    host->RunFrame();
    EXPECT_TRUE(field.AllowInput());
    EXPECT_TRUE(SDL_IsTextInputActive());  // the system's text input runs while a field is edited
    escape();
    host->RunFrame();
    EXPECT_FALSE(field.AllowInput());
    EXPECT_FALSE(host->Input().BackPressedThisFrame());
    EXPECT_EQ(seen, (std::vector<InputKind>{InputKind::KeyDown}));
    // With no field to leave, the same press is the back key.
    escape();
    host->RunFrame();
    EXPECT_TRUE(host->Input().BackPressedThisFrame());
    EXPECT_EQ(seen.back(), InputKind::Back);
}

TEST_F(DesktopHostTest, AFailingFrameIsLoggedAndTheNextOneRuns) {
    std::vector<std::string> errors;
    auto previous = Log::SetSink([&](LogLevel level, std::string_view message) {
        if (level == LogLevel::Error) errors.emplace_back(message);
    });
    host->DrawScene = [] { throw std::runtime_error("scene"); };
    EXPECT_TRUE(host->RunFrame());
    host->DrawScene = nullptr;
    EXPECT_TRUE(host->RunFrame());
    Log::SetSink(previous);
    EXPECT_EQ(host->FrameCount(), 2u);
    EXPECT_EQ(errors, (std::vector<std::string>{"frame failed: scene"}));
}

}  // namespace
}  // namespace velmo::platform
