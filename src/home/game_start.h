#pragma once
// How a game starts: the first-run offer and its introductory lessons, the chosen computer level,
// the offline setup sheet, the protection of an unfinished offline save, resuming it, lessons, and
// the way a ranked request goes (online match, e-mail sign-in or the queue).
#include <array>
#include <string>

#include "localisation/ui_text.h"
#include "rules/bot_difficulty.h"
#include "shell/screen_context.h"

namespace velmo {

class HomeScreen;
class Navigator;
class RankedQueue;
class ShellServices;
class ScreenFrame;
class HomeState;
class MatchHost;
class GamePanel;

class GameStart {
public:
    // The introductory lessons, in the order the first run plays them.
    static const std::array<const char*, 3> FirstRunLessonIds;

    explicit GameStart(ScreenContext context);
    GameStart(const GameStart&) = delete;
    GameStart& operator=(const GameStart&) = delete;

    // Home and the queue, which a start opens (same family; set once by the composition root).
    void Connect(HomeScreen& home, RankedQueue& queue);

    // The creation step's first-run state: the offer, the running introduction, the chosen level.
    void InitializeFirstRun();
    bool ShouldShowFirstRun() const { return showFirstRun; }
    void CompleteFirstRunChoice();
    void BeginFirstRunLessons();
    void StartFirstRunComputer();
    void EndFirstRunLessons();
    // The introduction's own actions on the lesson-completion card; false when they do not apply.
    bool AddFirstRunLessonCompletionActions();
    static int FirstRunLessonIndex(const std::string& id);
    void SaveChosenDifficulty(BotDifficulty difficulty);
    void StartLesson(int index, bool showBrief);
    void StartRanked();
    void StartTraining();
    void BeginTraining(BotDifficulty difficulty, bool hotseat);
    void StartNewTraining();
    void ResumeTraining();
    void BuildOfflineSetup(const UiText& feedback);
    void ShowOfflineSetup(const UiText& feedback) { BuildOfflineSetup(feedback); }

    bool firstRunInitialized = false;
    bool firstRunLessonsActive = false;
    bool showFirstRun = false;
    BotDifficulty chosenDifficulty = BotDifficulty::Intermediate;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    HomeState& homeState;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
    HomeScreen* home = nullptr;
    RankedQueue* queue = nullptr;
};

}  // namespace velmo
