#pragma once
// A lesson on the game screen: its goal in the HUD, the guide on the board, the brief and the
// completion card.
#include "shell/screen_context.h"

namespace velmo {

class FirstRunOperations;
class Navigator;
class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;

class LessonGuide {
public:
    LessonGuide(ScreenContext context, FirstRunOperations& firstRun);

    // The lesson's goal in the HUD and the watch that guides it and ends it.
    void AddLessonGoalControl();
    void ShowLessonBrief();
    void UpdateLessonGuide();
    void ShowLessonCompletion();

    // Counts the goal controls added; only the newest one's watch acts.
    int lessonGuideGeneration = 0;

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    Navigator& nav;
    FirstRunOperations& firstRun;
};

}  // namespace velmo
