// Whole random games through the rules engine, checked against a plain reference search and against
// the invariants of the game after every turn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "random_play.h"
#include "reference_search.h"
#include "rules/invalid_move_exception.h"
#include "rules/rules_engine.h"

namespace velmo {
namespace {

using velmo::testing::AllRolls;
using velmo::testing::ForbiddenBlockStands;
using velmo::testing::PlayedTurn;
using velmo::testing::PlayRandomGame;
using velmo::testing::ReferenceSearch;

bool SamePosition(const GameState& a, const GameState& b) {
    return std::equal(a.Points().begin(), a.Points().end(), b.Points().begin()) &&
           a.WhiteOff() == b.WhiteOff() && a.BlackOff() == b.BlackOff() && a.ToMove() == b.ToMove() &&
           a.FirstPlayer() == b.FirstPlayer() && a.WhiteTurns() == b.WhiteTurns() &&
           a.BlackTurns() == b.BlackTurns() && a.Result() == b.Result();
}

int Checkers(const GameState& state, Player player) {
    int total = state.Off(player);
    for (const int count : state.Points()) total += std::max(0, GameState::Sign(player) * count);
    return total;
}

// Turns that differ from a listed one: shorter, reordered, or with one step's die or destination changed.
std::vector<TurnMove> Variations(const TurnMove& turn) {
    std::vector<TurnMove> out;
    std::vector<CheckerMove> steps(turn.Steps().begin(), turn.Steps().end());
    if (!steps.empty()) {
        out.emplace_back(std::span<const CheckerMove>(steps.data(), steps.size() - 1));
        std::vector<CheckerMove> reversed(steps.rbegin(), steps.rend());
        out.emplace_back(std::span<const CheckerMove>(reversed));
        for (std::size_t i = 0; i < steps.size(); ++i) {
            std::vector<CheckerMove> changed = steps;
            const CheckerMove& s = steps[i];
            changed[i] = CheckerMove(s.From(), s.To(), s.Die() % 6 + 1);
            out.emplace_back(std::span<const CheckerMove>(changed));
            changed[i] = CheckerMove(s.From(), s.To() == 23 ? -1 : s.To() + 1, s.Die());
            out.emplace_back(std::span<const CheckerMove>(changed));
        }
    }
    if (steps.size() < TurnMove::MaxSteps) {
        std::vector<CheckerMove> longer = steps;
        longer.push_back(CheckerMove(0, 1, 1));
        out.emplace_back(std::span<const CheckerMove>(longer));
    }
    return out;
}

void CheckTurn(const PlayedTurn& t) {
    const GameState& before = *t.before;
    const GameState& after = *t.after;
    const TurnList& legal = *t.legal;
    const Player mover = before.ToMove();
    SCOPED_TRACE(::testing::Message() << "ply " << before.Ply() << " roll " << t.dice);

    // The engine's search lists exactly what the plain search lists, in the same order.
    ReferenceSearch reference(before, t.dice);
    ASSERT_EQ(reference.Run(), legal);
    TurnListPtr again;
    int nodes = 0;
    ASSERT_TRUE(RulesEngine::TryGetLegalTurns(t.before, t.dice, nullptr, again, nodes));
    EXPECT_EQ(nodes, reference.Nodes());

    // Every listed turn has the same length and no two are equal.
    for (std::size_t i = 0; i < legal.size(); ++i) {
        ASSERT_EQ(legal[i].Size(), legal[0].Size());
        for (std::size_t j = i + 1; j < legal.size() && j < i + 64; ++j) ASSERT_NE(legal[i], legal[j]);
    }

    // The position after the turn.
    EXPECT_EQ(Checkers(after, Player::White), 15);
    EXPECT_EQ(Checkers(after, Player::Black), 15);
    EXPECT_FALSE(ForbiddenBlockStands(after.CopyPoints(), mover, after.Off(GameState::Opponent(mover))));
    EXPECT_EQ(after.TurnsPlayed(mover), before.TurnsPlayed(mover) + 1);
    EXPECT_EQ(after.ToMove(), GameState::Opponent(mover));  // also after the winning turn

    // ApplyTurn accepts the listed turns (a sample of them) and refuses variations that are not listed.
    std::mt19937 pick(static_cast<std::uint32_t>(before.Ply()));
    std::vector<std::size_t> sample{t.chosen};
    for (int i = 0; i < 3; ++i) sample.push_back(pick() % legal.size());
    for (const std::size_t index : sample) {
        const TurnMove& turn = legal[index];
        EXPECT_TRUE(SamePosition(*RulesEngine::ApplyTurn(t.before, t.dice, turn),
                                 *RulesEngine::ApplyKnownLegalTurn(t.before, turn)));
        for (const TurnMove& variation : Variations(turn)) {
            const bool listed = std::find(legal.begin(), legal.end(), variation) != legal.end();
            if (listed) {
                EXPECT_NO_THROW(RulesEngine::ApplyTurn(t.before, t.dice, variation)) << variation;
            } else {
                EXPECT_THROW(RulesEngine::ApplyTurn(t.before, t.dice, variation), InvalidMoveException)
                    << variation;
            }
        }
    }

    // A single step of either die is explained as allowed exactly when some legal turn starts with it.
    for (int from = 0; from < 24; ++from) {
        if (GameState::Sign(mover) * before[from] < 1) continue;
        for (const int die : {t.dice.First(), t.dice.Second()}) {
            const int target = GameState::Progress(mover, from) + die;
            const int to = target > 23 ? -1 : (target + GameState::Head(mover)) % 24;
            const CheckerMove step(from, to, die);
            const bool starts = std::any_of(legal.begin(), legal.end(),
                                            [&](const TurnMove& m) { return m.Size() > 0 && m[0] == step; });
            EXPECT_EQ(RulesEngine::ExplainDestination(t.before, t.dice, {}, from, to, die).IsAllowed(),
                      starts)
                << step;
        }
    }

    // The played turn is allowed step by step after its own beginning; odd wishes get answers, not errors.
    const TurnMove& played = legal[t.chosen];
    for (std::size_t i = 0; i < played.Size(); ++i) {
        const auto prefix = played.Steps().first(i);
        const CheckerMove& step = played[i];
        EXPECT_TRUE(
            RulesEngine::ExplainDestination(t.before, t.dice, prefix, step.From(), step.To(), 0).IsAllowed());
        EXPECT_TRUE(
            RulesEngine::ExplainDestination(t.before, t.dice, prefix, step.From(), step.To(), step.Die())
                .IsAllowed());
        for (int wish = 0; wish < 6; ++wish) {
            const int from = static_cast<int>(pick() % 24);
            const int to = static_cast<int>(pick() % 25) - 1;
            const int selected = static_cast<int>(pick() % 7);
            EXPECT_NO_THROW(RulesEngine::ExplainDestination(t.before, t.dice, prefix, from, to, selected));
        }
    }
}

TEST(RandomGames, EveryTurnKeepsTheRulesAndEveryGameEnds) {
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        const GameStatePtr end = PlayRandomGame(seed, [](const PlayedTurn& turn) { CheckTurn(turn); });
        ASSERT_TRUE(end->IsFinished());
        const GameResult result = *end->Result();
        const Player loser = GameState::Opponent(result.Winner());
        EXPECT_EQ(end->Off(result.Winner()), 15);
        EXPECT_EQ(result.Kind(), end->Off(loser) == 0 ? GameResultKind::Mars : GameResultKind::Oin);
        EXPECT_TRUE(RulesEngine::GetLegalTurns(end, Dice(2, 1))->empty());
        if (HasFatalFailure()) return;
    }
}

// Total turns listed and nodes searched over every roll of a fixed corpus of positions. The figures
// change only when the rules or the search order change.
TEST(RandomGames, PerftSignatureOfAFixedCorpus) {
    std::vector<GameStatePtr> corpus;
    for (std::uint32_t seed = 100; seed < 106; ++seed) {
        int index = 0;
        PlayRandomGame(seed, [&](const PlayedTurn& turn) {
            if (index++ % 5 == 0) corpus.push_back(turn.before);
        });
    }
    std::int64_t turns = 0;
    std::int64_t nodes = 0;
    std::int64_t referenceTurns = 0;
    for (const GameStatePtr& state : corpus) {
        for (const Dice dice : AllRolls()) {
            if (state->Ply() == 0 && dice.IsDouble()) continue;
            TurnListPtr list;
            int visited = 0;
            ASSERT_TRUE(RulesEngine::TryGetLegalTurns(state, dice, nullptr, list, visited));
            turns += static_cast<std::int64_t>(list->size());
            nodes += visited;
            referenceTurns += static_cast<std::int64_t>(ReferenceSearch(*state, dice).Run().size());
        }
    }
    EXPECT_EQ(referenceTurns, turns);
    EXPECT_EQ(corpus.size(), 123u);
    EXPECT_EQ(turns, 170266);
    EXPECT_EQ(nodes, 222816);
}

}  // namespace
}  // namespace velmo
