/*
 * Owns one SDL window with its OpenGL ES context and turns SDL's event queue into InputEvent
 * values. Create sets hints, the rasteriser's thread count and the GL attributes before the things
 * they affect exist, so its order matters. After that a caller can sleep in WaitForEvent, drain
 * the queue with PollEvents and show a frame with Present, while Wake ends a sleep from elsewhere.
 * Positions leave here in drawable pixels from the bottom-left. The event queue, text input,
 * clipboard and screen saver belong to SDL as a whole, not to one window.
 */
#include "platform/window/desktop_window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>

#include "platform/window/rasteriser_threads.h"

namespace velmo::platform {

namespace {

// Keycodes follow the keyboard layout, so the letters match what the key types and not where it
// sits. A key that SDL knows but has no case here becomes Key::Other.
Key MapKey(SDL_Keycode code) {
    switch (code) {
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_DELETE:
            return Key::Delete;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_HOME:
            return Key::Home;
        case SDLK_END:
            return Key::End;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_F11:
            return Key::F11;
        case SDLK_a:
            return Key::A;
        case SDLK_c:
            return Key::C;
        case SDLK_v:
            return Key::V;
        case SDLK_x:
            return Key::X;
        default:
            return code == SDLK_UNKNOWN ? Key::Unknown : Key::Other;
    }
}

std::uint8_t MapModifiers(Uint16 mod) {
    std::uint8_t out = ModifierNone;
    if (mod & KMOD_SHIFT) out |= ModifierShift;
    // The GUI key (Command on a Mac) counts as Control, so one test serves both kinds of shortcut.
    // The KMOD masks cover the left and right keys alike.
    if (mod & (KMOD_CTRL | KMOD_GUI)) out |= ModifierControl;
    if (mod & KMOD_ALT) out |= ModifierAlt;
    return out;
}

// SDL numbers buttons from 1 in the order left, middle, right; here they start at 0. The side
// buttons share 3 and cannot be told apart afterwards.
int MapButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_MIDDLE:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        default:
            return 3;
    }
}

}  // namespace

// Finds the driver by starting SDL's video and stopping it again. SDL counts these starts, so
// video that was already running stays up.
std::optional<std::string> DesktopWindow::WindowlessFallback() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && *asked) return std::nullopt;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::nullopt;
    const char* current = SDL_GetCurrentVideoDriver();
    // Copied while video is still running, since the name belongs to the driver.
    const std::string driver = current ? current : "";
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The drivers SDL falls back to when no display server answers; none of them shows a window.
    if (driver != "offscreen" && driver != "dummy" && driver != "evdev") return std::nullopt;
    std::string named;
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        // With DISPLAY=:1 and WAYLAND_DISPLAY=wayland-0 this builds "DISPLAY=:1 or
        // WAYLAND_DISPLAY=wayland-0"; unset and empty variables are skipped.
        named += (named.empty() ? "" : " or ") + std::string(variable) + "=" + value;
    }
    return "no display server answers at " + (named.empty() ? std::string("the display named") : named);
}

