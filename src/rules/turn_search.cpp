#include "rules/turn_search.h"

#include <bit>
#include <cassert>

#include "rules/cancellation.h"

namespace velmo {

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
    const int sign = GameState::Sign(mover);
    head = mover == Player::White ? 0 : 12;
    headLimit = HeadLimit(state, dice);
    blockRuleApplies = (mover == Player::White ? state.BlackOff() : state.WhiteOff()) == 0;
    isDouble = dice.IsDouble();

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
    // The opponent's route starts 12 points after ours.
    opponentAhead = RotateHalf(opponentMask);

    if (isDouble) {
        dieKinds = 1;
        dieValue[0] = dice.First();
        dieLeft[0] = 4;
    } else {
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
    int offCount = 0;
    // Checkers borne off are not in the working copy; they only matter for the "all off" leaf.
    int onBoard = 0;
    for (int p = 0; p < 24; ++p) onBoard += own[static_cast<std::size_t>(p)];
    offCount = GameState::CheckersPerSide - onBoard;
    const bool complete = Search(0, 0, offCount);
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
bool TurnSearch::CreatesForbiddenPrime() const noexcept {
    const std::uint32_t m = RotateHalf(ownMask);
    const std::uint32_t runs = m & (m >> 1) & (m >> 2) & (m >> 3) & (m >> 4) & (m >> 5);
    if (runs == 0) return false;
    const int highest = 31 - std::countl_zero(runs);
    return (opponentAhead >> (highest + 6)) == 0;
}

void TurnSearch::Keep(int length) {
    const int single = length == 1 && !isDouble ? path[0].Die() : 0;
    if (length < bestLength || (length == bestLength && single < bestSingleDie)) return;
    if (length > bestLength || single > bestSingleDie) {
        best->clear();
        bestLength = length;
        bestSingleDie = single;
    }
    best->push_back(TurnMove(TurnMove::Unchecked{}, path.data(), static_cast<std::size_t>(length)));
}

bool TurnSearch::Search(int depth, int headDepartures, int off) {
    if (cancellable && token.stop_requested()) throw OperationCanceledError();
    if (budget != nullptr && !budget->TryConsume()) return false;
    ++visitedNodes;

    bool anyStep = false;
    if (off != GameState::CheckersPerSide) {
        for (int kind = 0; kind < dieKinds; ++kind) {
            if (dieLeft[static_cast<std::size_t>(kind)] == 0) continue;
            const int die = dieValue[static_cast<std::size_t>(kind)];
            // Visit sources in ascending absolute point order: rotate route positions onto the board.
            std::uint32_t sources = Sources(die, headDepartures);
            if (head != 0) sources = RotateHalf(sources);
            while (sources != 0) {
                const int bit = std::countr_zero(sources);
                sources &= sources - 1;
                const int from = head == 0 ? bit : (bit + 12) % 24;  // route position
                const int target = from + die;
                const bool bearsOff = target >= 24;

                auto& source = own[static_cast<std::size_t>(from)];
                if (--source == 0) ownMask &= ~(1u << from);
                if (!bearsOff) {
                    ++own[static_cast<std::size_t>(target)];
                    ownMask |= 1u << target;
                }
                const std::uint32_t savedMask = ownMask;
                bool allowed = !(blockRuleApplies && CreatesForbiddenPrime());
                bool complete = true;
                if (allowed) {
                    anyStep = true;
                    --dieLeft[static_cast<std::size_t>(kind)];
                    int absoluteFrom = from + head;
                    if (absoluteFrom >= 24) absoluteFrom -= 24;
                    int absoluteTo = CheckerMove::OffBoard;
                    if (!bearsOff) {
                        absoluteTo = target + head;
                        if (absoluteTo >= 24) absoluteTo -= 24;
                    }
                    path[static_cast<std::size_t>(depth)] =
                        CheckerMove(CheckerMove::Unchecked{}, absoluteFrom, absoluteTo, die);
                    complete =
                        Search(depth + 1, headDepartures + (from == 0 ? 1 : 0), off + (bearsOff ? 1 : 0));
                    ++dieLeft[static_cast<std::size_t>(kind)];
                }
                assert(ownMask == savedMask);
                (void)savedMask;
                if (!bearsOff && --own[static_cast<std::size_t>(target)] == 0) ownMask &= ~(1u << target);
                if (source++ == 0) ownMask |= 1u << from;
                if (!complete) return false;
            }
        }
    }
    if (!anyStep) Keep(depth);
    return true;
}

}  // namespace velmo
