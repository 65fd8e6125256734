/*
 * Records the steps a ComponentHost gives its components and compares them, in order, with the
 * expected trace. Probes write into one shared trace from their callbacks, and their hooks add,
 * destroy or throw in the middle of a frame. Awake runs as a component is added, the other frame
 * steps run inside Step, and destroyed components are freed later than their OnDestroy. Tests
 * empty the trace between frames, so each comparison covers only what happened since the last
 * Take.
 */
#include "platform/core/component_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/fake_clock.h"
#include "support/log_capture.h"

namespace velmo::platform {
namespace {

using Trace = std::vector<std::string>;

// Writes every step it gets into a shared trace; hooks let a test act from inside a step.
class Probe : public Component {
public:
    // Keeps a reference to the trace, which must outlive the probe because the destructor writes
    // to it too.
    Probe(Trace& trace, std::string name) : trace(trace), name(std::move(name)) {}
    // Noted apart from OnDestroy, so a trace shows both when a component was told of its end and
    // when its memory went.
    ~Probe() override { trace.push_back(name + ".freed"); }

    std::function<void()> onUpdate;
    std::function<void()> onStart;

    void Awake() override { Note("Awake"); }
    void Start() override {
        // Noted before the hook runs, so the step is in the trace even if the hook throws.
        Note("Start");
        if (onStart) onStart();
    }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnPause() override { Note("OnPause"); }
    void OnResume() override { Note("OnResume"); }
    void OnDestroy() override { Note("OnDestroy"); }

private:
    void Note(const char* step) { trace.push_back(name + "." + step); }

    Trace& trace;
    std::string name;
};

// The co_return makes this a coroutine, one with no work to do.
Routine Nothing() {
    co_return;
}

class ComponentHostTest : public ::testing::Test {
protected:
    velmo::testing::ErrorLogCapture errorLog;
    std::vector<std::string>& errors = errorLog.lines;

    // Hands over the trace and leaves it empty for the next stretch.
    Trace Take() { return std::exchange(trace, {}); }

