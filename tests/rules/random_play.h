#pragma once
// Seeded random games for the rules tests: the same seed always plays the same game.

#include <cstdint>
#include <random>
#include <vector>

#include "rules/game_state.h"
#include "rules/rules_engine.h"

namespace velmo::testing {

// One turn of a random game: the position before it, the roll, the listed turns and the one played.
struct PlayedTurn {
    GameStatePtr before;
    Dice dice;
    TurnListPtr legal;
    std::size_t chosen;
    GameStatePtr after;
};

// Plays one game with uniformly chosen legal turns and calls visit(turn) after each turn. Stops at
// the end of the game or after maxTurns turns (then the returned state has no result).
// std::mt19937 is fully defined by the standard, and dice and choices use plain remainders, so the game is
// the same on every platform.
template <class Visit>
GameStatePtr PlayRandomGame(std::uint32_t seed, Visit&& visit, int maxTurns = 5000) {
    std::mt19937 random(seed);
    GameStatePtr state = GameState::CreateInitial(random() % 2 == 0 ? Player::White : Player::Black);
    for (int turn = 0; turn < maxTurns && !state->IsFinished(); ++turn) {
        Dice dice(static_cast<int>(random() % 6) + 1, static_cast<int>(random() % 6) + 1);
        while (state->Ply() == 0 && dice.IsDouble()) {
            dice = Dice(static_cast<int>(random() % 6) + 1, static_cast<int>(random() % 6) + 1);
        }
        TurnListPtr legal = RulesEngine::GetLegalTurns(state, dice);
        const std::size_t chosen = random() % legal->size();
        GameStatePtr next = RulesEngine::ApplyKnownLegalTurn(state, (*legal)[chosen]);
        visit(PlayedTurn{state, dice, legal, chosen, next});
        state = std::move(next);
    }
    return state;
}

// Every roll a player can face, in the order 1-1, 1-2, ..., 6-6 (21 rolls, lower die first).
inline std::vector<Dice> AllRolls() {
    std::vector<Dice> rolls;
    for (int a = 1; a <= 6; ++a) {
        for (int b = a; b <= 6; ++b) rolls.emplace_back(a, b);
    }
    return rolls;
}

}  // namespace velmo::testing
