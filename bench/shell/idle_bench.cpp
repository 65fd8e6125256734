// Idle cost of the game beside the smallest SDL2 + GL ES 3 program (bench/minimal's idle mode, run as
// a child process in the same run), on whatever GL the machine has (Mesa's software rasteriser here):
//   BM_IdleHome         Home, settled for 3 s, then measured
//   BM_IdleGameScreen   a two-player game on the game screen, settled, then measured
// Each reports the process CPU (every thread, as a share of one core), frames drawn per second, and
// the minimal program's figures twice: drawing every third frame of a 60 Hz loop (the old idle
// schedule) and drawing nothing while it sleeps on input, waking as often as the game's idle loop. The goal:
// no frames drawn while idle and at most twice the sleeping minimal program's CPU. VELMO_BENCH_IDLE_SECONDS
// sets the window (5 s).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "app/desktop_game.h"
#include "board/board_view.h"
#include "platform/desktop/desktop_host.h"
#include "sessions/local_match_controller.h"
#include "shell/app_handle.h"

namespace velmo {
namespace {

double IdleSeconds() {
    const char* configured = std::getenv("VELMO_BENCH_IDLE_SECONDS");
    const double seconds = configured ? std::atof(configured) : 5.0;
    return seconds > 0 ? seconds : 5.0;
}

void UseOffscreenUnlessDisplayed() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct IdleFigures {
    double CpuPercent = -1;
    double FramesPerSecond = -1;
};

// Runs the minimal program beside us; its line gives its CPU and frames.
IdleFigures Minimal(const std::string& mode, const std::string& parameter, double seconds) {
    const std::string command = std::string(VELMO_MINIMAL_PROGRAM) + " idle " + std::to_string(seconds) +
                                " " + mode + " " + parameter;
    IdleFigures figures;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return figures;
    double cpu = 0, wall = 0;
    long frames = 0;
    if (std::fscanf(pipe, "cpu_seconds=%lf wall_seconds=%lf frames=%ld", &cpu, &wall, &frames) == 3 &&
        wall > 0) {
        figures.CpuPercent = cpu / wall * 100;
        figures.FramesPerSecond = static_cast<double>(frames) / wall;
    }
    pclose(pipe);
    return figures;
}

void RunFor(DesktopGame& game, double seconds) {
    auto& host = game.Host();
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
        host.RunFrame();
        host.WaitForNextFrame();
    }
}

IdleFigures Measure(DesktopGame& game, double seconds) {
    auto& host = game.Host();
    const double cpu = CpuSeconds();
    const auto drawn = host.FramesDrawn();
    const auto start = std::chrono::steady_clock::now();
    RunFor(game, seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return {(CpuSeconds() - cpu) / wall * 100, static_cast<double>(host.FramesDrawn() - drawn) / wall};
}

std::unique_ptr<DesktopGame> OpenOnHome(benchmark::State& state) {
    UseOffscreenUnlessDisplayed();
    std::string error;
    auto game = DesktopGame::Create({.Sound = false}, error);
    if (!game) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    const auto onHome = [&] {
        auto app = testing::AppHandle::Of(game->App());
        return app && app->Frame().CurrentScreen() == ScreenId::Home;
    };
    for (int i = 0; i < 600 && !onHome(); ++i) game->Host().RunFrame();
    if (!onHome()) {
        state.SkipWithError("Home never opened");
        return nullptr;
    }
    return game;
}

void Report(benchmark::State& state, DesktopGame& desktop, const IdleFigures& game) {
    const double seconds = IdleSeconds();
    const IdleFigures everyThird = Minimal("every", "3", seconds);
    // Asleep on input, woken as often as the game's loop wakes when idle.
    const int wakeMs = static_cast<int>(desktop.Host().IdleWakeSeconds * 1000);
    const IdleFigures sleeping = Minimal("wait", std::to_string(wakeMs), seconds);
    state.counters["cpu_percent"] = game.CpuPercent;
    state.counters["frames_per_second"] = game.FramesPerSecond;
    state.counters["minimal_every3_cpu_percent"] = everyThird.CpuPercent;
    state.counters["minimal_every3_fps"] = everyThird.FramesPerSecond;
    state.counters["minimal_sleeping_cpu_percent"] = sleeping.CpuPercent;
    state.counters["cpu_vs_sleeping_minimal"] =
        sleeping.CpuPercent > 0 ? game.CpuPercent / sleeping.CpuPercent : 0;
}

void BM_IdleHome(benchmark::State& state) {
    auto game = OpenOnHome(state);
    if (!game) return;
    IdleFigures figures;
    for (auto _ : state) {
        RunFor(*game, 3);
        figures = Measure(*game, IdleSeconds());
    }
    Report(state, *game, figures);
}
BENCHMARK(BM_IdleHome)->Unit(benchmark::kSecond)->Iterations(1);

void BM_IdleGameScreen(benchmark::State& state) {
    auto game = OpenOnHome(state);
    if (!game) return;
    testing::AppHandle app(*game->App());
    app.Match().Training()->Configure(BotDifficulty::Intermediate, true);
    app.Match().Training()->StartNew();
    app.Match().BindTraining();
    app.Nav().ShowGame();
    for (int i = 0; i < 1200 && (i < 30 || app.Services().Board()->IsAnimating()); ++i) {
        game->Host().RunFrame();
        game->Host().WaitForNextFrame();
    }
    IdleFigures figures;
    for (auto _ : state) {
        RunFor(*game, 3);
        figures = Measure(*game, IdleSeconds());
    }
    state.counters["on_game_screen"] = app.Frame().CurrentScreen() == ScreenId::Game ? 1 : 0;
    Report(state, *game, figures);
}
BENCHMARK(BM_IdleGameScreen)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace velmo
