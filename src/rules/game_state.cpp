#include "rules/game_state.h"

#include <limits>
#include <stdexcept>

#include "common/errors.h"

namespace velmo {

namespace {

void ValidatePlayer(Player player, const char* paramName) {
    if (!IsValidPlayer(player)) throw ArgumentOutOfRangeError(paramName);
}

}  // namespace

GameState::GameState(PrivateTag, const std::array<std::int32_t, PointCount>& points, int whiteOff,
                     int blackOff, Player toMove, Player firstPlayer, int whiteTurns, int blackTurns) noexcept
    : points(points), toMove(toMove), firstPlayer(firstPlayer) {
    off[Player::White] = whiteOff;
    off[Player::Black] = blackOff;
    turns[Player::White] = whiteTurns;
    turns[Player::Black] = blackTurns;
    if (whiteOff == CheckersPerSide) {
        result = GameResult(Player::White, blackOff == 0 ? GameResultKind::Mars : GameResultKind::Oin);
    } else if (blackOff == CheckersPerSide) {
        result = GameResult(Player::Black, whiteOff == 0 ? GameResultKind::Mars : GameResultKind::Oin);
    }
}

GameStatePtr GameState::CreateInitial(Player firstPlayer) {
    ValidatePlayer(firstPlayer, "firstPlayer");
    std::array<std::int32_t, PointCount> points{};
    points[0] = CheckersPerSide;
    points[12] = -CheckersPerSide;
    return std::make_shared<const GameState>(PrivateTag{}, points, 0, 0, firstPlayer, firstPlayer, 0, 0);
}

GameStatePtr GameState::CreatePosition(std::optional<std::span<const std::int32_t>> points, int whiteOff,
                                       int blackOff, Player toMove, Player firstPlayer, int whiteTurns,
                                       int blackTurns) {
    if (!points) throw ArgumentNullError("points");
    if (points->size() != static_cast<std::size_t>(PointCount)) {
        throw ArgumentError("A board has exactly 24 points.", "points");
    }
    ValidatePlayer(toMove, "toMove");
    ValidatePlayer(firstPlayer, "firstPlayer");
    if (whiteOff < 0 || whiteOff > CheckersPerSide) throw ArgumentOutOfRangeError("whiteOff");
    if (blackOff < 0 || blackOff > CheckersPerSide) throw ArgumentOutOfRangeError("blackOff");
    if (whiteOff == CheckersPerSide && blackOff == CheckersPerSide) {
        throw ArgumentError("Both players cannot have won.", "");
    }
    if (whiteTurns < 0 || blackTurns < 0 ||
        static_cast<std::int64_t>(whiteTurns) + blackTurns > std::numeric_limits<std::int32_t>::max()) {
        throw ArgumentOutOfRangeError("whiteTurns");
    }
    const int firstTurns = firstPlayer == Player::White ? whiteTurns : blackTurns;
    const int otherTurns = firstPlayer == Player::White ? blackTurns : whiteTurns;
    const bool consistent = (firstTurns == otherTurns && toMove == firstPlayer) ||
                            (firstTurns == otherTurns + 1 && toMove != firstPlayer);
    if (!consistent) throw ArgumentError("Turn counts and active player are inconsistent.", "");

    std::array<std::int32_t, PointCount> copy{};
    int whiteTotal = whiteOff;
    int blackTotal = blackOff;
    for (int i = 0; i < PointCount; ++i) {
        const std::int32_t count = (*points)[static_cast<std::size_t>(i)];
        if (count < -CheckersPerSide || count > CheckersPerSide) throw ArgumentOutOfRangeError("points");
        copy[static_cast<std::size_t>(i)] = count;
        if (count > 0) whiteTotal += count;
        if (count < 0) blackTotal -= count;
    }
    if (whiteTotal != CheckersPerSide || blackTotal != CheckersPerSide) {
        throw ArgumentError("Each player must own exactly 15 checkers including those borne off.", "points");
    }
    return std::make_shared<const GameState>(PrivateTag{}, copy, whiteOff, blackOff, toMove, firstPlayer,
                                             whiteTurns, blackTurns);
}

int GameState::Off(Player player) const {
    ValidatePlayer(player, "player");
    return off[player];
}

int GameState::TurnsPlayed(Player player) const {
    ValidatePlayer(player, "player");
    return turns[player];
}

int GameState::Ply() const {
    int sum = 0;
    if (__builtin_add_overflow(turns[Player::White], turns[Player::Black], &sum)) {
        throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    }
    return sum;
}

int GameState::Head(Player player) {
    ValidatePlayer(player, "player");
    return player == Player::White ? 0 : 12;
}

Player GameState::Opponent(Player player) {
    ValidatePlayer(player, "player");
    return player == Player::White ? Player::Black : Player::White;
}

int GameState::Progress(Player player, int absolutePoint) {
    if (absolutePoint < 0 || absolutePoint >= PointCount) throw ArgumentOutOfRangeError("absolutePoint");
    return (absolutePoint - Head(player) + PointCount) % PointCount;
}

}  // namespace velmo
