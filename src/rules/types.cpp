/*
 * Checks, hashes, prints and compares the model's value types. Hashes and strings build on each
 * other: a turn folds in the hash or the text of each of its steps, and the stream operators print
 * what ToString returns. The constructors here throw on bad input, so no object comes into being
 * from it. Unused slots of a TurnMove stay default, which its byte comparison needs.
 */
#include "rules/types.h"

#include <cstddef>
#include <cstring>
#include <ostream>

#include "common/errors.h"

namespace velmo {

namespace {

// Hashes wrap around in 32 bits; unsigned arithmetic does exactly that without signed overflow.
constexpr std::int32_t Wrap(std::uint32_t value) noexcept {
    // The conversion keeps all 32 bits, so a value above the signed range comes out negative.
    return static_cast<std::int32_t>(value);
}
// Negative input maps modulo 2^32: the off-board target -1 becomes 0xFFFFFFFF.
constexpr std::uint32_t U(std::int32_t value) noexcept {
    return static_cast<std::uint32_t>(value);
}

}  // namespace

Dice::Dice(int first, int second) : first(first), second(second) {
    if (first < 1 || first > 6) throw ArgumentOutOfRangeError("first");
    if (second < 1 || second > 6) throw ArgumentOutOfRangeError("second");
}

std::int32_t Dice::GetHashCode() const noexcept {
    // 3-5 gives 1191 xor 5 = 1186 and 5-3 gives 1985 xor 3 = 1986, so the order of the dice
    // counts.
    return Wrap((U(first) * 397u) ^ U(second));
}

std::string Dice::ToString() const {
    return std::to_string(first) + "-" + std::to_string(second);
}

CheckerMove::CheckerMove(int from, int to, int die) {
    // The checks run on the int arguments, before the casts below: as an int8_t, 256 would turn
    // into 0 and pass.
    if (from < 0 || from > 23) throw ArgumentOutOfRangeError("from");
    if (to < OffBoard || to > 23) throw ArgumentOutOfRangeError("to");
    if (die < 1 || die > 6) throw ArgumentOutOfRangeError("die");
    this->from = static_cast<std::int8_t>(from);
    this->to = static_cast<std::int8_t>(to);
    this->die = static_cast<std::int8_t>(die);
}

std::int32_t CheckerMove::GetHashCode() const noexcept {
    // For 0/5(5): 0 xor 5 is 5, times 397 is 1985, xor 5 is 1988.
    std::uint32_t h = U(from) * 397u;
    h ^= U(to);
    h *= 397u;
    h ^= U(die);
    return Wrap(h);
}

std::string CheckerMove::ToString() const {
    // The int8_t is promoted to int here, so it prints as a number and not as a character.
    std::string text = std::to_string(from);
    text += '/';
    text += to == OffBoard ? std::string("off") : std::to_string(to);
    text += '(';
    text += std::to_string(die);
    text += ')';
    return text;
}

TurnMove::TurnMove(std::span<const CheckerMove> steps) {
    if (steps.size() > MaxSteps) throw ArgumentError("A turn has at most four checker movements.", "steps");
    // Slots past the last step keep their default value; operator== compares the whole array and
    // relies on it.
    for (std::size_t i = 0; i < steps.size(); ++i) this->steps[i] = steps[i];
    count = static_cast<std::uint8_t>(steps.size());
}

// The list's array lives until the delegated constructor has copied it, so the span does not
// dangle.
TurnMove::TurnMove(std::initializer_list<CheckerMove> steps)
    : TurnMove(std::span<const CheckerMove>(steps.begin(), steps.size())) {}

const TurnMove& TurnMove::Pass() noexcept {
    static const TurnMove pass;
    return pass;
}

std::int32_t TurnMove::GetHashCode() const noexcept {
    // A pass hashes to 17. A single step 0/5(5), whose hash is 1988, gives 17 * 31 + 1988 = 2515.
    std::uint32_t h = 17u;
    for (std::size_t i = 0; i < count; ++i) h = h * 31u + U(steps[i].GetHashCode());
    return Wrap(h);
}

std::string TurnMove::ToString() const {
    if (count == 0) return "pass";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += ' ';
        text += steps[i].ToString();
    }
    return text;
}

