#pragma once
// BackNavigation: every way back of the shell in one place. The back key's rows, the return table
// (where a screen opened from here goes back to), the reload table (what a section's retry shows
// again) and the back action of the section on show. The tables are data: a screen names a target,
// and Go opens it. Main thread only.
#include <array>
#include <functional>
#include <optional>
#include <utility>

#include "shell/screen_id.h"

namespace velmo {

class GamePanel;
class MatchHost;
class Navigator;
class ScreenFrame;
class ShellServices;

// The screens only the ways back open; the app's composition root serves them with the screens.
class BackTargets {
public:
    virtual ~BackTargets() = default;

    // The collection's own way back: where it was opened from, else the game or Home.
    virtual void ReturnFromCollection() = 0;
    virtual void ShowBlockedPlayers() = 0;
    // The controls gallery, from its reference sheet.
    virtual void ShowComponentControls() = 0;
};

// The shell's own steps of the back key, which no screen does: the text entry it ends first, and
// the quit on Home. Empty: no text entry, and no quit.
struct BackKeySteps {
    std::function<bool()> TextEntryActive;
    std::function<void()> EndTextEditing;
    std::function<void()> Quit;
};

// What the ways back read and open: the frame (the screen on show), the board (its gesture), the
// panel that the back key closes first, the active session, and the shell's own steps.
struct BackNavigationParts {
    ScreenFrame& Frame;
    ShellServices& Services;
    GamePanel& Panel;
    MatchHost& Match;
    BackKeySteps Steps;
};

class BackNavigation {
public:
    using Callback = std::function<void()>;

    // Where a way back leads.
    enum class Target {
        Home,
        GameScreen,       // the game on show again
        GameMenu,         // the game's menu
        TrainingLibrary,  // the lessons and the rules
        BlockedPlayers,
        Ranked,         // the ranked overview
        Settings,       // the settings, keeping their first way back
        FreshSettings,  // the settings opened anew
        Friends,
        History,
        SeasonAwards,
        SeasonResults,  // the season on show
        Profile,
        Information,
        Support,
        Collection,       // the collection, returning to the game when it came from one
        LeaveCollection,  // the collection's own way back
        ComponentControls,
    };

    // The back key's fixed rows, which come before the section's back action; none: no fixed row.
    static std::optional<Target> BackKeyRow(ScreenId screen);
    // The return table: where a screen opened from `screen` goes back to. `hasMatch`: a session is
    // active (the game returns to the game only then).
    static Target ReturnTarget(ScreenId screen, bool hasMatch);
    // The reload table: what a section's retry shows again.
    static Target ReloadTarget(ScreenId screen);

    explicit BackNavigation(BackNavigationParts parts);
    // The screens the tables open, which are built after the ways back; until then Go opens nothing.
    void UseScreens(Navigator& navigator, BackTargets& targets);

    // The back key: text editing ends first, then an open panel closes, then the screen's way back:
    // the fixed rows, the section's back action, the game (a selection is cancelled before the menu
    // opens), Home (the app quits), and any other screen goes home.
    void HandleBackKey();
    // Runs the back action of the section on show; false when the screen has none.
    bool TryMetaBack();
    // The way back to the screen on show now, for a screen about to open.
    Callback CaptureMetaReturn();
    // Shows the section on show again (a retry).
    void ReloadMeta();
    void Go(Target target);

    // The back action of the section on show, and the screen it belongs to.
    void SetMetaBack(ScreenId screen, Callback action);
    // A new back action for the same screen.
    void SetMetaBack(Callback action) { metaBack = std::move(action); }
    const Callback& MetaBack() const { return metaBack; }
    ScreenId MetaNavigationScreen() const { return metaNavigationScreen; }

    // The first way back a family of screens keeps while the player moves among its own screens (a
    // rebuild, a sub-screen and back again); none: the family's own default.
    enum class Family { Collection, Information, Learning, Rules, Settings, Support, Count };
    void KeepReturn(Family family, Callback action) { kept[Index(family)] = std::move(action); }
    const Callback& KeptReturn(Family family) const { return kept[Index(family)]; }
    // The kept way back, forgotten as it is taken.
    Callback TakeReturn(Family family) { return std::exchange(kept[Index(family)], nullptr); }

    // What the tables read: the season on show, and whether the collection returns to a game.
    void SetViewedSeason(long season) { viewedSeason = season; }
    long ViewedSeason() const { return viewedSeason; }
    void SetReturnToGame(bool fromGame) { returnToGame = fromGame; }
    bool ReturnToGame() const { return returnToGame; }

private:
    void Go(Target target, bool fromGame, long season);
    static std::size_t Index(Family family) { return static_cast<std::size_t>(family); }

    ScreenFrame& frame;
    ShellServices& services;
    GamePanel& panel;
    MatchHost& match;
    BackKeySteps steps;
    Navigator* nav = nullptr;
    BackTargets* screens = nullptr;
    Callback metaBack;
    ScreenId metaNavigationScreen = ScreenId::None;
    long viewedSeason = 0;
    bool returnToGame = false;
    std::array<Callback, static_cast<std::size_t>(Family::Count)> kept;
};

}  // namespace velmo
