#pragma once
// The root of every screen: it fades the screen in, retires it once (fade out, then the screen's
// object is destroyed with everything under it), and tells late callbacks whether the screen they
// belong to is still live. Its object carries the alpha group of the whole screen.

#include "platform/ui2d/component.h"
#include "platform/ui2d/graphic.h"
#include "platform/ui2d/node.h"

namespace velmo {

class UiScreenRoot final : public platform::ui2d::Component {
public:
    static constexpr float FadeSeconds = 0.16f;

    bool IsRetiring() const { return retiring; }
    platform::ui2d::Node& Rect() const { return GetNode(); }
    // Alpha 0, not interactable, blocking touches; fades in and then becomes interactable unless the
    // screen has started retiring. Needs a canvas with a clock.
    void Enter();
    // Ends the fade-in at once, as if it had played: alpha 1 and interactable unless retiring.
    void FinishEntrance();
    // Once only: stops the fade-in, stops taking input, fades out from the alpha reached and destroys
    // the screen's object.
    void Retire();

    // False for a missing component; true outside any screen root; else while that root is not
    // retiring.
    static bool IsLive(const platform::ui2d::Component* component);
    static bool IsLive(const platform::ui2d::Node* node);

private:
    platform::ui2d::AlphaGroup& Group();
    bool retiring = false;
    platform::RoutineHandle entrance;
};

}  // namespace velmo
