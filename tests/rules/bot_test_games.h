#pragma once
// Mid-game positions for the computer opponent's tests, from self-play with a fixed dice sequence.

#include <cstdint>
#include <vector>

#include "rules/heuristic_bot.h"
#include "rules/rules_engine.h"

namespace velmo::testing {

struct BotPosition {
    GameStatePtr State;
    Dice Roll;
};

// A small linear congruential dice source: the same seed, the same games.
class FixedDice {
public:
    explicit FixedDice(std::uint64_t seed) : state(seed) {}
    Dice Next(bool opening) {
        while (true) {
            const Dice dice(Die(), Die());
            if (!opening || !dice.IsDouble()) return dice;
        }
    }

private:
    int Die() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<int>((state >> 33) % 6) + 1;
    }
    std::uint64_t state;
};

// Positions of `games` intermediate-level self-play games, one every `every` turns from turn
// `first` on, each with the roll the side to move has there.
inline std::vector<BotPosition> SelfPlayPositions(int games, int first, int every, std::uint64_t seed = 7) {
    std::vector<BotPosition> positions;
    FixedDice dice(seed);
    for (int game = 0; game < games; ++game) {
        GameStatePtr state = GameState::CreateInitial(game % 2 == 0 ? Player::White : Player::Black);
        for (int ply = 0; !state->IsFinished() && ply < 400; ++ply) {
            const Dice roll = dice.Next(state->Ply() == 0);
            if (ply >= first && (ply - first) % every == 0) positions.push_back({state, roll});
            const TurnMove move = HeuristicBot::ChooseTurn(state, roll, BotDifficulty::Intermediate);
            state = RulesEngine::ApplyKnownLegalTurn(state, move);
        }
    }
    return positions;
}

}  // namespace velmo::testing
