#include "screens/history/replay_panel_view.h"

#include <algorithm>
#include <cmath>

#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"
#include "ui/glyph.h"
#include "ui/icon_button.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/sun_panel.h"
#include "ui/text_action.h"
#include "ui/ui_elements.h"
#include "ui/ui_slider.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

namespace {

LocalizedTextLabel& PanelLabel(Node& parent, const std::string& name, const UiText& text, int weight,
                               bool heading, float size) {
    auto& label = UiElements::Label(parent, name, text, size, UiRole::OnWall, weight, heading, true);
    // Captions carry player names: never markup.
    label.SetRichText(false);
    return label;
}

TextAction& PanelAction(Node& parent, const std::string& name, const UiText& text,
                        std::function<void()> pressed, bool centred) {
    TextAction& action = TextAction::Create(parent, text, std::move(pressed), UiRole::OnWall, 15);
    action.GetNode().SetName(name);
    if (centred)
        if (auto* label = action.Label()) {
            label->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
            // Half the column is narrow for "Previous turn": the label keeps off its box's sides,
            // takes a second line and only then gets smaller, never the neighbour's room.
            UiElements::FitLabel(*label, 11, 6, 0);
        }
    return action;
}

}  // namespace

ReplayPanelView& ReplayPanelView::Build(Node& root, const UiText& resultText, Callback history,
                                        Callback support, Callback previous, Callback next, Callback toggle,
                                        std::function<void(float)> seek, const platform::IDevice* device) {
    // 1. The panel, stretched over the root.
    Node& panel = UiElements::Rect("Replay panel", root);
    UiElements::Stretch(panel);
    ReplayPanelView& view = panel.AddComponent<ReplayPanelView>();
    view.device = device;
    view.full = Handle<Node>(&panel);
    // 2. The disc, collapsed and still.
    SunPanel& disc = SunPanel::Create(panel);
    disc.SetMode(false, false);
    view.sun = Handle<SunPanel>(&disc);
    // 3. The column that holds every control.
    Node& column = UiElements::Rect("Replay controls", panel);
    view.frame = Handle<Node>(&column);
    // 4. Back to the history.
    IconButton& backButton =
        IconButton::Create(column, GlyphKind::Back, std::move(history), UiRole::OnWall, false);
    backButton.GetNode().SetName("Replay history");
    view.backButton = Handle<IconButton>(&backButton);
    view.back = Handle<Node>(&backButton.GetNode());
    // 5. Help: a support ticket about this match.
    TextAction& helpAction = PanelAction(column, "Replay help", L::T("play.help"), std::move(support), false);
    view.help = Handle<Node>(&helpAction.GetNode());
    // 6-9. Heading, result, caption and counter.
    view.heading =
        Handle<Node>(&PanelLabel(column, "Replay heading", L::T("history.replay"), 600, true, 20).GetNode());
    view.result = Handle<Node>(&PanelLabel(column, "Replay result", resultText, 400, false, 15).GetNode());
    LocalizedTextLabel& detail = PanelLabel(column, "Replay detail", L::Raw(""), 400, false, 15);
    detail.SetWrap(true);
    view.Detail = Handle<LocalizedTextLabel>(&detail);
    view.Counter = Handle<LocalizedTextLabel>(&PanelLabel(column, "Replay index", L::Raw(""), 600, true, 15));
    // 10. The turn timeline: the touch surface is its hit target, the handle a disc on a hairline.
    UiSlider& timeline = UiSlider::Create(column, "Turn timeline", std::move(seek));
    timeline.SetWholeNumbers(true);
    timeline.SetRange(0, 1);
    Node& track = UiElements::Shape<Hairline>(timeline.GetNode(), "Track", UiRole::OnWall).GetNode();
    if (auto* line = track.GetComponent<Hairline>()) {
        line->SetSurfaceRole(UiRole::Wall);
        line->BindOver(UiRole::OnWall, 0.3f);
    }
    track.SetAnchors({0, 0.5f}, {1, 0.5f});
    track.SetPivot({0.5f, 0.5f});
    track.SetAnchoredPosition({0, 0});
    track.SetSizeDelta({-18, 2});
    Node& area = UiElements::Rect("Handle area", timeline.GetNode());
    UiElements::Stretch(area);
    area.SetOffsetMin({9, 0});
    area.SetOffsetMax({-9, 0});
    Node& handle = UiElements::Shape<Disc>(area, "Handle", UiRole::OnWall).GetNode();
    handle.SetAnchors({0, 0.5f}, {0, 0.5f});
    handle.SetPivot({0.5f, 0.5f});
    handle.SetSizeDelta({18, 18});
    timeline.SetHandle(&handle, &area);
    view.Timeline = Handle<UiSlider>(&timeline);
    // 11. The turn buttons.
    view.Previous = Handle<UiControl>(
        &PanelAction(column, "Previous turn", L::T("play.replay_previous"), std::move(previous), true));
    view.Next =
        Handle<UiControl>(&PanelAction(column, "Next turn", L::T("play.replay_next"), std::move(next), true));
    // 12. Play and pause: the capsule in the wall's ink, its label in the wall colour.
    PrimaryCapsule& play =
        PrimaryCapsule::Create(column, L::T("play.replay_play"), std::move(toggle), std::nullopt, 18);
    play.GetNode().SetName("Replay play pause");
    if (Node* visual = play.Visual())
        if (Node* shape = visual->FindChild("Capsule"))
            if (auto* fill = shape->GetComponent<Capsule>()) fill->Bind(UiRole::OnWall, 1);
    if (auto* label = play.Label()) {
        UiElements::TextTint(*label, UiRole::Wall, 1);
        UiElements::FitLabel(*label, 12, 8, 2);
    }
    view.Play = Handle<UiControl>(&play);
    // 13.
    view.Layout();
    return view;
}

