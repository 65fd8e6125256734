// The SDL host's window on the offscreen driver: a GL ES 3 context, and SDL's events turned into our
// flat input events (pixels from the bottom-left, the mouse as a finger, Escape as the back key).
#include "platform/window/desktop_window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/offscreen_gl.h"

namespace velmo::platform {
namespace {

// Pushes hand-built SDL events into SDL's queue and checks the flat events that the window's
// PollEvents makes of them, in order and in number. Each test gets its own hidden 800 x 450
// window, whose start-up events are drained first so that exact counts hold. Positions are flipped
// against the height of 450, since SDL measures y from the top. The GL context and the clipboard
// are checked on the same window without going through the queue.
class DesktopWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the window is created, because SDL picks its video driver when video
        // is initialised.
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        window = DesktopWindow::Create({.Title = "window test", .Width = 800, .Height = 450, .Hidden = true},
                                       error);
        // A fatal failure here leaves SetUp before the null window is used, and GoogleTest then
        // skips the test body.
        ASSERT_NE(window, nullptr) << error;  // fails loudly where no context can be made
        std::vector<InputEvent> drained;
        window->PollEvents(drained);
    }
    // Starts from an empty list on each call, so a result holds just what was queued since the
    // last poll.
    std::vector<InputEvent> Poll() {
        std::vector<InputEvent> events;
        window->PollEvents(events);
        return events;
    }
    std::unique_ptr<DesktopWindow> window;
};

TEST_F(DesktopWindowTest, TheContextIsOpenGlEsThreeAtTheWindowsSize) {
    EXPECT_EQ(window->PixelWidth(), 800);
    EXPECT_EQ(window->PixelHeight(), 450);
    int major = 0, profile = 0;
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, &major);
    SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
    // The minor version is not compared, so any ES 3.x setting passes.
    EXPECT_EQ(major, 3);
    EXPECT_EQ(profile, SDL_GL_CONTEXT_PROFILE_ES);
    // An interval of 0 means buffer swaps do not wait for the display's refresh.
    EXPECT_EQ(SDL_GL_GetSwapInterval(), 0);
}

TEST_F(DesktopWindowTest, TheMouseIsAFingerMeasuredFromTheBottomLeft) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 50;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the same struct can be changed and pushed again.
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_RIGHT;
    SDL_PushEvent(&e);
    SDL_Event motion{};
    // The motion's button state stays zero, meaning no button held, and the move arrives as a
    // hover and not as a finger move.
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 10;
    motion.motion.y = 440;
    SDL_PushEvent(&motion);
    const auto events = Poll();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].Kind, InputKind::FingerDown);
    EXPECT_EQ(events[0].Finger, MouseFinger);
    EXPECT_EQ(events[0].Button, 0);
    EXPECT_FLOAT_EQ(events[0].X, 100);
    // 450 - 50 = 400.
    EXPECT_FLOAT_EQ(events[0].Y, 400);
    EXPECT_EQ(events[1].Kind, InputKind::FingerUp);
    EXPECT_EQ(events[1].Button, 2);
    EXPECT_EQ(events[2].Kind, InputKind::PointerHover);
    EXPECT_FLOAT_EQ(events[2].Y, 10);
}

TEST_F(DesktopWindowTest, TouchesKeepTheirIdsApartFromTheMouse) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 5;
    // SDL gives touch positions as fractions of the window: 0.25 * 800 = 200, and (1 - 0.2) * 450
    // = 360 from the bottom.
    e.tfinger.x = 0.25f;
    e.tfinger.y = 0.2f;
    SDL_PushEvent(&e);
    const auto events = Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].Kind, InputKind::FingerDown);
    EXPECT_EQ(events[0].Finger, 5);
    EXPECT_FLOAT_EQ(events[0].X, 200);
    EXPECT_FLOAT_EQ(events[0].Y, 360);
}

TEST_F(DesktopWindowTest, EscapeAndTheAndroidBackKeyBothCountAsBack) {
    for (SDL_Keycode code : {SDLK_ESCAPE, SDLK_AC_BACK}) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = code;
        SDL_PushEvent(&e);
        const auto events = Poll();
        // One press gives two events, the plain key first and the back action after it, so a
        // reader of either kind sees it.
        ASSERT_EQ(events.size(), 2u) << code;
        EXPECT_EQ(events[0].Kind, InputKind::KeyDown);
        EXPECT_EQ(events[1].Kind, InputKind::Back);
    }
    // A held key's repeats are no further back presses.
    SDL_Event repeat{};
    repeat.type = SDL_KEYDOWN;
    repeat.key.keysym.sym = SDLK_ESCAPE;
    repeat.key.repeat = 1;
    SDL_PushEvent(&repeat);
    const auto events = Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].Repeat);
}

TEST_F(DesktopWindowTest, KeysTextFocusAndQuitArriveAsOurs) {
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_v;
    key.key.keysym.mod = KMOD_LCTRL;
    SDL_PushEvent(&key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // SDL's text event holds a fixed char array, so the UTF-8 bytes are copied in with the array's
    // size as the limit.
    SDL_strlcpy(text.text.text, "ж", sizeof text.text.text);
    SDL_PushEvent(&text);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&focus);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    const auto events = Poll();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].KeyCode, Key::V);
    // Left Control arrives as the general control modifier, with no other bit set.
    EXPECT_EQ(events[0].Modifiers, ModifierControl);
    EXPECT_EQ(events[1].Kind, InputKind::Text);
    EXPECT_EQ(events[1].Text, "ж");
    EXPECT_EQ(events[2].Kind, InputKind::FocusLost);
    EXPECT_EQ(events[3].Kind, InputKind::Quit);
}

TEST_F(DesktopWindowTest, TheClipboardRoundTrips) {
    // Cyrillic and ASCII together check that multi-byte UTF-8 survives both directions.
    window->SetClipboardText("Код: 1234");
    EXPECT_EQ(window->ClipboardText(), "Код: 1234");
}

}  // namespace
}  // namespace velmo::platform
