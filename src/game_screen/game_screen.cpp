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

GameScreen::GameScreen(ScreenContext context, LookOperations& look, AudioPreferences& audio,
                       FirstRunOperations& firstRun)
    : app(context.App),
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
    if (app.Match().ActiveMatch() && app.Match().Hud()) app.Match().UpdateHudClocks();
    if (app.Frame().CurrentScreen() == ScreenId::Game && app.Match().ActiveMatch() &&
        app.Match().ActiveMatch()->ShouldFastForwardPresentation() && app.Match().BoardAnimating())
        app.Services().Board()->CancelPresentation(true);
    if (ResultCardDue()) result->ShowMatchResult();
    if (RoutePickerDue()) {
        moveChoices->ShowMoveChoices();
        precision->RefreshPrecisionInput();
        return;
    }
    if (precision->precisionAwaitingAnimation && precision->precisionSession && app.Panel().IsOpen() &&
        !app.Match().BoardAnimating())
        precision->PrecisionChanged();
    precision->RefreshPrecisionInput();
}

bool GameScreen::ResultCardDue() const {
    return app.Frame().CurrentScreen() == ScreenId::Game && app.Match().ActiveMatch() &&
           app.Match().ActiveMatch()->IsFinished() && !app.Match().BoardAnimating() &&
           !app.Panel().IsOpen() && !(app.Match().TrainingIsActive() && app.Match().Training()->IsLesson()) &&
           (!result->resultWasShown || result->resultShownFor != app.Match().ActiveMatch()->State());
}

bool GameScreen::RoutePickerDue() const {
    return app.Frame().CurrentScreen() == ScreenId::Game && app.Match().ActiveMatch() &&
           !app.Match().BoardAnimating() && !app.Match().ActiveMatch()->PendingMoveChoices().empty() &&
           !moveChoices->moveChoiceSession && (!app.Panel().IsOpen() || precision->precisionSession);
}

// ---------------------------------------------------------------------------------------------------
// The screen

void GameScreen::ShowGame() {
    // 1. A previewed look or skin ends whole: the board, the skin and the interface theme go back to
    // the saved look before the screen is themed.
    if (app.Looks().Previewing()) look.CancelCosmeticPreview();
    // 2-4. The screen, the board's game view and the display switches.
    app.Frame().NewScreen(ScreenId::Game);
    if (app.Services().Board())
        app.Services().Board()->SetGameView(true, true, app.Panel().PrecisionButtonHeight(), 32);
    app.ApplyGamePreferences();
    // 5. The turn finisher follows this session while the screen is free of panels and keyboards.
    if (app.Match().AutoFinish())
        app.Match().AutoFinish()->Bind(app.Match().ActiveMatch(), app.Services().Board().Get(), [this] {
            return app.Frame().CurrentScreen() == ScreenId::Game && !app.Panel().IsOpen() &&
                   !app.TextEntryActive();
        });
    if (!app.Match().ActiveMatch()) return;
    // 6. The board shows the session.
    if (const BoardSnapshotPtr snapshot = app.Match().ActiveMatch()->Snapshot();
        snapshot && app.Services().Board())
        app.Services().Board()->SetSnapshot(snapshot);
    // 7. The HUD.
    Node* root = app.Frame().CurrentScreenRoot() ? &app.Frame().CurrentScreenRoot()->GetNode()
                                                 : app.Frame().ScreenRoot().Get();
    if (root && app.Services().Board()) {
        app.Match().AttachHud(std::make_shared<GameHud>(
            *root, *app.Services().Board(), *app.Match().ActiveMatch(), [this] { ShowGameMenu(); },
            [this] {
                // A finished lesson has its own completion; other games show their result.
                result->ShowMatchResult();
            },
            app.Match().AutoFinish().Get(),
            app.Match().OnlineIsActive() ? std::function<void()>([this] { reactions->ShowReactions(); })
                                         : std::function<void()>()));
    }
    // 8. The per-match memory.
    result->resultShownFor.reset();
    result->resultWasShown = false;
    app.Match().RememberOpeningView();
    // 9. A lesson's goal in the HUD and its guide on the board.
    lessons->AddLessonGoalControl();
}

// ---------------------------------------------------------------------------------------------------
// The game menu

UiText GameScreen::GameMenuSubtitle() {
    const GameStatePtr state = app.Match().ActiveMatch() ? app.Match().ActiveMatch()->State() : nullptr;
    const int ply = state ? state->Ply() : 0;
    const bool hotseat = app.Match().TrainingIsActive() && app.Match().Training()->Hotseat();
    const BotDifficulty level =
        app.Match().TrainingIsActive() ? app.Match().Training()->Difficulty() : BotDifficulty::Intermediate;
    return GameScreenTexts::LocalMenuSubtitle(hotseat, level, ply);
}

