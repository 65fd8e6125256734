/*
 * Fills the reactions panel with its rows and keeps them in step with the reaction service.
 * Initialize builds the rows, lays them out once and starts Observe, which compares the service's
 * waits with the last ones shown and updates the status line, the countdowns and whether rows can
 * be tapped. Layout applies the boxes that Arrange computes, and OnLateUpdate runs it again when
 * the viewport's size changes. Both paths share previousWait and packed, because the room a phrase
 * gets depends on whether a countdown shows and where it sits.
 */
#include "game/reaction_picker.h"

#include <algorithm>

#include "game/match_social_controller.h"
#include "game/reaction_banner.h"
#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/scroll_view.h"
#include "ui/demand_rendering.h"
#include "ui/glyph.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;
using platform::ui2d::Vec2;

namespace {

// Where a phrase begins: the symbol is 24 wide and centred at 13, so it ends at 25 and 11 units
// stay free.
constexpr float LabelInset = 36;

}  // namespace

// With target 72 the five rows need a height of 360. At 308 by 300 the layout is packed: 2
// columns, 3 rows, row height min(100, 72) = 72 and columns (308 - 8) / 2 = 150 wide, so cell 3
// sits at (158, 72) and cell 4 spans the width at y 144. At a height of 400 it is one column of
// rows 72 high.
ReactionPicker::Arrangement ReactionPicker::Arrange(float width, float height, float target) {
    Arrangement result;
    const int n = static_cast<int>(RowCount);
    result.Packed = height < target * static_cast<float>(n);
    result.Columns = result.Packed ? 2 : 1;
    result.Rows = result.Packed ? (n + 1) / 2 : n;
    result.Gap = result.Packed ? 8.0f : 0.0f;
    // Capped by the row's share of the height, so the content fits the viewport; Initialize relies
    // on this when it turns scrolling off.
    result.RowHeight = std::min(height / static_cast<float>(result.Rows), std::max(target, 64.0f));
    result.ContentHeight = result.RowHeight * static_cast<float>(result.Rows);
    const float w = (width - result.Gap) / static_cast<float>(result.Columns);
    for (int i = 0; i < n; ++i) {
        Box& box = result.Cells[static_cast<std::size_t>(i)];
        box.X = (result.Gap + w) * static_cast<float>(i % result.Columns);
        box.Y = result.RowHeight * static_cast<float>(i / result.Columns);
        box.Width = w;
        box.Height = result.RowHeight;
        // An odd last row spans the whole width.
        if (result.Packed && i == n - 1 && n % 2 == 1) {
            box.X = 0;
            box.Width = width;
        }
    }
    result.LabelSize = result.Packed ? 17.0f : 21.0f;
    return result;
}

