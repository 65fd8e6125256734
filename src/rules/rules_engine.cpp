#include "rules/rules_engine.h"

#include <stdexcept>

#include "common/errors.h"
#include "rules/cancellation.h"
#include "rules/invalid_move_exception.h"
#include "rules/turn_search.h"

namespace velmo {

namespace {

bool ValidDie(int value) noexcept {
    return value >= 1 && value <= 6;
}

// Steps 1 to 4 of a query: cancellation, arguments, a finished game, the opening double. Answers
// false when the game is finished (no search needed).
bool PrepareQuery(const GameStatePtr& state, Dice dice, const std::stop_token& cancellation) {
    ThrowIfCancellationRequested(cancellation);
    RulesEngine::ValidateArguments(state, dice);
    if (state->IsFinished()) return false;
    if (state->Ply() == 0 && dice.IsDouble()) {
        throw InvalidMoveException(InvalidMoveException::OpeningDoubleMessage);
    }
    return true;
}

}  // namespace

const TurnListPtr& RulesEngine::EmptyTurns() noexcept {
    static const TurnListPtr empty = std::make_shared<const TurnList>();
    return empty;
}

void RulesEngine::ValidateArguments(const GameStatePtr& state, Dice dice) {
    if (!state) throw ArgumentNullError("state");
    if (!ValidDie(dice.First()) || !ValidDie(dice.Second())) {
        throw ArgumentError("Both dice must be in the range 1..6.", "dice");
    }
}

bool RulesEngine::TryGetLegalTurns(const GameStatePtr& state, Dice dice, SearchBudget* budget,
                                   TurnList& turns, int& visitedNodes, const std::stop_token& cancellation) {
    turns.clear();
    visitedNodes = 0;
    if (!PrepareQuery(state, dice, cancellation)) return true;
    TurnSearch search(*state, dice, budget, cancellation);
    try {
        const bool complete = search.Run(turns);
        visitedNodes = search.VisitedNodes();
        return complete;
    } catch (...) {
        turns.clear();
        visitedNodes = search.VisitedNodes();
        throw;
    }
}

bool RulesEngine::TryGetLegalTurns(const GameStatePtr& state, Dice dice, SearchBudget* budget,
                                   TurnListPtr& turns, int& visitedNodes,
                                   const std::stop_token& cancellation) {
    visitedNodes = 0;
    if (!PrepareQuery(state, dice, cancellation)) {
        turns = EmptyTurns();
        return true;
    }
    // The search grows a per-thread scratch list (kept turns are dropped whenever a longer sequence
    // turns up); the shared list is then made once at its final size.
    thread_local TurnList scratch;
    TurnSearch search(*state, dice, budget, cancellation);
    const bool complete = search.Run(scratch);
    visitedNodes = search.VisitedNodes();
    if (!complete) {
        turns = EmptyTurns();
        return false;
    }
    turns = std::make_shared<const TurnList>(scratch.begin(), scratch.end());
    if (scratch.capacity() > 65536) TurnList().swap(scratch);  // do not pin a rare huge list
    return true;
}

TurnListPtr RulesEngine::GetLegalTurns(const GameStatePtr& state, Dice dice,
                                       const std::stop_token& cancellation) {
    TurnListPtr turns;
    int visited = 0;
    TryGetLegalTurns(state, dice, nullptr, turns, visited, cancellation);
    return turns;
}

GameStatePtr RulesEngine::ApplyTurn(const GameStatePtr& state, Dice dice, const TurnMove& turn) {
    // The list is only looked through here, so it need not be shared: search into a per-thread buffer.
    thread_local TurnList legal;
    int visited = 0;
    TryGetLegalTurns(state, dice, nullptr, legal, visited);
    for (const TurnMove& candidate : legal) {
        if (candidate == turn) return ApplyKnownLegalTurn(state, candidate);
    }
    throw InvalidMoveException(InvalidMoveException::IllegalTurnMessage);
}

GameStatePtr RulesEngine::ApplyKnownLegalTurn(const GameStatePtr& state, const TurnMove& turn) {
    if (!state) throw ArgumentNullError("state");
    const Player mover = state->ToMove();
    const int sign = Sign(mover);
    auto points = state->CopyPoints();
    int whiteOff = state->WhiteOff();
    int blackOff = state->BlackOff();
    for (const CheckerMove& step : turn.Steps()) {
        points[static_cast<std::size_t>(step.From())] -= sign;
        if (step.IsBearOff()) {
            ++(mover == Player::White ? whiteOff : blackOff);
        } else {
            points[static_cast<std::size_t>(step.To())] += sign;
        }
    }
    int whiteTurns = state->WhiteTurns();
    int blackTurns = state->BlackTurns();
    int& moverTurns = mover == Player::White ? whiteTurns : blackTurns;
    if (__builtin_add_overflow(moverTurns, 1, &moverTurns)) {
        throw std::overflow_error("Arithmetic operation resulted in an overflow.");
    }
    return GameState::CreatePosition(std::span<const std::int32_t>(points), whiteOff, blackOff,
                                     Opponent(mover), state->FirstPlayer(), whiteTurns, blackTurns);
}

// Both are the one prefix test beside the types; the length check costs nothing where the caller
// already guarantees it.
bool RulesEngine::StartsWith(std::span<const CheckerMove> moves,
                             std::span<const CheckerMove> prefix) noexcept {
    return StepsStartWith(moves, prefix);
}

bool RulesEngine::HasPrefix(std::span<const CheckerMove> moves,
                            std::span<const CheckerMove> prefix) noexcept {
    return StepsStartWith(moves, prefix);
}

}  // namespace velmo
