#pragma once
// Small value types of the game model: sides, results, dice, checker steps, whole turns and the
// answer to "why may this checker not go there". All are immutable once built and safe to share
// between threads.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <string>

namespace velmo {

// The two sides. White's head is point 0, Black's is point 12; both move towards higher point
// numbers, wrapping from 23 to 0.
enum class Player : std::int32_t { White = 0, Black = 1 };

// True for White (0) and Black (1); any other value cast into the enumeration is not a player.
constexpr bool IsValidPlayer(Player player) noexcept {
    return player == Player::White || player == Player::Black;
}

// The other side. Only for White and Black (assert): hot code passes sides it has from a position.
constexpr Player Opponent(Player player) noexcept {
    assert(IsValidPlayer(player));
    return player == Player::White ? Player::Black : Player::White;
}

// The side's head point: 0 for White, 12 for Black (assert on any other value).
constexpr int HeadPoint(Player player) noexcept {
    assert(IsValidPlayer(player));
    return player == Player::White ? 0 : 12;
}

// The sign of the side's checkers on the board: +1 for White, -1 for any other value.
constexpr int Sign(Player player) noexcept {
    return player == Player::White ? 1 : -1;
}

// Per-side data indexed by Player. Indexing with an invalid player is a programming error (assert).
template <class T>
struct BySide {
    std::array<T, 2> values{};

    constexpr T& operator[](Player player) noexcept { return values[static_cast<std::size_t>(player)]; }
    constexpr const T& operator[](Player player) const noexcept {
        return values[static_cast<std::size_t>(player)];
    }
    friend constexpr bool operator==(const BySide&, const BySide&) = default;
};

// How a game was won. There is no value 0.
enum class GameResultKind : std::int32_t {
    Oin = 1,   // the loser has borne off at least one checker
    Mars = 2,  // the loser has borne off none
};

// Winner and kind of a finished game.
class GameResult {
public:
    constexpr GameResult(Player winner, GameResultKind kind) noexcept : winner(winner), kind(kind) {}

    constexpr Player Winner() const noexcept { return winner; }
    constexpr GameResultKind Kind() const noexcept { return kind; }

    friend constexpr bool operator==(const GameResult&, const GameResult&) = default;

private:
    Player winner;
    GameResultKind kind;
};

// An ordered roll of two dice: 3-5 and 5-3 are different values. The default value (0, 0) is not a
// valid roll; the rules engine refuses it.
class Dice {
public:
    constexpr Dice() noexcept = default;
    // Raises ArgumentOutOfRangeError naming "first", then "second", for a value outside 1..6.
    Dice(int first, int second);

    constexpr int First() const noexcept { return first; }
    constexpr int Second() const noexcept { return second; }
    constexpr bool IsDouble() const noexcept { return first == second; }

    // (First * 397) xor Second, in wrapping 32-bit arithmetic.
    std::int32_t GetHashCode() const noexcept;
    // "3-5".
    std::string ToString() const;

    friend constexpr bool operator==(const Dice&, const Dice&) = default;

private:
    std::int32_t first = 0;
    std::int32_t second = 0;
};

// One step of one checker: from a point to a point Die pips ahead, or off the board.
class CheckerMove {
public:
    // Destination of a checker that is borne off.
    static constexpr int OffBoard = -1;

    constexpr CheckerMove() noexcept = default;
    // Checks only the ranges: "from" 0..23, then "to" -1..23, then "die" 1..6
    // (ArgumentOutOfRangeError naming the parameter).
    CheckerMove(int from, int to, int die);

    constexpr int From() const noexcept { return from; }
    constexpr int To() const noexcept { return to; }
    constexpr int Die() const noexcept { return die; }
    constexpr bool IsBearOff() const noexcept { return to == OffBoard; }

    // ((From * 397) xor To) * 397 xor Die, in wrapping 32-bit arithmetic.
    std::int32_t GetHashCode() const noexcept;
    // "0/5(5)", or "20/off(4)" when borne off.
    std::string ToString() const;

    friend constexpr bool operator==(const CheckerMove&, const CheckerMove&) = default;

private:
    friend class TurnSearch;
    struct Unchecked {};
    // For the search, whose steps are correct by construction.
    constexpr CheckerMove(Unchecked, int from, int to, int die) noexcept
        : from(static_cast<std::int8_t>(from)),
          to(static_cast<std::int8_t>(to)),
          die(static_cast<std::int8_t>(die)) {}

    std::int8_t from = 0;
    std::int8_t to = 0;
    std::int8_t die = 0;
};

// The ordered steps of one whole turn, at most four. The empty turn is the pass of a player who
// cannot move. A small value type: copying it copies at most four steps and never allocates.
class TurnMove {
public:
    static constexpr std::size_t MaxSteps = 4;

    // The empty turn (equal to Pass()).
    constexpr TurnMove() noexcept = default;
    // Copies the steps; more than four raise ArgumentError "A turn has at most four checker
    // movements." naming "steps".
    explicit TurnMove(std::span<const CheckerMove> steps);
    TurnMove(std::initializer_list<CheckerMove> steps);

    // The one shared empty turn.
    static const TurnMove& Pass() noexcept;

    std::span<const CheckerMove> Steps() const noexcept { return {steps.data(), count}; }
    constexpr std::size_t Size() const noexcept { return count; }
    constexpr bool IsPass() const noexcept { return count == 0; }
    // The step at `index`, which must be below Size().
    const CheckerMove& operator[](std::size_t index) const noexcept {
        assert(index < count);
        return steps[index];
    }

