/*
 * Drives coroutines through one record per routine, kept in start order, plus a lookup by id for
 * those that have not ended. An await notes in the record what the routine waits for; a pass, or
 * the end of an awaited routine, later resumes it through Run, which hands over to End once it is
 * done or told to stop. Resuming one routine can start or end others, so ended records stay listed
 * until no routine is on the stack and no pass is under way. BeginFrame has to come before a
 * frame's passes, since waits are compared with the frame number.
 */
#include "platform/core/routine_scheduler.h"

#include <algorithm>
#include <limits>
#include <string>

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/clock.h"

namespace velmo::platform {

// Returning void leaves the routine suspended in every case; the bool versions below let it
// continue at once by answering false.
void Routine::WaitAwaiter::await_suspend(Handle handle) const {
    handle.promise().scheduler->SetWait(handle.promise().id, kind, seconds);
}

bool Routine::ChildAwaiter::await_suspend(Handle handle) {
    return handle.promise().scheduler->AwaitChild(handle.promise().id, std::move(child));
}

bool Routine::HandleAwaiter::await_suspend(Handle handle) const {
    return handle.promise().scheduler->AwaitRoutine(handle.promise().id, target);
}

RoutineScheduler::RoutineScheduler(const IClock& clock) : clock(clock) {}

RoutineScheduler::~RoutineScheduler() {
    // Frames are destroyed without resuming anyone: the owners are going away too.
    for (auto& record : records)
        if (record->frame) record->frame.destroy();
}

RoutineHandle RoutineScheduler::Start(const void* owner, Routine routine) {
    return Launch(owner, std::move(routine), 0);
}

// A parent of 0 means none: ids start at 1, so End never takes a top-level routine for a child.
RoutineHandle RoutineScheduler::Launch(const void* owner, Routine routine, std::uint64_t parent) {
    auto frame = routine.Release();
    if (!frame) return {};
    auto record = std::make_unique<Record>();
    record->id = nextId++;
    record->owner = owner;
    record->frame = frame;
    record->parent = parent;
    // The awaiters read both fields from the promise, so they must be set before the first resume.
    frame.promise().scheduler = this;
    frame.promise().id = record->id;
    // The record lives on the heap, so this reference stays valid when routines started inside Run
    // make the vector grow.
    Record& started = *record;
    records.push_back(std::move(record));
    byId.emplace(started.id, &started);
    const RoutineHandle handle{started.id};
    Run(started);
    if (depth == 0 && !inPass) Compact();
    return handle;
}

void RoutineScheduler::Run(Record& record) {
    record.running = true;
    // Cleared before resuming, because the next await inside resume() writes the new wait.
    record.wait = RoutineWait::None;
    ++depth;
    record.frame.resume();
    --depth;
    record.running = false;
    if (record.stopRequested || record.frame.done()) End(record);
}

void RoutineScheduler::End(Record& record) {
    if (record.ended) return;
    // Marking and unlisting come first: the steps below can reach this record again, and must find
    // it already ended.
    record.ended = true;
    byId.erase(record.id);
    if (auto failure = record.frame.promise().failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception& error) {
            Log::Error(std::string("A timed routine failed: ") + error.what());
        } catch (...) {
            Log::Error("A timed routine failed.");
        }
    }
    record.frame.destroy();
    record.frame = {};

    // Children started by awaiting them end with their parent; routines that await this one move on.
    // Indexes, not iterators: both steps can start routines and grow the list.
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& other = *records[i];
        if (!other.ended && other.parent == record.id) RequestStop(other);
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& other = *records[i];
        if (other.ended || other.wait != RoutineWait::Routine || other.awaited != record.id) continue;
        // During a pass the waiter continues at once, even if its index was already passed.
        // Outside one it becomes Ready and waits for the next frame pass. A frame still on the
        // stack cannot be resumed, so it is marked Ready too.
        if (inPass && !other.running) {
            Run(other);
        } else {
            other.wait = RoutineWait::Ready;
        }
    }
}

void RoutineScheduler::RequestStop(Record& record) {
    if (record.ended) return;
    if (record.running) {
        record.stopRequested = true;  // ends at its next await, once it is off the stack
        return;
    }
    End(record);
}

bool RoutineScheduler::Stop(RoutineHandle handle) {
    Record* record = Find(handle.Id);
    if (record == nullptr || record->stopRequested) return false;
    RequestStop(*record);
    if (depth == 0 && !inPass) Compact();
    return true;
}

void RoutineScheduler::StopAll(const void* owner) {
    // Ending a routine does not remove its record, so the indexes hold until Compact runs after
    // the loop.
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& record = *records[i];
        if (!record.ended && record.owner == owner) RequestStop(record);
    }
    if (depth == 0 && !inPass) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    const Record* record = Find(handle.Id);
    return record != nullptr && !record->stopRequested;
}

