// The board scene: a frame of the starting position at 1280x720 on the software rasteriser (with the
// CPU share spent outside GL), building the scene with Initialize, and the GPU copies left after the
// view is torn down (the "gpu_handles_after_teardown" counter must read 0).
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/board_shaders.h"
#include "board/board_view.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/window/desktop_window.h"

namespace {

using namespace velmo;
using namespace velmo::platform;
using namespace velmo::platform::gfx;

constexpr int Width = 1280;
constexpr int Height = 720;

// One offscreen window for the whole run.
DesktopWindow& Window() {
    static std::unique_ptr<DesktopWindow> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        std::string error;
        auto made = DesktopWindow::Create(
            {.Title = "bench", .Width = Width, .Height = Height, .Hidden = true}, error);
        if (!made) std::abort();
        return made;
    }();
    return *window;
}

void StartingPositionFrame(benchmark::State& state) {
    Window();
    Scene scene{MakeBoardShaderLibrary()};
    SceneRenderer renderer;
    std::string error;
    if (!renderer.Initialize(scene.Shaders(), error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BoardView view(BoardViewPlatform{.Scene = &scene});
    view.Initialize();
    double cpu = 0;
    std::uint8_t pixel[4];
    for (auto _ : state) {
        renderer.Render(scene, *view.ViewCamera(), Width, Height);
        // Reading one pixel waits for the frame to finish drawing.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        cpu += renderer.LastStats().CpuSeconds;
    }
    state.counters["cpu_outside_gl_ms"] = benchmark::Counter(cpu * 1000 / state.iterations());
    state.counters["draw_calls"] = renderer.LastStats().DrawCalls;
    state.counters["shadow_casters"] = renderer.LastStats().ShadowCasters;
}
BENCHMARK(StartingPositionFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BoardInitialize(benchmark::State& state) {
    for (auto _ : state) {
        Scene scene{MakeBoardShaderLibrary()};
        BoardView view(BoardViewPlatform{.Scene = &scene});
        view.Initialize();
        benchmark::DoNotOptimize(view.ViewCamera());
    }
}
BENCHMARK(BoardInitialize)->Unit(benchmark::kMillisecond);

void TeardownReleasesGpuCopies(benchmark::State& state) {
    Window();
    int left = 0;
    for (auto _ : state) {
        Scene scene{MakeBoardShaderLibrary()};
        SceneRenderer renderer;
        std::string error;
        if (!renderer.Initialize(scene.Shaders(), error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        auto view = std::make_unique<BoardView>(BoardViewPlatform{.Scene = &scene});
        view->Initialize();
        renderer.Render(scene, *view->ViewCamera(), Width, Height);
        view.reset();
        renderer.CollectGarbage();
        left = renderer.LiveResourceHandles();
    }
    state.counters["gpu_handles_after_teardown"] = left;
    state.counters["meshes_alive"] = Mesh::LiveCount();
}
BENCHMARK(TeardownReleasesGpuCopies)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
