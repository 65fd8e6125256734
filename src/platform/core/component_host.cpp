/*
 * Runs the frame and the life of components, from Adopt through Start and the updates to
 * DestroyComponent. Destroying only marks a component and ends its routines; the object stays in
 * the list until ReleaseDestroyed runs as Step leaves, so loops and calls in progress keep valid
 * references. Component's own routine methods forward to its host. Component steps go through
 * Guarded, which logs an exception and lets the others run.
 */
#include "platform/core/component_host.h"

#include <exception>
#include <string>

#include "common/errors.h"
#include "common/log.h"
#include "platform/core/clock.h"

namespace velmo::platform {

namespace {

template <typename Call>
void Guarded(const char* stepName, Call call) {
    try {
        call();
    } catch (const std::exception& error) {
        Log::Error(std::string("A component's ") + stepName + " failed: " + error.what());
    } catch (...) {
        Log::Error(std::string("A component's ") + stepName + " failed.");
    }
}

}  // namespace

void Component::Destroy() {
    if (host != nullptr) host->DestroyComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Checked before the host, which is also null after destruction: a destroyed component gets an
    // empty handle, while one never added gets the exception.
    if (destroyed) return {};
    if (host == nullptr)
        throw InvalidOperationError("A component starts routines only once it is in a host.");
    return host->StartRoutine(*this, std::move(routine));
}

bool Component::StopRoutine(RoutineHandle handle) {
    return host != nullptr && host->StopRoutine(handle);
}

void Component::StopAllRoutines() {
    if (host != nullptr) host->StopAllRoutines(*this);
}

ComponentHost::ComponentHost(IClock& clock) : clock(clock), routines(clock) {}

ComponentHost::~ComponentHost() {
    destroying = true;
    // DestroyComponent does not erase and Adopt refuses while `destroying` is set, so the indices
    // stay valid even if an OnDestroy tries to add a component.
    for (std::size_t i = components.size(); i-- > 0;) DestroyComponent(*components[i]);
}

void ComponentHost::Adopt(std::unique_ptr<Component> component) {
    if (!component) throw ArgumentNullError("component");
    if (component->host != nullptr || component->destroyed)
        throw ArgumentError("The component already belongs to a host.", "component");
    if (destroying) throw InvalidOperationError("The host is being destroyed.");
    // Refers to the object, not the list entry, because an Awake that adds components may
    // reallocate the list. A component whose Awake throws still stays in the host.
    Component& added = *component;
    added.host = this;
    components.push_back(std::move(component));
    Guarded("Awake", [&] { added.Awake(); });
}

void ComponentHost::DestroyComponent(Component& component) {
    if (component.host != this || component.destroyed) return;
    // Set first, so a Destroy call from within OnDestroy does nothing. `host` is cleared last, so
    // OnDestroy can still reach it.
    component.destroyed = true;
    routines.StopAll(&component);
    component.EndLife();
    Guarded("OnDestroy", [&] { component.OnDestroy(); });
    routines.StopAll(&component);  // OnDestroy may have started one; it must not outlive the owner
    component.host = nullptr;
}

std::size_t ComponentHost::ComponentCount() const {
    std::size_t count = 0;
    for (const auto& entry : components)
        if (!entry->destroyed) ++count;
    return count;
}

template <typename Call>
void ComponentHost::ForEachLive(const char* stepName, bool startedOnly, Call call) {
    // Components added during this loop are past the end and wait for the next frame.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *components[i];
        // A component added during Update is within the count when LateUpdate runs; the `started`
        // test is what holds it back until its Start.
        if (component.destroyed || (startedOnly && !component.started)) continue;
        Guarded(stepName, [&] { call(component); });
    }
}

void ComponentHost::Step() {
    if (stepping) throw InvalidOperationError("ComponentHost::Step does not nest.");
    stepping = true;
    // Cleans up on every way out of the frame, including an exception.
    struct Leave {
        ComponentHost& host;
        ~Leave() {
            host.stepping = false;
            host.ReleaseDestroyed();
        }
    } leave{*this};

    ++frames;
    clock.BeginFrame();
    routines.BeginFrame();
    mainQueue->Drain();

    // Counted after the queue has drained, so components added by posted actions start in this
    // frame.
    const std::size_t count = components.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component& component = *components[i];
        if (component.destroyed || component.started) continue;
        // Set before the call, so a Start that throws is not repeated and the component still gets
        // its updates.
        component.started = true;
        Guarded("Start", [&] { component.Start(); });
    }
    ForEachLive("Update", true, [](Component& c) { c.Update(); });
    routines.ResumeFramePass();
    ForEachLive("LateUpdate", true, [](Component& c) { c.LateUpdate(); });
    routines.ResumeEndOfFramePass();
}

void ComponentHost::Pause() {
    if (paused) return;
    // Changed before the calls, so a nested Pause returns at once. Components not yet started are
    // told too.
    paused = true;
    ForEachLive("OnPause", false, [](Component& c) { c.OnPause(); });
}

void ComponentHost::Resume() {
    if (!paused) return;
    paused = false;
    ForEachLive("OnResume", false, [](Component& c) { c.OnResume(); });
}

void ComponentHost::SetFocused(bool value) {
    if (focused == value) return;
    focused = value;
    ForEachLive("OnApplicationFocus", false, [value](Component& c) { c.OnApplicationFocus(value); });
}

RoutineHandle ComponentHost::StartRoutine(Component& owner, Routine routine) {
    if (owner.host != this || owner.destroyed) return {};
    return routines.Start(&owner, std::move(routine));
}

void ComponentHost::ReleaseDestroyed() {
    std::erase_if(components, [](const std::unique_ptr<Component>& c) { return c->destroyed; });
}

}  // namespace velmo::platform
