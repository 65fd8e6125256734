/*
 * Runs the bot's turn search on several threads at once. One test cancels a search from outside
 * through a stop token, the other lets four threads search the same positions and compares their
 * turns with a single-threaded run.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bot_test_games.h"
#include "rules/cancellation.h"
#include "rules/heuristic_bot.h"

namespace velmo {
namespace {

TEST(HeuristicBotThreadsTest, SearchStopsWhenAnotherThreadCancels) {
    // A position whose full expert search takes hundreds of thousands of nodes.
    const auto corpus = testing::SelfPlayPositions(1, 34, 1000);
    ASSERT_FALSE(corpus.empty());
    const auto [state, roll] = corpus.front();

    std::atomic<bool> started = false;
    std::atomic<bool> cancelled = false;
    std::atomic<int> completed = 0;
    // The worker holds its own copies of state and roll, while the three atomics are shared by
    // reference and outlive it because of the join below. std::jthread passes in the token that
    // request_stop() triggers.
    std::jthread worker([&, state = state, roll = roll](std::stop_token token) {
        try {
            // Keep searching until the stop arrives; the first search alone outlasts the wait below.
            for (int i = 0; i < 1000; ++i) {
                started = true;
                HeuristicBot::AnalyzeTurn(state, roll, BotDifficulty::Expert, BotSearchOptions(500000, 16),
                                          token);
                ++completed;
            }
        } catch (const OperationCanceledError&) {
            cancelled = true;
        }
    });
    while (!started) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    worker.request_stop();
    worker.join();
    EXPECT_TRUE(cancelled);
    // A count below 1000 shows that the stop cut the loop short.
    EXPECT_LT(completed.load(), 1000);
}

TEST(HeuristicBotThreadsTest, ConcurrentSearchesOverSharedPositionsAgree) {
    const auto corpus = testing::SelfPlayPositions(1, 10, 15);
    ASSERT_GE(corpus.size(), 3u);
    std::vector<TurnMove> expected;
    for (const auto& [state, roll] : corpus) {
        expected.push_back(HeuristicBot::ChooseTurn(state, roll, BotDifficulty::Expert));
    }
    // Sized before the threads start and not resized later; each thread appends only to its own
    // element, so no lock is needed.
    std::vector<std::vector<TurnMove>> results(4);
    {
        // The enclosing block ends by destroying the jthreads, which joins them, so the results
        // are complete before they are compared.
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < results.size(); ++t) {
            threads.emplace_back([&, t] {
                for (const auto& [state, roll] : corpus) {
                    results[t].push_back(HeuristicBot::ChooseTurn(state, roll, BotDifficulty::Expert));
                }
            });
        }
    }
    for (const auto& result : results) EXPECT_EQ(result, expected);
}

}  // namespace
}  // namespace velmo
