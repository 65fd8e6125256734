/*
 * Measures elapsed seconds on the steady clock, which changes to the system time do not move, and
 * takes Unix milliseconds from the system clock.
 */
#include "platform/core/system_clock.h"

namespace velmo::platform {

SystemClock::SystemClock() : start(std::chrono::steady_clock::now()) {}

double SystemClock::RealtimeSinceStartup() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::int64_t SystemClock::UtcNowUnixMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::BeginFrame() {
    const double now = RealtimeSinceStartup();
    // The first call measures from construction, because lastFrame starts at 0.
    delta = now - lastFrame;
    lastFrame = now;
}

}  // namespace velmo::platform
