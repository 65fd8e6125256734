// The toolkit's CPU work on the component gallery: building the "Reference 08" sheet (with its
// first layout and meshes), one frame of layout and mesh rebuild while a control animates, and a
// frame in which nothing changes, which must rebuild no mesh at all.
#include <benchmark/benchmark.h>

#include "support/interface_fonts.h"
#include "common/preference_store.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/ui2d/canvas.h"
#include "ui/component_specimen.h"
#include "ui/game_preferences.h"
#include "ui/puck_button.h"
#include "ui/ui_factory.h"
#include "ui/ui_theme.h"

namespace {

using namespace velmo;

// Owns what the component sheet needs and registers the store and device with process-wide users.
// Keep one alive at a time, because destroying one clears those registrations for any other.
struct Gallery {
    platform::FakeClock clock{1.0 / 60};
    platform::FakeDevice device;
    MemoryPreferenceStore store;
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
    // Null until Build() has run. CountingPuck() dereferences it without a check, so Build() must
    // come first.
    ComponentSpecimen* sheet = nullptr;

    Gallery() {
        GamePreferences::UseStore(&store);
        UiFactory::UseDevice(&device);
        UiTheme::Set(BoardSkin::Solstice);
        canvas.SetClock(&clock);
        canvas.SetScreenSize(1920, 1080);
    }
    // Clears both global pointers while the members they point to still exist, since members are
    // destroyed only after this body.
    ~Gallery() {
        UiFactory::UseDevice(nullptr);
        GamePreferences::UseStore(nullptr);
    }
    // Stretches a root node over the whole canvas, builds the sheet in it and runs one frame, so
    // the first layout and meshes are done on return.
    void Build() {
        auto& root = canvas.Root().CreateChild("Screen");
        root.SetAnchors({0, 0}, {1, 1});
        root.SetSizeDelta({0, 0});
        sheet = &ComponentSpecimen::Build(root);
        Frame();
    }
    // The clock is advanced first, so the canvas update receives the delta of this frame.
    // LastRebuildCount() is read after this call to learn what the frame rebuilt.
    void Frame() {
        clock.BeginFrame();
        canvas.Update(static_cast<float>(clock.UnscaledDeltaTime()));
    }
    // The sheet's third puck, whose countdown ring animates every frame.
    PuckButton* CountingPuck() {
        std::vector<PuckButton*> pucks;
        sheet->DesignRoot()->GetComponentsInChildren(pucks);
        // Picks by position, so it insists on exactly three pucks. If the sheet gains or loses
        // one, the caller gets null and skips the benchmark instead of timing the wrong control.
        return pucks.size() == 3 ? pucks[2] : nullptr;
    }
};

void BuildReferenceSheet(benchmark::State& state) {
    for (auto _ : state) {
        // Created inside the timed loop, so constructing and destroying the canvas and its fonts
        // counts towards the result along with the sheet.
        Gallery gallery;
        gallery.Build();
        benchmark::DoNotOptimize(gallery.canvas.LastRebuildCount());
    }
}
BENCHMARK(BuildReferenceSheet)->Unit(benchmark::kMillisecond);

void FrameWithAnAnimatingControl(benchmark::State& state) {
    Gallery gallery;
    gallery.Build();
    PuckButton* puck = gallery.CountingPuck();
    if (!puck) {
        state.SkipWithError("the sheet has no counting puck");
        return;
    }
    puck->StartCountdown(1e6f);  // runs for the whole benchmark
    // One untimed frame takes in the start of the countdown, leaving only steady animation in the
    // loop.
    gallery.Frame();
    int rebuilt = 0;
    for (auto _ : state) {
        gallery.Frame();
        // Overwritten on each pass, so the counter and the check below describe the last frame
        // only.
        rebuilt = gallery.canvas.LastRebuildCount();
        benchmark::DoNotOptimize(gallery.canvas.BuildDrawList());
    }
    state.counters["meshes rebuilt"] = rebuilt;
    if (rebuilt < 1) state.SkipWithError("the animating ring rebuilt nothing");
}
BENCHMARK(FrameWithAnAnimatingControl)->Unit(benchmark::kMicrosecond);

void FrameWithNothingChanging(benchmark::State& state) {
    Gallery gallery;
    gallery.Build();
    // Five untimed frames let anything left over from the build settle, because a single rebuild
    // inside the loop fails the benchmark.
    for (int i = 0; i < 5; ++i) gallery.Frame();
    int rebuilt = 0;
    for (auto _ : state) {
        gallery.Frame();
        // Summed over all frames, unlike in the animated case, so one rebuild in any frame is
        // enough to make the total non-zero.
        rebuilt += gallery.canvas.LastRebuildCount();
        benchmark::DoNotOptimize(gallery.canvas.BuildDrawList());
    }
    state.counters["meshes rebuilt"] = rebuilt;
    if (rebuilt != 0) state.SkipWithError("a still frame rebuilt meshes");
}
BENCHMARK(FrameWithNothingChanging)->Unit(benchmark::kMicrosecond);

}  // namespace
