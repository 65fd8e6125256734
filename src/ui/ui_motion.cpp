/*
 * Plays timed tweens as coroutines on an owner component. Both kinds of owner supply a clock, from
 * the component host or from the canvas, and share one routine that eases the progress, passes it
 * to a callback and keeps full-rate drawing requested. Fades are the same motion with a callback
 * that writes a group's alpha. Starting a motion throws when the owner has no clock to offer.
 */
#include "ui/ui_motion.h"

#include <algorithm>

#include "common/errors.h"
#include "common/preference_store.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"

namespace velmo {

bool UiMotion::ReduceMotion() {
    const IPreferenceStore* store = GamePreferences::Store();
    return store && ReduceMotionIn(*store);
}

bool UiMotion::ReduceMotionIn(const IPreferenceStore& store) {
    return store.GetInt(ReduceMotionKey, 0) != 0;
}

// The callbacks are taken by value and live in the coroutine's frame; the clock is held by
// reference and must outlive the routine.
platform::Routine UiMotion::Run(const platform::IClock& clock, float seconds,
                                std::function<void(float)> apply, std::function<void()> completed) {
    // With reduced motion 0.16 s becomes 0.1 s, while 0.05 s stays as it is. A negative length
    // never enters the loop, just like 0.
    const float duration = ReduceMotion() ? std::min(seconds, 0.1f) : std::max(seconds, 0.0f);
    DemandRendering::RequestFullRate(std::max(duration, 0.0f) + 0.1f);
    if (apply) apply(0);
    double elapsed = 0;
    // A microsecond of slack, so that a duration given as a float ends on the frame it names.
    while (elapsed + 1e-6 < duration) {
        co_await platform::NextFrame{};
        elapsed += clock.UnscaledDeltaTime();
        const float t = std::clamp(
            static_cast<float>(elapsed / std::max(static_cast<double>(duration), 0.0001)), 0.0f, 1.0f);
        // Eases both ends: a quarter of the time gives 0.0625 * 2.5 = 0.15625, half gives 0.5. The
        // last frame may already pass 1 here and the call after the loop passes it again, so apply
        // must bear being repeated.
        if (apply) apply(t * t * (3 - 2 * t));
        // Renewed on each frame, so a motion that outlasts the first request because of a long
        // frame is still covered.
        DemandRendering::RequestFullRate(0.1f);
    }
    if (apply) apply(1);
    if (completed) completed();
}

platform::RoutineHandle UiMotion::Play(platform::Component& owner, float seconds,
                                       std::function<void(float)> apply, std::function<void()> completed) {
    platform::ComponentHost* host = owner.Host();
    if (!host) throw InvalidOperationError("a motion needs an owner that is in a component host");
    return owner.StartRoutine(Run(host->Clock(), seconds, std::move(apply), std::move(completed)));
}

namespace {
// The start alpha is read when the step is made, before the routine runs. From 0.2 to 1, a
// progress of 0.5 gives 0.2 + 0.5 * 0.8 = 0.6; the easing is already in t.
std::function<void(float)> FadeStep(platform::ui2d::AlphaGroup& group, float target) {
    const float start = group.Alpha;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> weak(&group);
    return [weak, start, target](float t) {
        // The group may go with its screen while the fade runs.
        if (auto* g = weak.Get()) g->Alpha = start + std::clamp(t, 0.0f, 1.0f) * (target - start);
    };
}
}  // namespace

platform::RoutineHandle UiMotion::Fade(platform::Component& owner, platform::ui2d::AlphaGroup& group,
                                       float target, float seconds, std::function<void()> completed) {
    return Play(owner, seconds, FadeStep(group, target), std::move(completed));
}

platform::RoutineHandle UiMotion::Play(platform::ui2d::Component& owner, float seconds,
                                       std::function<void(float)> apply, std::function<void()> completed) {
    platform::ui2d::Canvas* canvas = owner.GetCanvas();
    if (!canvas || !canvas->Clock())
        throw InvalidOperationError("a motion needs an owner on a canvas with a clock");
    return owner.StartRoutine(Run(*canvas->Clock(), seconds, std::move(apply), std::move(completed)));
}

platform::RoutineHandle UiMotion::Fade(platform::ui2d::Component& owner, platform::ui2d::AlphaGroup& group,
                                       float target, float seconds, std::function<void()> completed) {
    return Play(owner, seconds, FadeStep(group, target), std::move(completed));
}

}  // namespace velmo
