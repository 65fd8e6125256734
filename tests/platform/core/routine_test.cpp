/*
 * Drives coroutines through a component host on a fake clock and compares the order of the marks
 * they leave in a shared trace. Starting a routine runs it at once up to its first pause; after
 * that, each host.Step() is one frame that resumes the routines whose wait is over. Many marks end
 * in "@" and the frame count, so "a1@1" is tick 1 of "a" in frame 1. A routine belongs to an owner
 * component, and stopping it or destroying its owner destroys the coroutine's locals without
 * running its remaining statements.
 */
#include "platform/core/routine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/log.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "support/log_capture.h"

namespace velmo::platform {
namespace {

using Trace = std::vector<std::string>;

// Records that a routine's locals were destroyed (coroutine frames destroyed on stop run these).
struct Guard {
    Trace* trace;
    std::string name;
    // This runs on a normal end as well as on a stop; whether an "after" mark comes before it
    // tells the two apart.
    ~Guard() { trace->push_back(name + " cleaned"); }
};

class Owner : public Component {};

class RoutineTest : public ::testing::Test {
protected:
    velmo::testing::ErrorLogCapture errorLog;
    // Members are initialised in declaration order, so errorLog has to stay above this reference.
    std::vector<std::string>& errors = errorLog.lines;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) host.Step();
    }
    std::string Now() const { return "@" + std::to_string(host.FrameCount()); }

    // The name is taken by value because the coroutine outlives the call: a reference to the
    // caller's temporary would dangle after the first pause. With ticks = 2 it marks 0 and 1,
    // pausing after each, then "done"; with 0 it ends without pausing.
    Routine Ticker(std::string name, int ticks) {
        for (int i = 0; i < ticks; ++i) {
            trace.push_back(name + std::to_string(i) + Now());
            co_await NextFrame{};
        }
        trace.push_back(name + " done" + Now());
    }

    Routine Sleeper(std::string name, double seconds) {
        trace.push_back(name + " sleeps" + Now());
        // A wait of 0 seconds still pauses until the next frame.
        co_await WaitRealSeconds{seconds};
        trace.push_back(name + " wakes" + Now());
    }

    Routine StoppedInTheMiddle(std::string name) {
        Guard guard{&trace, name};
        trace.push_back(name + " before");
        co_await NextFrame{};
        trace.push_back(name + " after");  // exit step: must never run once stopped
    }

    Routine Parent() {
        trace.push_back("parent starts" + Now());
        co_await Ticker("child", 2);
        trace.push_back("parent resumes" + Now());
        co_await Ticker("quick", 0);  // ends at once: no pause
        trace.push_back("parent ends" + Now());
    }

    // The order of these members matters: host is built on clock, and owner and other are created
    // by host. Each step adds 0.25 s to the time.
    FakeClock clock{0.25};
    ComponentHost host{clock};
    Owner& owner = *host.AddComponent<Owner>().Get();
    Owner& other = *host.AddComponent<Owner>().Get();
    Trace trace;
};

