// The game screen: building it for the active session, the HUD's hooks, the turn finisher's binding
// and the game menu with its two confirmations.
#include "game_screen/game_screen.h"

#include <algorithm>

#include "board/board_view.h"
#include "common/preference_store.h"
#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "game/game_screen_texts.h"
#include "game_screen/lesson_guide.h"
#include "game_screen/match_result_card.h"
#include "game_screen/move_choice_picker.h"
#include "game_screen/precision_input.h"
#include "game_screen/reactions_panel.h"
#include "game_screen/rematch_dialog.h"
#include "localisation/l.h"
#include "localisation/learning_copy.h"
#include "platform/core/component_host.h"
#include "platform/ui2d/node.h"
#include "rules/training_lesson.h"
#include "sessions/local_match_controller.h"
#include "sessions/match_session.h"
#include "sessions/online_match_controller.h"
#include "shell/audio_preferences.h"
#include "shell/game_panel.h"
#include "shell/game_panel_layout.h"
#include "shell/look_keeper.h"
#include "shell/look_operations.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_operations.h"
#include "shell/shell_services.h"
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

GameScreen::GameScreen(ScreenContext context, LookOperations& look, AudioPreferences& audio,
                       FirstRunOperations& firstRun)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      lookKeeper(context.Looks),
      gamePanel(context.Panel),
      shell(context.Shell),
      nav(context.Nav),
      look(look),
      audio(audio),
      moveChoices(std::make_unique<MoveChoicePicker>(context)),
      precision(std::make_unique<PrecisionInput>(context, *this)),
      result(std::make_unique<MatchResultCard>(context, *this)),
      lessons(std::make_unique<LessonGuide>(context, firstRun)),
      rematch(std::make_unique<RematchDialog>(context)),
      reactions(std::make_unique<ReactionsPanel>(context, *this)) {}

GameScreen::~GameScreen() = default;

void GameScreen::Initialize() {
    reactions->InitializeSocial();
}

void GameScreen::PanelClosing() {
    moveChoices->PanelClosing();
    precision->ClosePrecisionBindings();
}

// ---------------------------------------------------------------------------------------------------
// The late per-frame triggers

// Late in every frame: the route picker's check, the clocks, a presentation the session skips, the
// result card, the route picker and precision input.
void GameScreen::GameLateUpdate() {
    moveChoices->ValidateMoveChoices();
    if (matchHost.ActiveMatch() && matchHost.Hud()) matchHost.UpdateHudClocks();
    if (screenFrame.CurrentScreen() == ScreenId::Game && matchHost.ActiveMatch() &&
        matchHost.ActiveMatch()->ShouldFastForwardPresentation() && matchHost.BoardAnimating())
        services.Board()->CancelPresentation(true);
    if (ResultCardDue()) result->ShowMatchResult();
    if (RoutePickerDue()) {
        moveChoices->ShowMoveChoices();
        precision->RefreshPrecisionInput();
        return;
    }
    if (precision->precisionAwaitingAnimation && precision->precisionSession && gamePanel.IsOpen() &&
        !matchHost.BoardAnimating())
        precision->PrecisionChanged();
    precision->RefreshPrecisionInput();
}

bool GameScreen::ResultCardDue() const {
    return screenFrame.CurrentScreen() == ScreenId::Game && matchHost.ActiveMatch() &&
           matchHost.ActiveMatch()->IsFinished() && !matchHost.BoardAnimating() && !gamePanel.IsOpen() &&
           !(matchHost.TrainingIsActive() && matchHost.Training()->IsLesson()) &&
           (!result->resultWasShown || result->resultShownFor != matchHost.ActiveMatch()->State());
}

bool GameScreen::RoutePickerDue() const {
    return screenFrame.CurrentScreen() == ScreenId::Game && matchHost.ActiveMatch() &&
           !matchHost.BoardAnimating() && !matchHost.ActiveMatch()->PendingMoveChoices().empty() &&
           !moveChoices->moveChoiceSession && (!gamePanel.IsOpen() || precision->precisionSession);
}

// ---------------------------------------------------------------------------------------------------
// The screen

