// The way back: the back key's rows, the return and reload tables, and the section's back action.
#include "shell/back_navigation.h"

#include "board/board_view.h"
#include "sessions/board_snapshot.h"
#include "sessions/match_session.h"
#include "shell/game_panel.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"

namespace velmo {

// The navigator and the screens are not among the parts: they arrive later through UseScreens,
// because the app builds the screens from the owners passed here.
BackNavigation::BackNavigation(BackNavigationParts parts)
    : frame(parts.Frame),
      services(parts.Services),
      panel(parts.Panel),
      match(parts.Match),
      steps(std::move(parts.Steps)) {}

// Keeps bare addresses and takes no ownership, so both objects must outlive every later Go. The
// app passes its one screen set for both.
void BackNavigation::UseScreens(Navigator& navigator, BackTargets& targets) {
    nav = &navigator;
    screens = &targets;
}

// A row here wins over an action stored by SetMetaBack, since HandleBackKey asks for it first. An
// empty result passes the key on to that action and then to the Game and Home cases.
std::optional<BackNavigation::Target> BackNavigation::BackKeyRow(ScreenId screen) {
    switch (screen) {
        case ScreenId::Components:
            return Target::ComponentControls;
        case ScreenId::ComponentControls:
            return Target::Home;
        case ScreenId::BoardPreview:
            return Target::Collection;
        case ScreenId::Collection:
            return Target::LeaveCollection;
        case ScreenId::Replay:
            return Target::History;
        default:
            return std::nullopt;
    }
}

// Names the place to come back to once a page opened from this screen closes. It differs from the
// back key's rows: Collection reopens itself here, while the back key leaves it. Lesson and rule
// pages all fall back to the training library.
BackNavigation::Target BackNavigation::ReturnTarget(ScreenId screen, bool hasMatch) {
    switch (screen) {
        case ScreenId::Lessons:
        case ScreenId::LessonGroup:
        case ScreenId::Rules:
        case ScreenId::RuleChapter:
            return Target::TrainingLibrary;
        case ScreenId::BlockedPlayers:
            return Target::BlockedPlayers;
        case ScreenId::Ladder:
            return Target::Ranked;
        case ScreenId::AccountSettings:
            return Target::Settings;
        case ScreenId::Friends:
            return Target::Friends;
        case ScreenId::History:
            return Target::History;
        case ScreenId::SeasonAwards:
            return Target::SeasonAwards;
        case ScreenId::Profile:
            return Target::Profile;
        case ScreenId::Information:
            return Target::Information;
        case ScreenId::Collection:
            return Target::Collection;
        case ScreenId::SeasonResults:
            return Target::SeasonResults;
        case ScreenId::Game:
            return hasMatch ? Target::GameScreen : Target::Home;
        default:
            return Target::Home;
    }
}

BackNavigation::Target BackNavigation::ReloadTarget(ScreenId screen) {
    switch (screen) {
        case ScreenId::BlockedPlayers:
            return Target::BlockedPlayers;
        case ScreenId::Ladder:
            return Target::Ranked;
        case ScreenId::Friends:
            return Target::Friends;
        case ScreenId::Support:
            return Target::Support;
        case ScreenId::History:
            return Target::History;
        case ScreenId::SeasonAwards:
            return Target::SeasonAwards;
        case ScreenId::Profile:
            return Target::Profile;
        case ScreenId::SeasonResults:
            return Target::SeasonResults;
        default:
            // Unlike the return table, a screen without a row reloads as the settings, not Home;
            // AccountSettings is one such case.
            return Target::FreshSettings;
    }
}

// Reads both fields at the moment of the call; a captured return passes its own saved values to
// the other overload instead.
void BackNavigation::Go(Target target) {
    Go(target, returnToGame, viewedSeason);
}

// The flag matters only to Collection and the season only to SeasonResults; before UseScreens the
// request is dropped.
void BackNavigation::Go(Target target, bool fromGame, long season) {
    if (!nav || !screens) return;
    switch (target) {
        case Target::Home:
            return nav->ShowHomeScreen();
        case Target::GameScreen:
            return nav->ShowGame();
        case Target::GameMenu:
            return nav->ShowGameMenu();
        case Target::TrainingLibrary:
            return nav->ShowTrainingLibrary();
        case Target::BlockedPlayers:
            return screens->ShowBlockedPlayers();
        case Target::Ranked:
            return nav->ShowRankedOverview();
        case Target::Settings:
            return nav->ReturnToSettings();
        case Target::FreshSettings:
            return nav->ShowUnifiedSettings(false, false);
        case Target::Friends:
            return nav->ShowFriends();
        case Target::History:
            return nav->ShowHistory();
        case Target::SeasonAwards:
            return nav->ShowSeasonAwards();
        case Target::SeasonResults:
            return nav->ShowSeasonResults(season);
        case Target::Profile:
            return nav->ShowProfile();
        case Target::Information:
            return nav->ShowInformation();
        case Target::Support:
            return nav->ShowSupport();
        case Target::Collection:
            return nav->ShowCollectionScreen(fromGame, false);
        case Target::LeaveCollection:
            return screens->ReturnFromCollection();
        case Target::ComponentControls:
            return screens->ShowComponentControls();
    }
}

// One press undoes one layer, the innermost first: text editing, the open panel, then the screen
// itself. Each branch returns, so closing a panel never also leaves the screen.
void BackNavigation::HandleBackKey() {
    if (steps.TextEntryActive && steps.TextEntryActive()) {
        if (steps.EndTextEditing) steps.EndTextEditing();
        return;
    }
    if (panel.IsOpen()) {
        panel.CloseDialog();
        return;
    }
    const ScreenId screen = frame.CurrentScreen();
    if (const auto row = BackKeyRow(screen)) return Go(*row);
    if (TryMetaBack()) return;
    if (screen == ScreenId::Game) {
        IMatchSession* session = match.ActiveMatch();
        const BoardSnapshotPtr snapshot = session ? session->Snapshot() : nullptr;
        // Point 0 counts as a selection, so the test is >= 0: with 0 the press clears it and stays
        // in the game, with -1 it opens the game menu.
        if (session && snapshot && snapshot->SelectedPoint >= 0) {
            // The board's gesture and the session's selection are separate state, so both are
            // cancelled; without a board the session still drops its selection.
            if (services.Board()) services.Board()->CancelPointerGesture();
            session->CancelSelection();
            return;
        }
        return Go(Target::GameMenu);
    }
    if (screen == ScreenId::Home) {
        if (steps.Quit) steps.Quit();
        return;
    }
    Go(Target::Home);
}

// The stored action runs only on the screen it was set for; elsewhere it stays stored and the key
// falls through.
bool BackNavigation::TryMetaBack() {
    if (frame.CurrentScreen() != metaNavigationScreen || !metaBack) return false;
    Callback action = metaBack;  // the action may replace metaBack while it runs
    action();
    return true;
}

// Target, flag and season are fixed now, because the current screen will have changed by the time
// the callback runs. Captured on SeasonResults with season 7, it reopens 7 even if viewedSeason
// has since become 8. The callback holds this object, which must outlive it.
BackNavigation::Callback BackNavigation::CaptureMetaReturn() {
    const Target target = ReturnTarget(frame.CurrentScreen(), match.ActiveMatch() != nullptr);
    return [this, target, fromGame = returnToGame, season = viewedSeason] { Go(target, fromGame, season); };
}

void BackNavigation::ReloadMeta() {
    Go(ReloadTarget(frame.CurrentScreen()));
}

// There is a single slot, so each call replaces the previous action. An empty action switches it
// off, and the back key then takes the screen's default way.
void BackNavigation::SetMetaBack(ScreenId screen, Callback action) {
    metaBack = std::move(action);
    metaNavigationScreen = screen;
}

}  // namespace velmo
