#pragma once
// Board-facing views of the draft (targets, die states, pip counts) and the one rule by which every
// session composes its published snapshot. Pure; callable from any thread.

#include <span>
#include <string>
#include <vector>

#include "rules/game_state.h"
#include "rules/types.h"
#include "sessions/board_snapshot.h"
#include "sessions/move_choice.h"

namespace velmo {

// Everything a session feeds into a snapshot.
struct SnapshotInputs {
    const GameState* State = nullptr;  // required
    Dice CurrentDice{};
    std::span<const CheckerMove> Draft;
    int SelectedPoint = -1;
    int SelectedDie = 0;
    std::span<const TurnMove> LegalTurns;
    bool InputGate = false;
    bool Finished = false;
    int CurrentPlayerIndex = -1;
    std::vector<int> RemainingDice;
    bool CanConfirm = false;
    std::string Status;
    BoardPresentationPtr Presentation;
};

class MatchViewData {
public:
    // One target per route destination, from the shortest route (then smallest Id) of each.
    static std::vector<BoardMoveTarget> Targets(std::span<const MoveChoice> routes);
    // One state per die slot (four for a double); empty without a roll.
    static std::vector<BoardDieState> DiceStates(const Dice& dice, std::span<const CheckerMove> prefix,
                                                 std::span<const TurnMove> turns);
    // The pips player still has to travel on the snapshot's board; 0 without a snapshot.
    static int PipCount(const BoardSnapshot* snapshot, int player);
    // The points and off counts of state with the draft applied for the side to move.
    static void ApplyDraft(const GameState& state, std::span<const CheckerMove> draft,
                           std::array<int, 24>& points, int& whiteOff, int& blackOff);
    // The snapshot composition shared by the sessions.
    static BoardSnapshotPtr Compose(const SnapshotInputs& inputs);
};

}  // namespace velmo
