// One frame of the victory animation at its busiest (a mars: 30 fragments) over a card-sized panel:
// the fragments placed, turned and faded for the frame's time, then the interface layer laid out and
// its draw list built, meshes of the moved fragments included. The GPU's part is not measured.
#include <benchmark/benchmark.h>

#include "game/result_card_view.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "support/interface_fonts.h"
#include "ui/ui_elements.h"

namespace {

using namespace velmo;

void VictoryAnimationFrame(benchmark::State& state) {
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    canvas.SetScreenSize(2400, 1080);
    platform::ui2d::Node& panel = UiElements::Rect("Match result", canvas.Root());
    UiElements::Stretch(panel);
    UiElements::Rect("Backdrop", panel);
    platform::ui2d::Node& card = UiElements::Rect("Result card", panel);
    UiElements::Box(card, 1500, 0, 900, 1080);
    auto& presentation = card.AddComponent<MatchResultPresentation>();
    presentation.Initialize(panel, true, true, false);
    canvas.BuildDrawList();
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        if (t > 2.6f) t = 0;
        presentation.Apply(t);
        benchmark::DoNotOptimize(canvas.BuildDrawList());
    }
    state.counters["fragments"] = presentation.FragmentCount();
}
BENCHMARK(VictoryAnimationFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
