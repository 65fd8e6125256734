#pragma once
// MainThreadQueue: the one way results cross back to the main thread. Any thread may Post; the frame
// loop drains the queue once a frame on the main thread and runs the actions in the order posted.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace velmo::platform {

class MainThreadQueue {
public:
    using Action = std::function<void()>;

    // Queues an action to run on the main thread. Safe from any thread; empty actions are ignored.
    void Post(Action action);

    // Runs every action queued so far, in order, and answers how many ran. Actions posted while
    // draining run at the next drain. An action that throws is logged and the rest still run.
    // Main thread only.
    std::size_t Drain();

    // Called (on the posting thread) after every post, so that a loop sleeping on input wakes to
    // drain the queue. Empty: nothing is called.
    void SetWakeHandler(std::function<void()> handler);

    // Number of actions waiting.
    std::size_t Pending() const;

private:
    mutable std::mutex mutex;
    std::vector<Action> queued;
    std::shared_ptr<const std::function<void()>> wake;
};

}  // namespace velmo::platform
