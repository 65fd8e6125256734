/*
 * Hands actions from any thread to the one that drains them. Post appends under the lock, then
 * calls the wake handler; Drain takes the whole batch and runs it. Both release the mutex before
 * calling out, so an action may itself post.
 */
#include "platform/core/main_thread_queue.h"

#include <exception>
#include <string>

#include "common/log.h"

namespace velmo::platform {

void MainThreadQueue::Post(Action action) {
    if (!action) return;
    std::shared_ptr<const std::function<void()>> wakeUp;
    {
        std::lock_guard lock(mutex);
        queued.push_back(std::move(action));
        // The shared copy keeps the handler alive if SetWakeHandler replaces it during the call
        // below.
        wakeUp = wake;
    }
    if (wakeUp && *wakeUp) (*wakeUp)();
}

void MainThreadQueue::SetWakeHandler(std::function<void()> handler) {
    auto shared = handler ? std::make_shared<const std::function<void()>>(std::move(handler)) : nullptr;
    std::lock_guard lock(mutex);
    wake = std::move(shared);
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
