// What every gesture and publish costs: the drafting functions and the snapshot composition over the
// legal turns of a quiet roll and of a double with many ways to play it.

#include <benchmark/benchmark.h>

#include <array>

#include "rules/rules_engine.h"
#include "sessions/match_view_data.h"
#include "sessions/turn_draft_options.h"

namespace velmo {
namespace {

GameStatePtr Spread() {
    // White spread over its outfield and home; many checkers can play each step of a double.
    std::array<std::int32_t, 24> points{};
    const std::pair<int, int> white[] = {{2, 2}, {4, 2}, {6, 2}, {8, 2}, {10, 1}, {15, 2}, {17, 2}, {19, 2}};
    for (auto [point, count] : white) points[static_cast<std::size_t>(point)] = count;
    points[12] = -11;
    points[13] = -2;
    points[14] = -2;
    return GameState::CreatePosition(std::span<const std::int32_t>(points), 0, 0, Player::White,
                                     Player::White, 9, 9);
}

struct Case {
    GameStatePtr state;
    Dice dice;
    TurnListPtr turns;
};

Case MakeCase(int which) {
    if (which == 0) {
        auto state = GameState::CreateInitial(Player::White);
        return {state, Dice(5, 3), RulesEngine::GetLegalTurns(state, Dice(5, 3))};
    }
    auto state = Spread();
    return {state, Dice(1, 1), RulesEngine::GetLegalTurns(state, Dice(1, 1))};
}

void BM_RoutesFromEverySource(benchmark::State& run) {
    auto c = MakeCase(static_cast<int>(run.range(0)));
    for (auto _ : run) {
        for (int source = 0; source < 24; ++source)
            benchmark::DoNotOptimize(TurnDraftOptions::Routes(*c.turns, {}, source, 0));
    }
    run.counters["legal_turns"] = static_cast<double>(c.turns->size());
}
BENCHMARK(BM_RoutesFromEverySource)->Arg(0)->Arg(1);

void BM_ComposeWithSelection(benchmark::State& run) {
    auto c = MakeCase(static_cast<int>(run.range(0)));
    const auto next = TurnDraftOptions::Next(*c.turns, {});
    SnapshotInputs inputs;
    inputs.State = c.state.get();
    inputs.CurrentDice = c.dice;
    inputs.SelectedPoint = next.front().From();
    inputs.LegalTurns = *c.turns;
    inputs.InputGate = true;
    inputs.CurrentPlayerIndex = 0;
    inputs.RemainingDice = TurnDraftOptions::Remaining(c.dice, {});
    for (auto _ : run) benchmark::DoNotOptimize(MatchViewData::Compose(inputs));
}
BENCHMARK(BM_ComposeWithSelection)->Arg(0)->Arg(1);

}  // namespace
}  // namespace velmo
