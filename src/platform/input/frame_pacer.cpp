/*
 * Sleeps until a stored deadline; the first wait, also after Restart, only sets it one period
 * ahead. Rate and interval are clamped to at least 1, since both serve as divisors.
 */
#include "platform/input/frame_pacer.h"

#include <algorithm>
#include <thread>

namespace velmo::platform {

FramePacer::FramePacer(int framesPerSecond) : fps(std::max(1, framesPerSecond)) {}

void FramePacer::SetFrameRate(int framesPerSecond) {
    fps = std::max(1, framesPerSecond);
}

void FramePacer::SetRenderInterval(int value) {
    interval = std::max(1, value);
}

void FramePacer::WaitForNextFrame() {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto now = clock::now();
    if (!started) {
        started = true;
        next = now + period;
        return;
    }
    if (next > now) std::this_thread::sleep_until(next);
    // Steps from the old deadline, so oversleeping does not add up: at 50 fps, waking at 103 ms
    // for 100 still makes 120 the next.
    next += period;
    // After a long stall, start afresh instead of racing through the missed frames.
    if (clock::now() - next > period * 5) next = clock::now() + period;
}

}  // namespace velmo::platform