std::unique_ptr<DesktopWindow> DesktopWindow::Create(const WindowOptions& options, std::string& error) {
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Android's back button then arrives as the key SDLK_AC_BACK, which PollEvents turns into
    // Back, instead of closing the activity.
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    // On X11 SDL would otherwise use GLX; this and the next hint select EGL and a real OpenGL ES
    // library.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    ChooseSoftwareRasteriserThreads();  // before EGL starts: Mesa reads it once, at its first display
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL video failed to start: ") + SDL_GetError();
        return nullptr;
    }
    // Attributes affect only windows and contexts made after they are set, so they come before
    // SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // With high DPI allowed, the drawable can have more pixels than the window has points;
    // PollEvents scales positions for this.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.Hidden) flags |= SDL_WINDOW_HIDDEN;
    if (options.Resizable) flags |= SDL_WINDOW_RESIZABLE;
    // The constructor is private, so std::make_unique could not call it.
    std::unique_ptr<DesktopWindow> result(new DesktopWindow());
    result->window = SDL_CreateWindow(options.Title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.Width, options.Height, flags);
    if (!result->window) {
        error = std::string("the window could not be made: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    result->context = SDL_GL_CreateContext(result->window);
    if (!result->context) {
        error = std::string("no OpenGL ES 3.0 context: ") + SDL_GetError();
        return nullptr;  // the destructor closes the window and SDL
    }
    SDL_GL_MakeCurrent(result->window, result->context);
    SDL_GL_SetSwapInterval(0);  // pacing is ours: 60 frames a second without vertical sync
    // SDL can start with text input switched on; from here, text events wait for StartTextInput.
    SDL_StopTextInput();
    return result;
}

DesktopWindow::~DesktopWindow() {
    // The context goes before the window it was made for. Either pointer can be null when Create
    // gave up early.
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int DesktopWindow::PixelWidth() const {
    int w = 0, h = 0;
    // The drawable size is in pixels, while SDL_GetWindowSize gives points: a window 1280 points
    // wide may be 2560 pixels wide. It is asked for anew on each call, so resizes need no
    // bookkeeping.
    SDL_GL_GetDrawableSize(window, &w, &h);
    return w;
}

int DesktopWindow::PixelHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    return h;
}

float DesktopWindow::Dpi() const {
    float diagonal = 0, horizontal = 0, vertical = 0;
    const int display = SDL_GetWindowDisplayIndex(window);
    // The index is tested first, so a failed display lookup never reaches SDL_GetDisplayDPI.
    if (display < 0 || SDL_GetDisplayDPI(display, &diagonal, &horizontal, &vertical) != 0) return 0;
    // Some systems report no diagonal figure; the horizontal one then stands in.
    return diagonal > 0 ? diagonal : horizontal;
}

// Drains the whole queue and appends to out without clearing it, so the caller empties it between
// frames. In the switch, break leads to the push_back at the end of the loop, while continue drops
// the event.
void DesktopWindow::PollEvents(std::vector<InputEvent>& out) {
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window, &windowW, &windowH);
    const int pixelW = PixelWidth(), pixelH = PixelHeight();
    // The scale is taken once per call. A window reported with no width or height uses 1, which
    // avoids a division by zero.
    const float sx = windowW > 0 ? static_cast<float>(pixelW) / static_cast<float>(windowW) : 1;
    const float sy = windowH > 0 ? static_cast<float>(pixelH) / static_cast<float>(windowH) : 1;
    // SDL measures from the top-left in window points; we use pixels from the bottom-left.
    auto toPixels = [&](float x, float y, InputEvent& e) {
        // For a window of 800x600 points with 1600x1200 pixels, sx and sy are 2, and a click at
        // (100, 50) becomes X 200, Y 1200 - 100 = 1100.
        e.X = x * sx;
        e.Y = static_cast<float>(pixelH) - y * sy;
    };
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl)) {
        InputEvent e;
        switch (sdl.type) {
            case SDL_QUIT:
                e.Kind = InputKind::Quit;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                e.Kind = InputKind::Pause;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                e.Kind = InputKind::Resume;
                break;
            case SDL_WINDOWEVENT:
                switch (sdl.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        e.Kind = InputKind::FocusGained;
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        e.Kind = InputKind::FocusLost;
                        break;
                    // Minimised or hidden is the desktop's pause; the focus alone is not.
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN:
                        e.Kind = InputKind::Pause;
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                        e.Kind = InputKind::Resume;
                        break;
                    case SDL_WINDOWEVENT_EXPOSED:
                        e.Kind = InputKind::Exposed;
                        break;
                    // SIZE_CHANGED also comes when the program itself changes the size, unlike
                    // SDL's RESIZED. The event carries points, so the pixel size is queried again.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                        e.Kind = InputKind::Resize;
                        e.Width = PixelWidth();
                        e.Height = PixelHeight();
                        break;
                    default:
                        continue;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Mouse events that SDL derives from a touch are dropped, as the finger events
                // already report that touch; the same test guards motion and the wheel.
                if (sdl.button.which == SDL_TOUCH_MOUSEID) continue;
                // Every button comes out as a finger press or release; Button tells them apart.
                e.Kind = sdl.type == SDL_MOUSEBUTTONDOWN ? InputKind::FingerDown : InputKind::FingerUp;
                e.Finger = MouseFinger;
                e.Button = MapButton(sdl.button.button);
                toPixels(static_cast<float>(sdl.button.x), static_cast<float>(sdl.button.y), e);
                break;
            case SDL_MOUSEMOTION:
                if (sdl.motion.which == SDL_TOUCH_MOUSEID) continue;
                // Only a held left button makes a drag; movement with just another button down is
                // reported as hovering.
                e.Kind =
                    (sdl.motion.state & SDL_BUTTON_LMASK) ? InputKind::FingerMove : InputKind::PointerHover;
                e.Finger = MouseFinger;
                toPixels(static_cast<float>(sdl.motion.x), static_cast<float>(sdl.motion.y), e);
                break;
            case SDL_MOUSEWHEEL:
                if (sdl.wheel.which == SDL_TOUCH_MOUSEID) continue;
                e.Kind = InputKind::Wheel;
                e.Finger = MouseFinger;
                // The precise values keep the fractions of a step that touchpads send.
                e.WheelX = sdl.wheel.preciseX;
                e.WheelY = sdl.wheel.preciseY;
                // Systems with reversed scrolling mark the event as flipped. Negating it gives one
                // sign convention: a flipped -1 becomes 1.
                if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) e.WheelX = -e.WheelX, e.WheelY = -e.WheelY;
                toPixels(static_cast<float>(sdl.wheel.mouseX), static_cast<float>(sdl.wheel.mouseY), e);
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP:
                e.Kind = sdl.type == SDL_FINGERDOWN ? InputKind::FingerDown
                         : sdl.type == SDL_FINGERUP ? InputKind::FingerUp
                                                    : InputKind::FingerMove;
                // Touch ids stay clear of the mouse's id.
                e.Finger = static_cast<std::int64_t>(sdl.tfinger.fingerId & 0x3FFFFFFFFFFFFFFFLL);
                // Touches come as fractions 0..1 of the window, so they scale straight to pixels
                // without toPixels: y 0.25 at a height of 1200 gives 0.75 * 1200 = 900.
                e.X = sdl.tfinger.x * static_cast<float>(pixelW);
                e.Y = (1.0f - sdl.tfinger.y) * static_cast<float>(pixelH);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.Kind = sdl.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
                e.KeyCode = MapKey(sdl.key.keysym.sym);
                e.Modifiers = MapModifiers(sdl.key.keysym.mod);
                e.Repeat = sdl.key.repeat != 0;
                // Repeats are left out, so holding Escape sends many KeyDown events but a single
                // Back.
                if (sdl.type == SDL_KEYDOWN && !e.Repeat &&
                    (sdl.key.keysym.sym == SDLK_ESCAPE || sdl.key.keysym.sym == SDLK_AC_BACK)) {
                    // The key event itself goes first, so a text field can leave; then the back key.
                    out.push_back(e);
                    InputEvent back;
                    back.Kind = InputKind::Back;
                    out.push_back(back);
                    // Both events are already in out; a break here would append the key a second
                    // time.
                    continue;
                }
                break;
            case SDL_TEXTINPUT:
                e.Kind = InputKind::Text;
                // SDL's text is UTF-8 and comes separately from the KeyDown of the same press.
                e.Text = sdl.text.text;
                break;
            default:
                continue;
        }
        out.push_back(std::move(e));
    }
}

