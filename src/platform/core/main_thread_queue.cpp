#include "platform/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "common/log.h"

namespace velmo::platform {

void MainThreadQueue::Post(Action action) {
    if (!action) return;
    std::lock_guard lock(mutex);
    queued.push_back(std::move(action));
}

std::size_t MainThreadQueue::Drain() {
    std::vector<Action> batch;
    {
        std::lock_guard lock(mutex);
        batch.swap(queued);
    }
    for (auto& action : batch) {
        try {
            action();
        } catch (const std::exception& error) {
            Log::Error(std::string("A main-thread action failed: ") + error.what());
        } catch (...) {
            Log::Error("A main-thread action failed.");
        }
    }
    return batch.size();
}

std::size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex);
    return queued.size();
}

}  // namespace velmo::platform
