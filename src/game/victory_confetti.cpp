/*
 * Computes the fragments without randomness or per-frame state: the constructor fixes each start,
 * speed, shape and size, and the pose methods derive the rest from time alone, so frames can be
 * skipped or repeated.
 */
#include "game/victory_confetti.h"

#include <algorithm>

namespace velmo {

VictoryConfetti::VictoryConfetti(bool victory, bool mars, bool reduced, float width, bool panelOnLeft)
    : reduced(reduced) {
    if (!victory || reduced) return;
    const int count = mars ? 30 : 20;
    // With a width of 1000 the centre is 160 for a panel on the left and -160 otherwise.
    const float centre = (panelOnLeft ? width : -width) * 0.16f;
    fragments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        Fragment fragment;
        // Fragment 0 starts 160 left of the centre at y -80, fragment 1 starts 162 right at -76.
        fragment.Origin = {centre + side * static_cast<float>(2 * i + 160), static_cast<float>(4 * i - 80)};
        fragment.Velocity = {side * static_cast<float>((i % 5) * 14 + 22), static_cast<float>((i % 7) * 22 + 145)};
        fragment.Kind = i % 3 == 0 ? Shape::Disc : Shape::Triangle;
        fragment.Size = fragment.Kind == Shape::Disc ? 7.0f : 11.0f;
        fragments.push_back(fragment);
    }
}

float VictoryConfetti::CardAlpha(float t) const {
    const float fade = reduced ? 0.1f : 0.22f;
    return std::clamp(t / fade, 0.0f, 1.0f);
}

float VictoryConfetti::FragmentOpacity(float t) {
    // Full until 1.2 s, half at 1.75 s and gone by 2.3 s, before Duration ends.
    if (t <= FadeStart) return 1.0f;
    return 1.0f - std::clamp((t - FadeStart) / FadeLength, 0.0f, 1.0f);
}

VictoryConfetti::Pose VictoryConfetti::PoseAt(int i, float t) const {
    // An index outside the list throws, including any index when there are no fragments.
    const Fragment& fragment = fragments.at(static_cast<std::size_t>(i));
    const float fall = Gravity * t * t;
    Pose pose;
    pose.Position = {fragment.Origin.X + fragment.Velocity.X * t, fragment.Origin.Y + fragment.Velocity.Y * t - fall};
    pose.RotationDegrees = (i % 2 == 0 ? 95.0f : -75.0f) * t + 31.0f * static_cast<float>(i);
    pose.Opacity = FragmentOpacity(t);
    return pose;
}

}  // namespace velmo
