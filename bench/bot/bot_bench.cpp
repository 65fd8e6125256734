// The computer opponent's thinking time on mid-game positions, with the default search limits. The
// game shows the computer's move no sooner than 0.55 s after the search starts, so the slowest
// position is the figure that matters; every benchmark reports the median and the slowest position
// (each position's best of its repeats) and the summed node counts, which change only when the
// search's behaviour does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "rules/bot_test_games.h"
#include "rules/heuristic_bot.h"
#include "rules/rules_engine.h"

namespace velmo {
namespace {

using Sample = testing::BotPosition;

// Positions from turn 8 to turn 60 of expert-against-intermediate games with a fixed dice sequence,
// one every third turn: the contact phase, where the searches are widest.
const std::vector<Sample>& Corpus() {
    static const std::vector<Sample> corpus = [] {
        std::vector<Sample> samples;
        testing::FixedDice dice(2026);
        for (int game = 0; game < 6; ++game) {
            GameStatePtr state = GameState::CreateInitial(game % 2 == 0 ? Player::White : Player::Black);
            for (int ply = 0; !state->IsFinished() && ply < 400; ++ply) {
                const Dice roll = dice.Next(state->Ply() == 0);
                if (ply >= 8 && ply <= 60 && ply % 3 == 0) samples.push_back({state, roll});
                const BotDifficulty level =
                    state->ToMove() == Player::White ? BotDifficulty::Expert : BotDifficulty::Intermediate;
                state = RulesEngine::ApplyKnownLegalTurn(state, HeuristicBot::ChooseTurn(state, roll, level));
            }
        }
        return samples;
    }();
    return corpus;
}

void RunLevel(benchmark::State& state, BotDifficulty level, std::optional<BotSearchOptions> options = {}) {
    const auto& corpus = Corpus();
    std::vector<double> best(corpus.size(), 1e300);
    std::int64_t replyNodes = 0;
    std::int64_t evaluated = 0;
    std::int64_t exhausted = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        const Sample& sample = corpus[i % corpus.size()];
        const auto start = std::chrono::steady_clock::now();
        const BotDecision decision = HeuristicBot::AnalyzeTurn(sample.State, sample.Roll, level, options);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(decision);
        best[i % corpus.size()] = std::min(best[i % corpus.size()], seconds);
        if (i < corpus.size()) {
            replyNodes += decision.ReplySearchNodes;
            evaluated += decision.EvaluatedPositions;
            exhausted += decision.BudgetExhausted ? 1 : 0;
        }
        ++i;
    }
    // The library's first, short runs only size the final one; they need not visit every position.
    if (i < corpus.size()) return;
    std::vector<double> sorted = best;
    std::sort(sorted.begin(), sorted.end());
    state.counters["positions"] = static_cast<double>(corpus.size());
    state.counters["median_us"] = sorted[sorted.size() / 2] * 1e6;
    state.counters["slowest_us"] = sorted.back() * 1e6;
    state.counters["reply_nodes"] = static_cast<double>(replyNodes);
    state.counters["evaluated"] = static_cast<double>(evaluated);
    state.counters["exhausted"] = static_cast<double>(exhausted);
}

void BM_ExpertChooseTurn(benchmark::State& state) {
    RunLevel(state, BotDifficulty::Expert);
}
void BM_IntermediateChooseTurn(benchmark::State& state) {
    RunLevel(state, BotDifficulty::Intermediate);
}
void BM_BeginnerChooseTurn(benchmark::State& state) {
    RunLevel(state, BotDifficulty::Beginner);
}
// The largest limits the options allow, for scale: the shipped game never asks for them.
void BM_ExpertLargestLimits(benchmark::State& state) {
    RunLevel(
        state, BotDifficulty::Expert,
        BotSearchOptions(BotSearchOptions::MaxReplyNodesLimit, BotSearchOptions::MaxRootCandidatesLimit));
}

BENCHMARK(BM_ExpertChooseTurn)->Unit(benchmark::kMillisecond)->MinTime(3.0);
BENCHMARK(BM_IntermediateChooseTurn)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_BeginnerChooseTurn)->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK(BM_ExpertLargestLimits)->Unit(benchmark::kMillisecond)->MinTime(10.0);

}  // namespace
}  // namespace velmo
