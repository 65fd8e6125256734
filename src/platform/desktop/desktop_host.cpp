#include "platform/desktop/desktop_host.h"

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
    host->components = std::make_unique<ComponentHost>(host->clock);
    host->pacer.SetFrameRate(options.FramesPerSecond);
    host->canvas.SetScreenSize(host->window->PixelWidth(), host->window->PixelHeight());
    host->canvas.SetClock(&host->clock);
    host->canvas.ClipboardGet = [window = host->window.get()] { return window->ClipboardText(); };
    host->canvas.ClipboardSet = [window = host->window.get()](const std::string& text) {
        window->SetClipboardText(text);
    };
    return host;
}

DesktopHost::~DesktopHost() {
    // Components may still hold parts of the canvas; they go first, the window (and GL) last.
    components.reset();
}

bool DesktopHost::Route(const InputEvent& event) {
    input.Apply(event);
    switch (event.Kind) {
        case InputKind::Quit:
            quit = true;
            break;
        case InputKind::Resize:
            canvas.SetScreenSize(event.Width, event.Height);
            break;
        case InputKind::FocusLost:
        case InputKind::Pause:
            components->Pause();
            break;
        case InputKind::FocusGained:
        case InputKind::Resume:
            components->Resume();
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
        canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
        SyncTextInput();
        if (pacer.ShouldRender(frame)) {
            renderer.Clear(0, 0, 0, 1);
            if (DrawScene) DrawScene();
            renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
            window->Present();
            ++drawn;
        }
    } catch (const std::exception& failure) {
        Log::Error(std::string("frame failed: ") + failure.what());
    } catch (...) {
        Log::Error("frame failed");
    }
    ++frame;
    return !quit;
}

void DesktopHost::Run() {
    while (RunFrame()) pacer.WaitForNextFrame();
}

}  // namespace velmo::platform
