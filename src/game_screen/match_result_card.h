#pragma once
// The match result card: outcome, heading, statistics, the online dice-audit and rating lines, the
// footer actions, the fade-in with the victory fragments and the result jingle.
#include <string>

#include "localisation/ui_text.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "rules/game_state.h"
#include "shell/screen_context.h"

namespace velmo {

class GameScreen;
class LocalizedTextLabel;
class Navigator;
class ShellServices;
class HomeState;
class MatchHost;
class LookKeeper;
class GamePanel;

class MatchResultCard {
public:
    MatchResultCard(ScreenContext context, GameScreen& game);

    // Shows the card for the finished active match (a lesson shows its completion instead).
    void ShowMatchResult();
    // Whether the finished match has a winner the card can name; won and mars for the device's player.
    bool ResultOutcome(bool& won, bool& mars) const;

    // The final position the card was last shown for.
    GameStatePtr resultShownFor;
    bool resultWasShown = false;

private:
    void AddResultStat(const std::string& name, const UiText& caption, const std::string& value, float& y);
    platform::Routine LoadMatchRating(std::string id, platform::ui2d::Handle<LocalizedTextLabel> label);

    ShellServices& services;
    HomeState& homeState;
    MatchHost& matchHost;
    LookKeeper& lookKeeper;
    GamePanel& gamePanel;
    Navigator& nav;
    GameScreen& game;
};

}  // namespace velmo
