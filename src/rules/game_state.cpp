/*
 * Creates validated board positions and answers simple questions about them. One signed array
 * holds both sides' checkers: positive counts are White's, negative ones Black's. CreatePosition
 * and TryCreatePosition share CheckPosition and differ in how they report a refusal, while the
 * constructor tests nothing and works out the result from the borne-off counts. The accessors that
 * take a player check it before using it.
 */
#include "rules/game_state.h"

#include <algorithm>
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
    // A side with all 15 checkers off has won, and the loser's count sets the kind: 15 to 0 is
    // Mars, 15 to 1 is Oin. White can be tested first because CheckPosition refuses 15 for both.
    if (whiteOff == CheckersPerSide) {
        result = GameResult(Player::White, blackOff == 0 ? GameResultKind::Mars : GameResultKind::Oin);
    } else if (blackOff == CheckersPerSide) {
        result = GameResult(Player::Black, whiteOff == 0 ? GameResultKind::Mars : GameResultKind::Oin);
    }
}

// The two stacks stand 12 points apart, White's on index 0 and Black's on index 12, whichever side
// begins.
GameStatePtr GameState::CreateInitial(Player firstPlayer) {
    ValidatePlayer(firstPlayer, "firstPlayer");
    std::array<std::int32_t, PointCount> points{};
    points[0] = CheckersPerSide;
    points[12] = -CheckersPerSide;
    return std::make_shared<const GameState>(PrivateTag{}, points, 0, 0, firstPlayer, firstPlayer, 0, 0);
}

// Returns the first rule that the arguments break, or nothing if none is broken. The order of the
// checks decides which parameter is reported when several are wrong. Reporting through a value
// instead of throwing lets the try form refuse a position without an exception.
std::optional<GameState::Refusal> GameState::CheckPosition(std::span<const std::int32_t> points, int whiteOff,
                                                           int blackOff, Player toMove, Player firstPlayer,
                                                           int whiteTurns, int blackTurns) noexcept {
    using Kind = Refusal::Kind;
    if (points.size() != static_cast<std::size_t>(PointCount))
        return Refusal{Kind::Argument, "A board has exactly 24 points.", "points"};
    if (!IsValidPlayer(toMove)) return Refusal{Kind::OutOfRange, nullptr, "toMove"};
    if (!IsValidPlayer(firstPlayer)) return Refusal{Kind::OutOfRange, nullptr, "firstPlayer"};
    if (whiteOff < 0 || whiteOff > CheckersPerSide) return Refusal{Kind::OutOfRange, nullptr, "whiteOff"};
    if (blackOff < 0 || blackOff > CheckersPerSide) return Refusal{Kind::OutOfRange, nullptr, "blackOff"};
    if (whiteOff == CheckersPerSide && blackOff == CheckersPerSide)
        return Refusal{Kind::Argument, "Both players cannot have won.", ""};
    // The sum is taken in 64 bits, since two large int values could overflow in 32. The bound
    // keeps Ply within int for accepted positions.
    if (whiteTurns < 0 || blackTurns < 0 ||
        static_cast<std::int64_t>(whiteTurns) + blackTurns > std::numeric_limits<std::int32_t>::max()) {
        return Refusal{Kind::OutOfRange, nullptr, "whiteTurns"};
    }
    const int firstTurns = firstPlayer == Player::White ? whiteTurns : blackTurns;
    const int otherTurns = firstPlayer == Player::White ? blackTurns : whiteTurns;
    // Turns alternate, so the starter is level with the other side when on move and one ahead
    // otherwise. With White first, 4 and 4 turns need White to move, 4 and 3 need Black, and 3 and
    // 4 fit neither.
    const bool consistent = (firstTurns == otherTurns && toMove == firstPlayer) ||
                            (firstTurns == otherTurns + 1 && toMove != firstPlayer);
    if (!consistent) return Refusal{Kind::Argument, "Turn counts and active player are inconsistent.", ""};

    int whiteTotal = whiteOff;
    int blackTotal = blackOff;
    for (const std::int32_t count : points) {
        // Testing each count before adding it keeps the totals small: 24 points of at most 15 plus
        // 15 off cannot exceed 375.
        if (count < -CheckersPerSide || count > CheckersPerSide)
            return Refusal{Kind::OutOfRange, nullptr, "points"};
        if (count > 0) whiteTotal += count;
        if (count < 0) blackTotal -= count;
    }
    if (whiteTotal != CheckersPerSide || blackTotal != CheckersPerSide) {
        return Refusal{Kind::Argument, "Each player must own exactly 15 checkers including those borne off.",
                       "points"};
    }
    return std::nullopt;
}

GameStatePtr GameState::CreatePosition(std::optional<std::span<const std::int32_t>> points, int whiteOff,
                                       int blackOff, Player toMove, Player firstPlayer, int whiteTurns,
                                       int blackTurns) {
    // A missing span is reported differently from an empty one, which CheckPosition refuses for
    // its size.
    if (!points) throw ArgumentNullError("points");
    if (auto refusal =
            CheckPosition(*points, whiteOff, blackOff, toMove, firstPlayer, whiteTurns, blackTurns)) {
        if (refusal->Type == Refusal::Kind::OutOfRange) throw ArgumentOutOfRangeError(refusal->ParamName);
        throw ArgumentError(refusal->Message, refusal->ParamName);
    }
    std::array<std::int32_t, PointCount> copy{};
    std::copy(points->begin(), points->end(), copy.begin());
    return std::make_shared<const GameState>(PrivateTag{}, copy, whiteOff, blackOff, toMove, firstPlayer,
                                             whiteTurns, blackTurns);
}

std::optional<GameStatePtr> GameState::TryCreatePosition(std::span<const std::int32_t> points, int whiteOff,
                                                         int blackOff, Player toMove, Player firstPlayer,
                                                         int whiteTurns, int blackTurns) {
    if (CheckPosition(points, whiteOff, blackOff, toMove, firstPlayer, whiteTurns, blackTurns))
        return std::nullopt;
    std::array<std::int32_t, PointCount> copy{};
    std::copy(points.begin(), points.end(), copy.begin());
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
    return HeadPoint(player);
}

Player GameState::Opponent(Player player) {
    ValidatePlayer(player, "player");
    // The qualified name reaches the free function; without velmo:: the call would find this
    // member and recurse without end.
    return velmo::Opponent(player);
}

int GameState::Progress(Player player, int absolutePoint) {
    if (absolutePoint < 0 || absolutePoint >= PointCount) throw ArgumentOutOfRangeError("absolutePoint");
    // Adding PointCount keeps the left side from going negative, as % would then give a negative
    // remainder. With the head at 12, point 3 gives (3 - 12 + 24) % 24 = 15, and the head itself
    // gives 0.
    return (absolutePoint - Head(player) + PointCount) % PointCount;
}

}  // namespace velmo
