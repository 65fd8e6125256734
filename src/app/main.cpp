// The desktop game: opens the window, chooses the interface language, creates the app object on the
// host and runs frames until the player leaves (the back key on Home, or closing the window).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "board/board_view.h"
#include "common/log.h"
#include "game/velmo_audio.h"
#include "localisation/locale_bootstrap.h"
#include "platform/audio/mixer.h"
#include "platform/core/component_host.h"
#include "platform/audio_sdl/sdl_audio_device.h"
#include "platform/core/data_folder.h"
#include "platform/core/json_preference_store.h"
#include "platform/desktop/desktop_host.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/scene.h"
#include "platform/gfx/scene_renderer.h"
#include "platform/haptics/vibrator.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "services/velmo_api_client.h"
#include "shell/runtime_smoke_capture.h"
#include "shell/velmo_app.h"
#include "ui/game_preferences.h"

namespace {

using namespace velmo;

bool HasDisplay() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

#if defined(VELMO_DEVELOPMENT_BUILD)
// Smoke runs of the development build: a screenshot, a line per screen change and an Escape press
// after a while, all asked for through the environment. Nothing of this is in release builds.
class SmokeRun final : public platform::Component {
public:
    SmokeRun(platform::WeakHandle<VelmoApp> app, platform::IClock& clock) : app(std::move(app)), clock(&clock) {
        if (const char* after = Env("VELMO_SMOKE_ESCAPE_AFTER")) escapeAt = std::atof(after);
    }
    void LateUpdate() override {
        const std::uint64_t frame = Host() ? Host()->FrameCount() : 0;
        if (auto* shell = app.Get(); shell && shell->CurrentScreen != screen) {
            screen = shell->CurrentScreen;
            std::printf("VELMO screen %s at frame %llu\n", screen.c_str(), static_cast<unsigned long long>(frame));
            std::fflush(stdout);
        }
        if (escapeAt > 0 && !escapeSent && clock->RealtimeSinceStartup() >= escapeAt) {
            escapeSent = true;
            for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event event{};
                event.type = type;
                event.key.keysym.sym = SDLK_ESCAPE;
                event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                SDL_PushEvent(&event);
            }
        }
    }

private:
    platform::WeakHandle<VelmoApp> app;
    platform::IClock* clock;
    std::string screen;
    double escapeAt = 0;
    bool escapeSent = false;
};
#endif

int Run() {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "Velmo needs a display to open its window, and none was found (DISPLAY and WAYLAND_DISPLAY "
                     "are not set). Start it from a desktop session, or set SDL_VIDEODRIVER=offscreen for a run "
                     "without a window.\n");
        return 2;
    }

    // The interface language is chosen before anything shows text.
    auto preferences = platform::JsonPreferenceStore::OpenDefault();
    LocaleBootstrap::Run(*preferences, LocaleBootstrap::DeviceLanguageFromEnvironment());
    GamePreferences::UseStore(preferences.get());

    std::string error;
    platform::DesktopHostOptions options;
    auto host = platform::DesktopHost::Create(options, error);
    if (!host) {
        std::fprintf(stderr, "Velmo could not open its window: %s\n", error.c_str());
        return 2;
    }

    // The board's 3D scene and its renderer; every shader is compiled now, never mid-game.
    platform::gfx::Scene scene;
    auto sceneRenderer = std::make_unique<platform::gfx::SceneRenderer>();
    if (!sceneRenderer->Initialize(scene.Shaders(), error)) {
        std::fprintf(stderr, "Velmo could not prepare its graphics: %s\n", error.c_str());
        return 3;
    }

    // Sound: the output device lives as long as the mixer it plays and goes before it.
    auto mixer = std::make_unique<platform::Mixer>();
    auto audioDevice = platform::AudioDevice::Open(*mixer);
    if (!audioDevice) Log::Warning("no sound output; the game runs silent");
    platform::DesktopVibrator vibrator;
    auto audio = std::make_shared<VelmoAudioServices>();
    audio->Output = mixer.get();
    audio->Vibrator = &vibrator;
    audio->Clock = &host->Clock();
    audio->Preferences = preferences.get();

    auto secureStorage = platform::OpenDesktopSecureStorage();

    VelmoAppPlatform shell;
    shell.Host = &host->Components();
    shell.Canvas = &host->Canvas();
    shell.Device = &host->Device();
    shell.Input = &host->Input();
    shell.Pacer = &host->Pacer();
    shell.Scene = &scene;
    shell.Preferences = preferences.get();
    shell.Clock = &host->Clock();
    shell.SecureStorage = secureStorage.get();
    shell.DataFolder = platform::DataFolder::Path();
    shell.AppConfig = VelmoApiClient::LoadAppConfig();
    shell.Audio = audio;
    shell.Quit = [raw = host.get()] { raw->RequestQuit(); };
    auto app = host->Components().AddComponent<VelmoApp>(std::move(shell));

    host->DrawScene = [&] {
        VelmoApp* root = app.Get();
        BoardView* board = root ? root->Board.Get() : nullptr;
        if (!board || !board->ViewCamera()) return;
        sceneRenderer->Render(scene, *board->ViewCamera(), host->Window().PixelWidth(), host->Window().PixelHeight());
    };

#if defined(VELMO_DEVELOPMENT_BUILD)
    if (Env("VELMO_SMOKE_REPORT") || Env("VELMO_SMOKE_ESCAPE_AFTER"))
        host->Components().AddComponent<SmokeRun>(app, host->Clock());
    if (const char* path = Env("VELMO_SMOKE_CAPTURE")) {
        auto capture = host->Components().AddComponent<RuntimeSmokeCapture>([raw = host.get()] {
            return std::pair<int, int>{raw->Window().PixelWidth(), raw->Window().PixelHeight()};
        });
        capture->Begin(path);
    }
#endif

    host->Run();
    preferences->Save();
    // The renderer's GPU copies go while the context lives; then the app's components (the scene
    // outlives them), the sound output, the mixer and the window.
    sceneRenderer.reset();
    host->DrawScene = nullptr;
    host.reset();
    audioDevice.reset();
    mixer.reset();
    return 0;
}

}  // namespace

int main() {
    try {
        return Run();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "Velmo stopped: %s\n", failure.what());
    } catch (...) {
        std::fprintf(stderr, "Velmo stopped.\n");
    }
    return 1;
}
