// Cost of showing texts: a plain catalogue text, one with formatted numbers, a nested one, and a
// language switch that refreshes a screenful of bound labels.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "localisation/localized_text_target.h"
#include "localisation/ui_catalog.h"

namespace velmo {
namespace {

// Resolves catalogue texts through the locale, with the texts built before each timed loop so that
// the loop holds only resolving or switching. Each benchmark runs Prepare first, because locale
// and catalogue are shared state that an earlier benchmark may have left in another language.
void Prepare() {
    GameLocale::Initialize(UiLanguage::English, nullptr, true);
    UiCatalog::EnsureBuilt();
}

void BM_ResolvePlain(benchmark::State& state) {
    Prepare();
    const auto text = L::T("common.retry");
    for (auto _ : state) benchmark::DoNotOptimize(text.Resolve());
}
BENCHMARK(BM_ResolvePlain);

void BM_ResolveNumberFormats(benchmark::State& state) {
    Prepare();
    const auto text = L::T("result.rating_change", 1510, -8);
    const auto grouped = L::T("profile.export_ready", 1234567);
    for (auto _ : state) {
        benchmark::DoNotOptimize(text.Resolve(UiLanguage::Russian));
        benchmark::DoNotOptimize(grouped.Resolve(UiLanguage::English));
    }
}
BENCHMARK(BM_ResolveNumberFormats);

void BM_ResolveNested(benchmark::State& state) {
    Prepare();
    // Three levels deep: the result line holds the win text, which in turn holds the mars suffix.
    const auto text = L::T("history.result_line", L::T("history.ranked"),
                           L::T("history.win", L::T("history.mars_suffix")), L::Raw("3/5/2025 9:07 AM"));
    for (auto _ : state) benchmark::DoNotOptimize(text.Resolve());
}
BENCHMARK(BM_ResolveNested);

struct NullLabel : ILocalizedTextTarget {
    void SetText(std::string_view text) override { benchmark::DoNotOptimize(text.data()); }
};

void BM_LanguageSwitchWithBoundLabels(benchmark::State& state) {
    Prepare();
    // Labels are held by pointer so that their addresses, handed to L::Set by reference, stay the
    // same while the vector grows.
    std::vector<std::unique_ptr<NullLabel>> labels;
    for (int i = 0; i < state.range(0); ++i) {
        labels.push_back(std::make_unique<NullLabel>());
        L::Set(*labels.back(), i % 2 ? L::T("online.die_destination", i) : L::T("common.back"));
    }
    // Prepare asks for English, so the first switch goes to Russian; the flag then alternates and
    // every iteration requests the other language.
    bool english = false;
    for (auto _ : state) {
        GameLocale::SetLanguage(english ? UiLanguage::English : UiLanguage::Russian);
        english = !english;
    }
}
BENCHMARK(BM_LanguageSwitchWithBoundLabels)->Arg(200);

}  // namespace
}  // namespace velmo
