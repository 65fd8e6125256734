// The desktop game: opens the window, chooses the interface language, creates the app object on the
// host and runs frames until the player leaves (the back key on Home, or closing the window).
#include <SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "app/desktop_game.h"
#include "common/log.h"
#include "platform/core/component_host.h"
#include "platform/desktop/desktop_host.h"
#include "platform/window/desktop_window.h"
#if defined(VELMO_DEVELOPMENT_BUILD)
#include "shell/runtime_smoke_capture.h"
#endif
#include "shell/app/velmo_app.h"

namespace {

using namespace velmo;

bool HasDisplay() {
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value) return true;
    }
    return false;
}

#if defined(VELMO_DEVELOPMENT_BUILD)
const char* Env(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Seconds since the kernel started this process (the start figure includes the loader and
// everything before main).
double SecondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 1; stat >> field; ++i)
        if (i == 22) {
            startTicks = std::stoull(field);
            break;
        }
    std::ifstream uptimeFile("/proc/uptime");
    double uptime = 0;
    uptimeFile >> uptime;
    return uptime - static_cast<double>(startTicks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Smoke runs of the development build: a screenshot, a line per screen change and per presented
// frame, and an Escape press after a while, all asked for through the environment. Nothing of this is
// in release builds.
class SmokeRun final : public platform::Component {
public:
    // `capture`: the screenshot of this run, if one was asked for; Escape waits until it is written.
    SmokeRun(platform::WeakHandle<VelmoApp> app, platform::DesktopHost& desktop,
             platform::WeakHandle<RuntimeSmokeCapture> capture)
        : app(std::move(app)), clock(&desktop.Clock()), desktop(&desktop), capture(std::move(capture)) {
        if (const char* after = Env("VELMO_SMOKE_ESCAPE_AFTER")) escapeAt = std::atof(after);
        presented = desktop.Presented.Subscribe([this] { ReportPresented(); });
    }
    void OnDestroy() override { desktop->Presented.Unsubscribe(presented); }
    void LateUpdate() override {
        const std::uint64_t frame = Host() ? Host()->FrameCount() : 0;
        if (auto* shell = app.Get(); shell && shell->Frame().CurrentScreen() != screen) {
            screen = shell->Frame().CurrentScreen();
            std::printf("VELMO screen %s at frame %llu\n", std::string(ScreenName(screen)).c_str(),
                        static_cast<unsigned long long>(frame));
            std::fflush(stdout);
        }
        // Escape goes once Home is on show, the screenshot is written and the time has come (a slow
        // start only delays it).
        if (escapeAt > 0 && !escapeSent && screen == ScreenId::Home && !capture &&
            clock->RealtimeSinceStartup() >= escapeAt) {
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
    void ReportPresented() {
        std::printf("VELMO presented frame %llu (%llu drawn) on %s at %.3f s, cpu %.3f s\n",
                    static_cast<unsigned long long>(desktop->FrameCount()),
                    static_cast<unsigned long long>(desktop->FramesDrawn()),
                    std::string(ScreenName(screen)).c_str(), SecondsSinceProcessStart(), ProcessCpuSeconds());
        std::fflush(stdout);
    }

    platform::WeakHandle<VelmoApp> app;
    platform::IClock* clock;
    platform::DesktopHost* desktop;
    platform::WeakHandle<RuntimeSmokeCapture> capture;
    SubscriptionId presented = 0;
    ScreenId screen = ScreenId::None;
    double escapeAt = 0;
    bool escapeSent = false;
};
#endif

int Run() {
    // A named display with nothing behind it would leave SDL running its windowless driver: the
    // game would go on unseen. Both cases get the same word and exit.
    std::optional<std::string> noDisplay;
    if (!HasDisplay())
        noDisplay = "DISPLAY and WAYLAND_DISPLAY are not set";
    else
        noDisplay = platform::DesktopWindow::WindowlessFallback();
    if (noDisplay) {
        std::fprintf(stderr,
                     "Velmo needs a display to open its window, and none was found (%s). Start it from a "
                     "desktop session, or set SDL_VIDEODRIVER=offscreen for a run without a window.\n",
                     noDisplay->c_str());
        return 2;
    }

    std::string error;
    auto game = DesktopGame::Create({}, error);
    if (!game) {
        std::fprintf(stderr, "Velmo could not open its window: %s\n", error.c_str());
        return 2;
    }
    [[maybe_unused]] platform::DesktopHost* host = &game->Host();
    [[maybe_unused]] auto app = game->AppHandle();

#if defined(VELMO_DEVELOPMENT_BUILD)
    platform::WeakHandle<RuntimeSmokeCapture> capture;
    if (const char* path = Env("VELMO_SMOKE_CAPTURE")) {
        capture = host->Components().AddComponent<RuntimeSmokeCapture>([raw = host] {
            return std::pair<int, int>{raw->Window().PixelWidth(), raw->Window().PixelHeight()};
        });
        if (!capture->Begin(path)) host->Components().DestroyComponent(*capture);
    }
    if (Env("VELMO_SMOKE_REPORT") || Env("VELMO_SMOKE_ESCAPE_AFTER"))
        host->Components().AddComponent<SmokeRun>(app, *host, capture);
#endif

    game->Run();
    const std::string failure = game->Failure();
    game.reset();
    if (!failure.empty()) {
        std::fprintf(stderr, "Velmo stopped: %s\n", failure.c_str());
        return 1;
    }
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
