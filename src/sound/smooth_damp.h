#pragma once
// Critically damped ease-in/ease-out smoothing towards a target that may move: the spring reaches
// the target in about `smoothTime` seconds and never overshoots it. `velocity` is the caller's state,
// kept between calls.

namespace velmo {

// Moves `current` towards `target` by one step of `deltaTime` seconds, at most `maxSpeed` units per
// second. A step of zero or less leaves everything as it is.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float deltaTime);

}  // namespace velmo
