#pragma once
// Precision input: with the "precision input" switch on, a narrow game panel stays open during the
// player's turn and lists the points that can be chosen next as numbered buttons, with rows for
// bearing off, choosing another checker and choosing a die. Every button calls the same session
// operations as the board's gestures.
#include "common/event.h"
#include "sessions/board_snapshot.h"
#include "shell/screen_context.h"

namespace velmo {

class GameScreen;
class IMatchSession;
class Navigator;
class UiControl;
class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;

class PrecisionInput {
public:
    PrecisionInput(ScreenContext context, GameScreen& game);

    // Opens the panel for a snapshot it has not shown yet, while the switch is on and the player may
    // move on the game screen.
    void RefreshPrecisionInput();
    void ShowPrecisionMove();
    // The session changed: the panel follows at once, or waits (its buttons dimmed) for the board's
    // animation.
    void PrecisionChanged();
    // Stops listening to the session.
    void ClosePrecisionBindings();

    // The session the open panel listens to (none: no panel), and this screen's own subscription.
    IMatchSession* precisionSession = nullptr;
    SubscriptionId precisionSubscription = 0;
    bool precisionChooseSource = false;
    bool precisionAwaitingAnimation = false;
    BoardSnapshotPtr precisionObservedSnapshot;

private:
    void SetPrecisionAvailability(UiControl& control, bool enabled);

    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
    GameScreen& game;
};

}  // namespace velmo
