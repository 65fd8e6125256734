#pragma once
// What the board and the HUD show after a change: the drafted position, the dice and their states,
// what may be selected and where the selected checker may go.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "sessions/board_presentation.h"

namespace velmo {

enum class BoardDieState : std::int32_t {
    Fresh = 0,    // the die can still be played
    Used = 1,     // the draft has played it
    Blocked = 2,  // no legal continuation of the draft can play it
};

// One destination of the selected checker and the dice of the route that reaches it.
struct BoardMoveTarget {
    int Point = 0;  // 0..23, -1 = bear off
    std::vector<int> Dice;

    friend bool operator==(const BoardMoveTarget&, const BoardMoveTarget&) = default;
};

struct BoardSnapshot {
    std::array<int, 24> Points{};  // + White, - Black, draft applied
    int WhiteOff = 0;
    int BlackOff = 0;
    int FirstDie = 0;  // 0 = no dice
    int SecondDie = 0;
    int SelectedPoint = -1;
    std::vector<int> Sources;
    std::vector<int> AvailableDice;
    std::vector<int> RemainingDice;
    int CurrentPlayerIndex = -1;
    std::vector<int> Destinations;
    std::vector<BoardMoveTarget> MoveTargets;
    std::vector<BoardDieState> DieStates;
    bool CanConfirm = false;
    bool CanBearOff = false;
    bool InputEnabled = false;
    std::string Status;
    BoardPresentationPtr Presentation;

    // The starting position with nothing else set: shown before the first game and as a preview.
    static BoardSnapshot Initial();
};

using BoardSnapshotPtr = std::shared_ptr<const BoardSnapshot>;

}  // namespace velmo
