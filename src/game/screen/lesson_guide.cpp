// The lesson's guidance and its completion on the app object.
#include <algorithm>

#include "board/board_view.h"
#include "game/game_hud.h"
#include "game/lesson_panel_observer.h"
#include "localisation/l.h"
#include "localisation/learning_copy.h"
#include "platform/ui2d/node.h"
#include "rules/training_lessons.h"
#include "sessions/local_match_controller.h"
#include "shell/velmo_app.h"
#include "ui/localized_text_label.h"
#include "ui/ui_elements.h"
#include "ui/ui_screen_root.h"

namespace velmo {

using platform::ui2d::Node;

// ---------------------------------------------------------------------------------------------------
// The app object's lesson members

void VelmoApp::AddLessonGoalControl() {
    if (!TrainingIsActive() || !Training->IsLesson()) return;
    const TrainingLesson* lesson = Training->CurrentLesson();
    if (!lesson) return;
    if (Board) Board->ConfigureLessonOverlay();
    if (hud)
        hud->SetLesson(LearningCopy::For(lesson->Objective()), LearningCopy::For(lesson->Hint()),
                       [this] { UpdateLessonGuide(); });
    // The observer keeps its own copy of this number, and its last callback holds only while that
    // copy equals the counter. If the counter was 4, this screen gets 5; the next lesson screen
    // makes it 6 and the check for 5 turns false. The step comes before the root check, so an
    // earlier observer goes stale even when no new one can be added.
    const int generation = ++lessonGuideGeneration;
    Node* root = currentScreenRoot ? &currentScreenRoot->GetNode() : screenRoot.Get();
    if (!root) return;
    root->AddComponent<LessonPanelObserver>().Initialize(
        *Training, Board, [this] { return CurrentScreen == ScreenId::Game && !dialog; },
        [this] { UpdateLessonGuide(); }, [this] { ShowLessonCompletion(); },
        [this, generation] { return generation == lessonGuideGeneration; });
}

// Uses the same 3 for the board's goal and the HUD's introduction, then refreshes the guide last
// so that the current step is set along with the brief.
void VelmoApp::ShowLessonBrief() {
    if (!TrainingIsActive() || !Training->IsLesson()) return;
    const TrainingLesson* lesson = Training->CurrentLesson();
    if (!lesson) return;
    if (Board) Board->ShowLessonGoal(LearningCopy::For(lesson->Objective()), 3);
    if (hud) hud->SetLessonIntro(3);
    UpdateLessonGuide();
}

// Reads the guidance afresh on every call and keeps nothing between calls, so the HUD, the
// observer and the brief can all call it at any moment. Without a running lesson it clears the
// board's guide and leaves the HUD as it is.
void VelmoApp::UpdateLessonGuide() {
    // TrainingIsActive must stay first, as the tests after it go through Training.
    if (!TrainingIsActive() || !Training->IsLesson() || !Training->CurrentLesson() || !Training->Snapshot() ||
        Training->IsFinished()) {
        if (Board) Board->ClearLessonGuide();
        return;
    }
    const LessonGuidance guidance = Training->ReadLessonGuidance();
    // The HUD takes the guidance even when it has no step or there is no board; only the board's
    // marks depend on both.
    if (hud) hud->SetLessonGuidance(guidance);
    if (!Board) return;
    // Step is read only after HasStep. A step with From 12, To 8 and Die 4 reaches the board as
    // 12, 8 and the one-element list {4}.
    if (guidance.HasStep())
        Board->SetLessonGuide(guidance.Step().From(), guidance.Step().To(), {guidance.Step().Die()});
    else
        Board->ClearLessonGuide();
}

void VelmoApp::ShowLessonCompletion() {
    // 1. Only for a finished lesson.
    if (!TrainingIsActive() || !Training->IsLesson() || !Training->IsFinished()) return;
    const TrainingLesson* lesson = Training->CurrentLesson();
    if (!lesson) return;
    // 2. No result jingle after a lesson; the guide goes.
    pendingWinSound = false;
    if (Board) Board->ClearLessonGuide();
    // 3-4. The panel with the lesson's explanation.
    Node& content =
        OpenGamePanel(L::T("training.completed"), LearningCopy::For(lesson->Title()), false, false);
    const UiText explanation = LearningCopy::For(lesson->Explanation());
    LocalizedTextLabel& text = GamePanelText(content, "Lesson explanation", explanation, 0, 220, 18, false);
    // The label has to exist before its text can be measured, so its box is set a second time with
    // the measured height, and the panel is finished with that same value.
    const float height = LearningHeight(text, explanation, 80, 18);
    UiElements::Box(text.GetNode(), 0, 0, GamePanelWidth(), height);
    FinishGamePanel(height);
    // 5. The introduction's own way on.
    if (Nav().AddFirstRunLessonCompletionActions()) return;
    // 6. Next, repeat, the list.
    const int index = Training->LessonIndex();
    // Lesson indexes start at 0. With 6 lessons, index 4 gives next 5 and opens that lesson; index
    // 5 gives 6, which is past the end, so the main button leads to the list instead.
    const int next = index + 1;
    const int count = static_cast<int>(TrainingLessons::All().size());
    if (next < count)
        GamePanelAction(
            "Next lesson", L::T("history.next"), [this, next] { Nav().StartLesson(next, true); }, true, 0);
    else
        GamePanelAction(
            "Next lesson", L::T("play.lessons"), [this] { Nav().ShowTrainingLibrary(); }, true, 0);
    // The index is captured by value, so the button repeats the lesson this panel was opened for.
    GamePanelAction(
        "Repeat lesson", L::T("training.repeat"), [this, index] { Nav().StartLesson(index, true); }, false,
        0);
    GamePanelAction(
        "Completed lesson list", L::T("play.all_lessons"), [this] { Nav().ShowTrainingLibrary(); }, false, 1);
}

}  // namespace velmo
