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
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_frame.h"
#include "shell/shell_services.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

LessonGuide::LessonGuide(ScreenContext context, FirstRunOperations& firstRun)
    : services(context.Services),
      screenFrame(context.Frame),
      matchHost(context.Match),
      gamePanel(context.Panel),
      nav(context.Nav),
      firstRun(firstRun) {}

void LessonGuide::AddLessonGoalControl() {
    if (!matchHost.TrainingIsActive() || !matchHost.Training()->IsLesson()) return;
    const TrainingLesson* lesson = matchHost.Training()->CurrentLesson();
    if (!lesson) return;
    if (services.Board()) services.Board()->ConfigureLessonOverlay();
    if (matchHost.Hud())
        matchHost.Hud()->SetLesson(LearningCopy::For(lesson->Objective()), LearningCopy::For(lesson->Hint()),
                                   [this] { UpdateLessonGuide(); });
    const int generation = ++lessonGuideGeneration;
    Node* root = screenFrame.CurrentScreenRoot() ? &screenFrame.CurrentScreenRoot()->GetNode()
                                                 : screenFrame.ScreenRoot().Get();
    if (!root) return;
    root->AddComponent<LessonPanelObserver>().Initialize(
        *matchHost.Training(), services.Board(),
        [this] { return screenFrame.CurrentScreen() == ScreenId::Game && !gamePanel.IsOpen(); },
        [this] { UpdateLessonGuide(); }, [this] { ShowLessonCompletion(); },
        [this, generation] { return generation == lessonGuideGeneration; });
}

void LessonGuide::ShowLessonBrief() {
    if (!matchHost.TrainingIsActive() || !matchHost.Training()->IsLesson()) return;
    const TrainingLesson* lesson = matchHost.Training()->CurrentLesson();
    if (!lesson) return;
    if (services.Board()) services.Board()->ShowLessonGoal(LearningCopy::For(lesson->Objective()), 3);
    if (matchHost.Hud()) matchHost.Hud()->SetLessonIntro(3);
    UpdateLessonGuide();
}

void LessonGuide::UpdateLessonGuide() {
    if (!matchHost.TrainingIsActive() || !matchHost.Training()->IsLesson() ||
        !matchHost.Training()->CurrentLesson() || !matchHost.Training()->Snapshot() ||
        matchHost.Training()->IsFinished()) {
        if (services.Board()) services.Board()->ClearLessonGuide();
        return;
    }
    const LessonGuidance guidance = matchHost.Training()->ReadLessonGuidance();
    if (matchHost.Hud()) matchHost.Hud()->SetLessonGuidance(guidance);
    if (!services.Board()) return;
    if (guidance.HasStep())
        services.Board()->SetLessonGuide(guidance.Step().From(), guidance.Step().To(),
                                         {guidance.Step().Die()});
    else
        services.Board()->ClearLessonGuide();
}

void LessonGuide::ShowLessonCompletion() {
    // 1. Only for a finished lesson.
    if (!matchHost.TrainingIsActive() || !matchHost.Training()->IsLesson() ||
        !matchHost.Training()->IsFinished())
        return;
    const TrainingLesson* lesson = matchHost.Training()->CurrentLesson();
    if (!lesson) return;
    // 2. No result jingle after a lesson; the guide goes.
    matchHost.DropWinSound();
    if (services.Board()) services.Board()->ClearLessonGuide();
    // 3-4. The panel with the lesson's explanation.
    Node& content =
        gamePanel.OpenGamePanel(L::T("training.completed"), LearningCopy::For(lesson->Title()), false, false);
    const UiText explanation = LearningCopy::For(lesson->Explanation());
    LocalizedTextLabel& text =
        gamePanel.GamePanelText(content, "Lesson explanation", explanation, 0, 220, 18, false);
    const float height = gamePanel.LearningHeight(text, explanation, 80, 18);
    UiElements::Box(text.GetNode(), 0, 0, gamePanel.GamePanelWidth(), height);
    gamePanel.FinishGamePanel(height);
    // 5. The introduction's own way on.
    if (firstRun.AddFirstRunLessonCompletionActions()) return;
    // 6. Next, repeat, the list.
    const int index = matchHost.Training()->LessonIndex();
    const int next = index + 1;
    const int count = static_cast<int>(TrainingLessons::All().size());
    if (next < count)
        gamePanel.GamePanelAction(
            "Next lesson", L::T("history.next"), [this, next] { nav.StartLesson(next, true); }, true, 0);
    else
        gamePanel.GamePanelAction(
            "Next lesson", L::T("play.lessons"), [this] { nav.ShowTrainingLibrary(); }, true, 0);
    gamePanel.GamePanelAction(
        "Repeat lesson", L::T("training.repeat"), [this, index] { nav.StartLesson(index, true); }, false, 0);
    gamePanel.GamePanelAction(
        "Completed lesson list", L::T("play.all_lessons"), [this] { nav.ShowTrainingLibrary(); }, false, 1);
}

}  // namespace velmo
