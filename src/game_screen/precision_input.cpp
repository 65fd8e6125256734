// Precision input: with the "precision input" switch on, a narrow game panel stays open during the
// player's turn and lists the points that can be chosen next as numbered buttons, with rows for
// bearing off, choosing another checker and choosing a die. Every button calls the same session
// operations as the board's gestures.
#include "game_screen/precision_input.h"

#include <algorithm>
#include <cmath>

#include "board/board_view.h"
#include "game/game_screen_texts.h"
#include "game_screen/game_screen.h"
#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "platform/ui2d/selectable.h"
#include "sessions/match_session.h"
#include "shell/game_panel.h"
#include "shell/game_panel_layout.h"
#include "shell/match_host.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"
#include "ui/glyph.h"
#include "ui/list_row.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/theme_binding.h"
#include "ui/ui_elements.h"
#include "ui/ui_fonts.h"

namespace velmo {

using platform::ui2d::Node;

namespace {

// The first node of that name at or below root.
Node* FindNamed(Node& root, const std::string& name) {
    // The root is tested before its children, and each child's whole subtree before the next
    // sibling. If two nodes share a name, the first in child order wins.
    if (root.Name() == name) return &root;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (Node* found = FindNamed(root.Child(i), name)) return found;
    return nullptr;
}

}  // namespace

PrecisionInput::PrecisionInput(ScreenContext context, GameScreen& game)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      nav(context.Nav),
      game(game) {}

// Sets whether the control reacts, then recolours it by its concrete type: capsule, text action or
// list row. Any other control only has its interactable flag changed. ShowPrecisionMove uses it
// while building the panel, and PrecisionChanged uses it to dim buttons that already exist.
void PrecisionInput::SetPrecisionAvailability(UiControl& control, bool enabled) {
    control.SetInteractable(enabled);
    if (auto* capsule = dynamic_cast<PrimaryCapsule*>(&control)) {
        std::vector<Capsule*> shapes;
        control.GetNode().GetComponentsInChildren(shapes, true);
        // A capsule reverses the usual colours: its shape takes the OnWall role and its label
        // takes Wall, so the text stands out from the fill. When disabled, only the shape is
        // faded, to 0.3; the label keeps full strength.
        for (Capsule* shape : shapes) {
            shape->SetSurfaceRole(UiRole::Wall);
            if (enabled)
                shape->Bind(UiRole::OnWall, 1);
            else
                shape->BindOver(UiRole::OnWall, 0.3f);
            shape->Refresh();
        }
        if (LocalizedTextLabel* label = capsule->Label()) {
            ThemeBinding::Bind(label, UiRole::Wall, 1);
            Node& node = label->GetNode();
            // Only the horizontal insets are replaced, 8 on each side. The y offsets are read back
            // and written unchanged, so the label keeps its vertical placement.
            node.SetOffsetMin({8, node.OffsetMin().y});
            node.SetOffsetMax({-8, node.OffsetMax().y});
        }
    } else if (auto* action = dynamic_cast<TextAction*>(&control)) {
        if (LocalizedTextLabel* label = action->Label())
            ThemeBinding::Bind(label, UiRole::OnWall, enabled ? 1.0f : 0.38f);
    } else if (auto* row = dynamic_cast<ListRow*>(&control)) {
        if (LocalizedTextLabel* label = row->Label())
            ThemeBinding::Bind(label, UiRole::OnWall, enabled ? 1.0f : 0.38f);
        std::vector<Glyph*> glyphs;
        control.GetNode().GetComponentsInChildren(glyphs, true);
        for (Glyph* glyph : glyphs) {
            if (enabled)
                glyph->Bind(UiRole::OnWall, 1);
            else
                glyph->BindOver(UiRole::OnWall, 0.38f);
            glyph->Refresh();
        }
    }
    // Frames are drawn on demand, so a change of colour has to ask for some itself.
    DemandRendering::RequestFullRate(0.1f);
}

void PrecisionInput::RefreshPrecisionInput() {
    if (screenFrame.CurrentScreen() != ScreenId::Game || !GamePreferences::PrecisionInput()) {
        // Forgetting the snapshot here lets the panel open again for the same position when the
        // player returns to the game screen or turns the switch back on.
        precisionObservedSnapshot.reset();
        return;
    }
    if (gamePanel.IsOpen() || !matchHost.ActiveMatch()) return;
    const BoardSnapshotPtr snapshot = matchHost.ActiveMatch()->Snapshot();
    // None of these early returns records the snapshot, so one that arrives during an animation
    // still counts as new when a later call finds the board at rest.
    if (!snapshot || matchHost.BoardAnimating() || !snapshot->InputEnabled ||
        matchHost.ActiveMatch()->IsFinished())
        return;
    // This snapshot has already had its panel. A player who closed it to look at the board is left
    // alone until the session supplies another snapshot.
    if (snapshot == precisionObservedSnapshot) return;
    ShowPrecisionMove();
}

// Builds the whole panel anew from the session's current snapshot; nothing is patched in place.
// RefreshPrecisionInput, PrecisionChanged and the "Choose another source" row all end up here.
// Unlike RefreshPrecisionInput, it also accepts a snapshot with input disabled, and then shows the
// session's status and the footer without any point or dice buttons.
void PrecisionInput::ShowPrecisionMove() {
    if (!matchHost.ActiveMatch() || screenFrame.CurrentScreen() != ScreenId::Game ||
        matchHost.BoardAnimating())
        return;
    IMatchSession* session = matchHost.ActiveMatch();
    const BoardSnapshotPtr snapshot = session->Snapshot();
    if (!snapshot) return;
    // 1. What is being chosen.
    precisionObservedSnapshot = snapshot;
    // With point 12 selected, the panel normally lists that checker's destinations. If
    // precisionChooseSource is set, it lists the sources instead, although the snapshot still has
    // 12 selected.
    const bool chooseSource = snapshot->SelectedPoint < 0 || precisionChooseSource;
    auto number = [this](int point) {
        // The session works with point indices while the player reads the board's own numbering.
        // Without a board the index is shifted by one, so index 0 is shown as 1.
        return services.Board() ? services.Board()->PointNumber(point) : point + 1;
    };
    // 2. The subtitle.
    UiText subtitle;
    if (snapshot->InputEnabled)
        subtitle = snapshot->CanConfirm ? L::T("play.turn_ready")
                   : chooseSource       ? L::T("play.choose_checker")
                                        : L::T("play.from_point", number(snapshot->SelectedPoint));
    else
        subtitle = L::Raw(session->Status());
    // 3. The panel listens to the session.
    gamePanel.OpenGamePanel(L::T("play.move_list"), subtitle, true, false);
    // ClosePrecisionBindings unsubscribes with this pair, so the session and the id must always
    // come from the same subscription.
    precisionSession = session;
    precisionSubscription = session->Changed().Subscribe([this] { PrecisionChanged(); });
    Node* content = gamePanel.Content();
    // 4. The content.
    float height = 0;
    if (content && snapshot->InputEnabled) {
        const float h = gamePanel.PrecisionButtonHeight();
        const platform::ui2d::Canvas* canvas = content->GetCanvas();
        // The gap is 8 units on a canvas 720 high and grows with the canvas: at a height of 1080
        // it is 12.
        const float g = 8.0f / 720.0f * (canvas ? canvas->Size().y : 720.0f);
        const float width = gamePanel.GamePanelWidth();
        // Two columns share one gap. With a width of 400 and a gap of 8, each is 196 wide and the
        // second starts at 204.
        const float w = (width - g) / 2;
        const std::vector<int>& points = chooseSource ? snapshot->Sources : snapshot->Destinations;
        const auto cells = PrecisionGrid::Points(points, width, h, g);
        for (const PrecisionGrid::Cell& cell : cells) {
            const int point = cell.Point;
            // The node's name holds the raw index and the label the displayed number.
            // PrecisionChanged finds these buttons by the "Choose point " prefix, so both places
            // must change together.
            TextAction& button = gamePanel.GamePanelTextAction(
                *content, "Choose point " + std::to_string(point), L::Raw(std::to_string(number(point))),
                [session, point, chooseSource] {
                    if (chooseSource)
                        session->SelectSource(point);
                    else
                        session->PressPoint(point);
                },
                cell.X, cell.Y, cell.Width, cell.Height);
            if (LocalizedTextLabel* label = button.Label()) {
                label->SetFont(UiFonts::Heading().Family, 600);
                label->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
            }
        }
        // From here on, height is the running offset at which the next row is placed, and finally
        // the content height given to FinishGamePanel.
        height = PrecisionGrid::PointsHeight(static_cast<int>(cells.size()), h);
        if (snapshot->CanBearOff && !chooseSource) {
            gamePanel.GamePanelRow(
                "Precise bear off", L::T("play.bear_off"), [session] { session->BearOff(); }, height);
            height += h;
        }
        if (!chooseSource && !snapshot->CanConfirm) {
            gamePanel.GamePanelRow(
                "Choose another source", L::T("play.another_checker"),
                [this] {
                    // The flag has to be set before the rebuild, which reads it to choose the
                    // list. It lasts until PrecisionChanged next runs with the board at rest.
                    precisionChooseSource = true;
                    ShowPrecisionMove();
                },
                height);
            height += h;
        }
        if (!snapshot->CanConfirm && !snapshot->AvailableDice.empty()) {
            const velmo::Dice dice = session->Dice();
            const int values[2] = {dice.First(), dice.Second()};
            const char* names[2] = {"Precise die A", "Precise die B"};
            for (int i = 0; i < 2; ++i) {
                const int value = values[i];
                TextAction& die = gamePanel.GamePanelTextAction(
                    *content, names[i], L::T("input.die", value),
                    [session, value] { session->SelectDie(value); }, i == 0 ? 0.0f : w + g, height, w, h);
                if (LocalizedTextLabel* label = die.Label())
                    label->SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
                // A die that cannot be played stays visible but dimmed. With dice 5 and 2 and only
                // 2 available, the first button is disabled and the second works. On a double both
                // buttons carry the same value and so share one state.
                const bool available =
                    std::find(snapshot->AvailableDice.begin(), snapshot->AvailableDice.end(), value) !=
                    snapshot->AvailableDice.end();
                SetPrecisionAvailability(die, available);
            }
            // The two dice stand side by side, so together they add a single row.
            height += h;
        }
    }
    // 5. Size.
    gamePanel.FinishGamePanel(height);
    // 6. Footer actions.
    UiControl& confirm = gamePanel.GamePanelAction(
        "Precise confirm", L::T("play.finish_turn_short"),
        [this, session] {
            // The panel closes first, so a change raised by Confirm finds no open panel and
            // PrecisionChanged does not rebuild it. The captured session is then compared with the
            // active match before it is used, because the match may have changed since the button
            // was made.
            gamePanel.CloseDialog();
            if (matchHost.ActiveMatch() == session) session->Confirm();
        },
        true, 0);
    SetPrecisionAvailability(confirm, snapshot->CanConfirm && snapshot->InputEnabled);
    UiControl& undo = gamePanel.GamePanelAction(
        "Precise undo", L::T("play.undo_step"), [session] { session->Undo(); }, false, 0);
    SetPrecisionAvailability(undo, session->CanUndo());
    gamePanel.GamePanelAction(
        "Precise menu", L::T("common.menu"), [this] { game.ShowGameMenu(); }, false, 1);
    // 7. The close button lets the player look at the board until the next snapshot.
    if (Node* open = gamePanel.Open())
        if (Node* close = FindNamed(*open, "Close game panel")) close->SetName("View selected point");
}

void PrecisionInput::PrecisionChanged() {
    if (!precisionSession || !gamePanel.IsOpen()) return;
    IMatchSession* session = precisionSession;
    if (session->IsFinished()) return gamePanel.CloseDialog();
    if (!matchHost.BoardAnimating()) {
        // The session has moved on, so an earlier wish to pick another checker is spent. It is
        // cleared before the rebuild, which then follows the snapshot's own selection.
        precisionAwaitingAnimation = false;
        precisionChooseSource = false;
        ShowPrecisionMove();
        return;
    }
    // While the board animates, the old buttons stay in place but are switched off, since they
    // belong to the previous position. The flag stays set until a change arrives with the board at
    // rest or the bindings are closed.
    precisionAwaitingAnimation = true;
    std::vector<platform::ui2d::Selectable*> selectables;
    gamePanel.Open()->GetComponentsInChildren(selectables, true);
    for (platform::ui2d::Selectable* selectable : selectables) {
        const std::string& name = selectable->GetNode().Name();
        // Closing the panel and opening the menu remain possible during the animation. This test
        // must come before the prefix test below, because "Precise menu" also begins with
        // "Precise".
        if (name == "View selected point" || name == "Precise menu") continue;
        if (auto* control = dynamic_cast<UiControl*>(selectable);
            control && (name.rfind("Choose point ", 0) == 0 || name.rfind("Precise", 0) == 0 ||
                        name == "Choose another source"))
            SetPrecisionAvailability(*control, false);
        else
            selectable->SetInteractable(false);
    }
}

void PrecisionInput::ClosePrecisionBindings() {
    // Unsubscribing needs the session pointer, so it comes before the reset; a second call finds
    // null and does nothing more. The observed snapshot is deliberately left alone, otherwise
    // RefreshPrecisionInput would reopen a panel the player has just closed.
    if (precisionSession) precisionSession->Changed().Unsubscribe(precisionSubscription);
    precisionSubscription = 0;
    precisionSession = nullptr;
    precisionAwaitingAnimation = false;
}

}  // namespace velmo
