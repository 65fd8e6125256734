// How the composition root serves home, the game's start and the ranked queue.
#include "app/velmo_screens.h"
#include "board/board_view.h"
#include "game/screen/game_screen.h"
#include "game/screen/lesson_guide.h"
#include "shell/velmo_app.h"

namespace velmo {

void VelmoScreens::BuildHome() {}

void VelmoScreens::ShowHome() {
    app.ShowHome();
}
void VelmoScreens::ShowHomeScreen() {
    app.ShowHomeScreen();
}
void VelmoScreens::StartLesson(int index, bool showBrief) {
    app.StartLesson(index, showBrief);
}
void VelmoScreens::StartRanked() {
    app.StartRanked();
}
void VelmoScreens::StartNewTraining() {
    app.StartNewTraining();
}
void VelmoScreens::ResumeTraining() {
    app.ResumeTraining();
}
void VelmoScreens::ShowLessonBrief() {
    game->Lessons().ShowLessonBrief();
}
void VelmoScreens::ShowOfflineSetup(const UiText& feedback) {
    app.ShowOfflineSetup(feedback);
}
bool VelmoScreens::AddFirstRunLessonCompletionActions() {
    return app.AddFirstRunLessonCompletionActions();
}
void VelmoScreens::OpenOnlineMatch(const std::string& id) {
    app.OpenOnlineMatch(id);
}

void VelmoScreens::InitializeFirstRun() {
    app.InitializeFirstRun();
}

void VelmoScreens::RefreshHomeActions() {
    app.UpdateHomeActions();
}

void VelmoScreens::PanelOpening() {
    if (app.CurrentScreen == ScreenId::Home && app.homeView) {
        app.HideHomeView();
        if (app.Board) app.Board->SetHomePanelView(true);
    }
}

void VelmoScreens::PanelClosed() {
    if (app.CurrentScreen == ScreenId::Home && app.homeView) {
        app.UpdateHomeActions();
        if (app.Board) app.Board->SetHomePanelView(false);
        app.ShowHomeView();
    }
}

void VelmoScreens::HomePanelClosing(platform::ui2d::Node* open) {
    if (app.queueActive && open && open == app.queuePanel.Get()) {
        app.queueActive = false;
        ++app.queueGeneration;
        app.StartCancelQueueRequest();
    }
}

}  // namespace velmo
