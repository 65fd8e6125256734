// What a player sees move, on the whole desktop game (SDL's offscreen driver unless a display is set,
// 1280 x 720, whatever GL the machine has: Mesa's software rasteriser here), run by the host's own
// loop (its frame pacing and idle wait):
//   BM_CheckerFlight   a drafted move of a two-player game, from the tap to the checker at rest
//   BM_ComputerMove    the computer's reply to a confirmed turn: its roll and its checkers' flights
// The argument is the board's look (0 Prism, 1 Solstice, 2 High Contrast, 3 Obsidian, 4 Celadon).
// Each reports the frames drawn a second while the board animates, the process CPU (every thread)
// per drawn frame, and beside them the CPU of one cleared frame of the minimal program at the same
// size (bench/minimal's frames mode, run as a child process, which inherits the rasteriser's thread
// count chosen here). Goal: 30 frames a second or more.
// What the scene renderer drew in those frames, as shares of the drawn frames: frames drawn whole,
// frames that drew the still image again (whole or in part), and the screen's pixels shaded again
// over the still image (and, with glass, blended and tone mapped again) per frame, with the number of
// rectangles they make.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "app/desktop_game.h"
#include "board/board_view.h"
#include "platform/desktop/desktop_host.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/window/rasteriser_threads.h"
#include "rules/cosmetic_look.h"
#include "sessions/local_match_controller.h"
#include "shell/app_handle.h"
#include "ui/board_skin.h"

namespace velmo {
namespace {

constexpr int Width = 1280;
constexpr int Height = 720;

// The game's own thread count for the software rasteriser (the window's start chooses it the same way,
// before any context; a count set in the environment stands), chosen before anything draws and named
// in the report's context.
[[maybe_unused]] const bool RasteriserThreadsNamed = [] {
    platform::ChooseSoftwareRasteriserThreads();
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("rasteriser_threads", threads ? threads : "");
    return true;
}();

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The minimal program's CPU for one cleared frame at the bench's size; -1 when it cannot run.
double MinimalFrameCpuMs() {
    const std::string command = std::string(VELMO_MINIMAL_PROGRAM) + " frames 60 " + std::to_string(Width) +
                                " " + std::to_string(Height);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    double value = -1;
    char name[64];
    double number = 0;
    while (std::fscanf(pipe, "%63s %lf", name, &number) == 2)
        if (std::string(name) == "frame_cpu_ms") value = number;
    pclose(pipe);
    return value;
}

// Frames, wall and process CPU summed over the frames that run while the board animates.
struct Motion {
    std::uint64_t Frames = 0;
    double Wall = 0;
    double Cpu = 0;
    std::uint64_t Whole = 0;
    std::uint64_t StillRebuilt = 0;
    double Reshaded = 0;
    double Reblended = 0;
    // Rectangles shaded and blended again over the still image, summed over the frames.
    double ReshadedRects = 0;
    double ReblendedRects = 0;
};

class Rig {
public:
    explicit Rig(benchmark::State& state) {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string error;
        game = DesktopGame::Create({.HiddenWindow = true, .Width = Width, .Height = Height, .Sound = false},
                                   error);
        if (!game) {
            state.SkipWithError(error.c_str());
            return;
        }
        for (int i = 0; i < 600 && !(App() && App()->Frame().CurrentScreen() == ScreenId::Home); ++i) Frame();
        if (!App() || App()->Frame().CurrentScreen() != ScreenId::Home) {
            state.SkipWithError("Home never opened");
            game.reset();
        }
    }
    explicit operator bool() const { return game != nullptr; }
    std::optional<testing::AppHandle> App() const {
        return testing::AppHandle::Of(game ? game->App() : nullptr);
    }
    IMatchSession& Match() const { return *App()->Match().ActiveMatch(); }
    bool Animating() const { return App()->Services().Board()->IsAnimating(); }

    void Frame() {
        game->Host().RunFrame();
        game->Host().WaitForNextFrame();
    }
    // Runs frames until the board is still and the session waits for the player (at most ~20 s).
    void Settle() {
        for (int i = 0; i < 1200 && (i < 10 || Animating() || Training().IsThinking()); ++i) Frame();
    }
    // One frame, counted into motion when the board animates as it begins.
    void Frame(Motion& motion) {
        if (!Animating()) {
            Frame();
            return;
        }
        const auto drawn = game->Host().FramesDrawn();
        const double wall = WallSeconds(), cpu = CpuSeconds();
        Frame();
        motion.Wall += WallSeconds() - wall;
        motion.Cpu += CpuSeconds() - cpu;
        const auto now = game->Host().FramesDrawn() - drawn;
        motion.Frames += now;
        const platform::gfx::RenderStats* stats = game->SceneStats();
        if (now == 0 || !stats) return;
        motion.Whole += !stats->StillImageUsed;
        motion.StillRebuilt += stats->StillImageUsed && stats->StillImageBuilt;
        motion.Reshaded += static_cast<double>(stats->ReshadedPixels) / (Width * Height);
        motion.Reblended += static_cast<double>(stats->ReblendedPixels) / (Width * Height);
        motion.ReshadedRects += stats->ReshadedRects;
        motion.ReblendedRects += stats->ReblendedRects;
    }
    LocalMatchController& Training() const { return *App()->Match().Training(); }

