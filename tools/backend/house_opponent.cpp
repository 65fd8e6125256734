/*
 * Creates a guest account, renames it and registers a callback for its id, through which the match
 * store gets that seat's turns from HeuristicBot.
 */
#include "backend/house_opponent.h"

#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "rules/heuristic_bot.h"

namespace velmo::backend {

std::string HouseOpponent::Attach(TestBackend& backend, MatchStore& store, BotDifficulty difficulty,
                                  std::string displayName) {
    auto session = backend.Auth().CreateGuest();
    const std::string id = *session.account->id;
    if (auto* account = backend.Auth().FindAccount(id)) account->displayName = std::move(displayName);
    // Captures difficulty by value because the callback is used after Attach returns.
    store.SetSeatPlayer(id, [difficulty](const GameStatePtr& state, Dice dice) {
        return HeuristicBot::ChooseTurn(state, dice, difficulty);
    });
    return id;
}

}  // namespace velmo::backend
