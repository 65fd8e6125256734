#pragma once
// The in-match social start-up and the reactions panel of an online game: the list of phrases with
// their cool-downs, sending one, and the banners fitted beside the open panel.
#include "platform/core/weak_handle.h"
#include "shell/screen_context.h"

namespace velmo {

class GameScreen;
class MatchSocialController;
class Navigator;
class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;

class ReactionsPanel {
public:
    ReactionsPanel(ScreenContext context, GameScreen& game);

    // Adds the reactions service, then the rematch coordinator.
    void InitializeSocial();
    void ShowReactions();

    platform::WeakHandle<MatchSocialController> matchSocial;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
    GameScreen& game;
};

}  // namespace velmo