    Trace trace;
    FakeClock clock{1.0 / 60};
    // Declared last so it is destroyed first: its components still write to the trace as they go,
    // and it was built on the clock.
    std::unique_ptr<ComponentHost> host = std::make_unique<ComponentHost>(clock);
};

TEST_F(ComponentHostTest, StepsRunInFrameOrder) {
    auto a = host->AddComponent<Probe>(trace, "a");
    auto b = host->AddComponent<Probe>(trace, "b");
    EXPECT_EQ(Take(), (Trace{"a.Awake", "b.Awake"}));
    host->Step();
    EXPECT_EQ(Take(), (Trace{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    host->Step();
    EXPECT_EQ(Take(), (Trace{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
    EXPECT_EQ(host->FrameCount(), 2u);
    EXPECT_DOUBLE_EQ(clock.UnscaledDeltaTime(), 1.0 / 60);

    host->Pause();
    // The repeated Pause and Resume must add nothing: each component hears of a change once.
    host->Pause();
    host->Resume();
    host->Resume();
    EXPECT_EQ(Take(), (Trace{"a.OnPause", "b.OnPause", "a.OnResume", "b.OnResume"}));
    host.reset();
    // OnDestroy runs in reverse order of adding, and all of it comes before the first component is
    // freed, so a component can still reach the others while it shuts down.
    EXPECT_EQ(Take(), (Trace{"b.OnDestroy", "a.OnDestroy", "a.freed", "b.freed"}));
    EXPECT_FALSE(a);
}

TEST_F(ComponentHostTest, ComponentsAddedDuringAFrameStartInTheNext) {
    auto a = host->AddComponent<Probe>(trace, "a");
    a->onUpdate = [&] {
        host->AddComponent<Probe>(trace, "late");
        a->onUpdate = nullptr;
    };
    host->Step();
    // Awake comes at once, inside a's Update, but the newcomer gets neither Update nor LateUpdate
    // in the frame that added it.
    EXPECT_EQ(Take(), (Trace{"a.Awake", "a.Start", "a.Update", "late.Awake", "a.LateUpdate"}));
    host->Step();
    EXPECT_EQ(Take(), (Trace{"late.Start", "a.Update", "late.Update", "a.LateUpdate", "late.LateUpdate"}));

    // One added by a Start waits for the next frame as well.
    a->onStart = nullptr;
    auto b = host->AddComponent<Probe>(trace, "b");
    b->onStart = [&] { host->AddComponent<Probe>(trace, "c"); };
    // Drops b.Awake, so the frame below holds only what Step caused.
    Take();
    host->Step();
    const Trace frame = Take();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "c.Awake"), 1);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "c.Start"), 0);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), "c.Update"), 0);
}

TEST_F(ComponentHostTest, DestroyedMidFrameGetsNoMoreStepsAndCountsAsNone) {
    auto a = host->AddComponent<Probe>(trace, "a");
    auto b = host->AddComponent<Probe>(trace, "b");
    auto c = host->AddComponent<Probe>(trace, "c");
    host->Step();
    Take();
    a->onUpdate = [&] {
        b->Destroy();                      // later in the same loop
        EXPECT_FALSE(b);                   // none at once
        host->DestroyComponent(*a.Get());  // itself: still safe to return into
    };
    host->Step();
    // b was destroyed before its turn and has no Update here, and a gets no LateUpdate. Both are
    // freed only after the last LateUpdate, which is why a's hook can still return into its own
    // object.
    EXPECT_EQ(Take(), (Trace{"a.Update", "b.OnDestroy", "a.OnDestroy", "c.Update", "c.LateUpdate", "a.freed",
                             "b.freed"}));
    EXPECT_FALSE(a);
    EXPECT_TRUE(c);
    EXPECT_EQ(host->ComponentCount(), 1u);
    // The search passes over the destroyed probes, though they were added first.
    EXPECT_EQ(host->FindComponent<Probe>(), c);
    host->Step();
    EXPECT_EQ(Take(), (Trace{"c.Update", "c.LateUpdate"}));
}

TEST_F(ComponentHostTest, DestroyedBeforeStartNeverStarts) {
    auto a = host->AddComponent<Probe>(trace, "a");
    // The handle reads as none after the first Destroy, so the second call needs the plain
    // pointer. It stays valid because the object is freed only in the next Step.
    Probe* raw = a.Get();
    raw->Destroy();
    raw->Destroy();  // idempotent: one OnDestroy
    EXPECT_FALSE(a);
    host->Step();
    EXPECT_EQ(Take(), (Trace{"a.Awake", "a.OnDestroy", "a.freed"}));
}

TEST_F(ComponentHostTest, AThrowingStepIsLoggedAndTheFrameGoesOn) {
    auto a = host->AddComponent<Probe>(trace, "a");
    auto b = host->AddComponent<Probe>(trace, "b");
    // The throw costs a nothing but the rest of that Update: b still updates and a still gets its
    // LateUpdate.
    a->onUpdate = [] { throw std::runtime_error("update broke"); };
    host->Step();
    EXPECT_EQ(Take(), (Trace{"a.Awake", "b.Awake", "a.Start", "b.Start", "a.Update", "b.Update",
                             "a.LateUpdate", "b.LateUpdate"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("update broke"), std::string::npos);
}

TEST_F(ComponentHostTest, MainQueueActionsRunAtTheStartOfTheFrame) {
    auto a = host->AddComponent<Probe>(trace, "a");
    // Post only queues the action. The Take after it drops a.Awake, and "posted" appears once Step
    // runs, even ahead of a.Start.
    host->MainQueue()->Post([&] { trace.push_back("posted"); });
    Take();
    host->Step();
    EXPECT_EQ(Take(), (Trace{"posted", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(ComponentHostTest, RefusesMisuse) {
    EXPECT_THROW(host->AddComponent(std::unique_ptr<Probe>()), ArgumentNullError);
    // Never added to a host, so there is nothing to run a routine for it.
    Probe loose(trace, "loose");
    EXPECT_THROW(loose.StartRoutine(Nothing()), InvalidOperationError);
    auto a = host->AddComponent<Probe>(trace, "a");
    a->onUpdate = [&] { host->Step(); };
    host->Step();
    ASSERT_EQ(errors.size(), 1u);  // the nested Step was refused and logged, the frame went on
}

}  // namespace
}  // namespace velmo::platform
