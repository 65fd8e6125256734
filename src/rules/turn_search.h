#pragma once
// The legal-turn search behind RulesEngine. Internal to the rules core.
//
// One object per query. It works on one private working copy of the mover's checkers, changed in
// place and restored after every branch; the path lives in a fixed array of four steps and the only
// allocation is the growth of the caller's result vector. The position is held as bit masks over the
// mover's route (bit p = route position p, 0 = the mover's head), which turns the per-node questions
// (which checkers can move with this die, are all checkers home, is a checker farther back, does a
// forbidden block of six stand) into a handful of bit operations.
//
// The tree it walks, the order in which it finds turns and the nodes it counts are exactly those of
// the plain depth-first search over die values 1..6 and source points 0..23; only the cost of a node
// differs. The bot's node budget and the perft signature in the tests depend on that.

#include <array>
#include <cstdint>
#include <stop_token>
#include <vector>

#include "rules/game_state.h"
#include "rules/search_budget.h"
#include "rules/types.h"

namespace velmo {

class TurnSearch {
public:
    // The state must be running (no result) and the dice valid; RulesEngine checks both.
    TurnSearch(const GameState& state, Dice dice, SearchBudget* budget,
               const std::stop_token& token) noexcept;

    // Fills `turns` (cleared first) with every legal turn in discovery order. False when the budget
    // ran out; `turns` is then left empty. Raises OperationCanceledError when the token is cancelled.
    bool Run(std::vector<TurnMove>& turns);

    // Search nodes entered (after the budget check), also after a failed or cancelled run.
    int VisitedNodes() const noexcept { return visitedNodes; }

    // Head departures allowed this turn: 2 on the second player's first turn with 3-3, 4-4 or 6-6, else 1.
    static int HeadLimit(const GameState& state, Dice dice) noexcept;

private:
    static constexpr std::uint32_t BoardMask = (1u << 24) - 1;
    static constexpr std::uint32_t OutsideHomeMask = (1u << 18) - 1;

    bool Search(int depth, int headDepartures, int off);
    std::uint32_t Sources(int die, int headDepartures) const noexcept;
    bool CreatesForbiddenPrime(std::uint32_t occupied) const noexcept;
    [[gnu::always_inline]] bool EnterNode();
    // Inlined into the search: leaves are most of its nodes.
    [[gnu::always_inline]] void Keep(int length);
    [[gnu::always_inline]] void AppendTurn(int length);

    static constexpr std::uint32_t RotateHalf(std::uint32_t mask) noexcept {
        return ((mask << 12) | (mask >> 12)) & BoardMask;
    }

    const std::array<std::int8_t, 24>* routeOf = nullptr;  // route position of each board point
    const std::array<std::uint32_t, 32>* stepTo =
        nullptr;  // destination byte of a step word, by route target

    // Working copy, indexed by the mover's route position.
    std::array<std::int8_t, 24> own{};
    std::uint32_t ownMask = 0;        // route positions holding own checkers
    std::uint32_t opponentMask = 0;   // route positions holding opponent checkers (never change)
    std::uint32_t opponentAhead = 0;  // the same, along the opponent's route (for the block rule)
    int head = 0;
    int headLimit = 1;
    bool blockRuleApplies = true;  // the opponent has borne off nothing
    bool blockStoodAtStart =
        false;  // a forbidden block stands before any step (only from a made-up position)
    bool isDouble = false;
    int startOff = 0;  // the mover's checkers already borne off

    // Unused dice: one slot per distinct value, smaller value first.
    std::array<int, 2> dieValue{};
    std::array<int, 2> dieLeft{};
    int dieKinds = 0;
    int diceLeft = 0;

    // The steps of the branch, one word each in the byte layout of CheckerMove (from, to, die);
    // words past the current depth are zero.
    std::array<std::uint32_t, TurnMove::MaxSteps> path{};
    std::vector<TurnMove>* best = nullptr;
    int bestLength = -1;
    int bestSingleDie = 0;

    SearchBudget* budget;
    const std::stop_token& token;
    bool cancellable;
    int visitedNodes = 0;
};

}  // namespace velmo
