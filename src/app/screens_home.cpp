// How the composition root serves home, the game's start and the ranked queue.
#include "app/velmo_screens.h"
#include "game_screen/game_screen.h"
#include "game_screen/lesson_guide.h"
#include "home/game_start.h"
#include "home/home_screen.h"
#include "home/ranked_queue.h"
#include "shell/screen_context.h"

namespace velmo {

void VelmoScreens::BuildHome() {
    home = std::make_unique<HomeScreen>(context, *this, *this);
    start = std::make_unique<GameStart>(context);
    queue = std::make_unique<RankedQueue>(context, *this);
    home->Connect(*start);
    start->Connect(*home, *queue);
    queue->Connect(*start);
}

void VelmoScreens::ShowHomeScreen() {
    home->ShowHomeScreen();
}
void VelmoScreens::StartLesson(int index, bool showBrief) {
    start->StartLesson(index, showBrief);
}
void VelmoScreens::StartRanked() {
    start->StartRanked();
}
void VelmoScreens::StartNewTraining() {
    start->StartNewTraining();
}
void VelmoScreens::ResumeTraining() {
    start->ResumeTraining();
}
void VelmoScreens::ShowLessonBrief() {
    game->Lessons().ShowLessonBrief();
}
void VelmoScreens::ShowOfflineSetup(const UiText& feedback) {
    start->ShowOfflineSetup(feedback);
}
bool VelmoScreens::AddFirstRunLessonCompletionActions() {
    return start->AddFirstRunLessonCompletionActions();
}
void VelmoScreens::OpenOnlineMatch(const std::string& id) {
    queue->OpenOnlineMatch(id);
}

void VelmoScreens::InitializeFirstRun() {
    start->InitializeFirstRun();
}

void VelmoScreens::RefreshHomeActions() {
    home->UpdateHomeActions();
}

void VelmoScreens::PanelOpening() {
    home->PanelOpening();
}

void VelmoScreens::PanelClosed() {
    home->PanelClosed();
}

void VelmoScreens::HomePanelClosing(platform::ui2d::Node* open) {
    queue->PanelClosing(open);
}

}  // namespace velmo