    void StartTraining(bool hotseat, BoardSkin skin) {
        Training().Configure(BotDifficulty::Intermediate, hotseat);
        Training().StartNew();
        App()->Match().BindTraining();
        App()->Nav().ShowGame();
        Settle();
        App()->Services().Board()->SetLook(
            std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin)));
        Settle();
    }
    // Drafts the first legal step (first source, first destination); false when there is none.
    bool DraftFirstStep() {
        const BoardSnapshotPtr snapshot = Match().Snapshot();
        if (!snapshot || snapshot->Sources.empty()) return false;
        const int source = snapshot->Sources.front();
        if (!Match().SelectSource(source)) return false;
        const BoardSnapshotPtr selected = Match().Snapshot();
        if (!selected || selected->Destinations.empty()) return false;
        return Match().MoveFromTo(source, selected->Destinations.front());
    }

private:
    std::unique_ptr<DesktopGame> game;
};

void Report(benchmark::State& state, const Motion& motion) {
    state.counters["frames_per_second"] =
        motion.Wall > 0 ? static_cast<double>(motion.Frames) / motion.Wall : 0;
    state.counters["cpu_ms_per_frame"] =
        motion.Frames > 0 ? motion.Cpu * 1000 / static_cast<double>(motion.Frames) : 0;
    state.counters["animated_seconds"] = motion.Wall;
    state.counters["frames"] = static_cast<double>(motion.Frames);
    const double frames = std::max<double>(1, static_cast<double>(motion.Frames));
    state.counters["whole_share"] = static_cast<double>(motion.Whole) / frames;
    state.counters["still_rebuilt_share"] = static_cast<double>(motion.StillRebuilt) / frames;
    state.counters["reshaded_share"] = motion.Reshaded / frames;
    state.counters["reblended_share"] = motion.Reblended / frames;
    state.counters["reshaded_rects"] = motion.ReshadedRects / frames;
    state.counters["reblended_rects"] = motion.ReblendedRects / frames;
    state.counters["minimal_frame_cpu_ms"] = MinimalFrameCpuMs();
}

void BM_CheckerFlight(benchmark::State& state) {
    Rig rig(state);
    if (!rig) return;
    rig.StartTraining(true, static_cast<BoardSkin>(state.range(0)));
    Motion motion;
    for (auto _ : state) {
        if (!rig.DraftFirstStep()) {
            state.SkipWithError("no step to draft");
            return;
        }
        for (int i = 0; i < 600 && (i == 0 || rig.Animating()); ++i) rig.Frame(motion);
        state.PauseTiming();
        rig.Match().UndoAll();
        rig.Settle();
        state.ResumeTiming();
    }
    if (motion.Frames == 0) state.SkipWithError("the checker never flew");
    Report(state, motion);
}
BENCHMARK(BM_CheckerFlight)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

void BM_ComputerMove(benchmark::State& state) {
    Rig rig(state);
    if (!rig) return;
    rig.StartTraining(false, static_cast<BoardSkin>(state.range(0)));
    Motion motion;
    for (auto _ : state) {
        // The player's whole turn (the first legal step, again and again), then the computer's.
        state.PauseTiming();
        for (int step = 0; step < 8 && !rig.Match().CanConfirm() && rig.DraftFirstStep(); ++step)
            rig.Settle();
        const bool confirm = rig.Match().CanConfirm();
        state.ResumeTiming();
        if (!confirm) {
            state.SkipWithError("no turn to confirm");
            return;
        }
        const int player = rig.Match().CurrentPlayerIndex();
        rig.Match().Confirm();
        // Until the turn has come back and the board is still.
        for (int i = 0; i < 1800 && (i < 10 || rig.Animating() || rig.Training().IsThinking() ||
                                     rig.Match().CurrentPlayerIndex() != player);
             ++i)
            rig.Frame(motion);
        if (rig.Match().IsFinished()) break;
    }
    if (motion.Frames == 0) state.SkipWithError("the computer's move never showed");
    Report(state, motion);
}
BENCHMARK(BM_ComputerMove)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
}  // namespace velmo