float ReplayPanelView::ScreenWidth() const {
    if (device) return static_cast<float>(std::max(1, device->ScreenWidth()));
    const auto* canvas = GetCanvas();
    return static_cast<float>(std::max(1, canvas ? canvas->ScreenWidth() : 1));
}

platform::ScreenRect ReplayPanelView::SafeArea() const {
    if (device) return device->SafeArea();
    const auto* canvas = GetCanvas();
    return {0, 0, canvas ? static_cast<float>(canvas->ScreenWidth()) : 0,
            canvas ? static_cast<float>(canvas->ScreenHeight()) : 0};
}

void ReplayPanelView::Layout() {
    Node* panel = full.Get();
    Node* column = frame.Get();
    if (!panel || !column) return;
    ++layouts;
    // 1. What this layout is for.
    const platform::ui2d::Rect rect = panel->LocalRect();
    size = rect.Size();
    safe = SafeArea();
    const bool left = GamePreferences::PanelLeft();
    const float H = rect.Height;
    const float W = rect.Width;
    const float u = H / 720;

    // 2. The safe margin on the panel's side, in panel units.
    const float screenWidth = ScreenWidth();
    const float insetPixels = left ? safe.X : screenWidth - (safe.X + safe.Width);
    const float inset = insetPixels * W / std::max(1.0f, screenWidth);

    // 3. The disc, its centre beyond the panel's edge.
    if (SunPanel* disc = sun.Get()) {
        const float x = left ? rect.XMin() + inset - 620 * u : rect.XMax() - inset + 620 * u;
        disc->SetGeometry({x, rect.Y + H / 2}, 860 * u, false);
    }

    // 4. The column.
    const float width = 208 * u;
    const float frameX = left ? inset + 16 * u : W - inset - 16 * u - width;
    UiElements::Box(*column, frameX, 0, width, H);

    // 5. Its boxes.
    if (Node* b = back.Get()) {
        UiElements::Box(*b, left ? -8 * u : 0, 0, 96 * u, 96 * u);
        // On the right the arrow moves in, away from the screen's edge of the disc.
        if (IconButton* button = backButton.Get())
            if (Glyph* icon = button->Icon()) icon->GetNode().SetAnchoredPosition({left ? 0 : 16 * u, 0});
    }
    if (Node* h = help.Get()) {
        if (left)
            UiElements::Box(*h, 88 * u, 0, 120 * u, 96 * u);
        else
            UiElements::Box(*h, 108 * u, 0, 100 * u, 96 * u);
    }
    if (Node* n = heading.Get()) PlaceSunText(*n, 104 * u, 42 * u, frameX, width, u, left);
    if (Node* n = result.Get()) PlaceSunText(*n, 148 * u, 44 * u, frameX, width, u, left);
    if (auto* n = Detail.Get()) PlaceSunText(n->GetNode(), 198 * u, 94 * u, frameX, width, u, left);
    if (auto* n = Counter.Get()) PlaceSunText(n->GetNode(), 302 * u, 40 * u, frameX, width, u, left);
    if (auto* n = Timeline.Get()) UiElements::Box(n->GetNode(), 0, 350 * u, width, 96 * u);
    // The turn buttons share the part of their row inside the disc, half each; the play capsule
    // takes the part of its own row, so neither crosses the disc's curved edge.
    {
        const auto [x, w] = SunSpan(496 * u, 96 * u, frameX, width, u, left);
        if (auto* n = Previous.Get()) UiElements::Box(n->Rect(), x, 496 * u, w / 2, 96 * u);
        if (auto* n = Next.Get()) UiElements::Box(n->Rect(), x + w / 2, 496 * u, w / 2, 96 * u);
    }
    if (auto* n = Play.Get()) {
        const auto [x, w] = SunSpan(616 * u, 80 * u, frameX, width, u, left);
        UiElements::Box(n->Rect(), x, 616 * u, w, 80 * u);
    }

    // 6.
    DemandRendering::RequestFullRate(0.16f);
}