    // Starts at 17; for each step in order h = h * 31 + the step's hash (wrapping 32-bit).
    std::int32_t GetHashCode() const noexcept;
    // The steps joined by spaces ("0/3(3) 3/8(5)"), "pass" for the empty turn; for logs and tests.
    std::string ToString() const;

    friend bool operator==(const TurnMove& a, const TurnMove& b) noexcept;

private:
    friend class TurnSearch;
    struct Unchecked {};
    // For the search: `steps` holds the turn's steps followed by default steps, so the whole array is
    // copied in one go.
    constexpr TurnMove(Unchecked, const std::array<CheckerMove, MaxSteps>& steps, std::size_t count) noexcept
        : steps(steps), count(static_cast<std::uint8_t>(count)) {}

    // Unused slots always hold default steps. Sixteen bytes in all, so that a copy is one wide move.
    std::array<CheckerMove, MaxSteps> steps{};
    std::uint8_t count = 0;
    std::array<std::uint8_t, 3> padding{};

    // The byte layout the search writes directly (checked where it does so).
    static constexpr std::size_t StepsOffset = 0;
    static constexpr std::size_t CountOffset = sizeof(std::array<CheckerMove, MaxSteps>);
};

// The one prefix test of checker steps: `steps` is at least as long as `prefix` and begins with it.
inline bool StepsStartWith(std::span<const CheckerMove> steps, std::span<const CheckerMove> prefix) noexcept {
    if (steps.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (!(steps[i] == prefix[i])) return false;
    return true;
}

// Why a wanted move is refused.
enum class MoveRejectionReason : std::int32_t {
    None = 0,                    // the move is allowed
    GameFinished = 1,            // the game is over (also: all 15 checkers are off after the drafted steps)
    InvalidPrefix = 2,           // the steps already drafted are not the beginning of any legal turn
    NoOwnChecker = 3,            // the source point holds no checker of the side to move
    NoDiceRemaining = 4,         // every die of the roll is already used
    DieUnavailable = 5,          // the chosen die value is not among the unused dice
    DestinationMismatch = 6,     // no combination of the unused dice leads there
    HeadQuota = 7,               // the head has already given up as many checkers as allowed
    OpponentPoint = 8,           // the destination (or a point on the way) is held by the opponent
    SixPrime = 9,                // the step would build a forbidden block of six points
    BearingNotAllHome = 10,      // bearing off while an own checker is still outside home
    BearingOvershoot = 11,       // bearing off with a larger die while a checker stands farther back
    HigherDieRequired = 12,      // only one die can be played and it must be the higher one
    DieOrderRequired = 13,       // the next step must use RequiredDie
    MaximumDiceRequired = 14,    // another way of playing uses more dice
    OpeningDiceMustDiffer = 15,  // the first turn of a game was given a double
};

// The answer to one move wish: the reason, the die that must be used (reasons 12, 13, 14) and the
// number of head departures allowed this turn (reason 7); 0 where they do not apply.
class MoveRejection {
public:
    constexpr MoveRejection() noexcept = default;
    constexpr MoveRejection(MoveRejectionReason reason, int requiredDie, int headLimit) noexcept
        : reason(reason), requiredDie(requiredDie), headLimit(headLimit) {}

    constexpr MoveRejectionReason Reason() const noexcept { return reason; }
    constexpr int RequiredDie() const noexcept { return requiredDie; }
    constexpr int HeadLimit() const noexcept { return headLimit; }
    constexpr bool IsAllowed() const noexcept { return reason == MoveRejectionReason::None; }

    friend constexpr bool operator==(const MoveRejection&, const MoveRejection&) = default;

private:
    MoveRejectionReason reason = MoveRejectionReason::None;
    std::int32_t requiredDie = 0;
    std::int32_t headLimit = 0;
};

// Names of the enumeration members ("White", "Mars", "HeadQuota"...), for logs and test output.
const char* ToString(Player player) noexcept;
const char* ToString(GameResultKind kind) noexcept;
const char* ToString(MoveRejectionReason reason) noexcept;

std::ostream& operator<<(std::ostream& out, Player player);
std::ostream& operator<<(std::ostream& out, GameResultKind kind);
std::ostream& operator<<(std::ostream& out, MoveRejectionReason reason);
std::ostream& operator<<(std::ostream& out, const GameResult& result);
std::ostream& operator<<(std::ostream& out, const Dice& dice);
std::ostream& operator<<(std::ostream& out, const CheckerMove& move);
std::ostream& operator<<(std::ostream& out, const TurnMove& turn);
std::ostream& operator<<(std::ostream& out, const MoveRejection& rejection);

}  // namespace velmo

template <>
struct std::hash<velmo::Dice> {
    std::size_t operator()(const velmo::Dice& dice) const noexcept {
        return static_cast<std::uint32_t>(dice.GetHashCode());
    }
};

template <>
struct std::hash<velmo::CheckerMove> {
    std::size_t operator()(const velmo::CheckerMove& move) const noexcept {
        return static_cast<std::uint32_t>(move.GetHashCode());
    }
};

template <>
struct std::hash<velmo::TurnMove> {
    std::size_t operator()(const velmo::TurnMove& turn) const noexcept {
        return static_cast<std::uint32_t>(turn.GetHashCode());
    }
};
