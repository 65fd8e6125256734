#pragma once
// FakeClock: a clock that only moves when told, for tests. Advance moves it at once; a frame step
// moves it by a fixed amount at the start of every frame.

#include "common/errors.h"
#include "platform/core/clock.h"

namespace velmo::platform {

class FakeClock final : public IClock {
public:
    // A clock at `startSeconds` that each frame advances by `frameStepSeconds`.
    explicit FakeClock(double frameStepSeconds = 0, double startSeconds = 0)
        : now(startSeconds), step(frameStepSeconds), lastFrame(startSeconds) {
        CheckNonNegative(frameStepSeconds, "frameStepSeconds");
    }

    double RealtimeSinceStartup() const override { return now; }
    double UnscaledDeltaTime() const override { return delta; }

    void BeginFrame() override {
        now += step;
        delta = now - lastFrame;
        lastFrame = now;
    }

    // Moves real time forward; the next frame's delta includes it.
    void Advance(double seconds) {
        CheckNonNegative(seconds, "seconds");
        now += seconds;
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
};

}  // namespace velmo::platform
