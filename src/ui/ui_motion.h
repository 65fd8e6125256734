#pragma once
// The one motion of the interface: a smoothstep tween over real time, run as a timed routine of its
// owner, shortened to at most 0.1 s while the player asks for reduced motion ("reduce-motion" stored
// as anything but 0), and an alpha fade built on it. A stopped motion never calls its completion.

#include <functional>

#include "platform/core/component.h"
#include "platform/core/routine.h"

namespace velmo {

class IPreferenceStore;

namespace platform {
class IClock;
namespace ui2d {
class AlphaGroup;
class Component;
}  // namespace ui2d
}  // namespace platform

class UiMotion {
public:
    static constexpr const char* ReduceMotionKey = "reduce-motion";

    static bool ReduceMotion();
    // The one reading of the stored switch, for the motions and for the controls that show it.
    static bool ReduceMotionIn(const IPreferenceStore& store);

    // Starts Run as a routine of owner (which must be in a component host) and answers its handle. A
    // motion of length 0 has applied 0 and 1 and completed before this returns.
    static platform::RoutineHandle Play(platform::Component& owner, float seconds,
                                        std::function<void(float)> apply,
                                        std::function<void()> completed = {});
    // The routine itself: apply(0), then each frame apply(smoothstep of the elapsed share), then
    // apply(1) and completed; full-rate drawing is requested throughout.
    static platform::Routine Run(const platform::IClock& clock, float seconds,
                                 std::function<void(float)> apply, std::function<void()> completed);
    // Moves the group's alpha from its current value to target.
    static platform::RoutineHandle Fade(platform::Component& owner, platform::ui2d::AlphaGroup& group,
                                        float target, float seconds, std::function<void()> completed = {});

    // The same for an interface component as the owner: the routine runs on its canvas's clock and
    // stops when the component is disabled or destroyed. The owner must be on a canvas with a clock.
    static platform::RoutineHandle Play(platform::ui2d::Component& owner, float seconds,
                                        std::function<void(float)> apply,
                                        std::function<void()> completed = {});
    static platform::RoutineHandle Fade(platform::ui2d::Component& owner, platform::ui2d::AlphaGroup& group,
                                        float target, float seconds, std::function<void()> completed = {});
};

}  // namespace velmo
