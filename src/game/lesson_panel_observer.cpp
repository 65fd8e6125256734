// The observer of a lesson screen: guidance after every change, the completion once the board settles.
#include "game/lesson_panel_observer.h"

#include "board/board_view.h"
#include "sessions/local_match_controller.h"
#include "ui/ui_screen_root.h"

namespace velmo {

// ---------------------------------------------------------------------------------------------------
// The observer

void LessonPanelObserver::Initialize(LocalMatchController& source, platform::WeakHandle<BoardView> view, std::function<bool()> mayShow,
                                     std::function<void()> guide, std::function<void()> completed,
                                     std::function<bool()> owns) {
    session = platform::WeakHandleOf(source);
    board = std::move(view);
    ownsGuide = std::move(owns);
    // Kept only for the comparison in IsCurrent: a session that has moved on to another lesson no
    // longer matches it.
    lesson = source.CurrentLesson();
    LessonCompletionWatch::Hooks hooks;
    // The hooks capture this object, which in turn owns the watch that stores them.
    hooks.IsCurrent = [this] { return IsCurrent(); };
    hooks.Finished = [this] { return Finished(); };
    hooks.Animating = [this] { return board && board->IsAnimating(); };
    hooks.MayShow = std::move(mayShow);
    hooks.Guide = std::move(guide);
    hooks.Completed = std::move(completed);
    watch = std::make_unique<LessonCompletionWatch>(std::move(hooks));
    subscription = source.Changed().Subscribe([this] { Changed(); });
    // Gives the first guidance and catches a goal met before the subscription. It needs the watch,
    // so it comes last.
    Changed();
}

bool LessonPanelObserver::Finished() const {
    // A session that is gone counts as not finished.
    LocalMatchController* source = session.Get();
    return source && source->IsFinished();
}

bool LessonPanelObserver::IsCurrent() const {
    LocalMatchController* source = session.Get();
    // Each condition can end the lesson's claim on the screen by itself; without an ownership
    // callback the lesson is never current.
    return source && source->IsLesson() && source->CurrentLesson() == lesson && UiScreenRoot::IsLive(this) &&
           ownsGuide && ownsGuide();
}

void LessonPanelObserver::Changed() {
    // Until Initialize has made the watch, changes and frames do nothing.
    if (watch) watch->Changed();
}

void LessonPanelObserver::OnLateUpdate(float) {
    if (watch) watch->Frame();
}

void LessonPanelObserver::OnDestroy() {
    // A session that went first needs no unsubscribing.
    if (LocalMatchController* source = session.Get(); source && subscription) source->Changed().Unsubscribe(subscription);
    subscription = 0;
    if (BoardView* view = board.Get(); view && ownsGuide && ownsGuide()) view->ClearLessonGuide();
}

}  // namespace velmo
