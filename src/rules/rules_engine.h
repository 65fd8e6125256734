#pragma once
// The rules of long backgammon as pure functions over immutable positions: every legal turn of a
// roll, applying a turn, and why a wanted move is refused.
//
// The rules in short: 15 checkers a side start on the side's head point and travel the whole board in
// the same direction; there is no hitting, and a point holding any opponent checker is closed; a roll
// is played in full if at all possible (four steps for a double); at most one checker leaves the head
// per turn, except two on the second player's first turn with 3-3, 4-4 or 6-6; checkers are borne off
// only when all of the side's checkers are home; a block of six own points in a row is forbidden while
// no opponent checker stands ahead of it; if only one die can be played, the higher one must be; the
// opening turn of a game never uses a double.
//
// All functions may be called from any thread. A SearchBudget is used by one query chain at a time.

#include <cstdint>
#include <memory>
#include <span>
#include <stop_token>
#include <vector>

#include "rules/game_state.h"
#include "rules/search_budget.h"
#include "rules/types.h"

namespace velmo {

using TurnList = std::vector<TurnMove>;
// Legal-turn lists are shared by reference; a new pointer means a new list. Keep the pointer alive
// while iterating: `for (auto& t : *RulesEngine::GetLegalTurns(...))` iterates a destroyed list.
using TurnListPtr = std::shared_ptr<const TurnList>;

class RulesEngine {
public:
    RulesEngine() = delete;

    // Every complete legal turn of the roll, in discovery order (smaller die first at each step, then
    // lower source point). Empty for a finished game; exactly { Pass } when no step is possible.
    // Raises ArgumentNullError "state", ArgumentError "dice" for a die outside 1..6,
    // InvalidMoveException for a double on the opening turn, OperationCanceledError when cancelled.
    static TurnListPtr GetLegalTurns(const GameStatePtr& state, Dice dice,
                                     const std::stop_token& cancellation = {});

    // As GetLegalTurns, drawing one budget unit per search node when a budget is given. Answers false
    // only when the budget ran out, with `turns` empty. `visitedNodes` reports the nodes entered.
    static bool TryGetLegalTurns(const GameStatePtr& state, Dice dice, SearchBudget* budget,
                                 TurnListPtr& turns, int& visitedNodes,
                                 const std::stop_token& cancellation = {});

    // The same query writing into a caller-owned list (cleared first), so a caller that searches many
    // positions in a row reuses one buffer and allocates nothing once it has grown.
    static bool TryGetLegalTurns(const GameStatePtr& state, Dice dice, SearchBudget* budget, TurnList& turns,
                                 int& visitedNodes, const std::stop_token& cancellation = {});

    // Applies `turn` after checking that it equals one of the legal turns (same steps in the same
    // order); otherwise raises InvalidMoveException. A finished game accepts no turn, not even Pass.
    static GameStatePtr ApplyTurn(const GameStatePtr& state, Dice dice, const TurnMove& turn);

    // Applies `turn` without checking legality (it was taken from the legal list a moment before):
    // moves the checkers, counts the turn and hands the move to the opponent. Garbage raises whatever
    // CreatePosition raises for the resulting counts.
    static GameStatePtr ApplyKnownLegalTurn(const GameStatePtr& state, const TurnMove& turn);

    // ArgumentNullError naming "state"; ArgumentError "Both dice must be in the range 1..6." naming
    // "dice".
    static void ValidateArguments(const GameStatePtr& state, Dice dice);

    // True when moves[i] equals prefix[i] for every index of prefix; moves must be at least as long.
    static bool StartsWith(std::span<const CheckerMove> moves, std::span<const CheckerMove> prefix) noexcept;

    // May the checker on `from` end on `to` (-1 = borne off) with this roll, after the steps already
    // drafted this turn (`prefix`)? `selectedDie` 1..6 fixes the die of the first step, 0 leaves it
    // open. Answers the first rule in the way; never raises for a merely illegal wish. Raises
    // ArgumentOutOfRangeError naming "from", "to" or "selectedDie", and the errors of ValidateArguments.
    static MoveRejection ExplainDestination(const GameStatePtr& state, Dice dice,
                                            std::span<const CheckerMove> prefix, int from, int to,
                                            int selectedDie);

    // The checks of an explanation that do not depend on the checker: GameFinished,
    // OpeningDiceMustDiffer or InvalidPrefix, else None; hands back the legal turns (empty unless
    // the search ran).
    static MoveRejection PrepareExplanation(const GameStatePtr& state, Dice dice,
                                            std::span<const CheckerMove> prefix, TurnListPtr& legal);

    // `moves` has at least as many steps as `prefix` and starts with it.
    static bool HasPrefix(std::span<const CheckerMove> moves, std::span<const CheckerMove> prefix) noexcept;

    // The shared empty list.
    static const TurnListPtr& EmptyTurns() noexcept;
};

}  // namespace velmo
