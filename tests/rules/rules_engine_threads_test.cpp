/*
 * Exercises the engine from several threads on one shared position. One test stops a search loop
 * from outside through a stop token; the other lets four readers list and apply turns at once and
 * compares their lists with one computed beforehand.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stop_token>
#include <thread>
#include <vector>

#include "rules/cancellation.h"
#include "rules/rules_engine.h"
#include "rules_test_positions.h"

namespace velmo {
namespace {

using velmo::testing::Position;

// A spread position where a double has thousands of legal turns.
GameStatePtr Spread() {
    return Position({{0, 3}, {1, 2}, {2, 2}, {4, 2}, {5, 2}, {7, 2}, {9, 2}, {12, -15}});
}

TEST(RulesEngineThreads, StopFromAnotherThreadEndsTheSearch) {
    const GameStatePtr state = Spread();
    std::atomic<bool> started = false;
    // Waiting for three finished queries proves that a live token lets searches complete before
    // the stop is requested.
    std::atomic<int> completed = 0;
    // std::jthread passes its own stop token to the callable, so request_stop() below reaches the
    // engine directly. The endless loop has no exit but the exception.
    std::jthread worker([&](std::stop_token token) {
        started = true;
        try {
            for (;;) {
                RulesEngine::GetLegalTurns(state, Dice(1, 1), token);
                ++completed;
            }
        } catch (const OperationCanceledError&) {
            return;
        }
    });
    while (!started) std::this_thread::yield();
    while (completed < 3) std::this_thread::yield();
    worker.request_stop();
    worker.join();  // returns only because the search raised the cancellation
    EXPECT_GE(completed.load(), 3);
}

TEST(RulesEngineThreads, SharedPositionsAreReadConcurrently) {
    const GameStatePtr state = Spread();
    const TurnListPtr expected = RulesEngine::GetLegalTurns(state, Dice(2, 2));
    std::vector<std::jthread> readers;
    std::atomic<int> mismatches = 0;
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                const TurnListPtr turns = RulesEngine::GetLegalTurns(state, Dice(2, 2));
                if (*turns != *expected) ++mismatches;
                // The new state is discarded; the call adds concurrent reads of the shared state.
                // The remainder walks through the list and needs it to be non-empty.
                RulesEngine::ApplyKnownLegalTurn(state,
                                                 (*turns)[static_cast<std::size_t>(round) % turns->size()]);
            }
        });
    }
    // Destroying the jthreads joins them. This must come before the counter is read, and while the
    // captured locals are still alive.
    readers.clear();
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace velmo