void GameScreen::ShowGame() {
    // 1. A previewed look or skin ends whole: the board, the skin and the interface theme go back to
    // the saved look before the screen is themed.
    if (lookKeeper.Previewing()) look.CancelCosmeticPreview();
    // 2-4. The screen, the board's game view and the display switches.
    screenFrame.NewScreen(ScreenId::Game);
    if (services.Board()) services.Board()->SetGameView(true, true, gamePanel.PrecisionButtonHeight(), 32);
    shell.ApplyGamePreferences();
    // 5. The turn finisher follows this session while the screen is free of panels and keyboards.
    if (matchHost.AutoFinish())
        matchHost.AutoFinish()->Bind(matchHost.ActiveMatch(), services.Board().Get(), [this] {
            return screenFrame.CurrentScreen() == ScreenId::Game && !gamePanel.IsOpen() &&
                   !shell.TextEntryActive();
        });
    if (!matchHost.ActiveMatch()) return;
    // 6. The board shows the session.
    if (const BoardSnapshotPtr snapshot = matchHost.ActiveMatch()->Snapshot(); snapshot && services.Board())
        services.Board()->SetSnapshot(snapshot);
    // 7. The HUD.
    Node* root = screenFrame.CurrentScreenRoot() ? &screenFrame.CurrentScreenRoot()->GetNode()
                                                 : screenFrame.ScreenRoot().Get();
    if (root && services.Board()) {
        matchHost.AttachHud(std::make_shared<GameHud>(
            *root, *services.Board(), *matchHost.ActiveMatch(), [this] { ShowGameMenu(); },
            [this] {
                // A finished lesson has its own completion; other games show their result.
                result->ShowMatchResult();
            },
            matchHost.AutoFinish().Get(),
            matchHost.OnlineIsActive() ? std::function<void()>([this] { reactions->ShowReactions(); })
                                       : std::function<void()>()));
    }
    // 8. The per-match memory.
    result->resultShownFor.reset();
    result->resultWasShown = false;
    matchHost.RememberOpeningView();
    // 9. A lesson's goal in the HUD and its guide on the board.
    lessons->AddLessonGoalControl();
}

// ---------------------------------------------------------------------------------------------------
// The game menu

UiText GameScreen::GameMenuSubtitle() {
    const GameStatePtr state = matchHost.ActiveMatch() ? matchHost.ActiveMatch()->State() : nullptr;
    const int ply = state ? state->Ply() : 0;
    const bool hotseat = matchHost.TrainingIsActive() && matchHost.Training()->Hotseat();
    const BotDifficulty level =
        matchHost.TrainingIsActive() ? matchHost.Training()->Difficulty() : BotDifficulty::Intermediate;
    return GameScreenTexts::LocalMenuSubtitle(hotseat, level, ply);
}

