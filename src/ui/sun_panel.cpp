/*
 * Places a large circle beside its parent and moves it between positions. SetMode derives centre
 * and radius from the parent's height and passes them to SetGeometry, which either jumps or starts
 * a single transition; both ways end in Apply, which stores the circle and updates the node. The
 * edge queries read that stored circle, so during a movement they follow what is on screen. In
 * mode geometry the late update compares the parent's size with the last one used and places the
 * circle again.
 */
#include "ui/sun_panel.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "platform/ui2d/canvas.h"
#include "ui/game_preferences.h"
#include "ui/shape_graphics.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

SunPanel& SunPanel::Create(Node& parent) {
    Node& rect = UiElements::Rect("SunPanel", parent);
    SunPanel& panel = rect.AddComponent<SunPanel>();
    Disc& sun = rect.AddComponent<Disc>();
    sun.SetRaycastTarget(false);
    sun.SunGradient = true;
    sun.Bind(UiRole::Wall, 1);
    panel.disc = Handle<Disc>(&sun);
    auto& alpha = rect.AddComponent<platform::ui2d::AlphaGroup>();
    alpha.BlocksTouches = false;
    panel.group = Handle<platform::ui2d::AlphaGroup>(&alpha);
    // Comes after both handles are set, since the placement uses them to reset the alpha and
    // rebuild the disc.
    panel.SetMode(false, false);
    return panel;
}

glm::vec2 SunPanel::ParentSize() const {
    const Node* parent = GetNode().Parent();
    return parent ? parent->LocalRect().Size() : glm::vec2(0, 0);
}

float SunPanel::Alpha() const {
    const auto* g = group.Get();
    return g ? g->Alpha : 1;
}

void SunPanel::SetMode(bool expandedMode, bool animate) {
    expanded = expandedMode;
    usesMode = true;
    parentSize = ParentSize();
    const Node* parent = GetNode().Parent();
    const platform::ui2d::Rect area = parent ? parent->LocalRect() : platform::ui2d::Rect{};
    const float h = area.Height;
    // The visible part is the radius minus this distance. With a height of 720, expanded gives 920
    // - 420 = 500 and collapsed gives 860 - 620 = 240.
    const float beyond = expanded ? 7.0f / 12.0f * h : 31.0f / 36.0f * h;
    const float x = GamePreferences::PanelLeft() ? area.XMin() - beyond : area.XMax() + beyond;
    const float r = expanded ? 23.0f / 18.0f * h : 43.0f / 36.0f * h;
    SetGeometry({x, area.Y + area.Height / 2}, r, animate);
    // SetGeometry has just cleared the flag as for a direct call; without setting it again the
    // panel would stop following its parent.
    usesMode = true;
}

void SunPanel::SetGeometry(glm::vec2 target, float targetRadius, bool animate) {
    usesMode = false;
    targetRadius = std::max(targetRadius, 1.0f);
    // The old transition must end first, or two routines would write the same circle. The new one
    // starts from the current values, so an interrupted movement continues from where it was.
    if (!transition.IsNone()) StopRoutine(transition);
    transition = {};
    const glm::vec2 startCenter = center;
    const float startRadius = radius;
    auto* alpha = group.Get();
    const bool canAnimate = GetCanvas() && GetCanvas()->Clock() && IsActiveAndEnabled();
    // A radius of 0 means nothing has been placed yet, so the first placement jumps. The alpha
    // returns to 1 because a stopped fade may have left it lower.
    if (!animate || radius <= 0 || !canAnimate) {
        Apply(target, targetRadius);
        if (alpha) alpha->Alpha = 1;
        return;
    }
    if (UiMotion::ReduceMotion()) {
        Apply(target, targetRadius);
        if (alpha) {
            // With reduced motion the circle jumps and fades in over 0.1 seconds instead of
            // travelling.
            alpha->Alpha = 0;
            transition = UiMotion::Fade(*this, *alpha, 1, 0.1f, [this] { transition = {}; });
        }
        return;
    }
    transition = UiMotion::Play(
        *this, 0.22f,
        [this, startCenter, startRadius, target, targetRadius](float t) {
            const float k = std::clamp(t, 0.0f, 1.0f);
            Apply(startCenter + (target - startCenter) * k, startRadius + (targetRadius - startRadius) * k);
        },
        [this] { transition = {}; });
}

void SunPanel::Apply(glm::vec2 c, float r) {
    center = c;
    radius = r;
    Node& node = GetNode();
    node.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    const Node* parent = node.Parent();
    const glm::vec2 middle = parent ? parent->LocalRect().Center() : glm::vec2(0, 0);
    // The anchors sit at the parent's centre, so the centre in parent coordinates becomes an
    // offset from there.
    node.SetAnchoredPosition(c - middle);
    node.SetSizeDelta({2 * r, 2 * r});
    if (Disc* sun = disc.Get()) sun->SetVerticesDirty();
}

float SunPanel::LeftEdgeAt(float y) const {
    const float d = y - center.y;
    if (std::abs(d) > radius) return std::numeric_limits<float>::infinity();
    // Half the chord at this height: radius 5 and d = 3 give 4. Outside the circle the two
    // infinities make the left edge greater than the right, an empty span.
    return center.x - std::sqrt(std::max(0.0f, radius * radius - d * d));
}

float SunPanel::RightEdgeAt(float y) const {
    const float d = y - center.y;
    if (std::abs(d) > radius) return -std::numeric_limits<float>::infinity();
    return center.x + std::sqrt(std::max(0.0f, radius * radius - d * d));
}

void SunPanel::OnLateUpdate(float) {
    if (usesMode && glm::distance(ParentSize(), parentSize) >= 0.00001f) SetMode(expanded, false);
}

void SunPanel::OnDisable() {
    if (!transition.IsNone()) StopRoutine(transition);
    transition = {};
}

}  // namespace velmo
