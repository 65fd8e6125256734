// The app object's game screen: building it for the active session, the HUD's hooks, the turn
// finisher's binding and the game menu with its two confirmations.
#include <algorithm>

#include "board/board_view.h"
#include "common/preference_store.h"
#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "game/game_screen_texts.h"
#include "localisation/l.h"
#include "localisation/learning_copy.h"
#include "platform/core/component_host.h"
#include "platform/ui2d/node.h"
#include "rules/training_lesson.h"
#include "sessions/local_match_controller.h"
#include "sessions/match_session.h"
#include "sessions/online_match_controller.h"
#include "shell/game_panel_layout.h"
#include "shell/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/sun_panel.h"
#include "ui/ui_elements.h"
#include "ui/ui_fonts.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

// ---------------------------------------------------------------------------------------------------
// The late per-frame triggers

// Late in every frame: the route picker's check, the clocks, a presentation the session skips, the
// result card, the route picker and precision input.
void VelmoApp::GameLateUpdate() {
    ValidateMoveChoices();
    if (activeMatch && hud) UpdateHudClocks();
    if (CurrentScreen == ScreenId::Game && activeMatch && activeMatch->ShouldFastForwardPresentation() &&
        BoardAnimating())
        Board->CancelPresentation(true);
    if (ResultCardDue()) ShowMatchResult();
    if (RoutePickerDue()) {
        ShowMoveChoices();
        RefreshPrecisionInput();
        return;
    }
    if (precisionAwaitingAnimation && precisionSession && dialog && !BoardAnimating()) PrecisionChanged();
    RefreshPrecisionInput();
}

bool VelmoApp::ResultCardDue() const {
    return CurrentScreen == ScreenId::Game && activeMatch && activeMatch->IsFinished() && !BoardAnimating() &&
           !dialog && !(TrainingIsActive() && Training->IsLesson()) &&
           (!resultWasShown || resultShownFor != activeMatch->State());
}

bool VelmoApp::RoutePickerDue() const {
    return CurrentScreen == ScreenId::Game && activeMatch && !BoardAnimating() &&
           !activeMatch->PendingMoveChoices().empty() && !moveChoiceSession && (!dialog || precisionSession);
}

// ---------------------------------------------------------------------------------------------------
// The screen

void VelmoApp::ShowGame() {
    // 1. A previewed look or skin ends whole: the board, the skin and the interface theme go back to
    // the saved look before the screen is themed.
    if (previewLook || previewSkin) Nav().CancelCosmeticPreview();
    // 2-4. The screen, the board's game view and the display switches.
    NewScreen(ScreenId::Game);
    if (Board) Board->SetGameView(true, true, PrecisionButtonHeight(), 32);
    ApplyGamePreferences();
    // 5. The turn finisher follows this session while the screen is free of panels and keyboards.
    if (autoFinish)
        autoFinish->Bind(activeMatch, Board.Get(),
                         [this] { return CurrentScreen == ScreenId::Game && !dialog && !TextEntryActive(); });
    if (!activeMatch) return;
    // 6. The board shows the session.
    if (const BoardSnapshotPtr snapshot = activeMatch->Snapshot(); snapshot && Board)
        Board->SetSnapshot(snapshot);
    // 7. The HUD.
    Node* root = currentScreenRoot ? &currentScreenRoot->GetNode() : screenRoot.Get();
    if (root && Board) {
        hud = std::make_shared<GameHud>(
            *root, *Board, *activeMatch, [this] { ShowGameMenu(); },
            [this] {
                // A finished lesson has its own completion; other games show their result.
                ShowMatchResult();
            },
            autoFinish.Get(), OnlineIsActive() ? Callback([this] { ShowReactions(); }) : Callback());
    }
    // 8. The per-match memory.
    resultShownFor.reset();
    resultWasShown = false;
    previousView = activeMatch->Snapshot();
    previousFinished = activeMatch->IsFinished();
    const GameStatePtr state = activeMatch->State();
    audiblePly = state ? state->Ply() : -1;
    // 9. A lesson's goal in the HUD and its guide on the board.
    AddLessonGoalControl();
}

// ---------------------------------------------------------------------------------------------------
// The game menu

UiText VelmoApp::GameMenuSubtitle() {
    const GameStatePtr state = activeMatch ? activeMatch->State() : nullptr;
    const int ply = state ? state->Ply() : 0;
    const bool hotseat = TrainingIsActive() && Training->Hotseat();
    const BotDifficulty level = TrainingIsActive() ? Training->Difficulty() : BotDifficulty::Intermediate;
    return GameScreenTexts::LocalMenuSubtitle(hotseat, level, ply);
}

