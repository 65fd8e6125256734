// Looks on the board: SetLook between the two board families (glass Prism and ceramic Solstice) and
// between two looks of one family (Solstice and Celadon), and one frame of the Prism look with its
// glass frame and glass checkers, opaque scene copy included, at 1280x720 on the software rasteriser.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "board/board_shaders.h"
#include "board/board_view.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/scene.h"
#include "platform/gfx_gl/scene_renderer.h"
#include "platform/gfx/shader.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/window/desktop_window.h"
#include "rules/cosmetic_look.h"
#include "sessions/board_snapshot.h"
#include "ui/board_skin.h"

namespace {

using namespace velmo;
using namespace velmo::platform;
using namespace velmo::platform::gfx;

// Holds two separate kinds of measurement. The look switches run on a scene and a board view
// alone, with no window or renderer, so they time the view's own work in SetLook. The frame
// benchmark opens a hidden window, starts the renderer on the same shader library as the scene,
// puts the view into a fixed position and then draws that unchanged scene over and over.
constexpr int Width = 1280;
constexpr int Height = 720;

std::shared_ptr<ShaderLibrary> Shaders() {
    auto library = std::make_shared<ShaderLibrary>();
    AddBoardShaders(*library);
    return library;
}

std::shared_ptr<const CosmeticLook> LookOf(BoardSkin skin) {
    return std::make_shared<const CosmeticLook>(CosmeticLook::FromLegacy(skin));
}

void SwitchLooks(benchmark::State& state, BoardSkin a, BoardSkin b) {
    Scene scene(Shaders());
    // The view keeps a pointer to the scene, so it is declared after it and destroyed before it.
    BoardView view(BoardViewPlatform{.Scene = &scene});
    view.Initialize();
    const auto first = LookOf(a), second = LookOf(b);
    bool flip = false;
    for (auto _ : state) {
        // Both looks are built ahead of the loop, so only the switch is timed. Starting with the
        // second one makes the Prism and Solstice pair run Solstice, Prism, Solstice, so from the
        // second iteration on each call is a real change.
        view.SetLook(flip ? first : second);
        flip = !flip;
    }
    state.counters["materials"] = static_cast<double>(view.LookMaterials().size());
    state.counters["live_materials"] = Material::LiveCount();
}

void SetLookBetweenFamilies(benchmark::State& state) {
    SwitchLooks(state, BoardSkin::Prism, BoardSkin::Solstice);
}
BENCHMARK(SetLookBetweenFamilies)->Unit(benchmark::kMicrosecond);

void SetLookWithinFamily(benchmark::State& state) {
    SwitchLooks(state, BoardSkin::Solstice, BoardSkin::Celadon);
}
BENCHMARK(SetLookWithinFamily)->Unit(benchmark::kMicrosecond);

void PrismGlassFrame(benchmark::State& state) {
    // Must come before the window is created, because SDL picks its video driver when it starts.
    // The last argument replaces a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    auto window =
        DesktopWindow::Create({.Title = "bench", .Width = Width, .Height = Height, .Hidden = true}, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto shaders = Shaders();
    Scene scene(shaders);
    SceneRenderer renderer;
    if (!renderer.Initialize(*shaders, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    BoardView view(BoardViewPlatform{.Scene = &scene});
    view.Initialize();
    view.ViewCamera()->SetPixelSize(Width, Height);
    view.SetLook(LookOf(BoardSkin::Prism));
    view.SetGameView(true, false, 72, 32);
    auto moving = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    moving->CurrentPlayerIndex = 0;
    moving->FirstDie = 6;
    moving->SecondDie = 3;
    view.SetSnapshot(moving);
    // Without the opaque copy the loop would time a cheaper frame and still report it as the glass
    // one.
    if (!view.ViewCamera()->RequiresOpaqueTexture) {
        state.SkipWithError("the Prism look must ask for the opaque copy");
        return;
    }
    for (auto _ : state) {
        renderer.Render(scene, *view.ViewCamera(), Width, Height);
        // Reading one pixel waits for the frame to finish drawing.
        benchmark::DoNotOptimize(ReadFramebuffer(1, 1));
    }
    // Describes the last frame drawn, not a sum over the iterations.
    state.counters["draw_calls"] = renderer.LastStats().DrawCalls;
}
BENCHMARK(PrismGlassFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