void ReactionPicker::Initialize(Node& panelContent, LocalizedTextLabel* statusLine,
                                MatchSocialController* service, float preferred, SendAction sendAction) {
    content = Handle<Node>(&panelContent);
    viewport = Handle<Node>(panelContent.Parent());
    status = Handle<LocalizedTextLabel>(statusLine);
    // Without a service the handle stays empty, and Observe then disables the rows and reports
    // reactions as unavailable.
    if (service) social = platform::WeakHandleOf(*service);
    target = preferred;
    send = std::move(sendAction);

    // Index i ties together ReactionIds, actions, countdowns, previousWait and the cells of
    // Arrange, so these need the same length and order.
    for (std::size_t i = 0; i < RowCount; ++i) {
        const std::string id(MatchSocialController::ReactionIds[i]);
        TextAction& row = TextAction::Create(
            panelContent, ReactionBanner::PhraseText(id),
            [this, id] {
                if (send) send(id);
            },
            UiRole::OnWall, 21);
        row.GetNode().SetName("Reaction " + id);
        if (LocalizedTextLabel* label = row.Label()) label->SetWrap(true);
        Node& visual = row.Visual() ? *row.Visual() : row.GetNode();

        Glyph& symbol = UiElements::Shape<Glyph>(visual, "Reaction symbol", UiRole::OnWall);
        symbol.Kind = ReactionBanner::Symbol(id);
        Node& mark = symbol.GetNode();
        mark.SetAnchors({0, 0.5f}, {0, 0.5f});
        mark.SetPivot({0.5f, 0.5f});
        mark.SetSizeDelta({24, 24});
        mark.SetAnchoredPosition({13, 0});

        Hairline& divider = UiElements::Shape<Hairline>(visual, "Divider", UiRole::Wall);
        divider.SetSurfaceRole(UiRole::Wall);
        divider.BindOver(UiRole::OnWall, 0.25f);
        divider.Thickness = 1;
        divider.Refresh();
        Node& line = divider.GetNode();
        line.SetAnchors({0, 0}, {1, 0});
        line.SetPivot({0.5f, 0});
        line.SetSizeDelta({0, 1});
        line.SetAnchoredPosition({0, 0});

        LocalizedTextLabel& countdown =
            UiElements::Label(visual, "Available in", UiText(), 14, UiRole::OnWall, 600, false, true);
        countdown.SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Midline);
        Node& wait = countdown.GetNode();
        wait.SetAnchors({1, 0.5f}, {1, 0.5f});
        wait.SetPivot({1, 0.5f});
        wait.SetSizeDelta({49, 30});
        wait.SetAnchoredPosition({0, 0});

        // Stored before FitLabel, which looks the row up in actions and would otherwise return
        // without insetting the phrase.
        actions[i] = Handle<TextAction>(&row);
        countdowns[i] = Handle<LocalizedTextLabel>(&countdown);
        FitLabel(static_cast<int>(i), false);
    }

    // No wait is ever -1, so the first pass of Observe writes the countdown and phrase opacity of
    // each row.
    previousWait.fill(-1);
    if (Node* view = viewport.Get())
        if (auto* scroll = view->GetComponent<platform::ui2d::ScrollView>()) scroll->SetEnabled(false);
    // Layout measures the viewport, so its size has to be settled first.
    if (platform::ui2d::Canvas* canvas = GetCanvas()) canvas->ForceLayout();
    Layout();
    // Observe is started nowhere else: for the rows to follow the cool-downs, the picker must be
    // active, on a canvas with a clock, when Initialize runs.
    if (GetCanvas() && GetCanvas()->Clock() && IsActiveAndEnabled()) StartRoutine(Observe());
}

TextAction* ReactionPicker::Row(std::size_t index) const {
    return index < RowCount ? actions[index].Get() : nullptr;
}

LocalizedTextLabel* ReactionPicker::Countdown(std::size_t index) const {
    return index < RowCount ? countdowns[index].Get() : nullptr;
}

void ReactionPicker::Feedback(const UiText& text) {
    if (LocalizedTextLabel* line = status.Get()) L::Set(*line, text ? text : L::Raw(""));
    DemandRendering::RequestFullRate(0.15f);
}

void ReactionPicker::Layout() {
    Node* view = viewport.Get();
    Node* rows = content.Get();
    if (!view || !rows) return;
    const auto rect = view->LocalRect();
    lastSize = {rect.Width, rect.Height};
    const Arrangement arrangement = Arrange(rect.Width, rect.Height, target);
    packed = arrangement.Packed;
    rows->SetSizeDelta({rows->SizeDelta().x, arrangement.ContentHeight});
    for (std::size_t i = 0; i < RowCount; ++i) {
        TextAction* row = actions[i].Get();
        if (!row) continue;
        const Box& box = arrangement.Cells[i];
        UiElements::Box(row->GetNode(), box.X, box.Y, box.Width, box.Height);
        if (LocalizedTextLabel* label = row->Label()) label->SetFontSize(arrangement.LabelSize);
        if (LocalizedTextLabel* countdown = countdowns[i].Get()) {
            Node& wait = countdown->GetNode();
            // In two columns the countdown moves from the row's right end to its lower left, below
            // the phrase, which keeps the full width of the narrower cell.
            if (packed) {
                wait.SetAnchors({0, 0}, {0, 0});
                wait.SetPivot({0, 0});
                wait.SetAnchoredPosition({LabelInset, 2});
                wait.SetSizeDelta({49, 18});
                countdown->SetAlignment(platform::TextAlignH::Left, platform::TextAlignV::Midline);
            } else {
                wait.SetAnchors({1, 0.5f}, {1, 0.5f});
                wait.SetPivot({1, 0.5f});
                wait.SetAnchoredPosition({0, 0});
                wait.SetSizeDelta({49, 30});
                countdown->SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Midline);
            }
        }
        FitLabel(static_cast<int>(i), previousWait[i] > 0);
        if (TouchSurface* touch = row->Touch()) {
            touch->MinimumTarget = false;
            touch->RefreshPadding();
        }
    }
}

