#pragma once
// RoutineScheduler: runs timed routines for owners (any object address; the component host uses its
// components). A started routine runs at once up to its first await; after that each waiting routine
// is resumed at most once per pass, in the order the routines were started. The host runs one frame
// pass after the components' Update and one end-of-frame pass after their LateUpdate.
//
// Stopping ends a routine without running anything written after its current await. A routine that
// stops itself (or its owner's routines) while running goes on until its next await, where it ends.
// An exception escaping a routine is logged and ends that routine only. Main thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/core/routine.h"

namespace velmo::platform {

class IClock;

class RoutineScheduler {
public:
    explicit RoutineScheduler(const IClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Starts `routine` for `owner` and runs it up to its first await. Answers none for an empty
    // routine; a routine that finished at once answers a handle that is no longer running.
    RoutineHandle Start(const void* owner, Routine routine);

    // Stops one routine, and the routines it started by awaiting them. Answers whether it was running.
    bool Stop(RoutineHandle handle);

    // Stops every routine of `owner`.
    void StopAll(const void* owner);

    bool IsRunning(RoutineHandle handle) const;

    // Number of routines still running.
    std::size_t RunningCount() const { return byId.size(); }
    std::size_t RunningCount(const void* owner) const;

    // Seconds of real time until some routine is due: 0 when one waits for the next frame, the end
    // of a frame or is ready; the nearest real-time wake otherwise; infinity when none waits on
    // time (routines awaiting other routines follow those).
    double SecondsUntilDue() const;

    // Opens the next frame: waits begun before this call become due in its passes.
    void BeginFrame() { ++frame; }

    // Resumes routines waiting for the next frame, for real time that has passed, or whose awaited
    // routine ended outside a pass.
    void ResumeFramePass();

    // Resumes routines waiting for the end of the frame.
    void ResumeEndOfFramePass();

private:
    friend struct Routine::WaitAwaiter;
    friend struct Routine::ChildAwaiter;
    friend struct Routine::HandleAwaiter;

    struct Record {
        std::uint64_t id = 0;
        const void* owner = nullptr;
        Routine::Handle frame;
        std::uint64_t parent = 0;  // the routine that awaits this one as its child, if any
        RoutineWait wait = RoutineWait::None;
        std::uint64_t waitFrame = 0;
        double wakeTime = 0;
        std::uint64_t awaited = 0;
        bool running = false;
        bool stopRequested = false;
        bool ended = false;
    };

    RoutineHandle Launch(const void* owner, Routine routine, std::uint64_t parent);
    void Run(Record& record);
    void End(Record& record);
    void RequestStop(Record& record);
    void Compact();
    bool Due(const Record& record, RoutineWait pass) const;
    void RunPass(RoutineWait pass);
    Record* Find(std::uint64_t id) const;

    void SetWait(std::uint64_t id, RoutineWait kind, double seconds);
    bool AwaitChild(std::uint64_t parent, Routine child);
    bool AwaitRoutine(std::uint64_t waiter, RoutineHandle target);

    const IClock& clock;
    std::vector<std::unique_ptr<Record>> records;     // in start order; ended ones until compacted
    std::unordered_map<std::uint64_t, Record*> byId;  // running ones
    std::uint64_t nextId = 1;
    std::uint64_t frame = 0;
    int depth = 0;  // routines currently on the stack
    bool inPass = false;
    bool inEndOfFramePass = false;
};

}  // namespace velmo::platform
