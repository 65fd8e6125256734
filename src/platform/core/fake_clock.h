#pragma once
// FakeClock: a clock that only moves when told, for tests. Advance moves it at once; a frame step
// moves it by a fixed amount at the start of every frame. Wall-clock time moves with real time and
// can also be set outright, as when the device's clock is changed.

#include <cmath>
#include <cstdint>

#include "common/errors.h"
#include "platform/core/clock.h"

namespace velmo::platform {

class FakeClock final : public IClock {
public:
    // 2026-12-27T15:00:00Z, a fixed wall-clock start so that tests do not depend on the date.
    static constexpr std::int64_t DefaultUtcStartUnixMs = 1798383600000;

    // A clock at `startSeconds` that each frame advances by `frameStepSeconds`.
    explicit FakeClock(double frameStepSeconds = 0, double startSeconds = 0)
        : now(startSeconds), step(frameStepSeconds), lastFrame(startSeconds), utcAnchorSeconds(startSeconds) {
        CheckNonNegative(frameStepSeconds, "frameStepSeconds");
    }

    double RealtimeSinceStartup() const override { return now; }
    double UnscaledDeltaTime() const override { return delta; }
    std::int64_t UtcNowUnixMs() const override {
        return utcAnchorMs + static_cast<std::int64_t>(std::llround((now - utcAnchorSeconds) * 1000));
    }

    void BeginFrame() override {
        now += step;
        delta = now - lastFrame;
        lastFrame = now;
    }

    // Moves real time (and wall-clock time with it) forward; the next frame's delta includes it.
    void Advance(double seconds) {
        CheckNonNegative(seconds, "seconds");
        now += seconds;
    }

    // Sets the wall-clock time without moving real time.
    void SetUtcNowUnixMs(std::int64_t unixMs) {
        utcAnchorMs = unixMs;
        utcAnchorSeconds = now;
    }

    void SetFrameStep(double seconds) {
        CheckNonNegative(seconds, "seconds");
        step = seconds;
    }
    double FrameStep() const { return step; }

private:
    static void CheckNonNegative(double value, const char* name) {
        if (!(value >= 0)) throw ArgumentOutOfRangeError(name, "Time only moves forward.");
    }

    double now;
    double step;
    double lastFrame;
    double delta = 0;
    double utcAnchorSeconds;
    std::int64_t utcAnchorMs = DefaultUtcStartUnixMs;
};

}  // namespace velmo::platform
