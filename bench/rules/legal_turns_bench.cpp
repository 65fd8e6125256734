// Legal-turn generation over a fixed corpus of positions reached by seeded random play, all 21 rolls
// each. Counters: turns listed and search nodes per second; the slowest single roll of the corpus is
// measured on its own.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "rules/game_state.h"
#include "rules/rules_engine.h"

namespace velmo {
namespace {

// Times the rules engine over one shared list of queries, each a position paired with a roll.
// Seeded games give the positions, Queries crosses them with the rolls, and Slowest scans that
// list for the costliest entry. Both results are built on first use and kept for the life of the
// process, so the benchmarks fetch them before their timed loops; fetched inside, the building
// would be counted in the first iteration. The search benchmarks add up turns and nodes over all
// iterations and hand the totals to ReportRates.
struct Query {
    GameStatePtr state;
    Dice dice;
};

std::vector<Dice> AllRolls() {
    std::vector<Dice> rolls;
    // The second die starts at the first, so 3-5 is listed and 5-3 is not: 6 + 5 + 4 + 3 + 2 + 1 =
    // 21 rolls.
    for (int a = 1; a <= 6; ++a) {
        for (int b = a; b <= 6; ++b) rolls.emplace_back(a, b);
    }
    return rolls;
}

// Every third position of 24 seeded random games; the same corpus on every run and machine.
std::vector<GameStatePtr> BuildCorpus() {
    std::vector<GameStatePtr> corpus;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        std::mt19937 random(seed);
        GameStatePtr state = GameState::CreateInitial(random() % 2 == 0 ? Player::White : Player::Black);
        // Turns 0, 3, 6 and so on are recorded before they are played, so a game's starting
        // position is part of the corpus. The cap of 5000 turns bounds a game that does not
        // finish.
        for (int turn = 0; !state->IsFinished() && turn < 5000; ++turn) {
            if (turn % 3 == 0) corpus.push_back(state);
            Dice dice(static_cast<int>(random() % 6) + 1, static_cast<int>(random() % 6) + 1);
            // A double is thrown again at ply 0 until the dice differ; Queries leaves out the same
            // combination, so opening positions get 15 rolls instead of 21.
            while (state->Ply() == 0 && dice.IsDouble()) {
                dice = Dice(static_cast<int>(random() % 6) + 1, static_cast<int>(random() % 6) + 1);
            }
            const TurnListPtr legal = RulesEngine::GetLegalTurns(state, dice);
            // The modulo needs a list with at least one entry, also for a roll that leaves nothing
            // to move.
            state = RulesEngine::ApplyKnownLegalTurn(state, (*legal)[random() % legal->size()]);
        }
    }
    return corpus;
}

const std::vector<Query>& Queries() {
    static const std::vector<Query> queries = [] {
        std::vector<Query> out;
        for (const GameStatePtr& state : BuildCorpus()) {
            for (const Dice dice : AllRolls()) {
                if (state->Ply() == 0 && dice.IsDouble()) continue;
                out.push_back({state, dice});
            }
        }
        return out;
    }();
    return queries;
}

const Query& Slowest() {
    // Slowest means most search nodes, not most time, so timing noise cannot change the choice.
    // Starting at -1 lets the first query win even with zero nodes, and the strict comparison
    // keeps the earlier query on a tie.
    static const Query slowest = [] {
        Query worst = Queries().front();
        int most = -1;
        for (const Query& q : Queries()) {
            TurnList turns;
            int nodes = 0;
            RulesEngine::TryGetLegalTurns(q.state, q.dice, nullptr, turns, nodes);
            if (nodes > most) {
                most = nodes;
                worst = q;
            }
        }
        return worst;
    }();
    return slowest;
}

// Expects totals over the whole run, since kIsRate divides by the measured time: 3,000,000 turns
// in 2 seconds are shown as 1.5 million per second.
void ReportRates(benchmark::State& state, std::int64_t turns, std::int64_t nodes, std::size_t queries) {
    state.counters["turns"] = benchmark::Counter(static_cast<double>(turns), benchmark::Counter::kIsRate);
    state.counters["nodes"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
    state.counters["queries"] = benchmark::Counter(static_cast<double>(queries), benchmark::Counter::kIsRate);
}

// The shared-list form used by sessions: one new list per query.
void BM_LegalTurnsCorpus(benchmark::State& state) {
    const auto& queries = Queries();
    std::int64_t turns = 0;
    std::int64_t nodes = 0;
    std::size_t count = 0;
    for (auto _ : state) {
        for (const Query& q : queries) {
            TurnListPtr list;
            int visited = 0;
            RulesEngine::TryGetLegalTurns(q.state, q.dice, nullptr, list, visited);
            benchmark::DoNotOptimize(list);
            turns += static_cast<std::int64_t>(list->size());
            nodes += visited;
        }
        count += queries.size();
    }
    ReportRates(state, turns, nodes, count);
    // A plain counter without the rate flag, so it shows the size of the corpus itself.
    state.counters["corpus_queries"] = static_cast<double>(queries.size());
}
BENCHMARK(BM_LegalTurnsCorpus)->Unit(benchmark::kMillisecond);

// The caller-owned buffer form, as the computer opponent's reply search uses it.
void BM_LegalTurnsCorpusReusedBuffer(benchmark::State& state) {
    const auto& queries = Queries();
    std::int64_t turns = 0;
    std::int64_t nodes = 0;
    std::size_t count = 0;
    // Declared outside both loops so that its capacity can carry over from query to query. The
    // turn count below relies on each call replacing the former contents.
    TurnList buffer;
    for (auto _ : state) {
        for (const Query& q : queries) {
            int visited = 0;
            RulesEngine::TryGetLegalTurns(q.state, q.dice, nullptr, buffer, visited);
            benchmark::DoNotOptimize(buffer.data());
            turns += static_cast<std::int64_t>(buffer.size());
            nodes += visited;
        }
        count += queries.size();
    }
    ReportRates(state, turns, nodes, count);
}
BENCHMARK(BM_LegalTurnsCorpusReusedBuffer)->Unit(benchmark::kMillisecond);

void BM_SlowestSingleRoll(benchmark::State& state) {
    const Query& q = Slowest();
    std::int64_t turns = 0;
    std::int64_t nodes = 0;
    for (auto _ : state) {
        TurnListPtr list;
        int visited = 0;
        RulesEngine::TryGetLegalTurns(q.state, q.dice, nullptr, list, visited);
        benchmark::DoNotOptimize(list);
        turns += static_cast<std::int64_t>(list->size());
        nodes += visited;
    }
    ReportRates(state, turns, nodes, static_cast<std::size_t>(state.iterations()));
    // The same query runs every time, so dividing the totals by the iterations gives back the
    // figures of one search: 500 turns over 10 iterations are 50 per roll.
    state.counters["roll_turns"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
    state.counters["roll_nodes"] = static_cast<double>(nodes) / static_cast<double>(state.iterations());
    state.SetLabel(q.dice.ToString() + " at ply " + std::to_string(q.state->Ply()));
}
BENCHMARK(BM_SlowestSingleRoll)->Unit(benchmark::kMicrosecond);

// Checking and applying a played turn, as online verification and replays do for every turn.
void BM_ApplyTurnCorpus(benchmark::State& state) {
    struct Played {
        GameStatePtr state;
        Dice dice;
        TurnMove turn;
    };
    // About one query in eight is kept, with its turn picked here, so that listing the legal turns
    // stays out of the timing. The generator has its own fixed seed, apart from those of the
    // corpus games.
    std::vector<Played> played;
    std::mt19937 random(7);
    for (const Query& q : Queries()) {
        if (random() % 8 != 0) continue;
        const TurnListPtr legal = RulesEngine::GetLegalTurns(q.state, q.dice);
        played.push_back({q.state, q.dice, (*legal)[random() % legal->size()]});
    }
    for (auto _ : state) {
        for (const Played& p : played)
            benchmark::DoNotOptimize(RulesEngine::ApplyTurn(p.state, p.dice, p.turn));
    }
    // Each iteration applies every sampled turn once, so 1000 samples over 5 iterations count as
    // 5000 turns.
    state.counters["turns"] =
        benchmark::Counter(static_cast<double>(played.size()) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ApplyTurnCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
