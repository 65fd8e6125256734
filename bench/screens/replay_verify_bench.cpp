// Verifying a 20,000-event replay: the re-play of every turn through the rules engine, the position
// checks and the finished dice proof, and the memory the frames and the work take.
//
// The log is a whole match really played by the test backend's bots, lengthened to 20,000 events with
// pause and resume incidents after every roll (each one a position check against the re-played
// position), renumbered, so that it still verifies.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "screens/history/played_match.h"

namespace {

std::atomic<std::size_t> liveBytes{0};
std::atomic<std::size_t> peakBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    const auto now = liveBytes += malloc_usable_size(p);
    auto peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    operator delete(p);
}

namespace velmo {
namespace {

struct LongLog {
    static constexpr std::size_t Events = 20000;

    LongLog() {
        std::vector<MetaReplayEvent> longer;
        const int rolls = [&] {
            int n = 0;
            for (const auto& e : match.events) n += e.kind == "turn_started";
            return n;
        }();
        const std::size_t padding = (Events - match.events.size()) / 2;
        const std::size_t perRoll = padding / static_cast<std::size_t>(rolls) + 1;
        std::size_t added = 0;
        for (const auto& event : match.events) {
            longer.push_back(event);
            if (event.kind != "turn_started") continue;
            for (std::size_t i = 0; i < perRoll && added < padding; ++i, ++added) {
                for (const char* kind : {"paused", "resumed"}) {
                    MetaReplayEvent incident;
                    incident.kind = std::string(kind);
                    incident.payload = MetaReplayPayload{.position = event.payload->position};
                    longer.push_back(std::move(incident));
                }
            }
        }
        while (longer.size() < Events) {
            MetaReplayEvent note;
            note.kind = std::string("noted");
            note.payload = MetaReplayPayload{};
            longer.insert(longer.begin() + 1, std::move(note));
        }
        for (std::size_t i = 0; i < longer.size(); ++i) longer[i].sequence = static_cast<std::int64_t>(i) + 1;
        match.events = std::move(longer);
        match.final->sequence = static_cast<std::int64_t>(match.events.size());
    }

    testing::PlayedMatch match;
};

void BM_VerifyReplayOf20000Events(benchmark::State& state) {
    LongLog log;
    const auto keys = log.match.Keys();
    ReplayBuilder::Frames frames;
    std::size_t peak = 0;
    for (auto _ : state) {
        frames.clear();
        frames.shrink_to_fit();
        const std::size_t before = liveBytes.load();
        peakBytes = before;
        ReplayBuilder::Build(frames, log.match.final, log.match.events, log.match.white, keys);
        peak = std::max(peak, peakBytes.load() - before);
        state.counters["kept_bytes"] = static_cast<double>(liveBytes.load() - before);
        benchmark::DoNotOptimize(frames.data());
    }
    state.counters["events"] = static_cast<double>(log.match.events.size());
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["peak_bytes"] = static_cast<double>(peak);
}
BENCHMARK(BM_VerifyReplayOf20000Events)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
