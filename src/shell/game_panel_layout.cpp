/*
 * Places the panel's parts and the sun disc from the root's size, the safe area and the chosen
 * side. Initialize stores the nodes and runs Layout, which positions the disc first, then the
 * strip's frame, then the parts inside it. Narrow rows are fitted with NarrowSunInset, which reads
 * the disc geometry, side and content width that the same pass has just stored, so that order
 * matters. The mode setters change a flag or number and run Layout again, while OnLateUpdate does
 * so when the measured inputs differ from the stored ones. The scroll cue is a separate component
 * that watches a scroll view and shows or hides its own node.
 */
#include "shell/game_panel_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "board/board_camera_framing.h"
#include "common/errors.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/text_label.h"
#include "ui/game_preferences.h"
#include "ui/shape_graphics.h"
#include "ui/sun_panel.h"
#include "ui/ui_elements.h"

namespace velmo {

namespace {

// Compares squared lengths to avoid a root: 1e-10 is a distance of 0.00001 units, so rounding
// noise does not count as a move.
bool Moved(platform::ui2d::Vec2 a, platform::ui2d::Vec2 b) {
    const platform::ui2d::Vec2 d = a - b;
    return d.x * d.x + d.y * d.y >= 1e-10f;
}

// The tolerance is absolute up to 1 and relative above it: near 720 two values may differ by about
// 0.0072.
bool NearlyEqual(float a, float b) { return std::abs(a - b) <= 1e-5f * std::max({1.0f, std::abs(a), std::abs(b)}); }

// Anchors a rect to its parent's bottom-left corner.
void BottomLeft(platform::ui2d::Node& node, float x, float y, float width, float height) {
    node.SetAnchors({0, 0}, {0, 0});
    node.SetPivot({0, 0});
    node.SetAnchoredPosition({x, y});
    node.SetSizeDelta({width, height});
}

// Stretches a rect over its parent with top and bottom insets.
void Inset(platform::ui2d::Node& node, float top, float bottom) {
    // With the anchors on opposite corners the offsets are distances from the parent's edges. The
    // y axis points up, so the top inset is negated.
    node.SetAnchors({0, 0}, {1, 1});
    node.SetPivot({0.5f, 0.5f});
    node.SetOffsetMin({0, bottom});
    node.SetOffsetMax({0, -top});
}

}  // namespace

// The nodes are held through handles, so Layout checks each part before placing it. The disc may
// be null. If Device is set after this call, OnLateUpdate lays out again once the safe area
// differs from the stored one.
void GamePanelLayout::Initialize(Node& fullRoot, Node& titleRect, Node& subtitleRect, Node& closeRect,
                                 Node& viewportRect, Node& footerRect, float targetSize, SunPanel* disc,
                                 bool precision) {
    full = platform::ui2d::Handle<Node>(&fullRoot);
    title = platform::ui2d::Handle<Node>(&titleRect);
    subtitle = platform::ui2d::Handle<Node>(&subtitleRect);
    close = platform::ui2d::Handle<Node>(&closeRect);
    viewport = platform::ui2d::Handle<Node>(&viewportRect);
    footer = platform::ui2d::Handle<Node>(&footerRect);
    sun = platform::ui2d::Handle<SunPanel>(disc);
    target = targetSize;
    precisionMode = precision;
    Layout();
}

// At least 1, because Layout and NarrowSunInset divide by the screen sizes.
float GamePanelLayout::ScreenWidth() const {
    if (Device) return static_cast<float>(std::max(1, Device->ScreenWidth()));
    const auto* canvas = GetCanvas();
    return static_cast<float>(std::max(1, canvas ? canvas->ScreenWidth() : 1));
}

float GamePanelLayout::ScreenHeight() const {
    if (Device) return static_cast<float>(std::max(1, Device->ScreenHeight()));
    const auto* canvas = GetCanvas();
    return static_cast<float>(std::max(1, canvas ? canvas->ScreenHeight() : 1));
}

// Y is measured upward from the screen's bottom, as NarrowSunInset takes Y + Height for the top
// edge.
platform::ScreenRect GamePanelLayout::SafeArea() const {
    if (Device) return Device->SafeArea();
    return {0, 0, ScreenWidth(), ScreenHeight()};
}

void GamePanelLayout::Layout() {
    Node* root = full.Get();
    if (!root) return;
    Node& frame = GetNode();
    const Node* parent = frame.Parent();
    const platform::ui2d::Rect rootRect = root->LocalRect();
    // These four values are what OnLateUpdate compares against. A new input that Layout depends on
    // needs its own stored copy here and a test there.
    lastSize = parent ? parent->LocalRect().Size() : rootRect.Size();
    lastFull = rootRect.Size();
    lastSafe = SafeArea();
    left = GamePreferences::PanelLeft();

    const float H = rootRect.Height;
    const float u = H / 720;
    const float T = target;
    const bool expanded = !precisionMode;
    const float screenWidth = ScreenWidth();
    // In a window narrower than 4:3 a sheet keeps the size it has at 4:3 and stands in the middle of
    // the height, as the game's side column does, so that the board beside it is not squeezed.
    bandScale = expanded ? board::SideColumnHeight(screenWidth, ScreenHeight()) / ScreenHeight() : 1.0f;
    // The small gap below 1 keeps a rounding error in the ratio from switching a full-height strip
    // to the band placement.
    const bool band = bandScale < 0.999f;
    const float s = band ? bandScale : 1.0f;

    // The disc: centred beyond the panel's side, at the root's middle.
    const float insetPixels = left ? lastSafe.X : screenWidth - (lastSafe.X + lastSafe.Width);
    // Turns screen pixels into root units: 60 pixels on a screen 1200 wide, with a root 800 wide,
    // give 40 units.
    const float inset = insetPixels * rootRect.Width / std::max(1.0f, screenWidth);
    // How far the disc's centre lies outside the panel's side. At H = 720 and scale 1 an expanded
    // disc has its centre 420 out and a radius of 920, so it reaches 500 units in at mid-height;
    // the narrow one reaches 860 - 620 = 240.
    const float b = s * H * (expanded ? 420.0f : 620.0f) / 720;
    const Vec2 center{left ? rootRect.XMin() + inset - b : rootRect.XMax() - inset + b,
                      rootRect.Y + rootRect.Height / 2};
    const float radius = s * H * (expanded ? 920.0f : 860.0f) / 720;
    // The disc gets new geometry only when it really changes, so repeated layouts do not disturb
    // it. Only the first placement of an expanded panel is animated; later changes are applied
    // with animate false.
    if (!sunPositioned || Moved(center, sunTarget) || !NearlyEqual(radius, sunRadius)) {
        const bool animate = !sunPositioned && expanded;
        sunTarget = center;
        sunRadius = radius;
        if (auto* disc = sun.Get()) disc->SetGeometry(center, radius, animate);
        sunPositioned = true;
    }

    // The strip.
    const float safeWidth = lastSize.x / s;
    // The expanded strip is 380 units wide at u = 1 unless the parent leaves less than that plus
    // 32. The narrow one must hold two touch targets and a gap: T = 72 gives max(200, 152) = 200,
    // T = 100 gives 208.
    contentWidth = expanded ? std::min(380 * u, safeWidth - 32) : std::max(200 * u, 8 * u + 2 * T);
    const float W = contentWidth;
    const float margin = expanded ? 28 * u : 16 * u;
    const float parentHeight = parent ? parent->LocalRect().Height : H;
    if (band) {
        // The strip is laid out in the band's 720 units and drawn at the band's scale.
        const float side = left ? 0.0f : 1.0f;
        frame.SetAnchors({side, 0.5f}, {side, 0.5f});
        frame.SetPivot({side, 0.5f});
        // The position is in the parent's units, which the frame's own scale does not affect, so
        // the margin is scaled by hand.
        frame.SetAnchoredPosition({left ? margin * s : -margin * s, 0});
        // Measured in the strip's units before scaling. With H and the parent both 720 and s =
        // 0.75, 960 is capped to 720, which is drawn 540 high.
        frameHeight = std::min(H, parentHeight / s);
        frame.SetSizeDelta({W, frameHeight});
        frame.SetLocalScale({s, s});
    } else {
        if (left) {
            frame.SetAnchors({0, 0}, {0, 1});
            frame.SetPivot({0, 0.5f});
            frame.SetAnchoredPosition({margin, 0});
        } else {
            frame.SetAnchors({1, 0}, {1, 1});
            frame.SetPivot({1, 0.5f});
            frame.SetAnchoredPosition({-margin, 0});
        }
        // The anchors already span the parent's height, so a height delta of 0 means full height.
        // The scale is reset because an earlier pass may have left the band's scale on the frame.
        frame.SetSizeDelta({W, 0});
        frame.SetLocalScale({1, 1});
        frameHeight = parentHeight;
    }

    Node* titleNode = title.Get();
    Node* subtitleNode = subtitle.Get();
    if (expanded) {
        if (titleNode) {
            // A section header takes precedence over result mode for the title and subtitle boxes.
            if (sectionHeader)
                UiElements::Box(*titleNode, left ? 7 * u + T : 0, 13 * u, W - 7 * u - T, 90 * u);
            else if (resultMode)
                UiElements::Box(*titleNode, 0, 84 * u, W, 80 * u);
            else {
                // The close cross takes the strip's first or last T: the title keeps to the rest, and
                // room for two lines above the subtitle when a long title wraps.
                const float yt = menuMode ? 32 * u : 50 * u;
                // At u = 1 a menu title ends at 72, above its subtitle at 80; an ordinary one ends
                // at 100, above 101.
                const float ht = menuMode ? 40 * u : 50 * u;
                UiElements::Box(*titleNode, left ? T : 0, yt, W - T, ht);
            }
        }
        if (subtitleNode) {
            if (sectionHeader)
                UiElements::Box(*subtitleNode, 0, 104 * u, W, 48 * u);
            else {
                const float ys = resultMode ? 166 * u : menuMode ? 80 * u : 101 * u;
                UiElements::Box(*subtitleNode, 0, ys, W, menuMode ? 32 * u : 46 * u);
            }
        }
        if (Node* c = close.Get()) UiElements::Box(*c, left ? 0 : W - T, 0, T, T);
        // A negative custom height means that none was set. The footer starts 6 above the bottom,
        // so the viewport ends at the footer's top for a custom or menu footer; the default footer
        // of 2T - 12 leaves 6 free above it as well.
        const float bottom = customFooterHeight >= 0 ? customFooterHeight + 6 : menuMode ? T + 6 : 2 * T;
        // Each value clears the subtitle of its mode: at u = 1 the result subtitle ends at 212,
        // the menu one at 112 and a section header's at 152.
        const float top = resultMode ? 224 * u : menuMode ? 128 * u : 156 * u;
        if (Node* v = viewport.Get()) Inset(*v, top, bottom);
        const float footerHeight = customFooterHeight >= 0 ? customFooterHeight : menuMode ? T : 2 * T - 12;
        if (Node* f = footer.Get()) BottomLeft(*f, 0, 6, W, footerHeight);
    } else {
        const float n = static_cast<float>(narrowActionCount);
        if (Node* c = close.Get()) UiElements::Box(*c, left ? 0 : W - T, 8 * u, T, T);
        // The close button ends at 8u + T, so the first text starts 8u below it. Each text then
        // pushes y down by its measured height.
        float y = 16 * u + T;
        if (titleNode) y = PlaceNarrowText(*titleNode, y, u);
        y += 8 * u;
        if (subtitleNode) y = PlaceNarrowText(*subtitleNode, y, u);
        // The viewport takes what is left between the texts and the footer. With u = 1, T = 72 and
        // three actions the footer covers 8 to 224 from the bottom and the viewport ends at 224.
        if (Node* v = viewport.Get()) Inset(*v, 8 * u + y, 8 * u + T * n);
        if (Node* f = footer.Get()) BottomLeft(*f, 0, 8 * u, W, T * n);
        // Goes through all three slots; PlacePrecisionAction skips those with no node.
        for (int r = 0; r < static_cast<int>(precisionActions.size()); ++r) PlacePrecisionAction(r);
    }
}

float GamePanelLayout::PlaceNarrowText(Node& rect, float y, float u) {
    const float W = contentWidth;
    // The inset is taken for the least row height, since the real height depends on the width that
    // this inset leaves.
    const float inset = NarrowSunInset(y, 40 * u);
    const float width = std::max(1.0f, W - inset);
    float preferred = 0;
    if (auto* text = rect.GetComponent<platform::ui2d::TextLabel>()) preferred = text->PreferredHeight(width);
    // Rounded up with 2u to spare: at u = 1 a preferred height of 43.2 gives 46, and a short text
    // or a node without a label gives 40.
    const float height = std::max(40 * u, 2 * u + std::ceil(preferred));
    UiElements::Box(rect, left ? 0 : inset, y, width, height);
    return y + height;
}

void GamePanelLayout::PlacePrecisionAction(int row) {
    Node* action = precisionActions.at(static_cast<std::size_t>(row)).Get();
    Node* root = full.Get();
    if (!action || !root) return;
    const float u = root->LocalRect().Height / 720;
    const float T = target;
    const float n = static_cast<float>(narrowActionCount);
    // The inset needs y from the frame's top, while the box below is relative to the footer. With
    // a frame of 720, u = 1, T = 72 and three actions, row 0 starts at 496 and row 1 at 568.
    const float inset = NarrowSunInset(frameHeight - 8 * u - T * n + T * static_cast<float>(row), T);
    // Only the first row is trimmed, by 6u at its top and bottom.
    const float a = row == 0 ? 6 * u : 0;
    UiElements::Box(*action, left ? 0 : inset, a + T * static_cast<float>(row), contentWidth - inset, T - 2 * a);
}

float GamePanelLayout::NarrowSunInset(float y, float h) const {
    const Node* root = full.Get();
    if (!root) return 0;
    const platform::ui2d::Rect rootRect = root->LocalRect();
    const float H = rootRect.Height;
    const float u = H / 720;
    const float W = contentWidth;
    const platform::ScreenRect area = SafeArea();
    // Turns y, counted down from the safe area's top, into the root's upward coordinates, in which
    // the disc's centre is stored.
    const float top = rootRect.YMin() + (area.Y + area.Height) / ScreenHeight() * H - y;
    const float bottom = top - h;
    // The disc's edge at a given height, by Pythagoras. Heights outside the circle give an
    // infinity, which survives the min or max below and is caught by the finite test.
    const auto rightEdge = [&](float at) {
        const float d = at - sunTarget.y;
        if (std::abs(d) > sunRadius) return -std::numeric_limits<float>::infinity();
        return sunTarget.x + std::sqrt(std::max(0.0f, sunRadius * sunRadius - d * d));
    };
    const auto leftEdge = [&](float at) {
        const float d = at - sunTarget.y;
        if (std::abs(d) > sunRadius) return std::numeric_limits<float>::infinity();
        return sunTarget.x - std::sqrt(std::max(0.0f, sunRadius * sunRadius - d * d));
    };
    float inset;
    if (left) {
        const float stripRight = rootRect.XMin() + area.X / ScreenWidth() * rootRect.Width + 16 * u + W;
        // The disc narrows away from its centre, so the tighter end of the row decides. Take u =
        // 1, no safe inset, a centre 620 outside, radius 860 and a strip ending at 216: 300 units
        // from the centre's height the edge is at about 186, so the inset is about 38.
        inset = 8 * u + stripRight - std::min(rightEdge(top), rightEdge(bottom));
    } else {
        const float stripLeft = rootRect.XMin() + (area.X + area.Width) / ScreenWidth() * rootRect.Width - 16 * u - W;
        inset = 8 * u + std::max(leftEdge(top), leftEdge(bottom)) - stripLeft;
    }
    // Beyond the disc's top or bottom nothing is inside it: the row keeps its full inset.
    if (!std::isfinite(inset)) return W;
    return std::max(0.0f, inset);
}

// The font size changes before Layout because a narrow title's height is measured from its label.
void GamePanelLayout::SetSectionHeader() {
    sectionHeader = true;
    if (Node* t = title.Get())
        if (auto* label = t->GetComponent<platform::ui2d::TextLabel>()) {
            label->SetFontSize(22);
            UiElements::FitLabel(*label, 16);
        }
    Layout();
}

// The mode is only ever switched on; no method here clears it.
void GamePanelLayout::SetResultMode() {
    resultMode = true;
    Layout();
}

void GamePanelLayout::SetMenuMode() {
    menuMode = true;
    Layout();
}

void GamePanelLayout::SetFooterHeight(float height) {
    // The height before any call is -1, so a first call with 0 counts as a change and sets an
    // empty footer. Other negative heights are clamped to 0.
    if (NearlyEqual(height, customFooterHeight)) return;
    customFooterHeight = std::max(0.0f, height);
    Layout();
}

void GamePanelLayout::SetNarrowActionCount(int count) {
    // The limit matches the three action slots. The count sets the footer's height and so the
    // inset of each row.
    if (count < 1 || count > 3) throw ArgumentOutOfRangeError("count");
    narrowActionCount = count;
    Layout();
}

void GamePanelLayout::SetPrecisionAction(Node& action, int row) {
    if (row < 0 || row > 2) throw ArgumentOutOfRangeError("row");
    // The handle is kept so that later narrow layouts place the row again. Before Initialize there
    // is no root, and the placing below simply returns.
    precisionActions[static_cast<std::size_t>(row)] = platform::ui2d::Handle<Node>(&action);
    PlacePrecisionAction(row);
}

void GamePanelLayout::OnLateUpdate(float) {
    Node* root = full.Get();
    if (!root) return;
    const Node* parent = GetNode().Parent();
    const Vec2 size = parent ? parent->LocalRect().Size() : root->LocalRect().Size();
    // Layout stores the new values, so one change leads to one pass and not to a pass each frame.
    if (Moved(size, lastSize) || Moved(root->LocalRect().Size(), lastFull) || !(SafeArea() == lastSafe) ||
        GamePreferences::PanelLeft() != left)
        Layout();
}

GamePanelScrollCue& GamePanelScrollCue::Create(platform::ui2d::Node& viewport, platform::ui2d::ScrollView& view) {
    platform::ui2d::Node& cue = UiElements::Rect("More below", viewport);
    cue.SetAnchors({0, 0}, {1, 0});
    cue.SetPivot({0.5f, 0});
    cue.SetAnchoredPosition({0, 0});
    cue.SetSizeDelta({0, Height});
    // Bands of the disc's colour, clear at the top and nearly opaque at the bottom.
    constexpr int Bands = 10;
    constexpr float Band = Height / Bands;
    for (int i = 0; i < Bands; ++i) {
        Hairline& band = UiElements::Shape<Hairline>(cue, "Fade", UiRole::Wall);
        // Bands are 3 units apart but 3.5 thick, so the overlap hides seams between them.
        band.Thickness = Band + 0.5f;
        // Opacity rises evenly from 0.1 in the top band to 0.95 in the lowest, whose positions are
        // 27 and 0 above the cue's bottom.
        band.Bind(UiRole::Wall, 0.1f + 0.85f * static_cast<float>(i) / (Bands - 1));
        platform::ui2d::Node& strip = band.GetNode();
        strip.SetAnchors({0, 0}, {1, 0});
        strip.SetPivot({0.5f, 0});
        strip.SetAnchoredPosition({0, Height - Band * static_cast<float>(i + 1)});
        strip.SetSizeDelta({0, Band});
    }
    Triangle& arrow = UiElements::Shape<Triangle>(cue, "More below arrow", UiRole::OnWall);
    arrow.Rotation = -90;
    arrow.GetNode().SetAnchors({0.5f, 0}, {0.5f, 0});
    arrow.GetNode().SetSizeDelta({9, 16});  // 9 along its point, 16 across once turned
    arrow.GetNode().SetPivot({0.5f, 0});
    arrow.GetNode().SetAnchoredPosition({0, 2});
    // The component sits on the viewport and not on the cue, so hiding the cue does not switch off
    // the code that must show it again.
    auto& self = viewport.AddComponent<GamePanelScrollCue>();
    self.scroll = platform::ui2d::Handle<platform::ui2d::ScrollView>(&view);
    self.cue = platform::ui2d::Handle<platform::ui2d::Node>(&cue);
    // Sets the right state at once instead of leaving the cue visible until the first late update.
    cue.SetActive(self.Showing());
    return self;
}

bool GamePanelScrollCue::Showing() const {
    const platform::ui2d::ScrollView* view = scroll.Get();
    // More than one unit must remain, so rounding at the end of the scroll does not keep the cue
    // on. A scroll view that is gone counts as nothing below.
    return view && view->MaxPosition() - view->Position() > 1;
}

void GamePanelScrollCue::OnLateUpdate(float) {
    platform::ui2d::Node* target = cue.Get();
    if (!target) return;
    const bool show = Showing();
    if (target->ActiveSelf() != show) target->SetActive(show);
    // Repeated while the cue shows, so that siblings added to the viewport later do not end up
    // after it.
    if (show) target->SetAsLastSibling();
}

}  // namespace velmo
