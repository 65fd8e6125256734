#pragma once
// The desktop host's window: SDL2 with an OpenGL ES 3.0 context (EGL on Mesa), swap interval 0.
// SDL's events come out as our flat InputEvent: touches and the mouse as fingers, Escape and the
// Android back key as Back, text input, resizes, focus and the app's background transitions. Under
// SDL_VIDEODRIVER=offscreen it runs without any display server.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/input/input_event.h"

struct SDL_Window;

namespace velmo::platform {

struct WindowOptions {
    std::string Title = "Velmo";
    int Width = 1280;
    int Height = 720;
    bool Hidden = false;
    bool Resizable = true;
};

class DesktopWindow {
public:
    // Null with the reason when SDL, the window or the GL ES 3 context cannot be had.
    static std::unique_ptr<DesktopWindow> Create(const WindowOptions& options, std::string& error);
    // Why no window could be seen although a display is named: no video driver was asked for
    // (SDL_VIDEODRIVER unset) and SDL can only start one that shows nothing (offscreen, dummy), as
    // it does when DISPLAY or WAYLAND_DISPLAY names a display with no server behind it. None when
    // a window can be shown, when a driver was asked for, or when SDL's video does not start at all
    // (Create then says why).
    static std::optional<std::string> WindowlessFallback();
    ~DesktopWindow();
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Appends the events that arrived since the last call.
    void PollEvents(std::vector<InputEvent>& out);
    void Present();
    // Sleeps until an event arrives or the time is up; answers whether one is waiting. The event
    // stays queued for PollEvents.
    bool WaitForEvent(int milliseconds);
    // Wakes a WaitForEvent in progress. Safe from any thread, and harmless after the window is gone.
    static void Wake();
    // Between a window and the whole screen (the desktop's own full-screen mode).
    void ToggleFullScreen();
    bool IsFullScreen() const;

    int PixelWidth() const;
    int PixelHeight() const;
    // The display's dots per inch, or 0 when the system does not say.
    float Dpi() const;
    std::string ClipboardText() const;
    void SetClipboardText(const std::string& text);
    void StartTextInput();
    void StopTextInput();
    bool TextInputActive() const;
    // Whether SDL shows its screen keyboard over this window (never on a desktop).
    bool ScreenKeyboardShown() const;
    bool OpenUrl(const std::string& url);
    // Keeps the screen awake while true.
    void KeepAwake(bool value);

private:
    DesktopWindow() = default;
    SDL_Window* window = nullptr;
    void* context = nullptr;
};

}  // namespace velmo::platform
