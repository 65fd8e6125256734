// The desktop host's frame on the offscreen driver: only a changed picture is drawn, at the pacer's
// full rate as once it has settled; the first picture waits for its screen; the loop sleeps on input
// while nothing needs drawing; minimising pauses the components while the focus is reported apart;
// quitting ends the loop, input reaches the canvas, a click inside one frame is whole, and a press
// is claimed before the canvas handles it.
#include "platform/desktop/desktop_host.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "common/log.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/input_field.h"

namespace velmo::platform {
namespace {

class Probe : public Component {
public:
    int Updates = 0, Pauses = 0, Resumes = 0;
    std::vector<bool> Focus;
    void Update() override { ++Updates; }
    void OnPause() override { ++Pauses; }
    void OnResume() override { ++Resumes; }
    void OnApplicationFocus(bool focused) override { Focus.push_back(focused); }
};

Routine WaitThenEnd(double seconds) {
    co_await WaitRealSeconds{seconds};
}

Routine EveryFrame() {
    for (;;) co_await NextFrame{};
}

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

// An unchanged picture is never drawn twice: not while the pacer runs at the full rate (right
// after start or a touch), nor once it has settled. Only a settled loop sleeps on input.
TEST_F(DesktopHostTest, AnUnchangedPictureIsNotDrawnAgainAtTheFullRateNorOnceSettled) {
    ui2d::Node& panel = host->Canvas().Root().CreateChild("Panel");
    panel.SetSizeDelta({100, 100});
    panel.AddComponent<ui2d::Image>();
    host->Pacer().SetRenderInterval(1);
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(host->RunFrame());
    EXPECT_EQ(host->FramesDrawn(), 1u);
    EXPECT_EQ(host->FramesSkipped(), 3u);
    EXPECT_EQ(host->IdleWaitSeconds(), 0);  // at the full rate the frames keep their period
    panel.SetAnchoredPosition({40, 10});
    ASSERT_TRUE(host->RunFrame());
    EXPECT_EQ(host->FramesDrawn(), 2u);
    host->Pacer().SetRenderInterval(3);
    for (int i = 0; i < 9; ++i) ASSERT_TRUE(host->RunFrame());
    EXPECT_EQ(host->FramesDrawn(), 2u);
    EXPECT_EQ(host->FramesSkipped(), 12u);
    EXPECT_GT(host->IdleWaitSeconds(), 0);
    EXPECT_EQ(probe->Updates, 14);
    EXPECT_EQ(host->Canvas().ScreenWidth(), 640);
}

// The first picture waits for its screen; the hook before it runs only then, and never after it.
TEST_F(DesktopHostTest, TheHookBeforeTheFirstPictureRunsOnceTheScreenIsReadyAndUntilItIsShown) {
    bool ready = false;
    int calls = 0;
    std::uint64_t drawnAtCall = 99;
    host->ReadyToPresent = [&] { return ready; };
    host->BeforeFirstPicture = [&] {
        ++calls;
        drawnAtCall = host->FramesDrawn();
    };
    for (int i = 0; i < 3; ++i) host->RunFrame();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(host->FramesDrawn(), 0u);
    ready = true;
    host->RunFrame();  // the candidate
    host->RunFrame();  // agrees with it: presented
    EXPECT_EQ(host->FramesDrawn(), 1u);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(drawnAtCall, 0u);
    for (int i = 0; i < 3; ++i) host->RunFrame();
    EXPECT_EQ(calls, 2);
}

// Once settled, each of these changes the picture and is drawn once, then nothing more.
TEST_F(DesktopHostTest, ASettledFrameIsDrawnOnlyWhenItsPictureChanges) {
    ui2d::Node& panel = host->Canvas().Root().CreateChild("Panel");
    panel.SetSizeDelta({100, 100});
    auto& image = panel.AddComponent<ui2d::Image>();
    std::uint64_t scene = 1;
    host->SceneFingerprint = [&] { return scene; };
    host->Pacer().SetRenderInterval(1);
    host->RunFrame();
    host->Pacer().SetRenderInterval(3);
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Case> cases = {
        {"a moved panel",
         [&] {
             panel.SetAnchoredPosition({40, 10});
         }},
        {"a new colour",
         [&] {
             image.SetColor(ui2d::Color{0.1f, 0.2f, 0.3f, 1});
         }},
        {"a hidden panel", [&] { panel.SetActive(false); }},
        {"the scene", [&] { ++scene; }},
        {"a resized window", [&] { Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_SIZE_CHANGED); }},
        {"an exposed window", [&] { Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_EXPOSED); }},
        {"a restored window",
         [&] {
             Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
             Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_RESTORED);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int i = 0; i < 3; ++i) host->RunFrame();
        const auto before = host->FramesDrawn();
        c.change();
        host->RunFrame();
        EXPECT_EQ(host->FramesDrawn(), before + 1);
        for (int i = 0; i < 5; ++i) host->RunFrame();
        EXPECT_EQ(host->FramesDrawn(), before + 1);
    }
}