void ReplayPanelView::PlaceSunText(Node& text, float top, float height, float frameX, float width, float unit,
                                   bool left) {
    const auto [x, w] = SunSpan(top, height, frameX, width, unit, left);
    UiElements::Box(text, x, top, w, height);
}

std::pair<float, float> ReplayPanelView::SunSpan(float top, float height, float frameX, float width, float unit,
                                                 bool left) {
    Node* panel = full.Get();
    const SunPanel* disc = sun.Get();
    if (!panel || !disc) return {0.0f, std::max(1.0f, width)};
    // The disc lives in the panel's own space (y upward); the row is measured from the column's top.
    const platform::ui2d::Rect rect = panel->LocalRect();
    const float columnLeft = rect.XMin() + frameX;
    const float columnRight = columnLeft + width;
    const float rowTop = rect.YMax() - top;
    const float rowBottom = rowTop - height;
    if (left) {
        const float edge = std::min(disc->RightEdgeAt(rowTop), disc->RightEdgeAt(rowBottom)) - 12 * unit;
        const float right = std::min(columnRight, edge);
        return {0.0f, std::max(1.0f, right - columnLeft)};
    }
    const float edge = std::max(disc->LeftEdgeAt(rowTop), disc->LeftEdgeAt(rowBottom)) + 12 * unit;
    // A row beyond the disc keeps one unit of width at the column's right end (never an infinite x).
    const float leftEnd = std::clamp(edge, columnLeft, columnRight - 1);
    return {leftEnd - columnLeft, std::max(1.0f, columnRight - leftEnd)};
}

void ReplayPanelView::OnLateUpdate(float) {
    const Node* panel = full.Get();
    if (!panel) return;
    const platform::ui2d::Vec2 now = panel->LocalRect().Size();
    if (std::abs(now.x - size.x) > 0.00001f || std::abs(now.y - size.y) > 0.00001f || !(SafeArea() == safe))
        Layout();
}

}  // namespace velmo
