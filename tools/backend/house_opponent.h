#pragma once
// The house opponent: an account of the test backend whose seat the match store plays with the
// heuristic bot, so that one client can play a whole online match.

#include <string>

#include "rules/bot_difficulty.h"

namespace velmo::backend {

class MatchStore;
class TestBackend;

class HouseOpponent {
public:
    // Makes the house account and hands its seat to the bot. Call under the backend's lock (or
    // before it serves).
    static std::string Attach(TestBackend& backend, MatchStore& store, BotDifficulty difficulty,
                              std::string displayName = "House");
};

}  // namespace velmo::backend
