#pragma once
// The route picker: when one gesture fits several routes of the selected checker, the game panel
// lists them with the dice each plays and what it leaves, previews the selected one on the board and
// applies it.
#include "platform/ui2d/handle.h"
#include "rules/game_state.h"
#include "shell/screen_context.h"

namespace velmo {

class IMatchSession;
class LocalizedTextLabel;
class Navigator;
class ShellServices;
class MatchHost;
class GamePanel;

class MoveChoicePicker {
public:
    explicit MoveChoicePicker(ScreenContext context);

    // Opens the picker for the active session's pending routes.
    void ShowMoveChoices();
    // Closes the picker once its session, position or drafted turn moved on; keeps its clock running.
    void ValidateMoveChoices();
    // The panel closes: a picker still bound cancels its routes.
    void PanelClosing();

    // What the open picker belongs to (none: no picker is open).
    IMatchSession* moveChoiceSession = nullptr;
    GameStatePtr moveChoiceState;
    long moveChoiceRevision = 0;
    platform::ui2d::Handle<LocalizedTextLabel> moveChoiceClock;

private:
    ShellServices& services;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
};

}  // namespace velmo
