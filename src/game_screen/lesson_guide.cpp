// The lesson's guidance and its completion.
#include "game_screen/lesson_guide.h"

#include <algorithm>

#include "board/board_view.h"
#include "game/game_hud.h"
#include "game/lesson_panel_observer.h"
#include "localisation/l.h"
#include "localisation/learning_copy.h"
#include "platform/ui2d/node.h"
#include "rules/training_lessons.h"
#include "sessions/local_match_controller.h"
#include "shell/first_run_operations.h"
#include "shell/game_panel.h"
#include "shell/velmo_app.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

LessonGuide::LessonGuide(ScreenContext context, FirstRunOperations& firstRun)
    : app(context.App), nav(context.Nav), firstRun(firstRun) {}

void LessonGuide::AddLessonGoalControl() {
    if (!app.Match().TrainingIsActive() || !app.Match().Training()->IsLesson()) return;
    const TrainingLesson* lesson = app.Match().Training()->CurrentLesson();
    if (!lesson) return;
    if (app.Services().Board()) app.Services().Board()->ConfigureLessonOverlay();
    if (app.Match().Hud())
        app.Match().Hud()->SetLesson(LearningCopy::For(lesson->Objective()),
                                     LearningCopy::For(lesson->Hint()), [this] { UpdateLessonGuide(); });
    const int generation = ++lessonGuideGeneration;
    Node* root = app.Frame().CurrentScreenRoot() ? &app.Frame().CurrentScreenRoot()->GetNode()
                                                 : app.Frame().ScreenRoot().Get();
    if (!root) return;
    root->AddComponent<LessonPanelObserver>().Initialize(
        *app.Match().Training(), app.Services().Board(),
        [this] { return app.Frame().CurrentScreen() == ScreenId::Game && !app.Panel().IsOpen(); },
        [this] { UpdateLessonGuide(); }, [this] { ShowLessonCompletion(); },
        [this, generation] { return generation == lessonGuideGeneration; });
}

void LessonGuide::ShowLessonBrief() {
    if (!app.Match().TrainingIsActive() || !app.Match().Training()->IsLesson()) return;
    const TrainingLesson* lesson = app.Match().Training()->CurrentLesson();
    if (!lesson) return;
    if (app.Services().Board())
        app.Services().Board()->ShowLessonGoal(LearningCopy::For(lesson->Objective()), 3);
    if (app.Match().Hud()) app.Match().Hud()->SetLessonIntro(3);
    UpdateLessonGuide();
}

void LessonGuide::UpdateLessonGuide() {
    if (!app.Match().TrainingIsActive() || !app.Match().Training()->IsLesson() ||
        !app.Match().Training()->CurrentLesson() || !app.Match().Training()->Snapshot() ||
        app.Match().Training()->IsFinished()) {
        if (app.Services().Board()) app.Services().Board()->ClearLessonGuide();
        return;
    }
    const LessonGuidance guidance = app.Match().Training()->ReadLessonGuidance();
    if (app.Match().Hud()) app.Match().Hud()->SetLessonGuidance(guidance);
    if (!app.Services().Board()) return;
    if (guidance.HasStep())
        app.Services().Board()->SetLessonGuide(guidance.Step().From(), guidance.Step().To(),
                                               {guidance.Step().Die()});
    else
        app.Services().Board()->ClearLessonGuide();
}

void LessonGuide::ShowLessonCompletion() {
    // 1. Only for a finished lesson.
    if (!app.Match().TrainingIsActive() || !app.Match().Training()->IsLesson() ||
        !app.Match().Training()->IsFinished())
        return;
    const TrainingLesson* lesson = app.Match().Training()->CurrentLesson();
    if (!lesson) return;
    // 2. No result jingle after a lesson; the guide goes.
    app.Match().DropWinSound();
    if (app.Services().Board()) app.Services().Board()->ClearLessonGuide();
    // 3-4. The panel with the lesson's explanation.
    Node& content = app.Panel().OpenGamePanel(L::T("training.completed"), LearningCopy::For(lesson->Title()),
                                              false, false);
    const UiText explanation = LearningCopy::For(lesson->Explanation());
    LocalizedTextLabel& text =
        app.Panel().GamePanelText(content, "Lesson explanation", explanation, 0, 220, 18, false);
    const float height = app.Panel().LearningHeight(text, explanation, 80, 18);
    UiElements::Box(text.GetNode(), 0, 0, app.Panel().GamePanelWidth(), height);
    app.Panel().FinishGamePanel(height);
    // 5. The introduction's own way on.
    if (firstRun.AddFirstRunLessonCompletionActions()) return;
    // 6. Next, repeat, the list.
    const int index = app.Match().Training()->LessonIndex();
    const int next = index + 1;
    const int count = static_cast<int>(TrainingLessons::All().size());
    if (next < count)
        app.Panel().GamePanelAction(
            "Next lesson", L::T("history.next"), [this, next] { nav.StartLesson(next, true); }, true, 0);
    else
        app.Panel().GamePanelAction(
            "Next lesson", L::T("play.lessons"), [this] { nav.ShowTrainingLibrary(); }, true, 0);
    app.Panel().GamePanelAction(
        "Repeat lesson", L::T("training.repeat"), [this, index] { nav.StartLesson(index, true); }, false, 0);
    app.Panel().GamePanelAction(
        "Completed lesson list", L::T("play.all_lessons"), [this] { nav.ShowTrainingLibrary(); }, false, 1);
}

}  // namespace velmo
