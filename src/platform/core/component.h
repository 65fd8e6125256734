#pragma once
// Component: a piece of behaviour attached to a ComponentHost, which calls its steps:
//   Awake       once, when it is added
//   Start       once, at the start of the first frame after it was added, before its first Update
//   Update      every frame, then LateUpdate every frame after all Updates and the routine pass
//   OnPause / OnResume   when the app goes to the background and comes back (minimised or hidden)
//   OnApplicationFocus   when the app's window gains or loses the input focus (not a pause)
//   OnDestroy   once, when it is destroyed; no step runs after it
// A component may start timed routines as their owner; destroying it stops them. Reach components
// through WeakHandle (see WeakHandleOf): a destroyed one counts as none.

#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"

namespace velmo::platform {

class ComponentHost;

class Component : public HandleTarget {
public:
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnPause() {}
    virtual void OnResume() {}
    virtual void OnApplicationFocus(bool /*focused*/) {}
    virtual void OnDestroy() {}

    // The host this component belongs to; nullptr before it is added and after it is destroyed.
    ComponentHost* Host() const { return host; }
    bool IsDestroyed() const { return destroyed; }
    // Whether Start has run.
    bool IsStarted() const { return started; }

    // Destroys this component through its host (see ComponentHost::DestroyComponent).
    void Destroy();

    // Starts a routine owned by this component. Throws InvalidOperationError when not in a host;
    // answers none (and drops the routine) once destroyed.
    RoutineHandle StartRoutine(Routine routine);
    // Stops one routine without running what follows its current await.
    bool StopRoutine(RoutineHandle handle);
    // Stops every routine this component started, without running what follows their awaits.
    void StopAllRoutines();

protected:
    Component() = default;

private:
    friend class ComponentHost;

    ComponentHost* host = nullptr;
    bool started = false;
    bool destroyed = false;
};

}  // namespace velmo::platform
