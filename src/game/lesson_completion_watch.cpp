/*
 * Changed starts one wait when the goal is met, and Frame ends it by announcing the completion or
 * dropping it.
 */
#include "game/lesson_completion_watch.h"

namespace velmo {

void LessonCompletionWatch::Changed() {
    if (!Call(hooks.IsCurrent)) return;
    if (hooks.Guide) hooks.Guide();
    if (Call(hooks.Finished) && !shown && !pending) {
        pending = true;
        waitedFirstFrame = false;
    }
}

void LessonCompletionWatch::Frame() {
    if (!pending) return;
    if (!waitedFirstFrame) {
        waitedFirstFrame = true;
        return;
    }
    const bool current = Call(hooks.IsCurrent);
    if (current && Call(hooks.Finished) && (Call(hooks.Animating) || !Call(hooks.MayShow))) return;
    pending = false;
    if (current && Call(hooks.Finished)) {
        // Set before the callback, so that a Changed call made inside it cannot start a second
        // wait.
        shown = true;
        if (hooks.Completed) hooks.Completed();
    }
}

}  // namespace velmo
