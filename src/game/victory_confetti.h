#pragma once
// The falling fragments behind a won game's result card, and the card's fade-in: positions, turns and
// opacities as functions of the time since the card opened, in design units (y up).
#include <vector>

namespace velmo {

class VictoryConfetti {
public:
    struct Vec {
        float X = 0;
        float Y = 0;
    };
    enum class Shape { Disc, Triangle };
    struct Fragment {
        Vec Origin;
        Vec Velocity;  // design units per second
        Shape Kind = Shape::Disc;
        float Size = 7;
    };
    struct Pose {
        Vec Position;
        float RotationDegrees = 0;
        float Opacity = 1;
    };

    // Seconds the animation runs before it stops on its last frame.
    static constexpr float Duration = 2.6f;
    // Seconds of full-rate drawing asked for when the card opens.
    static constexpr float FullRateSeconds = 2.7f;
    static constexpr float ReducedFullRateSeconds = 0.1f;
    static constexpr float Gravity = 130;  // fall = Gravity x t^2
    static constexpr float FadeStart = 1.2f;
    static constexpr float FadeLength = 1.1f;

    // `width`: the backdrop's width; `panelOnLeft`: the game panel sits on the left, so the shower
    // falls on the right. No fragments unless it is a victory without reduced motion.
    VictoryConfetti(bool victory, bool mars, bool reduced, float width, bool panelOnLeft);

    const std::vector<Fragment>& Fragments() const { return fragments; }
    bool Reduced() const { return reduced; }

    // The card's opacity at time t: it fades in over 0.22 s, 0.1 s with reduced motion.
    float CardAlpha(float t) const;
    // Fragment i at time t.
    Pose PoseAt(int i, float t) const;
    static float FragmentOpacity(float t);

private:
    bool reduced;
    std::vector<Fragment> fragments;
};

}  // namespace velmo
