#pragma once
// One-shot vibration, as a phone's vibrator service gives it: a duration and an amplitude.
// DesktopVibrator stands in on the desktop, which has no motor: it checks and records each request.

#include <cstdint>
#include <optional>

namespace velmo::platform {

class IVibrator {
public:
    virtual ~IVibrator() = default;
    virtual bool HasVibrator() const = 0;
    // Vibrates once for `milliseconds` (at least 1) at `amplitude` (1..255). Throws
    // ArgumentOutOfRangeError for values outside those ranges, as the phone's service refuses them.
    virtual void VibrateOneShot(std::int64_t milliseconds, std::int32_t amplitude) = 0;
};

struct VibrationRequest {
    std::int64_t Milliseconds = 0;
    std::int32_t Amplitude = 0;
    bool operator==(const VibrationRequest&) const = default;
};

class DesktopVibrator final : public IVibrator {
public:
    bool HasVibrator() const override { return true; }
    void VibrateOneShot(std::int64_t milliseconds, std::int32_t amplitude) override;

    // The latest request, none before the first.
    std::optional<VibrationRequest> LastRequest() const { return last; }
    int RequestCount() const { return count; }

private:
    std::optional<VibrationRequest> last;
    int count = 0;
};

}  // namespace velmo::platform
