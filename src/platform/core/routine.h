#pragma once
// Routine: a timed routine written as a C++20 coroutine and run by a RoutineScheduler (the component
// host's). Inside one, `co_await` any of:
//   NextFrame{}              resume in the next frame's routine pass
//   WaitRealSeconds{s}       resume in the first routine pass at least s seconds of real time later
//   EndOfFrame{}             resume at the end of this frame (of the next one when already there)
//   SomeRoutine()            run another routine under the same owner; resume when it has ended
//   handle                   (a RoutineHandle) resume when that routine has ended
// Awaiting anything else does not compile.
//
// A routine that is stopped never runs another line after the suspension point it was stopped at:
// its coroutine frame is destroyed, which runs the destructors of its locals (RAII) but no exit code
// written after the await. Write routines as member or free functions taking their inputs by value;
// a lambda coroutine's captures die with the lambda, not with the routine.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace velmo::platform {

class RoutineScheduler;

// Names one started routine. A default one names none.
struct RoutineHandle {
    std::uint64_t Id = 0;

    bool IsNone() const { return Id == 0; }
    friend bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

struct NextFrame {};
struct EndOfFrame {};
struct WaitRealSeconds {
    double Seconds = 0;
};

// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, EndOfFrame, RealSeconds, Routine, Ready };

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle(std::exchange(other.handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle) handle.destroy();
            handle = std::exchange(other.handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    // A routine that was never started is discarded without running.
    ~Routine() {
        if (handle) handle.destroy();
    }

    // Whether this object still holds a routine that has not been handed to a scheduler.
    bool IsValid() const { return static_cast<bool>(handle); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle handle) : handle(handle) {}
    Handle Release() { return std::exchange(handle, {}); }

    struct WaitAwaiter;
    struct ChildAwaiter;
    struct HandleAwaiter;

    Handle handle;
};

struct Routine::WaitAwaiter {
    RoutineWait kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle handle) const;
    void await_resume() const noexcept {}
};

struct Routine::ChildAwaiter {
    Routine child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle handle);
    void await_resume() const noexcept {}
};

struct Routine::HandleAwaiter {
    RoutineHandle target;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle handle) const;
    void await_resume() const noexcept {}
};

struct Routine::promise_type {
    RoutineScheduler* scheduler = nullptr;
    std::uint64_t id = 0;
    std::exception_ptr failure;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { failure = std::current_exception(); }

    WaitAwaiter await_transform(NextFrame) const { return {RoutineWait::NextFrame, 0}; }
    WaitAwaiter await_transform(EndOfFrame) const { return {RoutineWait::EndOfFrame, 0}; }
    WaitAwaiter await_transform(WaitRealSeconds wait) const {
        return {RoutineWait::RealSeconds, wait.Seconds};
    }
    ChildAwaiter await_transform(Routine&& child) const { return {std::move(child)}; }
    HandleAwaiter await_transform(RoutineHandle target) const { return {target}; }
};

}  // namespace velmo::platform
