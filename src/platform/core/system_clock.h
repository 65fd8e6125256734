#pragma once
// SystemClock: the monotonic (steady) clock of the machine.

#include <chrono>

#include "platform/core/clock.h"

namespace velmo::platform {

class SystemClock final : public IClock {
public:
    SystemClock();
    double RealtimeSinceStartup() const override;
    double UnscaledDeltaTime() const override { return delta; }
    std::int64_t UtcNowUnixMs() const override;
    void BeginFrame() override;

private:
    std::chrono::steady_clock::time_point start;
    double lastFrame = 0;
    double delta = 0;
};

}  // namespace velmo::platform
