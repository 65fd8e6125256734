#pragma once
// The desktop host: the SDL window, the component host's frame, the 2D layer and its renderer, run
// at up to 60 frames a second without vertical sync. Every frame polls input (routed to the canvas
// and raised as InputReceived), steps the components and updates the canvas. A frame is drawn only
// when its picture would differ from the one on screen: the interface's draw list, the scene's
// fingerprint, a resize or an exposed window; at the pacer's full rate as once it has settled. Once
// the pacer has settled (nothing moving or just touched) and nothing needs drawing, the loop
// sleeps on input, waking for the next timed routine, a post to the main-thread queue or at the
// latest after IdleWakeSeconds. Minimising or hiding the window pauses the components; the focus is
// reported apart (OnApplicationFocus). F11 toggles full screen. A failure inside a frame is logged
// and the next frame runs.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "common/event.h"
#include "platform/core/component_host.h"
#include "platform/core/system_clock.h"
#include "platform/fonts/font_library.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_frame.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/draw_list.h"
#include "platform/window/desktop_device.h"
#include "platform/window/desktop_window.h"

namespace velmo::platform {

struct DesktopHostOptions {
    WindowOptions Window;
    int FramesPerSecond = 60;
    // The interface fonts the canvas draws with.
    std::filesystem::path FontsFolder = FontLibrary::DefaultFolder();
    // The frames' clock; null: the machine's steady clock. It must outlive the host.
    IClock* Clock = nullptr;
};

class DesktopHost {
public:
    // Null with the reason when the window, the GL context or the renderer cannot be made.
    static std::unique_ptr<DesktopHost> Create(const DesktopHostOptions& options, std::string& error);
    ~DesktopHost();

    ComponentHost& Components() { return *components; }
    ui2d::Canvas& Canvas() { return canvas; }
    FontLibrary& Fonts() { return fonts; }
    DesktopWindow& Window() { return *window; }
    DesktopDevice& Device() { return *device; }
    FramePacer& Pacer() { return pacer; }
    const InputFrame& Input() const { return input; }
    InputFrame& Input() { return input; }
    IClock& Clock() { return *clock; }

    // Every input event of the frame, after the canvas has seen it.
    Event<const InputEvent&> InputReceived;
    // After each frame put on screen.
    Event<> Presented;
    // Draws the 3D scene before the 2D layer, into the cleared frame; it is given the frame's
    // interface draw list, which is drawn over it.
    std::function<void(const ui2d::DrawList&)> DrawScene;
    // A value that changes whenever the scene's picture would: while it and the interface stay the
    // same, a settled frame is not drawn. Empty: the scene counts as unchanged.
    std::function<std::uint64_t()> SceneFingerprint;
    // Until it answers true (a first screen is built), nothing is presented; after that the first
    // picture is held back until two frames agree (text and framing have settled), for at most
    // FirstPictureFrames frames. Empty: every frame may be presented.
    std::function<bool()> ReadyToPresent;
    int FirstPictureFrames = 90;
    // Runs in each frame before the first picture once ReadyToPresent has answered true, before the
    // picture is built: motion that would only be waited out unseen (the first picture waits until
    // two frames agree) can end there at once.
    std::function<void()> BeforeFirstPicture;
    // The longest the loop sleeps between frames while nothing needs drawing.
    double IdleWakeSeconds = 0.25;

    // Runs one frame; false once the app has been asked to quit.
    bool RunFrame();
    // Waits until the next frame is due: one frame period, or while the last frame found nothing to
    // draw with the pacer settled, until input arrives, a routine is due or IdleWakeSeconds pass.
    void WaitForNextFrame();
    // How long the next wait may sleep (0: a plain frame period).
    double IdleWaitSeconds();
    // Runs frames at the pacer's rate until the app quits.
    void Run();
    void RequestQuit() { quit = true; }
    bool QuitRequested() const { return quit; }
    std::uint64_t FrameCount() const { return frame; }
    std::uint64_t FramesDrawn() const { return drawn; }
    // Frames the pacer would have drawn that were skipped because their picture was unchanged.
    std::uint64_t FramesSkipped() const { return skipped; }
    // Asks for the next drawable frame to be drawn whatever it shows.
    void RequestRedraw() { redraw = true; }

private:
    explicit DesktopHost(const DesktopHostOptions& options)
        : clock(options.Clock ? options.Clock : &systemClock), fonts(options.FontsFolder), canvas(fonts) {}
    // Answers whether the canvas used the event.
    bool Route(const InputEvent& event);
    void SyncTextInput();
    // Whether this frame's picture differs from the one presented last.
    bool PictureChanged(const ui2d::DrawList& list, std::uint64_t scene);
    void RememberPresented(const ui2d::DrawList& list, std::uint64_t scene);
    bool FirstPictureSettled(const ui2d::DrawList& list, std::uint64_t scene);

    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<DesktopDevice> device;
    SystemClock systemClock;
    IClock* clock;
    std::unique_ptr<ComponentHost> components;
    FontLibrary fonts;
    ui2d::Canvas canvas;
    UiRenderer renderer;
    FramePacer pacer;
    InputFrame input;
    std::vector<InputEvent> events;
    std::uint64_t frame = 0;
    std::uint64_t drawn = 0;
    std::uint64_t skipped = 0;
    bool quit = false;
    bool redraw = true;
    bool presentedOnce = false;
    int firstPictureWait = 0;
    bool idleLastFrame = false;
    // What the screen shows now.
    ui2d::DrawList presented;
    std::uint64_t presentedScene = 0;
    std::uint32_t presentedAtlas = 0;
};

}  // namespace velmo::platform
