// How the composition root serves home, the game's start and the ranked queue.
#include "app/game/game_screens.h"
#include "app/velmo_screens.h"

namespace velmo {

// Everything in this family goes through `play`, which the constructor fills before any other
// family, so screens built later can already reach these entries.
void VelmoScreens::ShowHomeScreen() {
    play->ShowHomeScreen();
}
void VelmoScreens::StartLesson(int index, bool showBrief) {
    play->StartLesson(index, showBrief);
}
void VelmoScreens::StartRanked() {
    play->StartRanked();
}
void VelmoScreens::StartNewTraining() {
    play->StartNewTraining();
}
void VelmoScreens::ResumeTraining() {
    play->ResumeTraining();
}
void VelmoScreens::ShowLessonBrief() {
    play->ShowLessonBrief();
}
void VelmoScreens::ShowOfflineSetup(const UiText& feedback) {
    play->ShowOfflineSetup(feedback);
}
// Two hops lead to the game's start, here and in GameScreens, and its bool comes back unchanged.
bool VelmoScreens::AddFirstRunLessonCompletionActions() {
    return play->AddFirstRunLessonCompletionActions();
}
void VelmoScreens::OpenOnlineMatch(const std::string& id) {
    play->OpenOnlineMatch(id);
}

void VelmoScreens::InitializeFirstRun() {
    play->InitializeFirstRun();
}

// Ends in home's UpdateHomeActions; the ranked queue and the game screen are not involved.
void VelmoScreens::RefreshHomeActions() {
    play->RefreshHomeActions();
}

void VelmoScreens::PanelOpening() {
    play->PanelOpening();
}

void VelmoScreens::PanelClosed() {
    play->PanelClosed();
}

}  // namespace velmo
