#pragma once
// ApiCall: the handle of one asynchronous operation of the API client (a request, a quiet read, a
// sign-in flow). The client moves every operation on once per frame in its Update; the operation
// reports exactly once through its completion callback when it runs to its end. Stopping it ends it
// without a report and releases its web request.

#include <memory>

#include "platform/core/routine.h"

namespace velmo {

class VelmoApiClient;

namespace detail {

// One operation run by the client, frame by frame.
class ApiTask {
public:
    virtual ~ApiTask() = default;
    ApiTask() = default;
    ApiTask(const ApiTask&) = delete;
    ApiTask& operator=(const ApiTask&) = delete;

    // Ended and reported, or handed over to an operation that has also ended, or stopped.
    bool IsDone() const { return stopped || (ended && (!delegate || delegate->IsDone())); }
    bool IsStopped() const { return stopped; }

    void Stop() {
        if (stopped) return;
        stopped = true;
        OnStop();
        if (delegate) delegate->Stop();
    }

protected:
    friend class velmo::VelmoApiClient;
    // Moves the operation on; called once per frame until it has ended or was stopped.
    virtual void Step() = 0;
    virtual void OnStop() {}

    bool ended = false;
    bool stopped = false;
    // The operation this one handed over to (a resend, the current step of a flow).
    std::shared_ptr<ApiTask> delegate;
};

}  // namespace detail

class ApiCall {
public:
    ApiCall() = default;
    explicit ApiCall(std::shared_ptr<detail::ApiTask> task) : task(std::move(task)) {}

    // Whether it has ended (reported, or stopped); a default handle counts as done.
    bool IsDone() const { return !task || task->IsDone(); }
    // Ends it without a report. Safe to call at any time, also after it ended.
    void Stop() {
        if (task) task->Stop();
    }

private:
    friend class VelmoApiClient;
    std::shared_ptr<detail::ApiTask> task;
};

// A routine that ends when the call has ended. Stopping the routine stops the call, so a screen's
// routines take their requests with them.
platform::Routine AwaitCall(ApiCall call);

}  // namespace velmo
