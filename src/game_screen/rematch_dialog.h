#pragma once
// Rematch: the coordinator's start-up and wiring, the rematch dialog, and the binding that relabels
// the result card's rematch button once the opponent has invited.
#include <string>

#include "platform/core/weak_handle.h"
#include "shell/screen_context.h"

namespace velmo {

class Navigator;
class RematchCoordinator;
class UiControl;
class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;

class RematchDialog {
public:
    explicit RematchDialog(ScreenContext context);

    // Adds the coordinator once the client, preferences and clock exist.
    void InitializeRematchCoordinator();
    // The rematch dialog for a finished source match.
    void ShowRematch(const std::string& source);
    // Relabels a control of the result card when the opponent has invited.
    void BindResultRematch(UiControl& control, const std::string& source);

    platform::WeakHandle<RematchCoordinator> rematches;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
};

}  // namespace velmo
