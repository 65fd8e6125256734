#pragma once
// An immutable position of one game of long backgammon.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "rules/types.h"

namespace velmo {

class GameState;

// Positions are shared by reference; a new pointer means a new position.
using GameStatePtr = std::shared_ptr<const GameState>;

// 24 points as signed checker counts (positive White, negative Black), the borne-off counts, the side
// to move, the side that opened the game, the completed turns of each side and the result.
//
// Invariants, guaranteed because CreateInitial and CreatePosition are the only ways to build one:
// each side owns exactly 15 checkers on the board and off it; not both sides have 15 off; either the
// first player's turn count equals the other's and the first player is to move, or it is one more and
// the other side is to move. A finished position still has a ToMove (the loser, after the winning
// turn) and its turn counts.
class GameState {
public:
    static constexpr int PointCount = 24;
    static constexpr int CheckersPerSide = 15;
    // Version of the rules these positions follow.
    static constexpr const char* RulesetVersion = "1.0";

    // The starting position: all White checkers on point 0, all Black ones on point 12.
    // Raises ArgumentOutOfRangeError naming "firstPlayer" for an invalid player.
    static GameStatePtr CreateInitial(Player firstPlayer);

    // Validates everything, copies the counts and builds a new position. A missing list (nullopt)
    // raises ArgumentNullError naming "points". Checks, in order: 24 counts; valid "toMove" and
    // "firstPlayer"; "whiteOff" and "blackOff" in 0..15; not both 15; turn counts non-negative with a
    // sum that fits 32 bits ("whiteTurns"); turn counts consistent with the side to move; each count in
    // -15..15 ("points"); 15 checkers per side ("points").
    static GameStatePtr CreatePosition(std::optional<std::span<const std::int32_t>> points, int whiteOff,
                                       int blackOff, Player toMove, Player firstPlayer, int whiteTurns,
                                       int blackTurns);
    // The same checks for outside data (saves, snapshots): empty when any fails, never raises for a bad
    // position.
    static std::optional<GameStatePtr> TryCreatePosition(std::span<const std::int32_t> points, int whiteOff,
                                                         int blackOff, Player toMove, Player firstPlayer,
                                                         int whiteTurns, int blackTurns);

    // The 24 counts, without copying.
    std::span<const std::int32_t, PointCount> Points() const noexcept { return points; }
    // A caller-owned copy of the 24 counts.
    std::array<std::int32_t, PointCount> CopyPoints() const noexcept { return points; }
    std::int32_t operator[](int point) const noexcept { return points[static_cast<std::size_t>(point)]; }

    int WhiteOff() const noexcept { return off[Player::White]; }
    int BlackOff() const noexcept { return off[Player::Black]; }
    Player ToMove() const noexcept { return toMove; }
    Player FirstPlayer() const noexcept { return firstPlayer; }
    int WhiteTurns() const noexcept { return turns[Player::White]; }
    int BlackTurns() const noexcept { return turns[Player::Black]; }
    // Set exactly when one side has 15 checkers off.
    const std::optional<GameResult>& Result() const noexcept { return result; }
    bool IsFinished() const noexcept { return result.has_value(); }

    // Borne-off count and completed turns of a side; ArgumentOutOfRangeError naming "player".
    int Off(Player player) const;
    int TurnsPlayed(Player player) const;
    // Turns played by both sides; 0 means the opening turn is still to come. Raises
    // std::overflow_error if the sum does not fit 32 bits (never for a validated position).
    int Ply() const;

    // Head point of a side (0 or 12); ArgumentOutOfRangeError naming "player".
    static int Head(Player player);
    // The other side; ArgumentOutOfRangeError naming "player".
    static Player Opponent(Player player);
    // +1 for White, -1 for any other value (no check).
    static constexpr int Sign(Player player) noexcept { return velmo::Sign(player); }
    // (absolutePoint - head + 24) mod 24; ArgumentOutOfRangeError naming "absolutePoint" outside 0..23,
    // then naming "player" for an invalid player.
    static int Progress(Player player, int absolutePoint);

private:
    struct PrivateTag {
        explicit PrivateTag() = default;
    };
    // The first check of CreatePosition that the values fail, or none.
    struct Refusal {
        enum class Kind { Argument, OutOfRange } Type;
        const char* Message;  // null: the usual out-of-range text
        const char* ParamName;
    };
    static std::optional<Refusal> CheckPosition(std::span<const std::int32_t> points, int whiteOff,
                                                int blackOff, Player toMove, Player firstPlayer,
                                                int whiteTurns, int blackTurns) noexcept;

public:
    // Reachable only with the private tag: CreateInitial and CreatePosition are the ways to build a
    // state. Stores the counts as given and derives the result.
    GameState(PrivateTag, const std::array<std::int32_t, PointCount>& points, int whiteOff, int blackOff,
              Player toMove, Player firstPlayer, int whiteTurns, int blackTurns) noexcept;

private:
    std::array<std::int32_t, PointCount> points;
    BySide<std::int32_t> off;
    BySide<std::int32_t> turns;
    Player toMove;
    Player firstPlayer;
    std::optional<GameResult> result;
};

}  // namespace velmo
