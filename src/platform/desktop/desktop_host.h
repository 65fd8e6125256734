#pragma once
// The desktop host: the SDL window, the component host's frame, the 2D layer and its renderer, run
// at a fixed 60 frames a second without vertical sync. Every frame polls input (routed to the canvas
// and raised as InputReceived), steps the components, updates the canvas, and draws only when the
// pacer's interval says so. Losing the window's focus or minimising pauses the components; getting
// it back resumes them. A failure inside a frame is logged and the next frame runs.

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
#include "platform/window/desktop_device.h"
#include "platform/window/desktop_window.h"

namespace velmo::platform {

struct DesktopHostOptions {
    WindowOptions Window;
    int FramesPerSecond = 60;
    // The interface fonts the canvas draws with.
    std::filesystem::path FontsFolder = FontLibrary::DefaultFolder();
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
    IClock& Clock() { return clock; }

    // Every input event of the frame, after the canvas has seen it.
    Event<const InputEvent&> InputReceived;
    // Draws the 3D scene before the 2D layer, into the cleared frame.
    std::function<void()> DrawScene;

    // Runs one frame; false once the app has been asked to quit.
    bool RunFrame();
    // Runs frames at the pacer's rate until the app quits.
    void Run();
    void RequestQuit() { quit = true; }
    bool QuitRequested() const { return quit; }
    std::uint64_t FrameCount() const { return frame; }
    std::uint64_t FramesDrawn() const { return drawn; }

private:
    explicit DesktopHost(const DesktopHostOptions& options) : fonts(options.FontsFolder), canvas(fonts) {}
    // Answers whether the canvas used the event.
    bool Route(const InputEvent& event);
    void SyncTextInput();

    std::unique_ptr<DesktopWindow> window;
    std::unique_ptr<DesktopDevice> device;
    SystemClock clock;
    std::unique_ptr<ComponentHost> components;
    FontLibrary fonts;
    ui2d::Canvas canvas;
    UiRenderer renderer;
    FramePacer pacer;
    InputFrame input;
    std::vector<InputEvent> events;
    std::uint64_t frame = 0;
    std::uint64_t drawn = 0;
    bool quit = false;
};

}  // namespace velmo::platform
