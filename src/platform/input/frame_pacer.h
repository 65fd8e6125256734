#pragma once
// The desktop frame pacing: a fixed frame rate without vertical sync, and a drawing interval N
// (draw every Nth frame). The desktop host draws only a changed picture whatever the interval; one
// above 1 marks the pacer settled, and then the host's loop may sleep on input between frames.

#include <chrono>
#include <cstdint>

namespace velmo::platform {

class FramePacer {
public:
    explicit FramePacer(int framesPerSecond = 60);

    void SetFrameRate(int framesPerSecond);
    int FrameRate() const { return fps; }
    // At least 1.
    void SetRenderInterval(int interval);
    int RenderInterval() const { return interval; }
    // Whether frame number frame is drawn under the current interval.
    bool ShouldRender(std::uint64_t frame) const { return frame % static_cast<std::uint64_t>(interval) == 0; }

    // Sleeps until the next frame is due (catching up without sleeping when late).
    void WaitForNextFrame();
    // Starts the schedule afresh from now (after the loop slept on input): no frames to catch up.
    void Restart() { started = false; }

private:
    int fps;
    int interval = 1;
    std::chrono::steady_clock::time_point next;
    bool started = false;
};

}  // namespace velmo::platform
