#pragma once
// The "Home" screen: built over the board, its texts, the preview of the current game, the primary
// action and the panel for games with a friend. It reads the account record again each time it
// opens, and hides itself while the game panel covers it.
#include <optional>

#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "sessions/local_game_summary.h"
#include "shell/screen_context.h"

namespace velmo {

class AccountOperations;
class GameStart;
class HomeScreenLayout;
class LookOperations;
class Navigator;
class ShellServices;
class ScreenFrame;
class HomeState;
class MatchHost;
class LookKeeper;
class GamePanel;

class HomeScreen {
public:
    HomeScreen(ScreenContext context, LookOperations& look, AccountOperations& accountRecord);
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    // The game's start, which Home's actions open (same family; set once by the composition root).
    void Connect(GameStart& start);

    void ShowHomeScreen();
    // The texts and the preview follow the sessions, the account and the chosen level.
    void UpdateHomeActions();
    void RefreshHomePreview();
    void HomeMainAction();
    void ShowHomeFriendEntry();
    void HideHomeView();
    void ShowHomeView();
    // The game panel opens over Home, and is gone again.
    void PanelOpening();
    void PanelClosed();

    platform::ui2d::Handle<HomeScreenLayout> homeView;
    bool homeHasAppeared = false;
    std::optional<LocalGameSummary> homeSave;
    int homeAccountRefresh = 0;

private:
    // Home's reading of the account record from the backend.
    platform::Routine RefreshHomeAccount(int refresh);

    ShellServices& services;
    ScreenFrame& screenFrame;
    HomeState& homeState;
    MatchHost& matchHost;
    LookKeeper& lookKeeper;
    GamePanel& gamePanel;
    Navigator& nav;
    LookOperations& look;
    AccountOperations& accountRecord;
    GameStart* start = nullptr;
};

}  // namespace velmo
