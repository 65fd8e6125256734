/*
 * Creates the home screen, the game's start, the ranked queue and the game screen, then passes
 * each navigator call or life-cycle event on to the one that answers it. The constructor links the
 * first three to each other before it builds the game screen. The entries keep no state of their
 * own and test no pointer, so they rely on the constructor having filled the members they use.
 */
#include "app/game/game_screens.h"

#include "game_screen/game_screen.h"
#include "game_screen/lesson_guide.h"
#include "home/game_start.h"
#include "home/home_screen.h"
#include "home/ranked_queue.h"

namespace velmo {

GameScreens::GameScreens(ScreenContext context, LookOperations& look, AudioPreferences& audio,
                         AccountOperations& accountRecord, InviteOperations& invites) {
    home = std::make_unique<HomeScreen>(context, look, accountRecord);
    start = std::make_unique<GameStart>(context);
    queue = std::make_unique<RankedQueue>(context, invites);
    // Start needs home and the queue, and both of those need start, so no building order could
    // satisfy their constructors; the links are made once all three exist.
    home->Connect(*start);
    start->Connect(*home, *queue);
    queue->Connect(*start);
    // The game screen is handed this object while `game` itself is still null. The first-run entry
    // already works then, because it goes through `start`.
    game = std::make_unique<GameScreen>(context, look, audio, *this);
}

// Defaulted here, where the four classes are complete, as the header only declares them. Members
// go in reverse order, so home's destructor must not use the start it was given.
GameScreens::~GameScreens() = default;

void GameScreens::ShowHomeScreen() {
    home->ShowHomeScreen();
}
void GameScreens::StartLesson(int index, bool showBrief) {
    start->StartLesson(index, showBrief);
}
void GameScreens::StartRanked() {
    start->StartRanked();
}
void GameScreens::StartNewTraining() {
    start->StartNewTraining();
}
void GameScreens::ResumeTraining() {
    start->ResumeTraining();
}
// Starting a lesson goes through start, but its brief belongs to the game screen's lesson guide.
void GameScreens::ShowLessonBrief() {
    game->Lessons().ShowLessonBrief();
}
void GameScreens::ShowOfflineSetup(const UiText& feedback) {
    start->ShowOfflineSetup(feedback);
}
void GameScreens::OpenOnlineMatch(const std::string& id) {
    queue->OpenOnlineMatch(id);
}
bool GameScreens::AddFirstRunLessonCompletionActions() {
    return start->AddFirstRunLessonCompletionActions();
}

void GameScreens::ShowGame() {
    game->ShowGame();
}
void GameScreens::ShowGameMenu() {
    game->ShowGameMenu();
}

void GameScreens::InitializeGame() {
    game->Initialize();
}
void GameScreens::InitializeFirstRun() {
    start->InitializeFirstRun();
}
void GameScreens::LateUpdate() {
    game->GameLateUpdate();
}
void GameScreens::RefreshHomeActions() {
    home->UpdateHomeActions();
}
void GameScreens::PanelOpening() {
    home->PanelOpening();
}
// The closing node is dropped here; only the ranked queue is told which panel was open.
void GameScreens::GamePanelClosing(platform::ui2d::Node*) {
    game->PanelClosing();
}
void GameScreens::HomePanelClosing(platform::ui2d::Node* open) {
    queue->PanelClosing(open);
}
void GameScreens::PanelClosed() {
    home->PanelClosed();
}

}  // namespace velmo