bool operator==(const TurnMove& a, const TurnMove& b) noexcept {
    // Unused slots hold default steps in every turn, so whole arrays compare equal exactly when the
    // used steps do.
    static_assert(sizeof(CheckerMove) == 3 && sizeof(a.steps) == 12);
    // The turn search writes a turn as raw bytes at these offsets, so moving a member must fail to
    // compile.
    static_assert(offsetof(TurnMove, steps) == TurnMove::StepsOffset &&
                  offsetof(TurnMove, count) == TurnMove::CountOffset);
    // The count is needed too: a turn of one default step has the same step bytes as a pass.
    return a.count == b.count && std::memcmp(a.steps.data(), b.steps.data(), sizeof(a.steps)) == 0;
}

const char* ToString(Player player) noexcept {
    // Without a default label compilers can warn about an unhandled enumerator; a value cast from
    // outside the enumeration reaches the return below the switch.
    switch (player) {
        case Player::White:
            return "White";
        case Player::Black:
            return "Black";
    }
    return "InvalidPlayer";
}

const char* ToString(GameResultKind kind) noexcept {
    switch (kind) {
        case GameResultKind::Oin:
            return "Oin";
        case GameResultKind::Mars:
            return "Mars";
    }
    return "InvalidKind";
}

const char* ToString(MoveRejectionReason reason) noexcept {
    switch (reason) {
        case MoveRejectionReason::None:
            return "None";
        case MoveRejectionReason::GameFinished:
            return "GameFinished";
        case MoveRejectionReason::InvalidPrefix:
            return "InvalidPrefix";
        case MoveRejectionReason::NoOwnChecker:
            return "NoOwnChecker";
        case MoveRejectionReason::NoDiceRemaining:
            return "NoDiceRemaining";
        case MoveRejectionReason::DieUnavailable:
            return "DieUnavailable";
        case MoveRejectionReason::DestinationMismatch:
            return "DestinationMismatch";
        case MoveRejectionReason::HeadQuota:
            return "HeadQuota";
        case MoveRejectionReason::OpponentPoint:
            return "OpponentPoint";
        case MoveRejectionReason::SixPrime:
            return "SixPrime";
        case MoveRejectionReason::BearingNotAllHome:
            return "BearingNotAllHome";
        case MoveRejectionReason::BearingOvershoot:
            return "BearingOvershoot";
        case MoveRejectionReason::HigherDieRequired:
            return "HigherDieRequired";
        case MoveRejectionReason::DieOrderRequired:
            return "DieOrderRequired";
        case MoveRejectionReason::MaximumDiceRequired:
            return "MaximumDiceRequired";
        case MoveRejectionReason::OpeningDiceMustDiffer:
            return "OpeningDiceMustDiffer";
    }
    return "InvalidReason";
}

std::ostream& operator<<(std::ostream& out, Player player) {
    return out << ToString(player);
}
std::ostream& operator<<(std::ostream& out, GameResultKind kind) {
    return out << ToString(kind);
}
std::ostream& operator<<(std::ostream& out, MoveRejectionReason reason) {
    return out << ToString(reason);
}
std::ostream& operator<<(std::ostream& out, const GameResult& result) {
    // Goes through the two operators above, giving for example "White Mars".
    return out << result.Winner() << ' ' << result.Kind();
}
std::ostream& operator<<(std::ostream& out, const Dice& dice) {
    return out << dice.ToString();
}
std::ostream& operator<<(std::ostream& out, const CheckerMove& move) {
    return out << move.ToString();
}
std::ostream& operator<<(std::ostream& out, const TurnMove& turn) {
    return out << turn.ToString();
}
std::ostream& operator<<(std::ostream& out, const MoveRejection& rejection) {
    // A used-up head with a limit of one prints as "HeadQuota(die 0, head 1)".
    return out << rejection.Reason() << "(die " << rejection.RequiredDie() << ", head "
               << rejection.HeadLimit() << ')';
}

}  // namespace velmo
