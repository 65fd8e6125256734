// The game on the desktop host under SDL's offscreen driver (unless a display is set):
//   BM_ColdStartToHome   window, shaders, app object and frames until Home is drawn (goal < 300 ms);
//                        counter peak_rss_mb: the process's peak resident memory (goal < 120 MB)
//   BM_IdleHomeCpu       process CPU (every thread) of an idle Home screen for 10 s
//                        (VELMO_BENCH_IDLE_SECONDS) under the host's own loop, which sleeps on input
//                        while nothing needs drawing, as a share of one core (goal < 5 %), and the
//                        frames drawn meanwhile
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/desktop_game.h"
#include "platform/desktop/desktop_host.h"
#include "shell/app_handle.h"

namespace velmo {
namespace {

void UseOffscreenUnlessDisplayed() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

double PeakRssMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Frames until Home has been drawn once after it appeared; false after 600 frames.
bool RunToDrawnHome(DesktopGame& game) {
    auto& host = game.Host();
    for (int i = 0; i < 600; ++i) {
        const auto app = testing::AppHandle::Of(game.App());
        const bool onHome = app && app->Frame().CurrentScreen() == ScreenId::Home;
        const auto drawn = host.FramesDrawn();
        host.RunFrame();
        if (onHome && host.FramesDrawn() > drawn) return true;
    }
    return false;
}

void BM_ColdStartToHome(benchmark::State& state) {
    UseOffscreenUnlessDisplayed();
    for (auto _ : state) {
        std::string error;
        auto game = DesktopGame::Create({.HiddenWindow = true}, error);
        if (!game) {
            state.SkipWithError(error.c_str());
            return;
        }
        if (!RunToDrawnHome(*game)) {
            state.SkipWithError("Home was never drawn");
            return;
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_ColdStartToHome)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_IdleHomeCpu(benchmark::State& state) {
    UseOffscreenUnlessDisplayed();
    const char* configured = std::getenv("VELMO_BENCH_IDLE_SECONDS");
    const double seconds = configured ? std::atof(configured) : 10.0;
    std::string error;
    auto game = DesktopGame::Create({.HiddenWindow = true}, error);
    if (!game || !RunToDrawnHome(*game)) {
        state.SkipWithError(game ? "Home was never drawn" : error.c_str());
        return;
    }
    double share = 0;
    for (auto _ : state) {
        auto& host = game->Host();
        const double cpu = CpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        const auto drawn = host.FramesDrawn();
        while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
            host.RunFrame();
            host.WaitForNextFrame();
        }
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (CpuSeconds() - cpu) / wall;
        state.counters["frames_drawn"] = static_cast<double>(host.FramesDrawn() - drawn);
    }
    state.counters["cpu_percent_of_core"] = share * 100;
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_IdleHomeCpu)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace velmo