TEST_F(DesktopHostTest, WhileNothingNeedsDrawingTheLoopSleepsUntilInputARoutineOrAPost) {
    host->IdleWakeSeconds = 0.5;
    host->Pacer().SetRenderInterval(1);
    host->RunFrame();
    EXPECT_EQ(host->IdleWaitSeconds(), 0);  // a drawn frame is followed by a plain frame period
    host->Pacer().SetRenderInterval(3);
    host->RunFrame();
    EXPECT_EQ(host->IdleWaitSeconds(), 0.5);

    // A routine waiting on time brings the wake forward; one that runs every frame keeps frames going.
    const RoutineHandle timed = host->Components().StartRoutine(*probe, WaitThenEnd(0.2));
    host->RunFrame();
    EXPECT_GT(host->IdleWaitSeconds(), 0.1);
    EXPECT_LE(host->IdleWaitSeconds(), 0.2);
    host->Components().StopRoutine(timed);
    const RoutineHandle frames = host->Components().StartRoutine(*probe, EveryFrame());
    host->RunFrame();
    EXPECT_EQ(host->IdleWaitSeconds(), 0);
    host->Components().StopRoutine(frames);
    host->RunFrame();
    EXPECT_EQ(host->IdleWaitSeconds(), 0.5);

    // Work posted for the main thread is run at once, and a post from a worker wakes the sleep.
    host->Components().MainQueue()->Post([] {});
    EXPECT_EQ(host->IdleWaitSeconds(), 0);
    host->RunFrame();
    host->IdleWakeSeconds = 60;
    ASSERT_EQ(host->IdleWaitSeconds(), 60);
    bool ran = false;
    std::thread worker([queue = host->Components().MainQueue(), &ran] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        queue->Post([&ran] { ran = true; });
    });
    const auto start = std::chrono::steady_clock::now();
    host->WaitForNextFrame();
    const double slept = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    worker.join();
    EXPECT_LT(slept, 30);
    host->RunFrame();
    EXPECT_TRUE(ran);
}

TEST_F(DesktopHostTest, MinimisingOrHidingPausesWhileTheFocusIsReportedApart) {
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_LOST);
    host->RunFrame();
    EXPECT_FALSE(host->Components().IsPaused());
    EXPECT_FALSE(host->Components().IsFocused());
    Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_FOCUS_GAINED);
    host->RunFrame();
    EXPECT_EQ(probe->Focus, (std::vector<bool>{false, true}));
    EXPECT_EQ(probe->Pauses, 0);

    for (Uint8 away : {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_HIDDEN}) {
        Push(SDL_WINDOWEVENT, away);
        host->RunFrame();
        EXPECT_TRUE(host->Components().IsPaused());
        Push(SDL_WINDOWEVENT,
             away == SDL_WINDOWEVENT_MINIMIZED ? SDL_WINDOWEVENT_RESTORED : SDL_WINDOWEVENT_SHOWN);
        host->RunFrame();
        EXPECT_FALSE(host->Components().IsPaused());
    }
    EXPECT_EQ(probe->Pauses, 2);
    EXPECT_EQ(probe->Resumes, 2);
    Push(SDL_QUIT);
    EXPECT_FALSE(host->RunFrame());
}

