/*
 * Checks both values before storing anything, so a refused request leaves the last request and the
 * count as they were.
 */
#include "platform/haptics/vibrator.h"

#include "common/errors.h"

namespace velmo::platform {

void DesktopVibrator::VibrateOneShot(std::int64_t milliseconds, std::int32_t amplitude) {
    if (milliseconds < 1) throw ArgumentOutOfRangeError("milliseconds");
    if (amplitude < 1 || amplitude > 255) throw ArgumentOutOfRangeError("amplitude");
    last = VibrationRequest{milliseconds, amplitude};
    ++count;
}

}  // namespace velmo::platform
