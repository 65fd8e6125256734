#pragma once
// The animated transition a session attaches to the snapshots it publishes. Published records are
// never changed again, so the board view and the HUD may keep references to them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velmo {

class UiText;

enum class BoardPresentationKind : std::int32_t {
    Reset = 0,    // show the snapshot at once, without animation
    Moves = 1,    // fly the checkers of Steps in order, then throw the dice when RollDice
    Opening = 2,  // the opening roll that decides who moves first
    Dice = 3,     // throw the next dice (or show passes) without checker flights
};

// One checker flight. From -1 takes a checker out of its colour's tray (an undone bear-off); To -1
// puts it into the tray. From and To always differ.
struct BoardMoveStep {
    int Sign = 1;
    int From = 0;
    int To = 0;
    int Die = 0;

    friend bool operator==(const BoardMoveStep&, const BoardMoveStep&) = default;
};

// A pass to be announced.
struct BoardPassNotice {
    int Player = 0;  // 0 White, 1 Black
    int FirstDie = 0;
    int SecondDie = 0;
    int Ply = 0;  // turns played when the pass happened
    bool DiceAlreadyVisible = false;

    // The announcement as a deferred text: two-player wording names the colour, otherwise "you" or
    // "your opponent" as seen by ownPlayer.
    UiText Text(int ownPlayer, bool hotseat) const;
    // The same, resolved in the current language.
    std::string Describe(int ownPlayer, bool hotseat) const;

    friend bool operator==(const BoardPassNotice&, const BoardPassNotice&) = default;
};

struct BoardPresentation {
    std::string SessionId;  // empty = absent
    std::int64_t Revision = 0;
    BoardPresentationKind Kind = BoardPresentationKind::Reset;
    std::array<int, 24> BeforePoints{};
    int BeforeWhiteOff = 0;
    int BeforeBlackOff = 0;
    int BeforeFirstDie = 0;
    int BeforeSecondDie = 0;
    std::vector<BoardMoveStep> Steps;
    bool RollDice = false;
    int RollingPlayer = -1;
    int FirstDie = 0;
    int SecondDie = 0;
    int FirstPlayer = -1;
    std::vector<BoardPassNotice> ForcedPasses;
};

using BoardPresentationPtr = std::shared_ptr<const BoardPresentation>;

}  // namespace velmo