void GameScreen::ShowGameMenu() {
    if (!app.Match().ActiveMatch()) return nav.ShowHomeScreen();
    const bool onlineMatch = app.Match().OnlineIsActive();
    const bool lesson = app.Match().TrainingIsActive() && app.Match().Training()->IsLesson();
    UiText subtitle;
    if (onlineMatch)
        subtitle = L::T("play.online_clock");
    else if (lesson && app.Match().Training()->CurrentLesson())
        subtitle = LearningCopy::For(app.Match().Training()->CurrentLesson()->Title());
    else
        subtitle = GameMenuSubtitle();
    app.Panel().OpenGamePanel(L::T("input.game_menu"), subtitle, false, false);
    if (app.Panel().Layout()) app.Panel().Layout()->SetMenuMode();

    const float h = app.Panel().PrecisionButtonHeight();
    float y = 0;
    VelmoAudio* sound = app.Services().AudioFeedback().Get();
    app.Panel().GamePanelToggle(
        "Match sound", L::T("settings.sound"), sound ? sound->SoundEnabled() : true,
        [this](bool on) { audio.SetAudioPreference(VelmoAudio::SoundEnabledKey.data(), on); }, y);
    y += h;
    app.Panel().GamePanelToggle(
        "Match hints", L::T("play.move_hints"), GamePreferences::MoveHints(),
        [](bool on) { GamePreferences::SetMoveHints(on); }, y);
    y += h;
    app.Panel().GamePanelToggle(
        "Match auto finish", L::T("play.auto_finish"),
        app.Match().AutoFinish() && app.Match().AutoFinish()->Enabled(),
        [this](bool on) {
            if (app.Match().AutoFinish()) app.Match().AutoFinish()->SetEnabled(on);
        },
        y);
    y += h;
    app.Panel().GamePanelRow(
        "Match rules", L::T("play.rules"), [this] { nav.ShowRulesReference(); }, y);
    y += h;
    // The opponent is taken as the menu opens; blocking comes back to this menu.
    if (onlineMatch)
        if (auto opponent = app.Match().Online()->OpponentAccountId(); opponent && !opponent->empty()) {
            const std::string name = app.Match().Online()->OpponentLabel();
            const std::function<void()> back = [this] { ShowGameMenu(); };
            app.Panel().GamePanelRow(
                "Block opponent", L::T("friends.block_opponent"),
                [this, id = *opponent, name, back] { nav.ConfirmBlockContact(id, name, back); }, y);
            y += h;
        }
    if (!app.Match().ActiveMatch()->IsFinished()) {
        if (onlineMatch)
            app.Panel().GamePanelRow(
                "Resign match", L::T("input.resign"), [this] { ConfirmResignation(); }, y);
        else
            app.Panel().GamePanelRow(
                "Restart match", L::T("play.restart"), [this] { ConfirmRestart(); }, y);
        y += h;
    }
    app.Panel().FinishGamePanel(y);

    app.Panel().GamePanelAction(
        "Resume match", L::T("common.continue"), [this] { app.Panel().CloseDialog(); }, true, 0);
    UiControl& home = app.Panel().GamePanelAction(
        "Match home", L::T("play.go_home"), [this] { nav.ShowHomeScreen(); }, false, 0);
    std::vector<LocalizedTextLabel*> labels;
    home.Rect().GetComponentsInChildren(labels, true);
    for (LocalizedTextLabel* label : labels) {
        Node& node = label->GetNode();
        node.SetOffsetMin({node.OffsetMin().x, node.OffsetMin().y + 24});
    }
    if (Node* footer = app.Panel().Footer()) {
        // While saves fail, the menu does not promise one.
        const bool unsaved = app.Match().TrainingIsActive() && app.Match().Training()->CurrentSaveProblem() !=
                                                                   LocalMatchController::SaveProblem::None;
        const UiText note = onlineMatch ? L::T("play.clock_running")
                            : lesson    ? L::T("play.repeat_available")
                            : unsaved   ? L::T("play.save_failed")
                                        : L::T("play.saved_locally");
        LocalizedTextLabel& text =
            UiElements::Label(*footer, "Match save note", note, 14.25f, UiRole::OnWall, 400, false, true);
        text.SetRichText(false);
        const float w = (app.Panel().GamePanelWidth() - 16) / 2;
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
    const bool lesson = app.Match().TrainingIsActive() && app.Match().Training()->IsLesson();
    app.Panel().OpenGamePanel(L::T("play.restart_title"),
                              L::T(lesson ? "play.restart_lesson" : "play.restart_game"), false, false);
    app.Panel().FinishGamePanel(1);
    app.Panel().GamePanelAction(
        "Keep playing", L::T("common.continue"), [this] { app.Panel().CloseDialog(); }, true, 0);
    app.Panel().GamePanelAction(
        "Confirm restart", L::T("play.restart"),
        [this] {
            if (!app.Match().TrainingIsActive()) return app.Panel().CloseDialog();
            // A restarted lesson opens on its brief again, as when it was first chosen; a game starts
            // anew as any new game does, the old screen let go of before the session changes.
            if (app.Match().Training()->IsLesson())
                return nav.StartLesson(app.Match().Training()->LessonIndex(), true);
            nav.StartNewTraining();
        },
        false, 0);
}

void GameScreen::ConfirmResignation() {
    app.Panel().OpenGamePanel(L::T("play.resign_title"), L::T("play.resign_detail"), false, false);
    app.Panel().FinishGamePanel(1);
    app.Panel().GamePanelAction(
        "Keep playing", L::T("common.continue"), [this] { app.Panel().CloseDialog(); }, true, 0);
    app.Panel().GamePanelAction(
        "Confirm resignation", L::T("input.resign"),
        [this] {
            app.Panel().CloseDialog();
            if (app.Match().OnlineIsActive()) app.Match().Online()->Resign();
        },
        false, 0);
}

}  // namespace velmo
