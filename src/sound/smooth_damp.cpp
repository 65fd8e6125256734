#include "sound/smooth_damp.h"

#include <algorithm>

namespace velmo {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    // A cheap, accurate stand-in for exp(-omega * dt) over the range a frame step covers.
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float wanted = target;
    const float maxChange = maxSpeed * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    target = current - change;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float next = target + (change + temp) * decay;
    // Landing past the target would be an overshoot: stop on it instead.
    if ((wanted - current > 0.0f) == (next > wanted)) {
        next = wanted;
        velocity = 0.0f;
    }
    return next;
}

}  // namespace velmo