TEST_F(RoutineTest, RunsAtOnceThenResumesOncePerFrameInStartOrder) {
    host.StartRoutine(owner, Ticker("a", 2));
    host.StartRoutine(other, Ticker("b", 3));
    host.StartRoutine(owner, Ticker("c", 1));
    EXPECT_EQ(trace, (Trace{"a0@0", "b0@0", "c0@0"}));
    trace.clear();
    Frames(3);
    // Within a frame, routines resume in the order they were started, whoever owns them: "c" ends
    // after "b" has ticked in frame 1. A routine with n ticks is done in frame n.
    EXPECT_EQ(trace, (Trace{"a1@1", "b1@1", "c done@1", "a done@2", "b2@2", "b done@3"}));
    EXPECT_EQ(host.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartedDuringAFrameContinuesInTheNextFramesPass) {
    struct Starter : Component {
        std::function<void()> onUpdate;
        void Update() override {
            // The callback is emptied before it is called, so the second of the two frames doesn't
            // start the routines again.
            if (onUpdate) std::exchange(onUpdate, nullptr)();
        }
    };
    auto starter = host.AddComponent<Starter>();
    host.Step();
    starter->onUpdate = [&] {
        starter->StartRoutine(Ticker("u", 1));
        starter->StartRoutine(Sleeper("s", 0));
    };
    // The first of these is frame 2, whose Update starts both routines and runs them to their
    // first pause. Neither is resumed in that same frame, not even the one that waits 0 seconds.
    Frames(2);
    EXPECT_EQ(trace, (Trace{"u0@2", "s sleeps@2", "u done@3", "s wakes@3"}));
}

TEST_F(RoutineTest, RealSecondsFollowTheClock) {
    host.StartRoutine(owner, Sleeper("short", 0.5));
    host.StartRoutine(owner, Sleeper("zero", 0));
    host.StartRoutine(owner, Sleeper("long", 1.0));
    Frames(1);  // t = 0.25
    EXPECT_EQ(trace, (Trace{"short sleeps@0", "zero sleeps@0", "long sleeps@0", "zero wakes@1"}));
    trace.clear();
    Frames(1);  // t = 0.5
    // The deadline is inclusive: two steps of 0.25 reach exactly 0.5, and "short" wakes there.
    EXPECT_EQ(trace, (Trace{"short wakes@2"}));
    trace.clear();
    clock.Advance(0.4);  // a long frame: t = 0.9 + 0.25
    Frames(1);
    EXPECT_EQ(trace, (Trace{"long wakes@3"}));
}

TEST_F(RoutineTest, AwaitingAnotherRoutineResumesWhenItEnds) {
    host.StartRoutine(owner, Parent());
    Frames(3);
    // A child's first stretch runs inside the parent's await, and the parent goes on in the same
    // frame in which the child ends, so both "child done" and "parent resumes" fall in frame 2.
    EXPECT_EQ(trace, (Trace{"parent starts@0", "child0@0", "child1@1", "child done@2", "parent resumes@2",
                            "quick done@2", "parent ends@2"}));

    // Awaiting a handle: the waiter goes on in the pass where the awaited routine finishes, and at
    // once when it has already ended.
    trace.clear();
    const auto target = host.StartRoutine(other, Ticker("t", 1));
    struct Waiter {
        // The state comes in as parameters because those are copied into the coroutine's frame; a
        // lambda's captures would stay in the lambda object and could be gone by the time the
        // routine resumes.
        static Routine Run(RoutineHandle target, Trace* trace) {
            co_await target;
            trace->push_back("waiter resumes");
            co_await target;  // already ended: no pause
            trace->push_back("waiter again");
        }
    };
    host.StartRoutine(owner, Waiter::Run(target, &trace));
    Frames(1);
    EXPECT_EQ(trace, (Trace{"t0@3", "t done@4", "waiter resumes", "waiter again"}));
}

TEST_F(RoutineTest, StoppingOneNeverRunsItsExitSteps) {
    const auto stopped = host.StartRoutine(owner, StoppedInTheMiddle("x"));
    host.StartRoutine(owner, StoppedInTheMiddle("y"));
    EXPECT_TRUE(host.IsRoutineRunning(stopped));
    EXPECT_TRUE(host.StopRoutine(stopped));
    EXPECT_FALSE(host.IsRoutineRunning(stopped));
    // Stopping the same handle again returns false, so the result tells whether this call ended
    // the routine.
    EXPECT_FALSE(host.StopRoutine(stopped));
    Frames(2);
    EXPECT_EQ(trace, (Trace{"x before", "y before", "x cleaned", "y after", "y cleaned"}));
}

TEST_F(RoutineTest, StopAllEndsOnlyThatOwnersRoutinesAndTheirChildren) {
    host.StartRoutine(owner, StoppedInTheMiddle("mine"));
    host.StartRoutine(owner, Parent());
    host.StartRoutine(other, StoppedInTheMiddle("theirs"));
    host.StopAllRoutines(owner);
    EXPECT_EQ(host.Routines().RunningCount(&owner), 0u);
    EXPECT_EQ(host.Routines().RunningCount(&other), 1u);
    Frames(3);
    // The child was started by the parent's await and not through the host, yet it ends with the
    // parent: there is no "child1" mark.
    EXPECT_EQ(trace, (Trace{"mine before", "parent starts@0", "child0@0", "theirs before", "mine cleaned",
                            "theirs after", "theirs cleaned"}));
}

TEST_F(RoutineTest, AStopFromInsideARoutineTakesEffectAtItsNextAwait) {
    struct SelfStopper {
        static Routine Run(Owner* owner, Trace* trace) {
            Guard guard{trace, "self"};
            trace->push_back("stopping");
            // The routine is executing at this point, so destroying its frame now would take its
            // locals away under running code. The stop is held until the next await, where the
            // frame is suspended and can be destroyed.
            owner->StopAllRoutines();
            trace->push_back("still on the stack");
            co_await NextFrame{};
            trace->push_back("never");
        }
    };
    owner.StartRoutine(SelfStopper::Run(&owner, &trace));
    Frames(2);
    EXPECT_EQ(trace, (Trace{"stopping", "still on the stack", "self cleaned"}));
    EXPECT_EQ(host.Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, EndOfFrameRunsAfterLateUpdate) {
    struct Recorder : Component {
        Trace* trace = nullptr;
        void Update() override { trace->push_back("update"); }
        void LateUpdate() override { trace->push_back("late"); }
    };
    struct AtEnd {
        static Routine Run(Trace* trace) {
            co_await EndOfFrame{};
            trace->push_back("end of frame 1");
            co_await EndOfFrame{};  // awaited at the end of a frame: the next frame's end
            trace->push_back("end of frame 2");
            co_await NextFrame{};
            trace->push_back("routine pass");
        }
    };
    auto recorder = host.AddComponent<Recorder>();
    recorder->trace = &trace;
    recorder->StartRoutine(AtEnd::Run(&trace));
    Frames(3);
    // The order within a frame can be read from this trace: Update, routines waiting for the next
    // frame, LateUpdate, then routines waiting for the end of the frame.
    EXPECT_EQ(trace, (Trace{"update", "late", "end of frame 1", "update", "late", "end of frame 2", "update",
                            "routine pass", "late"}));
}

TEST_F(RoutineTest, ExceptionsAreLoggedAndEndOnlyThatRoutine) {
    struct Thrower {
        static Routine Run() {
            co_await NextFrame{};
            throw std::runtime_error("boom");
        }
    };
    const auto failing = host.StartRoutine(owner, Thrower::Run());
    host.StartRoutine(owner, Ticker("ok", 2));
    Frames(2);
    EXPECT_FALSE(host.IsRoutineRunning(failing));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
    // "ok" was started after the failing routine, so its reaching the end shows that the exception
    // didn't cut off the routines behind it.
    EXPECT_EQ(trace.back(), "ok done@2");
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsItsRoutines) {
    host.StartRoutine(owner, StoppedInTheMiddle("owned"));
    owner.Destroy();
    // A destroyed component is refused new routines: the handle is none and the body never starts,
    // so the trace below has no "late" mark.
    EXPECT_TRUE(owner.StartRoutine(Ticker("late", 1)).IsNone());
    Frames(2);
    EXPECT_EQ(trace, (Trace{"owned before", "owned cleaned"}));
    EXPECT_EQ(host.Routines().RunningCount(), 0u);
}

}  // namespace
}  // namespace velmo::platform