bool DesktopWindow::WaitForEvent(int milliseconds) {
    // A null event pointer makes SDL leave the event in its queue. SDL takes -1 as waiting without
    // end, so negative times become 0, a check that returns at once.
    return SDL_WaitEventTimeout(nullptr, std::max(0, milliseconds)) == 1;
}

// The user event has no case in PollEvents, so it ends the wait and is then dropped without
// reaching the caller as input.
void DesktopWindow::Wake() {
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    SDL_PushEvent(&event);  // refused once SDL's events have stopped: nobody is waiting then
}

void DesktopWindow::ToggleFullScreen() {
    // SDL's desktop full-screen flag contains the plain full-screen bit, so the test is true for
    // either mode and the toggle then returns to a window.
    const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool DesktopWindow::IsFullScreen() const {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void DesktopWindow::Present() {
    // With swap interval 0 this does not wait for the display's refresh, so the frame rate is up
    // to the caller.
    SDL_GL_SwapWindow(window);
}

std::string DesktopWindow::ClipboardText() const {
    if (!SDL_HasClipboardText()) return {};
    // SDL allocates this buffer, so it is copied into out and then released with SDL_free, not
    // delete or free.
    char* text = SDL_GetClipboardText();
    std::string out = text ? text : "";
    SDL_free(text);
    return out;
}

void DesktopWindow::SetClipboardText(const std::string& text) {
    // SDL takes a C string, so text after an embedded zero byte is not copied.
    SDL_SetClipboardText(text.c_str());
}
bool DesktopWindow::ScreenKeyboardShown() const {
    return window && SDL_HasScreenKeyboardSupport() == SDL_TRUE &&
           SDL_IsScreenKeyboardShown(window) == SDL_TRUE;
}

void DesktopWindow::StartTextInput() {
    SDL_StartTextInput();
}
void DesktopWindow::StopTextInput() {
    SDL_StopTextInput();
}
bool DesktopWindow::TextInputActive() const {
    return SDL_IsTextInputActive() == SDL_TRUE;
}
bool DesktopWindow::OpenUrl(const std::string& url) {
    // True means the system accepted the request, not that a page opened.
    return SDL_OpenURL(url.c_str()) == 0;
}

void DesktopWindow::KeepAwake(bool value) {
    // SDL keeps a single on/off state and does not count calls: one false undoes any number of
    // earlier trues.
    if (value)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace velmo::platform
