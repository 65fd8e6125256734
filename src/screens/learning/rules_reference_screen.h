#pragma once
// RulesReferenceScreen: the rules reference ("Rules"), one chapter ("RuleChapter") with its
// diagram, and the way from a chapter to its exercises in the lessons library. It owns the
// reference's way back.
#include <functional>
#include <string>

#include "shell/screen_context.h"

namespace velmo {

class GamePanel;
class MatchHost;
class ScreenFrame;
class SectionPage;
class ShellServices;

class LessonsLibraryScreen;

class RulesReferenceScreen {
public:
    using Callback = std::function<void()>;

    explicit RulesReferenceScreen(ScreenContext context);
    // The library the exercises open in (built beside this screen).
    void UseLibrary(LessonsLibraryScreen& library);

    void ShowRulesReference();
    void ShowRuleChapter(int index);
    void ShowRuleExercises(const std::string& chapterId, int chapterIndex);

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
    LessonsLibraryScreen* library = nullptr;
};

}  // namespace velmo
