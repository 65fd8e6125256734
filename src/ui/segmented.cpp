/*
 * Lays out equal slots, one TextAction each, over a highlight that marks the chosen one. A tap
 * calls SetSelected, which recolours the labels, moves the highlight at once or by a routine, and
 * raises Changed. Separately, each late update refits the font size shared by all the labels.
 * Positions are fractions of the selector's width, so a resize needs no new placement.
 */
#include "ui/segmented.h"

#include <algorithm>
#include <cmath>

#include "common/errors.h"
#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

Segmented& Segmented::Create(Node& parent, const std::vector<UiText>& options, int selected,
                             std::function<void(int)> changed) {
    // Checked before any node is made, so a refused call leaves nothing under the parent.
    if (options.size() < 2) throw ArgumentError("At least two choices are required.", "options");
    Node& rect = UiElements::Rect("Segmented", parent);
    Segmented& selector = rect.AddComponent<Segmented>();
    Capsule& frame = UiElements::Shape<Capsule>(rect, "Outline", UiRole::Ink);
    frame.Outline = 1.5f;
    frame.BindOver(UiRole::Ink, 0.25f);
    UiElements::Stretch(frame.GetNode());
    selector.outline = Handle<Capsule>(&frame);
    Capsule& highlight = UiElements::Shape<Capsule>(rect, "Selection", UiRole::Accent);
    selector.selection = Handle<Capsule>(&highlight);
    const int n = static_cast<int>(options.size());
    for (int i = 0; i < n; ++i) {
        // The tap handler holds a handle, not a reference, and does nothing once the selector is
        // gone.
        Handle<Segmented> self(&selector);
        TextAction& choice = TextAction::Create(
            rect, options[static_cast<std::size_t>(i)],
            [self, i] {
                if (Segmented* s = self.Get()) s->SetSelected(i, true);
            },
            UiRole::Ink, ChoiceSize);
        // The choices share one baseline: centring each word's own ink would lift a word with a
        // descender ("Badges") above its neighbours.
        choice.Label()->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Middle);
        // With three options the second slot runs from 1/3 to 2/3 of the width.
        const float from = static_cast<float>(i) / static_cast<float>(n);
        const float to = static_cast<float>(i + 1) / static_cast<float>(n);
        choice.Rect().SetAnchors({from, 0}, {to, 1});
        choice.Rect().SetOffsetMin({0, 0});
        choice.Rect().SetOffsetMax({0, 0});
        // An enlarged touch target would reach into the neighbouring slots.
        choice.Touch()->MinimumTarget = false;
        choice.Touch()->RefreshPadding();
        selector.choices.emplace_back(&choice);
    }
    if (changed) selector.Changed.Subscribe(std::move(changed));
    // Needs the choices in place, since the index is clamped to them. Without notify the starting
    // choice is placed directly and the handler just subscribed is not called.
    selector.SetSelected(selected, false);
    return selector;
}

void Segmented::OnLateUpdate(float) {
    FitChoices();
}

void Segmented::FitChoices() {
    // One size for every choice, so that they keep one baseline: the largest at which each fits its
    // part (a narrow selector in a tall window) with some air at its ends, so that neighbouring
    // words never run together, never below the smallest readable size.
    float size = ChoiceSize;
    for (auto& choice : choices) {
        TextAction* action = choice.Get();
        LocalizedTextLabel* label = action ? action->Label() : nullptr;
        if (!label || label->FontSize() <= 0) continue;
        const float box = label->GetNode().LocalRect().Width - 2 * ChoiceAir;
        // The width is measured at the current font size and scaled back to ChoiceSize, so the
        // result does not depend on the previous fit and the size can grow again when room
        // returns.
        const float wide = label->PreferredWidth() * ChoiceSize / label->FontSize();
        if (box > 0 && wide > box) size = std::min(size, ChoiceSize * box / wide);
    }
    // Rounds down to a quarter, which still fits: a box of 80 for a word 100 wide gives 15.2, then
    // 15. The minimum is applied last and wins even when a word is then too wide.
    size = std::max(SmallestChoiceSize, std::floor(size * 4) / 4);
    // Labels already at this size are not touched, so a settled selector changes nothing from
    // frame to frame.
    for (auto& choice : choices)
        if (TextAction* action = choice.Get();
            action && action->Label() && action->Label()->FontSize() != size)
            action->Label()->SetFontSize(size);
}

// x is the left edge of the highlight as a share of the width: with two choices, 0.5 covers the
// right half, less 3 units on each side.
void Segmented::PlaceSelection(float x) {
    Capsule* highlight = selection.Get();
    if (!highlight) return;
    const float width = 1.0f / static_cast<float>(std::max<std::size_t>(1, choices.size()));
    Node& node = highlight->GetNode();
    node.SetAnchors({x, 0}, {x + width, 1});
    node.SetOffsetMin({3, 3});
    node.SetOffsetMax({-3, -3});
}

void Segmented::SetSelected(int index, bool notify) {
    const int previous = selectedIndex;
    const int n = static_cast<int>(choices.size());
    // The inner max keeps the upper bound at 0 or more when there are no choices, as clamp needs
    // ordered bounds.
    selectedIndex = std::clamp(index, 0, std::max(0, n - 1));
    if (n == 0) return;
    const float from = static_cast<float>(previous) / static_cast<float>(n);
    const float to = static_cast<float>(selectedIndex) / static_cast<float>(n);
    for (int i = 0; i < n; ++i)
        if (TextAction* choice = choices[static_cast<std::size_t>(i)].Get(); choice && choice->Label())
            ThemeBinding::Bind(choice->Label(), i == selectedIndex ? UiRole::OnWall : UiRole::Ink, 1);
    // A slide still running is stopped before the highlight is placed again, or its later steps
    // would overwrite the new position.
    if (!motion.IsNone()) StopRoutine(motion);
    motion = {};
    // Choosing the current option again, or setting one silently, places the highlight without a
    // slide and raises nothing.
    if (previous == selectedIndex || !notify) {
        PlaceSelection(to);
        DemandRendering::RequestFullRate(0.2f);
        return;
    }
    const bool canAnimate = GetCanvas() && GetCanvas()->Clock() && IsActiveAndEnabled();
    if (UiMotion::ReduceMotion() || !canAnimate) {
        PlaceSelection(to);
    } else {
        // The callbacks capture this, and OnDisable stops the routine. The last one clears the
        // handle so that a finished slide is not stopped later.
        motion = UiMotion::Play(
            *this, 0.16f,
            [this, from, to](float t) { PlaceSelection(from + std::clamp(t, 0.0f, 1.0f) * (to - from)); },
            [this] { motion = {}; });
    }
    DemandRendering::RequestFullRate(0.2f);
    // Raised once the index and colours are set, though the slide may still be running.
    Changed.Raise(selectedIndex);
}

void Segmented::SetInputEnabled(bool value) {
    for (auto& choice : choices)
        if (TextAction* c = choice.Get()) c->SetInputEnabled(value);
}

UiRole Segmented::SurfaceRole() const {
    const Capsule* frame = outline.Get();
    return frame ? frame->SurfaceRole() : UiRole::Paper;
}

void Segmented::SetSurfaceRole(UiRole role) {
    if (Capsule* frame = outline.Get()) frame->SetSurfaceRole(role);
}

void Segmented::OnDisable() {
    if (!motion.IsNone()) StopRoutine(motion);
    motion = {};
}

}  // namespace velmo
