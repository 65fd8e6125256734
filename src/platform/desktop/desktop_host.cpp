#include "platform/desktop/desktop_host.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/log.h"
#include "platform/ui2d/input_field.h"

namespace velmo::platform {

std::unique_ptr<DesktopHost> DesktopHost::Create(const DesktopHostOptions& options, std::string& error) {
    std::unique_ptr<DesktopHost> host(new DesktopHost(options));
    host->window = DesktopWindow::Create(options.Window, error);
    if (!host->window) return nullptr;
    if (!host->renderer.Initialize(error)) return nullptr;
    host->device = std::make_unique<DesktopDevice>(*host->window);
    host->components = std::make_unique<ComponentHost>(*host->clock);
    host->pacer.SetFrameRate(options.FramesPerSecond);
    host->canvas.SetScreenSize(host->window->PixelWidth(), host->window->PixelHeight());
    host->canvas.SetClock(host->clock);
    host->canvas.ClipboardGet = [window = host->window.get()] { return window->ClipboardText(); };
    host->canvas.ClipboardSet = [window = host->window.get()](const std::string& text) {
        window->SetClipboardText(text);
    };
    // A worker's result wakes the loop sleeping on input.
    host->components->MainQueue()->SetWakeHandler([] { DesktopWindow::Wake(); });
    return host;
}

DesktopHost::~DesktopHost() {
    if (components) components->MainQueue()->SetWakeHandler(nullptr);
    // Components may still hold parts of the canvas; they go first, the window (and GL) last.
    components.reset();
}

bool DesktopHost::Route(const InputEvent& event) {
    // The frame summary first: a press's claim (InputFrame::SetPressClaim) sees the interface as the
    // press found it, before a handler of this very press changes it.
    input.Apply(event);
    switch (event.Kind) {
        case InputKind::Quit:
            quit = true;
            break;
        case InputKind::Resize:
            canvas.SetScreenSize(event.Width, event.Height);
            redraw = true;
            break;
        case InputKind::Exposed:
            redraw = true;
            break;
        case InputKind::FocusLost:
            components->SetFocused(false);
            break;
        case InputKind::FocusGained:
            components->SetFocused(true);
            break;
        case InputKind::Pause:
            components->Pause();
            break;
        case InputKind::Resume:
            components->Resume();
            redraw = true;
            break;
        case InputKind::KeyDown:
            if (event.KeyCode == Key::F11 && !event.Repeat) window->ToggleFullScreen();
            break;
        default:
            break;
    }
    const bool used = canvas.HandleInput(event);
    InputReceived.Raise(event);
    return used;
}

void DesktopHost::SyncTextInput() {
    // The system's text input (and with it any on-screen keyboard) runs while a field is edited.
    const ui2d::Node* focus = canvas.Selected();
    const auto* field = focus ? focus->GetComponent<ui2d::InputField>() : nullptr;
    const bool editing = field && field->AllowInput();
    if (editing != window->TextInputActive()) {
        if (editing)
            window->StartTextInput();
        else
            window->StopTextInput();
    }
}

bool DesktopHost::RunFrame() {
    try {
        input.BeginFrame();
        events.clear();
        window->PollEvents(events);
        bool escapeUsed = false;
        for (const auto& event : events) {
            // Escape that a text field used (to leave it) is not also the back key: one press, one
            // action.
            if (event.Kind == InputKind::Back && escapeUsed) {
                escapeUsed = false;
                continue;
            }
            escapeUsed = Route(event) && event.Kind == InputKind::KeyDown && event.KeyCode == Key::Escape;
        }
        components->Step();
        canvas.Update(static_cast<float>(clock->UnscaledDeltaTime()));
        SyncTextInput();
        // Only a picture that differs from the one on screen is drawn, at the full rate as once the
        // pacer has settled; a settled loop that has nothing to draw may sleep on input.
        const bool settled = pacer.RenderInterval() > 1;
        idleLastFrame = false;
        if (!presentedOnce && BeforeFirstPicture && ReadyToPresent && ReadyToPresent()) BeforeFirstPicture();
        const ui2d::DrawList& list = canvas.BuildDrawList();
        const std::uint64_t scene = SceneFingerprint ? SceneFingerprint() : 0;
        if (!presentedOnce && !FirstPictureSettled(list, scene)) {
            // Start-up: the screen is still being put together; nothing half-built is shown.
        } else if (redraw || PictureChanged(list, scene)) {
            presentedOnce = true;
            redraw = false;
            renderer.Clear(0, 0, 0, 1);
            if (DrawScene) DrawScene(list);
            renderer.Render(list, canvas.Atlas());
            window->Present();
            RememberPresented(list, scene);
            ++drawn;
            Presented.Raise();
        } else {
            ++skipped;
            idleLastFrame = settled;
        }
    } catch (const std::exception& failure) {
        Log::Error(std::string("frame failed: ") + failure.what());
    } catch (...) {
        Log::Error("frame failed");
    }
    ++frame;
    return !quit;
}

bool DesktopHost::PictureChanged(const ui2d::DrawList& list, std::uint64_t scene) {
    if (scene != presentedScene || canvas.Atlas().Generation() != presentedAtlas) return true;
    if (list.ScreenWidth != presented.ScreenWidth || list.ScreenHeight != presented.ScreenHeight) return true;
    const auto sameVertex = [](const ui2d::Vertex& a, const ui2d::Vertex& b) {
        return a.Position.x == b.Position.x && a.Position.y == b.Position.y && a.Uv.x == b.Uv.x &&
               a.Uv.y == b.Uv.y && a.Colour.R == b.Colour.R && a.Colour.G == b.Colour.G &&
               a.Colour.B == b.Colour.B && a.Colour.A == b.Colour.A;
    };
    const auto sameCommand = [](const ui2d::DrawCommand& a, const ui2d::DrawCommand& b) {
        return a.Texture == b.Texture && a.FirstIndex == b.FirstIndex && a.IndexCount == b.IndexCount &&
               a.Clipped == b.Clipped &&
               (!a.Clipped || (a.Clip.X == b.Clip.X && a.Clip.Y == b.Clip.Y && a.Clip.Width == b.Clip.Width &&
                               a.Clip.Height == b.Clip.Height));
    };
    return !std::equal(list.Vertices.begin(), list.Vertices.end(), presented.Vertices.begin(),
                       presented.Vertices.end(), sameVertex) ||
           list.Indices != presented.Indices ||
           !std::equal(list.Commands.begin(), list.Commands.end(), presented.Commands.begin(),
                       presented.Commands.end(), sameCommand);
}

void DesktopHost::RememberPresented(const ui2d::DrawList& list, std::uint64_t scene) {
    presented.Vertices.assign(list.Vertices.begin(), list.Vertices.end());
    presented.Indices.assign(list.Indices.begin(), list.Indices.end());
    presented.Commands.assign(list.Commands.begin(), list.Commands.end());
    presented.ScreenWidth = list.ScreenWidth;
    presented.ScreenHeight = list.ScreenHeight;
    presentedScene = scene;
    presentedAtlas = canvas.Atlas().Generation();
}

bool DesktopHost::FirstPictureSettled(const ui2d::DrawList& list, std::uint64_t scene) {
    if (!ReadyToPresent) return true;
    if (!ReadyToPresent()) return false;
    const bool changed = PictureChanged(list, scene);
    if (!changed || ++firstPictureWait >= FirstPictureFrames) return true;
    RememberPresented(list, scene);  // the candidate the next frame must agree with
    return false;
}

double DesktopHost::IdleWaitSeconds() {
    if (!idleLastFrame || quit || redraw) return 0;
    if (components->MainQueue()->Pending() > 0) return 0;
    double limit = std::max(0.0, IdleWakeSeconds);
    limit = std::min(limit, components->Routines().SecondsUntilDue());
    if (const RoutineScheduler* routines = canvas.Routines())
        limit = std::min(limit, routines->SecondsUntilDue());
    // Anything due within a frame gets an ordinary frame.
    return limit * pacer.FrameRate() < 1 ? 0 : limit;
}

void DesktopHost::WaitForNextFrame() {
    const double sleep = IdleWaitSeconds();
    if (sleep <= 0) {
        pacer.WaitForNextFrame();
        return;
    }
    window->WaitForEvent(static_cast<int>(std::ceil(sleep * 1000)));
    pacer.Restart();
}

void DesktopHost::Run() {
    while (RunFrame()) WaitForNextFrame();
}

}  // namespace velmo::platform
