// Reading the largest replies the client parses: a replay page of a long match and a full page of
// match events.

#include <benchmark/benchmark.h>

#include <string>

#include "services/api_records.h"
#include "services/meta_records.h"
#include "services/wire_json.h"

namespace velmo {
namespace {

// Builds JSON text once before each timed loop, so that the loop holds parsing and the release of
// the parsed value. The replay page is filled as a record and serialised, while the event array is
// written directly as text. Both report the bytes read, which makes pages of different sizes
// comparable.
std::string ReplayPage(int events) {
    MetaReplayPage page;
    page.snapshot = MatchReply{};
    page.snapshot->id = "5b2c9a1e-3d4f-4a6b-9c8d-7e6f5a4b3c2d";
    page.snapshot->position = PositionReply{};
    page.snapshot->position->points = std::vector<std::int32_t>(24, 1);
    // The list must exist before the loop appends through it.
    page.events.emplace();
    for (int i = 0; i < events; ++i) {
        MetaReplayEvent event;
        event.sequence = i + 1;
        event.kind = "turn";
        event.payload = MetaReplayPayload{};
        // Every event carries its own copy of the 24 points, so the text grows steadily with the
        // event count.
        event.payload->position = page.snapshot->position;
        event.payload->dice = std::vector<std::int32_t>{3, 5};
        event.payload->steps = std::vector<MetaStep>{{0, 3, 3}, {3, 8, 5}};
        page.events->push_back(std::move(event));
    }
    return ToJson(page);
}

void ParseReplayPage(benchmark::State& state) {
    const auto text = ReplayPage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto page = ParseRecord<MetaReplayPage>(text);
        benchmark::DoNotOptimize(page);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseReplayPage)->Arg(64)->Arg(256);

void ParseEventPage(benchmark::State& state) {
    std::string text = "[";
    for (int i = 0; i < 256; ++i) {
        // The comma goes before every element but the first, which keeps the array valid JSON
        // without a trailing comma.
        if (i) text += ",";
        text += R"({"sequence":)" + std::to_string(i + 1) + R"(,"kind":"turn_started","payload":{"dice":[2,6]}})";
    }
    text += "]";
    for (auto _ : state) {
        auto events = ParseWrappedArray<MatchEventsReply>(MatchEventsReply::WrapKey, text);
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(ParseEventPage);

}  // namespace
}  // namespace velmo
