#pragma once
// ComponentHost: owns the app's components and runs the frame. Each Step is one frame:
//   1. the clock marks the frame and actions posted to the main-thread queue run
//   2. Start for components added before this frame (ones added during it start next frame)
//   3. Update for every started component
//   4. the routine pass (next frame, real-time waits, finished awaits)
//   5. LateUpdate for every started component
//   6. the end-of-frame routine pass
// A destroyed component gets no further step; its memory is released at the end of the current (or,
// between frames, the next) Step, so code still running inside it stays safe. A step or routine that throws
// is logged and the frame goes on. Main thread only.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/main_thread_queue.h"
#include "platform/core/routine_scheduler.h"
#include "platform/core/weak_handle.h"

namespace velmo::platform {

class IClock;

class ComponentHost {
public:
    explicit ComponentHost(IClock& clock);
    // Destroys every remaining component, the newest first.
    ~ComponentHost();
    ComponentHost(const ComponentHost&) = delete;
    ComponentHost& operator=(const ComponentHost&) = delete;

    // Takes `component`, calls its Awake at once and answers a handle to it.
    template <typename T>
    WeakHandle<T> AddComponent(std::unique_ptr<T> component) {
        static_assert(std::derived_from<T, Component>, "AddComponent needs a Component");
        T* added = component.get();
        Adopt(std::move(component));
        return WeakHandleOf(*added);
    }

    // Makes a T from `args`, adds it and answers a handle to it.
    template <typename T, typename... Args>
    WeakHandle<T> AddComponent(Args&&... args) {
        return AddComponent(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Stops the component's routines, calls its OnDestroy and removes it. Idempotent; ignores
    // components of other hosts.
    void DestroyComponent(Component& component);

    // The first live component of type T, or none.
    template <typename T>
    WeakHandle<T> FindComponent() const {
        for (const auto& entry : components)
            if (!entry->destroyed)
                if (auto* found = dynamic_cast<T*>(entry.get())) return WeakHandleOf(*found);
        return {};
    }

    // Number of live components.
    std::size_t ComponentCount() const;

    // Runs one frame.
    void Step();
    // Frames run so far.
    std::uint64_t FrameCount() const { return frames; }

    // Sends OnPause to every live component; nothing when already paused.
    void Pause();
    // Sends OnResume to every live component; nothing unless paused.
    void Resume();
    bool IsPaused() const { return paused; }
    // Sends OnApplicationFocus to every live component when the focus changes; starts focused.
    void SetFocused(bool focused);
    bool IsFocused() const { return focused; }

    // Starts a routine owned by `owner` (a component of this host) and runs it to its first await.
    // Answers none, dropping the routine, when the owner is destroyed or belongs elsewhere.
    RoutineHandle StartRoutine(Component& owner, Routine routine);
    bool StopRoutine(RoutineHandle handle) { return routines.Stop(handle); }
    void StopAllRoutines(const Component& owner) { routines.StopAll(&owner); }
    bool IsRoutineRunning(RoutineHandle handle) const { return routines.IsRunning(handle); }
    const RoutineScheduler& Routines() const { return routines; }

    IClock& Clock() const { return clock; }

    // The queue workers post to; drained at the start of every frame. Workers keep the shared
    // pointer, so a late post after the host is gone is harmless.
    const std::shared_ptr<MainThreadQueue>& MainQueue() const { return mainQueue; }

private:
    void Adopt(std::unique_ptr<Component> component);
    template <typename Call>
    void ForEachLive(const char* stepName, bool startedOnly, Call call);
    void ReleaseDestroyed();

    IClock& clock;
    std::shared_ptr<MainThreadQueue> mainQueue = std::make_shared<MainThreadQueue>();
    RoutineScheduler routines;
    std::vector<std::unique_ptr<Component>> components;  // in the order added
    std::uint64_t frames = 0;
    bool paused = false;
    bool focused = true;
    bool stepping = false;
    bool destroying = false;
};

}  // namespace velmo::platform
