// The board view's side of its 2D overlay: attaching it to a screen, and the captions the playback,
// the shell and the lessons show through it.

#include "board/board_overlay.h"
#include "board/board_view.h"
#include "platform/ui2d/node.h"

namespace velmo {

void BoardView::AttachOverlay(platform::ui2d::Node& root, bool countsOnly) {
    if (BoardOverlay* existing = overlay.Get()) {
        if (existing->GetNode().Parent() == &root && existing->CountsOnly == countsOnly) return;
        existing->GetNode().Destroy();
        overlay = {};
    }
    overlay = platform::ui2d::Handle<BoardOverlay>(&BoardOverlay::Create(root, *this, countsOnly));
}

void BoardView::ShowBoardCaption(const UiText& text, float seconds) {
    if (BoardOverlay* o = overlay.Get()) o->ShowCaption(text, seconds, -1);
}

void BoardView::ShowLessonGoal(const UiText& text, float seconds) {
    if (BoardOverlay* o = overlay.Get()) o->ShowLessonGoal(text, seconds);
}

void BoardView::HideLessonGoal() {
    if (BoardOverlay* o = overlay.Get()) o->HideLessonGoal();
}

void BoardView::ConfigureLessonOverlay() {
    if (BoardOverlay* o = overlay.Get()) o->IsLessonOverlay = true;
}

void BoardView::MarkOverlayDirty() {
    if (BoardOverlay* o = overlay.Get()) o->Invalidate();
}

void BoardView::ShowAnchoredCaption(const UiText& text, float seconds, int point, bool anchored) {
    if (BoardOverlay* o = overlay.Get()) o->ShowCaption(text, seconds, anchored ? point : -1);
}

void BoardView::HideBoardCaption() {
    if (BoardOverlay* o = overlay.Get()) o->HideCaption();
}

}  // namespace velmo
