// The route picker: when one gesture fits several routes of the selected checker, the game panel
// lists them with the dice each plays and what it leaves, previews the selected one on the board and
// applies it.
#include "game_screen/move_choice_picker.h"

#include <algorithm>
#include <memory>

#include "board/board_view.h"
#include "game/game_screen_texts.h"
#include "localisation/l.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "sessions/match_session.h"
#include "shell/game_panel.h"
#include "shell/game_panel_layout.h"
#include "shell/match_host.h"
#include "shell/shell_services.h"
#include "ui/localized_text_label.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"
#include "ui/ui_elements.h"
#include "ui/ui_fonts.h"

namespace velmo {

using platform::ui2d::Handle;
using platform::ui2d::Node;

namespace {

// The first node of that name at or below root.
Node* FindNamed(Node& root, const std::string& name) {
    if (root.Name() == name) return &root;
    for (int i = 0; i < root.ChildCount(); ++i)
        if (Node* found = FindNamed(root.Child(i), name)) return found;
    return nullptr;
}

// What one open picker keeps for its life: the routes and their selection marks.
struct PickerState {
    std::vector<MoveChoice> choices;
    std::vector<Handle<Node>> marks;
    std::size_t selected = 0;
};

}  // namespace

MoveChoicePicker::MoveChoicePicker(ScreenContext context)
    : services(context.Services), matchHost(context.Match), gamePanel(context.Panel), nav(context.Nav) {}

void MoveChoicePicker::ShowMoveChoices() {
    if (!matchHost.ActiveMatch()) return;
    // 1. The routes, in the session's order.
    auto picker = std::make_shared<PickerState>();
    picker->choices = matchHost.ActiveMatch()->PendingMoveChoices();
    if (picker->choices.empty()) return;
    // 2. A narrow panel with two actions and a larger title.
    Node& panel = gamePanel.OpenGamePanel(L::T("play.route"), L::T("play.choose_dice"), true, false);
    if (gamePanel.Layout()) gamePanel.Layout()->SetNarrowActionCount(2);
    if (Node* title = FindNamed(panel, "Game panel title"))
        if (auto* label = title->GetComponent<LocalizedTextLabel>()) label->SetFontSize(24);
    // 3. What the picker belongs to.
    IMatchSession* session = matchHost.ActiveMatch();
    moveChoiceSession = session;
    moveChoiceState = session->State();
    moveChoiceRevision = session->UserActionRevision();
    Node* content = gamePanel.Content();
    if (!content) return;
    const float width = gamePanel.GamePanelWidth();
    // 4. The clock of an online match.
    const std::string clock = session->OwnClock();
    LocalizedTextLabel& clockLabel =
        UiElements::Label(*content, "Route clock", L::Raw(clock), 18, UiRole::OnWall, 600, true, false);
    UiElements::Box(clockLabel.GetNode(), 0, 0, width, 26);
    moveChoiceClock = Handle<LocalizedTextLabel>(&clockLabel);
    float y = clock.empty() ? 0.0f : 32.0f;
    // 5. One row per route.
    const platform::ui2d::Canvas* canvas = content->GetCanvas();
    const float canvasHeight = canvas ? canvas->Size().y : 720.0f;
    const float r = gamePanel.PrecisionButtonHeight() + 20.0f / 720.0f * canvasHeight;
    const std::vector<int> remaining = session->RemainingDice();
    auto preview = [this, picker](std::size_t index) {
        if (index >= picker->choices.size()) return;
        picker->selected = index;
        const std::vector<int> points = GameScreenTexts::RoutePoints(picker->choices[index]);
        if (services.Board()) services.Board()->SetRoutePreview(&points);
        for (std::size_t i = 0; i < picker->marks.size(); ++i)
            if (Node* mark = picker->marks[i].Get()) mark->SetActive(i == index);
    };
    for (std::size_t i = 0; i < picker->choices.size(); ++i) {
        const MoveChoice& choice = picker->choices[i];
        TextAction& row = TextAction::Create(
            *content, L::Raw(""), [preview, i] { preview(i); }, UiRole::OnWall, 22);
        row.GetNode().SetName("Move choice " + choice.Id());
        UiElements::Box(row.GetNode(), 0, y, width, r);
        Disc& mark = UiElements::Shape<Disc>(row.GetNode(), "Selected route", UiRole::OnWall);
        UiElements::Box(mark.GetNode(), 0, 18, 12, 12);
        picker->marks.emplace_back(&mark.GetNode());
        LocalizedTextLabel& dice =
            UiElements::Label(row.GetNode(), "Route dice", L::Raw(GameScreenTexts::RouteDice(choice)), 21,
                              UiRole::OnWall, 600, true, false);
        UiElements::Box(dice.GetNode(), 26, 2, width - 26, 34);
        const std::vector<int> left = GameScreenTexts::RouteRemainder(remaining, choice);
        LocalizedTextLabel& rest =
            UiElements::Label(row.GetNode(), "Route remainder", GameScreenTexts::RouteRemainderText(left), 15,
                              UiRole::OnWall, 400, false, true);
        UiElements::TextTint(rest, UiRole::OnWall, 0.72f);
        rest.SetWrap(true);
        UiElements::Box(rest.GetNode(), 26, 36, width - 26, r - 40);
        y += r;
        gamePanel.GamePanelDivider(*content, y);
    }
    // 6. The first route is previewed.
    preview(0);
    // 7. Size and actions.
    gamePanel.FinishGamePanel(y);
    gamePanel.GamePanelAction(
        "Apply route", L::T("play.apply"),
        [this, picker, session] {
            const std::string id = picker->choices[picker->selected].Id();
            moveChoiceSession = nullptr;  // so that closing does not cancel the routes
            gamePanel.CloseDialog();
            if (matchHost.ActiveMatch() == session && !matchHost.BoardAnimating())
                session->ChooseMoveChoice(id);
        },
        true, 0);
    gamePanel.GamePanelAction(
        "Cancel move choice", L::T("common.cancel"), [this] { gamePanel.CloseDialog(); }, false, 0);
}

void MoveChoicePicker::ValidateMoveChoices() {
    if (!moveChoiceSession) return;
    IMatchSession* session = moveChoiceSession;
    const bool current = session == matchHost.ActiveMatch() && session->State() == moveChoiceState &&
                         session->UserActionRevision() == moveChoiceRevision &&
                         !session->PendingMoveChoices().empty();
    if (!current) return gamePanel.CloseDialog();
    if (LocalizedTextLabel* clock = moveChoiceClock.Get())
        clock->SetOwnText("<mspace=0.72em>" + session->OwnClock() + "</mspace>");
}

void MoveChoicePicker::PanelClosing() {
    if (IMatchSession* bound = moveChoiceSession) {
        moveChoiceSession = nullptr;
        bound->CancelMoveChoice();
    }
}

}  // namespace velmo