void VelmoApp::ShowGameMenu() {
    if (!activeMatch) return Nav().ShowHomeScreen();
    const bool onlineMatch = OnlineIsActive();
    const bool lesson = TrainingIsActive() && Training->IsLesson();
    UiText subtitle;
    if (onlineMatch)
        subtitle = L::T("play.online_clock");
    else if (lesson && Training->CurrentLesson())
        subtitle = LearningCopy::For(Training->CurrentLesson()->Title());
    else
        subtitle = GameMenuSubtitle();
    OpenGamePanel(L::T("input.game_menu"), subtitle, false, false);
    if (gamePanelLayout) gamePanelLayout->SetMenuMode();

    const float h = PrecisionButtonHeight();
    float y = 0;
    VelmoAudio* sound = audioFeedback.Get();
    GamePanelToggle(
        "Match sound", L::T("settings.sound"), sound ? sound->SoundEnabled() : true,
        [this](bool on) { Nav().SetAudioPreference(VelmoAudio::SoundEnabledKey.data(), on); }, y);
    y += h;
    GamePanelToggle(
        "Match hints", L::T("play.move_hints"), GamePreferences::MoveHints(),
        [](bool on) { GamePreferences::SetMoveHints(on); }, y);
    y += h;
    GamePanelToggle(
        "Match auto finish", L::T("play.auto_finish"), autoFinish && autoFinish->Enabled(),
        [this](bool on) {
            if (autoFinish) autoFinish->SetEnabled(on);
        },
        y);
    y += h;
    GamePanelRow(
        "Match rules", L::T("play.rules"), [this] { Nav().ShowRulesReference(); }, y);
    y += h;
    // The opponent is taken as the menu opens; blocking comes back to this menu.
    if (onlineMatch)
        if (auto opponent = online->OpponentAccountId(); opponent && !opponent->empty()) {
            const std::string name = online->OpponentLabel();
            const Callback back = [this] { ShowGameMenu(); };
            GamePanelRow(
                "Block opponent", L::T("friends.block_opponent"),
                [this, id = *opponent, name, back] { Nav().ConfirmBlockContact(id, name, back); }, y);
            y += h;
        }
    if (!activeMatch->IsFinished()) {
        if (onlineMatch)
            GamePanelRow(
                "Resign match", L::T("input.resign"), [this] { ConfirmResignation(); }, y);
        else
            GamePanelRow(
                "Restart match", L::T("play.restart"), [this] { ConfirmRestart(); }, y);
        y += h;
    }
    FinishGamePanel(y);

    GamePanelAction(
        "Resume match", L::T("common.continue"), [this] { CloseDialog(); }, true, 0);
    UiControl& home = GamePanelAction(
        "Match home", L::T("play.go_home"), [this] { Nav().ShowHome(); }, false, 0);
    std::vector<LocalizedTextLabel*> labels;
    home.Rect().GetComponentsInChildren(labels, true);
    for (LocalizedTextLabel* label : labels) {
        Node& node = label->GetNode();
        node.SetOffsetMin({node.OffsetMin().x, node.OffsetMin().y + 24});
    }
    if (Node* footer = gamePanelFooter.Get()) {
        // While saves fail, the menu does not promise one.
        const bool unsaved =
            TrainingIsActive() && Training->CurrentSaveProblem() != LocalMatchController::SaveProblem::None;
        const UiText note = onlineMatch ? L::T("play.clock_running")
                            : lesson    ? L::T("play.repeat_available")
                            : unsaved   ? L::T("play.save_failed")
                                        : L::T("play.saved_locally");
        LocalizedTextLabel& text =
            UiElements::Label(*footer, "Match save note", note, 14.25f, UiRole::OnWall, 400, false, true);
        text.SetWrap(true);
        text.SetRichText(false);
        const float w = (GamePanelWidth() - 16) / 2;
        UiElements::Box(text.GetNode(), 16 + w, h - 34, w, 32);
    }
}

void VelmoApp::ConfirmRestart() {
    const bool lesson = TrainingIsActive() && Training->IsLesson();
    OpenGamePanel(L::T("play.restart_title"), L::T(lesson ? "play.restart_lesson" : "play.restart_game"),
                  false, false);
    FinishGamePanel(1);
    GamePanelAction(
        "Keep playing", L::T("common.continue"), [this] { CloseDialog(); }, true, 0);
    GamePanelAction(
        "Confirm restart", L::T("play.restart"),
        [this] {
            if (!TrainingIsActive()) return CloseDialog();
            // A restarted lesson opens on its brief again, as when it was first chosen.
            if (Training->IsLesson()) return Nav().StartLesson(Training->LessonIndex(), true);
            Training->StartNew();
            ShowGame();
        },
        false, 0);
}

void VelmoApp::ConfirmResignation() {
    OpenGamePanel(L::T("play.resign_title"), L::T("play.resign_detail"), false, false);
    FinishGamePanel(1);
    GamePanelAction(
        "Keep playing", L::T("common.continue"), [this] { CloseDialog(); }, true, 0);
    GamePanelAction(
        "Confirm resignation", L::T("input.resign"),
        [this] {
            CloseDialog();
            if (OnlineIsActive()) online->Resign();
        },
        false, 0);
}

}  // namespace velmo