// The phrase gives up room just while a countdown shows: 16 units at the bottom in two columns, 45
// on the right in one. Layout and Observe both call this, since a change in either the arrangement
// or the wait moves the inset.
void ReactionPicker::FitLabel(int index, bool showWait) {
    if (index < 0 || static_cast<std::size_t>(index) >= RowCount) return;
    TextAction* row = actions[static_cast<std::size_t>(index)].Get();
    LocalizedTextLabel* label = row ? row->Label() : nullptr;
    if (!label) return;
    Node& node = label->GetNode();
    node.SetOffsetMin({LabelInset, showWait && packed ? 16.0f : 0.0f});
    node.SetOffsetMax({showWait && !packed ? -45.0f : 0.0f, node.OffsetMax().y});
}

void ReactionPicker::OnLateUpdate(float) {
    const Node* view = viewport.Get();
    if (!view) return;
    const auto rect = view->LocalRect();
    const Vec2 delta = Vec2(rect.Width, rect.Height) - lastSize;
    if (delta.x * delta.x + delta.y * delta.y >= 1e-10f) Layout();
}

platform::Routine ReactionPicker::Observe() {
    int previousGlobal = -1;
    // Empty on the first pass, when value_or(true) lets an unusable picker announce itself at
    // once.
    std::optional<bool> previouslyUsable;
    for (;;) {
        // Fetched on each pass, as the service may be destroyed while the routine waits.
        MatchSocialController* service = social.Get();
        const int g = service ? service->SendWait() : 0;
        const bool able = service && service->CanSend();
        // A send in flight keeps the picker usable: its own status line says what happens.
        const bool usable = able || (service && service->Sending());
        if (!usable) {
            if (previouslyUsable.value_or(true)) {
                Feedback(L::T("social.reactions_unavailable"));
                previousGlobal = -1;
            }
        } else {
            if (previouslyUsable == false) Feedback(UiText());
            if (previouslyUsable != true) previousGlobal = -1;
            // For g running 2, 1, 0 this writes two texts and then clears the line. Starting at 0
            // writes nothing, since previousGlobal is -1, so a message already on the line stays.
            if (g != previousGlobal) {
                if (g > 0)
                    Feedback(L::T("social.reaction_wait", g));
                else if (previousGlobal > 0)
                    Feedback(UiText());
                previousGlobal = g;
            }
        }
        previouslyUsable = usable;

        for (std::size_t i = 0; i < RowCount; ++i) {
            TextAction* row = actions[i].Get();
            if (!row) continue;
            const int r = service ? service->RepeatWait(MatchSocialController::ReactionIds[i]) : 0;
            // Set before the early continue: g and able can change while this phrase's own wait
            // does not.
            row->SetInteractable(g == 0 && r == 0 && able);
            if (r == previousWait[i]) continue;
            previousWait[i] = r;
            if (LocalizedTextLabel* countdown = countdowns[i].Get())
                L::Set(*countdown, r > 0 ? L::T("social.seconds_short", r) : L::Raw(""));
            FitLabel(static_cast<int>(i), r > 0);
            if (LocalizedTextLabel* label = row->Label())
                ThemeBinding::Bind(label, UiRole::OnWall, r == 0 ? 1.0f : 0.7f);
            DemandRendering::RequestFullRate(0.1f);
        }
        co_await platform::WaitRealSeconds{RefreshSeconds};
    }
}

}  // namespace velmo