std::size_t RoutineScheduler::RunningCount(const void* owner) const {
    return static_cast<std::size_t>(std::count_if(byId.begin(), byId.end(), [&](const auto& entry) {
        return entry.second->owner == owner && !entry.second->stopRequested;
    }));
}

RoutineScheduler::Record* RoutineScheduler::Find(std::uint64_t id) const {
    auto it = byId.find(id);
    return it == byId.end() ? nullptr : it->second;
}

double RoutineScheduler::SecondsUntilDue() const {
    double nearest = std::numeric_limits<double>::infinity();
    const double now = clock.RealtimeSinceStartup();
    for (const auto& [id, record] : byId) {
        if (record->ended || record->stopRequested) continue;
        switch (record->wait) {
            case RoutineWait::NextFrame:
            case RoutineWait::EndOfFrame:
            case RoutineWait::Ready:
            case RoutineWait::None:
                return 0;
            case RoutineWait::RealSeconds:
                // A wake time already passed counts as 0. At time 10, wakes at 12.5 and 11 give 1.
                nearest = std::min(nearest, std::max(0.0, record->wakeTime - now));
                break;
            case RoutineWait::Routine:
                break;
        }
    }
    return nearest;
}

bool RoutineScheduler::Due(const Record& record, RoutineWait pass) const {
    if (record.ended || record.running || record.stopRequested) return false;
    if (pass == RoutineWait::EndOfFrame)
        return record.wait == RoutineWait::EndOfFrame && record.waitFrame <= frame;
    switch (record.wait) {
        case RoutineWait::NextFrame:
            return record.waitFrame < frame;
        case RoutineWait::RealSeconds:
            // Both conditions must hold, so even a wait of zero seconds lasts until a later frame.
            return record.waitFrame < frame && clock.RealtimeSinceStartup() >= record.wakeTime;
        case RoutineWait::Ready:
            return true;
        default:
            return false;
    }
}

void RoutineScheduler::RunPass(RoutineWait pass) {
    if (inPass) throw InvalidOperationError("Routine passes do not nest.");
    inPass = true;
    inEndOfFramePass = pass == RoutineWait::EndOfFrame;
    // Routines started during the pass have already run their first part and wait for a later one.
    const std::size_t count = records.size();
    // Compact is held back while inPass is set, so the first count indexes keep naming the same
    // records even if the list grows.
    for (std::size_t i = 0; i < count; ++i) {
        Record& record = *records[i];
        if (Due(record, pass)) Run(record);
    }
    inPass = false;
    inEndOfFramePass = false;
    Compact();
}

void RoutineScheduler::ResumeFramePass() {
    RunPass(RoutineWait::NextFrame);
}

void RoutineScheduler::ResumeEndOfFramePass() {
    RunPass(RoutineWait::EndOfFrame);
}

void RoutineScheduler::Compact() {
    // Deleting records shifts indexes and invalidates references to them, which is why Launch,
    // Stop and StopAll first check depth and inPass.
    std::erase_if(records, [](const std::unique_ptr<Record>& record) { return record->ended; });
}

void RoutineScheduler::SetWait(std::uint64_t id, RoutineWait kind, double seconds) {
    Record* record = Find(id);
    if (record == nullptr) return;
    record->wait = kind;
    // A routine that awaits the end of the frame again during that pass in frame 5 gets 6, so it
    // cannot be resumed twice in one pass.
    record->waitFrame = kind == RoutineWait::EndOfFrame && inEndOfFramePass ? frame + 1 : frame;
    record->wakeTime = clock.RealtimeSinceStartup() + seconds;
}

// Answers true to keep the parent suspended. The child takes the parent's owner, so StopAll for
// that owner reaches both.
bool RoutineScheduler::AwaitChild(std::uint64_t parent, Routine child) {
    Record* record = Find(parent);
    if (record == nullptr) return true;
    const RoutineHandle started = Launch(record->owner, std::move(child), parent);
    // The child may have stopped the parent while it ran; then the parent stays suspended and ends.
    record = Find(parent);
    if (record == nullptr || record->stopRequested) return true;
    if (!IsRunning(started)) return false;  // finished at once: carry on without a pause
    record->wait = RoutineWait::Routine;
    record->awaited = started.Id;
    return true;
}

bool RoutineScheduler::AwaitRoutine(std::uint64_t waiter, RoutineHandle target) {
    if (target.Id == waiter) throw InvalidOperationError("A routine cannot await itself.");
    // A target that has ended or been told to stop will not be waited for; the waiter goes on
    // without a pause.
    if (!IsRunning(target)) return false;
    Record* record = Find(waiter);
    if (record == nullptr) return true;
    record->wait = RoutineWait::Routine;
    record->awaited = target.Id;
    return true;
}

}  // namespace velmo::platform
