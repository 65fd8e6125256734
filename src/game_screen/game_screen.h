#pragma once
// The game screen: built for the active session with its HUD and the turn finisher's binding, the
// game menu with its two confirmations, and the late per-frame triggers that open the result card,
// the route picker and precision input. It owns the sheets that open over it.
#include <memory>

#include "localisation/ui_text.h"
#include "shell/screen_context.h"

namespace velmo {

class AudioPreferences;
class FirstRunOperations;
class LessonGuide;
class LookOperations;
class MatchResultCard;
class MoveChoicePicker;
class Navigator;
class PrecisionInput;
class ReactionsPanel;
class RematchDialog;
class ShellServices;
class ScreenFrame;
class MatchHost;
class LookKeeper;
class GamePanel;
class ShellOperations;

class GameScreen {
public:
    // firstRun: the introduction's way on from a lesson's completion card (the lesson guide's).
    GameScreen(ScreenContext context, LookOperations& look, AudioPreferences& audio,
               FirstRunOperations& firstRun);
    ~GameScreen();
    GameScreen(const GameScreen&) = delete;
    GameScreen& operator=(const GameScreen&) = delete;

    // Shows the screen for the active session (the board alone without one).
    void ShowGame();
    // The game menu: switches, rules, blocking the opponent, restart or resignation, home.
    void ShowGameMenu();
    // What the menu says under its title in a game on this device.
    UiText GameMenuSubtitle();
    void ConfirmRestart();
    void ConfirmResignation();

    // Late in every frame: the route picker's check, the clocks, a presentation the session skips, the
    // result card, the route picker and precision input.
    void GameLateUpdate();
    // The late step's result card and route picker conditions.
    bool ResultCardDue() const;
    bool RoutePickerDue() const;

    // The creation step's part of the screen: reactions and rematches.
    void Initialize();
    // The game panel is about to close: an open route picker is cancelled, precision input lets go of
    // its session.
    void PanelClosing();

    MoveChoicePicker& MoveChoices() { return *moveChoices; }
    PrecisionInput& Precision() { return *precision; }
    MatchResultCard& Result() { return *result; }
    LessonGuide& Lessons() { return *lessons; }
    RematchDialog& Rematch() { return *rematch; }
    ReactionsPanel& Reactions() { return *reactions; }

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    LookKeeper& lookKeeper;
    GamePanel& gamePanel;
    ShellOperations& shell;
    Navigator& nav;
    LookOperations& look;
    AudioPreferences& audio;
    std::unique_ptr<MoveChoicePicker> moveChoices;
    std::unique_ptr<PrecisionInput> precision;
    std::unique_ptr<MatchResultCard> result;
    std::unique_ptr<LessonGuide> lessons;
    std::unique_ptr<RematchDialog> rematch;
    std::unique_ptr<ReactionsPanel> reactions;
};

}  // namespace velmo
