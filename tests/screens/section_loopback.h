#pragma once
// The section pages' reads against the test backend over real loopback sockets: a GET through a
// player's client run to its end, and seats the bot plays.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "rules/heuristic_bot.h"
#include "sessions/online_match_harness.h"

namespace velmo::testing {

class SectionLoopbackFixture : public OnlineMatchFixture {
protected:
    // One GET through the player's client, run to its end.
    template <typename T>
    std::pair<std::optional<T>, std::string> Get(OnlinePlayer& player, const std::string& path) {
        bool done = false;
        std::optional<T> reply;
        std::string error;
        auto call =
            player.client->Send<T>("GET", path, std::nullopt, [&](std::optional<T> value, ApiErrorText e) {
                reply = std::move(value);
                if (e) error = e.Resolve();
                done = true;
            });
        EXPECT_TRUE(RunUntil([&] { return done; }, {&player}));
        return {std::move(reply), error};
    }

    // The account's seat is played by the bot from now on.
    void Automate(const std::string& account) {
        server.Exclusive([&] {
            store.SetSeatPlayer(account, [](const GameStatePtr& state, Dice dice) {
                return HeuristicBot::ChooseTurn(state, dice, BotDifficulty::Beginner);
            });
        });
    }
};

}  // namespace velmo::testing
