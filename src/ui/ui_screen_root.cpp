/*
 * Takes a screen through its life by way of the alpha group on its node: fade in, accept input,
 * then fade out once and destroy the node. The retiring flag is never cleared after it is set, and
 * the end of the entrance, the early finish and the liveness test all consult it. The group is
 * created on first need and reused afterwards.
 */
#include "ui/ui_screen_root.h"

#include "platform/ui2d/canvas.h"
#include "ui/ui_motion.h"

namespace velmo {

platform::ui2d::AlphaGroup& UiScreenRoot::Group() {
    platform::ui2d::Node& node = GetNode();
    if (auto* group = node.GetComponent<platform::ui2d::AlphaGroup>()) return *group;
    return node.AddComponent<platform::ui2d::AlphaGroup>();
}

void UiScreenRoot::Enter() {
    platform::ui2d::AlphaGroup& group = Group();
    group.Alpha = 0;
    group.Interactable = false;
    // Blocking while not interactable keeps touches from falling through to whatever lies beneath
    // during the fade.
    group.BlocksTouches = true;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> held(&group);
    entrance = UiMotion::Play(
        *this, FadeSeconds,
        [held](float t) {
            if (auto* g = held.Get()) g->Alpha = t;
        },
        [this, held] {
            // Clearing the handle makes a later FinishEntrance do nothing. This relies on a fade
            // longer than 0: a zero-length motion would complete before Play's result is assigned,
            // leaving a handle to a finished routine.
            entrance = {};
            if (auto* g = held.Get(); g && !retiring) g->Interactable = true;
        });
}

void UiScreenRoot::FinishEntrance() {
    if (retiring || entrance.IsNone()) return;
    // A stopped motion does not run its completion, so the end state is set by hand below.
    StopRoutine(entrance);
    entrance = {};
    platform::ui2d::AlphaGroup& group = Group();
    group.Alpha = 1;
    group.Interactable = true;
}

void UiScreenRoot::Retire() {
    if (retiring) return;
    retiring = true;
    // Must come before the alpha is read: an entrance still running would go on writing alpha
    // against the fade-out.
    StopAllRoutines();
    platform::ui2d::AlphaGroup& group = Group();
    group.Interactable = false;
    group.BlocksTouches = false;
    // Starting from the alpha reached avoids a jump: retired at 0.4, the screen is at 0.2 when the
    // progress is 0.5.
    const float from = group.Alpha;
    platform::ui2d::Handle<platform::ui2d::AlphaGroup> held(&group);
    platform::ui2d::Canvas* canvas = GetCanvas();
    if (!IsActiveAndEnabled() || !canvas || !canvas->Clock()) {
        // Nothing can play the fade: the screen goes at once.
        GetNode().Destroy();
        return;
    }
    UiMotion::Play(
        *this, FadeSeconds,
        [held, from](float t) {
            if (auto* g = held.Get()) g->Alpha = (1 - t) * from;
        },
        [this] { GetNode().Destroy(); });
}

bool UiScreenRoot::IsLive(const platform::ui2d::Node* node) {
    if (!node) return false;
    const UiScreenRoot* root = node->GetComponentInParent<UiScreenRoot>();
    return !root || !root->retiring;
}

bool UiScreenRoot::IsLive(const platform::ui2d::Component* component) {
    if (!component) return false;
    return IsLive(&component->GetNode());
}

}  // namespace velmo
