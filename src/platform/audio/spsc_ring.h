#pragma once
// SpscRing: a fixed-size lock-free queue between exactly one producer thread and one consumer
// thread. Neither side ever waits: a full ring refuses the push, an empty one answers false.

#include <atomic>
#include <cstddef>
#include <memory>

namespace velmo::platform {

template <typename T>
class SpscRing {
public:
    // `capacity` is rounded up to a power of two.
    explicit SpscRing(std::size_t capacity) {
        std::size_t size = 2;
        while (size < capacity) size *= 2;
        slots = std::make_unique<T[]>(size);
        mask = size - 1;
    }

    // Producer only.
    bool TryPush(const T& value) {
        const auto tail = writeIndex.load(std::memory_order_relaxed);
        if (tail - readIndex.load(std::memory_order_acquire) > mask) return false;
        slots[tail & mask] = value;
        writeIndex.store(tail + 1, std::memory_order_release);
        return true;
    }

    // Consumer only.
    bool TryPop(T& value) {
        const auto head = readIndex.load(std::memory_order_relaxed);
        if (head == writeIndex.load(std::memory_order_acquire)) return false;
        value = slots[head & mask];
        readIndex.store(head + 1, std::memory_order_release);
        return true;
    }

    std::size_t Capacity() const { return mask + 1; }

private:
    std::unique_ptr<T[]> slots;
    std::size_t mask = 0;
    // Apart, so that the two threads do not share a cache line for their own index.
    alignas(64) std::atomic<std::size_t> writeIndex{0};
    alignas(64) std::atomic<std::size_t> readIndex{0};
};

}  // namespace velmo::platform