void GameScreen::ShowGameMenu() {
    if (!matchHost.ActiveMatch()) return nav.ShowHomeScreen();
    const bool onlineMatch = matchHost.OnlineIsActive();
    const bool lesson = matchHost.TrainingIsActive() && matchHost.Training()->IsLesson();
    UiText subtitle;
    // A finished match has no clock left to run.
    if (onlineMatch)
        subtitle =
            matchHost.ActiveMatch()->IsFinished() ? L::T("result.match_ended") : L::T("play.online_clock");
    else if (lesson && matchHost.Training()->CurrentLesson())
        subtitle = LearningCopy::For(matchHost.Training()->CurrentLesson()->Title());
    else
        subtitle = GameMenuSubtitle();
    gamePanel.OpenGamePanel(L::T("input.game_menu"), subtitle, false, false);
    if (gamePanel.Layout()) gamePanel.Layout()->SetMenuMode();

    const float h = gamePanel.PrecisionButtonHeight();
    float y = 0;
    VelmoAudio* sound = services.AudioFeedback().Get();
    gamePanel.GamePanelToggle(
        "Match sound", L::T("settings.sound"), sound ? sound->SoundEnabled() : true,
        [this](bool on) { audio.SetAudioPreference(VelmoAudio::SoundEnabledKey.data(), on); }, y);
    y += h;
    gamePanel.GamePanelToggle(
        "Match hints", L::T("play.move_hints"), GamePreferences::MoveHints(),
        [](bool on) { GamePreferences::SetMoveHints(on); }, y);
    y += h;
    gamePanel.GamePanelToggle(
        "Match auto finish", L::T("play.auto_finish"),
        matchHost.AutoFinish() && matchHost.AutoFinish()->Enabled(),
        [this](bool on) {
            if (matchHost.AutoFinish()) matchHost.AutoFinish()->SetEnabled(on);
        },
        y);
    y += h;
    gamePanel.GamePanelRow(
        "Match rules", L::T("play.rules"), [this] { nav.ShowRulesReference(); }, y);
    y += h;
    // The opponent is taken as the menu opens; blocking comes back to this menu.
    if (onlineMatch)
        if (auto opponent = matchHost.Online()->OpponentAccountId(); opponent && !opponent->empty()) {
            const std::string name = matchHost.Online()->OpponentLabel();
            const std::function<void()> back = [this] { ShowGameMenu(); };
            gamePanel.GamePanelRow(
                "Block opponent", L::T("friends.block_opponent"),
                [this, id = *opponent, name, back] { nav.ConfirmBlockContact(id, name, back); }, y);
            y += h;
        }
    if (!matchHost.ActiveMatch()->IsFinished()) {
        if (onlineMatch)
            gamePanel.GamePanelRow(
                "Resign match", L::T("input.resign"), [this] { ConfirmResignation(); }, y);
        else
            gamePanel.GamePanelRow(
                "Restart match", L::T("play.restart"), [this] { ConfirmRestart(); }, y);
        y += h;
    }
    gamePanel.FinishGamePanel(y);

    gamePanel.GamePanelAction(
        "Resume match", L::T("common.continue"), [this] { gamePanel.CloseDialog(); }, true, 0);
    UiControl& home = gamePanel.GamePanelAction(
        "Match home", L::T("play.go_home"), [this] { nav.ShowHomeScreen(); }, false, 0);
    std::vector<LocalizedTextLabel*> labels;
    home.Rect().GetComponentsInChildren(labels, true);
    for (LocalizedTextLabel* label : labels) {
        Node& node = label->GetNode();
        node.SetOffsetMin({node.OffsetMin().x, node.OffsetMin().y + 24});
    }
    if (Node* footer = gamePanel.Footer()) {
        // While saves fail, the menu does not promise one.
        const bool unsaved = matchHost.TrainingIsActive() && matchHost.Training()->CurrentSaveProblem() !=
                                                                 LocalMatchController::SaveProblem::None;
        const UiText note = onlineMatch ? L::T("play.clock_running")
                            : lesson    ? L::T("play.repeat_available")
                            : unsaved   ? L::T("play.save_failed")
                                        : L::T("play.saved_locally");
        LocalizedTextLabel& text =
            UiElements::Label(*footer, "Match save note", note, 14.25f, UiRole::OnWall, 400, false, true);
        text.SetRichText(false);
        const float w = (gamePanel.GamePanelWidth() - 16) / 2;
        UiElements::Box(text.GetNode(), 16 + w, h - 34, w, 32);
        // The note keeps to one line under the action, a little smaller if need be ("Партия
        // сохранится"); only a note too long for that takes a second line.
        constexpr float smallest = 12;
        text.SetWrap(false);
        text.SetAutoSize(true, smallest, text.FontSize());
        if (text.PreferredWidth() * smallest / text.FontSize() > w) UiElements::FitLabel(text, smallest);
    }
}

void GameScreen::ConfirmRestart() {
    const bool lesson = matchHost.TrainingIsActive() && matchHost.Training()->IsLesson();
    gamePanel.OpenGamePanel(L::T("play.restart_title"),
                            L::T(lesson ? "play.restart_lesson" : "play.restart_game"), false, false);
    gamePanel.FinishGamePanel(1);
    gamePanel.GamePanelAction(
        "Keep playing", L::T("common.continue"), [this] { gamePanel.CloseDialog(); }, true, 0);
    gamePanel.GamePanelAction(
        "Confirm restart", L::T("play.restart"),
        [this] {
            if (!matchHost.TrainingIsActive()) return gamePanel.CloseDialog();
            // A restarted lesson opens on its brief again, as when it was first chosen; a game starts
            // anew as any new game does, the old screen let go of before the session changes.
            if (matchHost.Training()->IsLesson())
                return nav.StartLesson(matchHost.Training()->LessonIndex(), true);
            nav.StartNewTraining();
        },
        false, 0);
}

void GameScreen::ConfirmResignation() {
    gamePanel.OpenGamePanel(L::T("play.resign_title"), L::T("play.resign_detail"), false, false);
    gamePanel.FinishGamePanel(1);
    gamePanel.GamePanelAction(
        "Keep playing", L::T("common.continue"), [this] { gamePanel.CloseDialog(); }, true, 0);
    gamePanel.GamePanelAction(
        "Confirm resignation", L::T("input.resign"),
        [this] {
            gamePanel.CloseDialog();
            if (matchHost.OnlineIsActive()) matchHost.Online()->Resign();
        },
        false, 0);
}

}  // namespace velmo
