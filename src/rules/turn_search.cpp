#include "rules/turn_search.h"

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

#include "rules/cancellation.h"

namespace velmo {

namespace {

// Per side: the route position of each board point, and the destination byte of a step word for each
// route target (0xFF, off the board, from 24 on).
struct SideTables {
    std::array<std::int8_t, 24> RouteOf{};
    std::array<std::uint32_t, 32> StepTo{};
};

constexpr SideTables MakeSideTables(int head) {
    SideTables tables;
    for (int p = 0; p < 24; ++p) {
        const int point = (p + head) % 24;
        tables.RouteOf[static_cast<std::size_t>(point)] = static_cast<std::int8_t>(p);
        tables.StepTo[static_cast<std::size_t>(p)] = static_cast<std::uint32_t>(point) << 8;
    }
    for (std::size_t p = 24; p < tables.StepTo.size(); ++p) tables.StepTo[p] = 0xFFu << 8;
    return tables;
}

constexpr std::array<SideTables, 2> RouteTables{MakeSideTables(0), MakeSideTables(12)};

}  // namespace

int TurnSearch::HeadLimit(const GameState& state, Dice dice) noexcept {
    const Player mover = state.ToMove();
    const bool secondPlayersFirstTurn =
        mover != state.FirstPlayer() &&
        (mover == Player::White ? state.WhiteTurns() : state.BlackTurns()) == 0;
    const bool bigDouble = dice.IsDouble() && (dice.First() == 3 || dice.First() == 4 || dice.First() == 6);
    return secondPlayersFirstTurn && bigDouble ? 2 : 1;
}

TurnSearch::TurnSearch(const GameState& state, Dice dice, SearchBudget* budget,
                       const std::stop_token& token) noexcept
    : budget(budget), token(token), cancellable(token.stop_possible()) {
    const Player mover = state.ToMove();
    const int sign = Sign(mover);
    head = mover == Player::White ? 0 : 12;
    headLimit = HeadLimit(state, dice);
    blockRuleApplies = (mover == Player::White ? state.BlackOff() : state.WhiteOff()) == 0;
    isDouble = dice.IsDouble();
    startOff = mover == Player::White ? state.WhiteOff() : state.BlackOff();

    const auto points = state.Points();
    for (int p = 0; p < 24; ++p) {
        int absolute = p + head;
        if (absolute >= 24) absolute -= 24;
        const int count = sign * points[static_cast<std::size_t>(absolute)];
        if (count > 0) {
            own[static_cast<std::size_t>(p)] = static_cast<std::int8_t>(count);
            ownMask |= 1u << p;
        } else if (count < 0) {
            opponentMask |= 1u << p;
        }
    }
    routeOf = &RouteTables[mover == Player::White ? 0 : 1].RouteOf;
    stepTo = &RouteTables[mover == Player::White ? 0 : 1].StepTo;

    // The opponent's route starts 12 points after ours.
    opponentAhead = RotateHalf(opponentMask);

    blockStoodAtStart = blockRuleApplies && CreatesForbiddenPrime(ownMask);
    if (isDouble) {
        diceLeft = 4;
        dieKinds = 1;
        dieValue[0] = dice.First();
        dieLeft[0] = 4;
    } else {
        diceLeft = 2;
        dieKinds = 2;
        dieValue[0] = dice.First() < dice.Second() ? dice.First() : dice.Second();
        dieValue[1] = dice.First() < dice.Second() ? dice.Second() : dice.First();
        dieLeft[0] = 1;
        dieLeft[1] = 1;
    }
}

bool TurnSearch::Run(std::vector<TurnMove>& turns) {
    turns.clear();
    best = &turns;
    bestLength = -1;
    bestSingleDie = 0;
    visitedNodes = 0;
    const bool complete = Search(0, 0, startOff);
    if (!complete) turns.clear();
    best = nullptr;
    return complete;
}

// Route positions from which a checker may take a step of `die` now, before the block rule.
std::uint32_t TurnSearch::Sources(int die, int headDepartures) const noexcept {
    // Steps that stay on the board land on an open point (empty or own).
    std::uint32_t sources = ownMask & ~(opponentMask >> die) & ((1u << (24 - die)) - 1);
    if (headDepartures >= headLimit) sources &= ~1u;
    // Bearing off once every checker is home: the exact die, or a larger one from the rearmost checker.
    if ((ownMask & OutsideHomeMask) == 0 && ownMask != 0) {
        const int exact = 24 - die;
        sources |= ownMask & (1u << exact);
        const int rearmost = std::countr_zero(ownMask);
        if (rearmost > exact) sources |= 1u << rearmost;
    }
    return sources;
}

// A block of six own points in a row is forbidden unless an opponent checker stands ahead of it on
// the opponent's route (or the opponent has borne off). Windows are taken along the opponent's route,
// starting at its positions 0..18. If the highest window has an opponent checker ahead of it, so does
// every lower one, so only that window decides.
bool TurnSearch::CreatesForbiddenPrime(std::uint32_t occupied) const noexcept {
    const std::uint32_t m = RotateHalf(occupied);
    const std::uint32_t runs = m & (m >> 1) & (m >> 2) & (m >> 3) & (m >> 4) & (m >> 5);
    if (runs == 0) return false;
    const int highest = 31 - std::countl_zero(runs);
    return (opponentAhead >> (highest + 6)) == 0;
}

inline void TurnSearch::Keep(int length) {
    const int single = length == 1 && !isDouble ? static_cast<int>((path[0] >> 16) & 0xFF) : 0;
    if (length < bestLength || (length == bestLength && single < bestSingleDie)) return;
    if (length > bestLength || single > bestSingleDie) {
        best->clear();
        bestLength = length;
        bestSingleDie = single;
    }
    AppendTurn(length);
}

// Leaves are the search's most frequent event. The path is packed into the sixteen bytes of a
// TurnMove in registers and written into the list as two 8-byte stores; building the turn byte by
// byte (or through a temporary) and copying it out stalls on store forwarding. Unused path words are
// zero, so unused steps come out as default steps, as every TurnMove keeps them.
inline void TurnSearch::AppendTurn(int length) {
    if constexpr (std::endian::native == std::endian::little) {
        static_assert(sizeof(TurnMove) == 16 && std::is_trivially_copyable_v<TurnMove> &&
                      std::is_standard_layout_v<TurnMove>);
        static_assert(TurnMove::StepsOffset == 0 && TurnMove::CountOffset == 12);
        const std::uint64_t low =
            std::uint64_t{path[0]} | (std::uint64_t{path[1]} << 24) | (std::uint64_t{path[2]} << 48);
        const std::uint64_t high = (std::uint64_t{path[2]} >> 16) | (std::uint64_t{path[3]} << 8) |
                                   (static_cast<std::uint64_t>(length) << 32);
        auto* bytes = reinterpret_cast<unsigned char*>(&best->emplace_back());
        std::memcpy(bytes, &low, sizeof low);
        std::memcpy(bytes + 8, &high, sizeof high);
    } else {
        std::array<CheckerMove, TurnMove::MaxSteps> steps{};
        for (int i = 0; i < length; ++i) {
            const std::uint32_t word = path[static_cast<std::size_t>(i)];
            steps[static_cast<std::size_t>(i)] = CheckerMove(
                CheckerMove::Unchecked{}, static_cast<std::int8_t>(word & 0xFF),
                static_cast<std::int8_t>((word >> 8) & 0xFF), static_cast<std::int8_t>((word >> 16) & 0xFF));
        }
        best->push_back(TurnMove(TurnMove::Unchecked{}, steps, static_cast<std::size_t>(length)));
    }
}

inline bool TurnSearch::EnterNode() {
    if (cancellable && token.stop_requested()) throw OperationCanceledError();
    if (budget != nullptr && !budget->TryConsume()) return false;
    ++visitedNodes;
    return true;
}

bool TurnSearch::Search(int depth, int headDepartures, int off) {
    if (!EnterNode()) return false;

    bool anyStep = false;
    if (off != GameState::CheckersPerSide) {
        for (int kind = 0; kind < dieKinds; ++kind) {
            if (dieLeft[static_cast<std::size_t>(kind)] == 0) continue;
            const int die = dieValue[static_cast<std::size_t>(kind)];
            // Visit sources in ascending absolute point order: rotate route positions onto the board.
            std::uint32_t sources = Sources(die, headDepartures);
            if (head != 0) sources = RotateHalf(sources);
            const std::uint32_t dieBits = static_cast<std::uint32_t>(die) << 16;
            while (sources != 0) {
                const int point = std::countr_zero(sources);
                sources &= sources - 1;
                const int from = (*routeOf)[static_cast<std::size_t>(point)];
                const int target = from + die;
                const bool bearsOff = target >= 24;

                // The occupancy after the step, before the counts are touched.
                std::uint32_t after = ownMask;
                if (own[static_cast<std::size_t>(from)] == 1) after &= ~(1u << from);
                const std::uint32_t landing = bearsOff ? 0u : 1u << target;
                after |= landing;
                // Every position on the path is free of forbidden blocks, and leaving a point or adding
                // to a held one cannot make one; only a newly occupied point can complete a block
                // (unless a made-up starting position already had one).
                const bool newlyOccupied = (ownMask & landing) != landing;
                if (blockRuleApplies && (newlyOccupied || blockStoodAtStart) &&
                    CreatesForbiddenPrime(after)) {
                    continue;
                }

                anyStep = true;
                path[static_cast<std::size_t>(depth)] =
                    static_cast<std::uint32_t>(point) | (*stepTo)[static_cast<std::size_t>(target)] | dieBits;

                bool complete = true;
                if (diceLeft == 1 || off + (bearsOff ? 1 : 0) == GameState::CheckersPerSide) {
                    // The child can take no step: enter it as a leaf here rather than by a call.
                    complete = EnterNode();
                    if (complete) Keep(depth + 1);
                } else {
                    const std::uint32_t before = ownMask;
                    --own[static_cast<std::size_t>(from)];
                    if (!bearsOff) ++own[static_cast<std::size_t>(target)];
                    ownMask = after;
                    --dieLeft[static_cast<std::size_t>(kind)];
                    --diceLeft;
                    complete =
                        Search(depth + 1, headDepartures + (from == 0 ? 1 : 0), off + (bearsOff ? 1 : 0));
                    ++diceLeft;
                    ++dieLeft[static_cast<std::size_t>(kind)];
                    ownMask = before;
                    ++own[static_cast<std::size_t>(from)];
                    if (!bearsOff) --own[static_cast<std::size_t>(target)];
                }
                path[static_cast<std::size_t>(depth)] = 0;
                if (!complete) return false;
            }
        }
    }
    if (!anyStep) Keep(depth);
    return true;
}

}  // namespace velmo
