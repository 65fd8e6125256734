#pragma once
// Clocks: real time since start-up, the unscaled time of the last frame, and the wall-clock time. The frame
// loop calls BeginFrame once at the start of every frame; everything else only reads.

#include <cstdint>

namespace velmo::platform {

class IClock {
public:
    virtual ~IClock() = default;
    // Seconds since the clock started, unaffected by pauses of the game.
    virtual double RealtimeSinceStartup() const = 0;
    // Seconds between the starts of the previous and the current frame (in the first frame, since the clock
    // started).
    virtual double UnscaledDeltaTime() const = 0;
    // The wall-clock time now, as Unix milliseconds in UTC. Unlike real time it may jump when the
    // device's clock is set; use it for dates and deadlines, never for durations.
    virtual std::int64_t UtcNowUnixMs() const = 0;
    // Marks the start of a frame; called by the frame loop only.
    virtual void BeginFrame() = 0;
};

}  // namespace velmo::platform
