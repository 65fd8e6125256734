#pragma once
// LessonsLibraryScreen: the lessons library ("Lessons") with the progress and the lesson groups,
// one lesson group ("LessonGroup"), and the lesson-progress reset opened from settings. It owns the
// library's way back.
#include <array>
#include <functional>

#include "localisation/ui_text.h"
#include "shell/screen_context.h"

namespace velmo {

class ShellServices;
class ScreenFrame;
class MatchHost;
class GamePanel;
class SectionPage;

class LessonText;

class LessonsLibraryScreen {
public:
    using Callback = std::function<void()>;

    // The first lesson of each group, and the end of the last.
    static constexpr std::array<int, 5> LessonGroupStarts = {0, 3, 11, 15, 20};

    explicit LessonsLibraryScreen(ScreenContext context);

    void ShowTrainingLibrary();
    // One group; its back leads to the library unless `back` is given.
    void ShowLessonGroup(int group, Callback back);
    // The library whose back leads where the kept way back of the learning screens leads (a rule
    // chapter's exercises).
    void BeginClockExerciseLibrary();
    void ConfirmResetLessons();

    static UiText LessonGroupTitle(int group);
    static UiText CorpusText(const LessonText& value);

    // Where the library leads back; empty: the standard way back.

private:
    ShellServices& services;
    ScreenFrame& screenFrame;
    MatchHost& matchHost;
    GamePanel& gamePanel;
    SectionPage& sectionPage;
    Navigator& nav;
};

}  // namespace velmo
