#pragma once
// Home, the game's start, the ranked queue and the game screen: how they are built from the screen
// context and the operations they take, and their part of the navigator and of the life cycle's
// events. The app's composition root serves these entries with them; a program that runs the game
// without the section screens (the game's own tests) builds them alone.
#include <memory>
#include <string>

#include "shell/first_run_operations.h"
#include "shell/screen_context.h"

namespace velmo {

class AccountOperations;
class AudioPreferences;
class GameScreen;
class GameStart;
class HomeScreen;
class InviteOperations;
class LookOperations;
class RankedQueue;
class UiText;

namespace platform::ui2d {
class Node;
}

class GameScreens final : public FirstRunOperations {
public:
    GameScreens(ScreenContext context, LookOperations& look, AudioPreferences& audio,
                AccountOperations& accountRecord, InviteOperations& invites);
    ~GameScreens() override;
    GameScreens(const GameScreens&) = delete;
    GameScreens& operator=(const GameScreens&) = delete;

    HomeScreen& Home() { return *home; }
    GameStart& Start() { return *start; }
    RankedQueue& Queue() { return *queue; }
    GameScreen& Game() { return *game; }

    // Home, the game's start and the ranked queue.
    void ShowHomeScreen();
    void StartLesson(int index, bool showBrief);
    void StartRanked();
    void StartNewTraining();
    void ResumeTraining();
    void ShowLessonBrief();
    void ShowOfflineSetup(const UiText& feedback);
    void OpenOnlineMatch(const std::string& id);
    // The first run's introduction, served by the game's start.
    bool AddFirstRunLessonCompletionActions() override;

    // The game screen.
    void ShowGame();
    void ShowGameMenu();

    // Their parts of the life-cycle events.
    void InitializeGame();
    void InitializeFirstRun();
    void LateUpdate();
    void RefreshHomeActions();
    void PanelOpening();
    void GamePanelClosing(platform::ui2d::Node* open);
    void HomePanelClosing(platform::ui2d::Node* open);
    void PanelClosed();

private:
    std::unique_ptr<HomeScreen> home;
    std::unique_ptr<GameStart> start;
    std::unique_ptr<RankedQueue> queue;
    std::unique_ptr<GameScreen> game;
};

}  // namespace velmo