TEST_F(DesktopHostTest, APressAndReleaseBetweenTwoFramesIsAWholeClick) {
    ui2d::Node& button = host->Canvas().Root().CreateChild("Button");
    button.SetSizeDelta({960, 540});
    button.AddComponent<ui2d::Image>();
    int clicks = 0;
    class Clicks final : public ui2d::Component {
    public:
        explicit Clicks(int& count) : count(&count) {}
        std::uint32_t HandledEvents() const override { return ui2d::PointerClickEvents; }
        void OnPointerClick(ui2d::PointerEvent&) override { ++*count; }

    private:
        int* count;
    };
    button.AddComponent<Clicks>(clicks);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 300;
        e.button.y = 100;
        SDL_PushEvent(&e);
    }
    host->RunFrame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(host->Input().PrimaryHeld());
    EXPECT_TRUE(host->Input().PrimaryPressedThisFrame());
    EXPECT_TRUE(host->Input().PrimaryReleasedThisFrame());
    ASSERT_EQ(host->Input().PrimaryEdges().size(), 2u);
    EXPECT_TRUE(host->Input().PrimaryEdges()[0].Down);
    EXPECT_FALSE(host->Input().PrimaryEdges()[1].Down);
    EXPECT_FLOAT_EQ(host->Input().PrimaryEdges()[1].X, 300);
    EXPECT_FLOAT_EQ(host->Input().PrimaryEdges()[1].Y, 260);
    host->RunFrame();
    EXPECT_TRUE(host->Input().PrimaryEdges().empty());
}

TEST_F(DesktopHostTest, APressIsClaimedAsTheInterfaceWasBeforeItsOwnHandlerRan) {
    // A button that goes away when pressed, as one that opens another screen does.
    ui2d::Node& button = host->Canvas().Root().CreateChild("Button");
    button.SetSizeDelta({960, 540});
    button.AddComponent<ui2d::Image>();
    class Vanishes final : public ui2d::Component {
    public:
        std::uint32_t HandledEvents() const override { return ui2d::PointerDownEvents; }
        void OnPointerDown(ui2d::PointerEvent&) override { GetNode().SetActive(false); }
    };
    button.AddComponent<Vanishes>();
    ui2d::Canvas& canvas = host->Canvas();
    host->Input().SetPressClaim([&canvas](float x, float y) { return canvas.HitTest({x, y}) != nullptr; });
    for (int press = 0; press < 2; ++press) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e{};
            e.type = type;
            e.button.button = SDL_BUTTON_LEFT;
            e.button.x = 300;
            e.button.y = 100;
            SDL_PushEvent(&e);
        }
        host->RunFrame();
        SCOPED_TRACE(press);
        ASSERT_EQ(host->Input().PrimaryEdges().size(), 2u);
        // The first press found the button and took it; the second found nothing there.
        EXPECT_EQ(host->Input().PrimaryEdges()[0].Claimed, press == 0);
        EXPECT_EQ(host->Input().PrimaryEdges()[1].Claimed, press == 0);
    }
    EXPECT_FALSE(button.ActiveSelf());
    host->Input().SetPressClaim({});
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
    host->DrawScene = [](const platform::ui2d::DrawList&) { throw std::runtime_error("scene"); };
    EXPECT_TRUE(host->RunFrame());
    host->DrawScene = nullptr;
    EXPECT_TRUE(host->RunFrame());
    Log::SetSink(previous);
    EXPECT_EQ(host->FrameCount(), 2u);
    EXPECT_EQ(errors, (std::vector<std::string>{"frame failed: scene"}));
}

}  // namespace
}  // namespace velmo::platform
