/*
 * Checks a queue of callbacks that worker threads fill and the main thread empties: with several
 * posters nothing is lost and each poster's order holds, and a drain leaves what its own callbacks
 * post for the next one. The callbacks run inside Drain on the calling thread, so they can touch
 * plain locals without a lock.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/core/main_thread_queue.h"

namespace velmo::platform {
namespace {

TEST(MainThreadQueue, WorkersPostWhileTheMainThreadDrains) {
    MainThreadQueue queue;
    constexpr int Workers = 4;
    constexpr int PerWorker = 500;
    std::vector<std::vector<int>> seen(Workers);  // touched by the main thread only
    std::atomic<int> finished{0};

    std::vector<std::thread> threads;
    for (int w = 0; w < Workers; ++w) {
        threads.emplace_back([&, w] {
            for (int i = 0; i < PerWorker; ++i) queue.Post([&seen, w, i] { seen[w].push_back(i); });
            finished.fetch_add(1);
        });
    }
    std::size_t ran = 0;
    while (finished.load() < Workers) ran += queue.Drain();
    for (auto& thread : threads) thread.join();
    // A worker may post after the loop's last Drain began and then count itself finished, so the
    // rest is picked up once all are joined.
    ran += queue.Drain();

    EXPECT_EQ(ran, static_cast<std::size_t>(Workers * PerWorker));
    for (const auto& values : seen) {
        ASSERT_EQ(values.size(), static_cast<std::size_t>(PerWorker));
        for (int i = 0; i < PerWorker; ++i) EXPECT_EQ(values[i], i);  // each worker's posts keep their order
    }
    EXPECT_EQ(queue.Pending(), 0u);
}

TEST(MainThreadQueue, PostsMadeWhileDrainingWaitForTheNextDrain) {
    MainThreadQueue queue;
    int runs = 0;
    queue.Post([&] {
        ++runs;
        queue.Post([&] { ++runs; });
    });
    queue.Post([] { throw std::runtime_error("ignored"); });
    queue.Post({});
    EXPECT_EQ(queue.Drain(), 2u);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(queue.Drain(), 1u);
    EXPECT_EQ(runs, 2);
}

}  // namespace
}  // namespace velmo::platform
