// The board view's per-frame step and pointer input. Gestures are recognised by BoardPointerInput
// over the view's scene (BoardViewStage, board_view_playback.cpp); this file feeds it the frame's
// touches or mouse button and forwards the view's input operations to it.

#include "board/board_die_visual.h"
#include "board/board_playback.h"
#include "board/board_pointer_input.h"
#include "board/board_view.h"
#include "board/studio_lighting.h"
#include "platform/ui2d/canvas.h"
#include "platform/window/input_frame.h"

namespace velmo {

void BoardView::FeedPointerFrame(const BoardPointerFrame& frame) {
    fedPointerFrame = std::make_shared<BoardPointerFrame>(frame);
}

void BoardView::Update() {
    if (studio) studio->FrameStarting();
    FitCausticToLight();
    if (!EnsureEngines()) return;
    // A release of the pointer by another part of the view (reframing, a change of panel side)
    // cleared the fields: the gesture ends here too.
    if (pointerInput->IsDragging() && !draggedChecker) pointerInput->CancelPointerGesture();
    if (pointerInput->IsPointerHeld() && !pointerHeld) pointerInput->CancelPointerGesture();
    playbackEngine->Tick();
    SyncPlaybackFields();
    if (!TickFraming()) TickPointerInput();
    SyncPlaybackFields();
    // The dice turn as they roll and the camera moves: a face seen too nearly edge-on goes plain.
    if (viewCamera)
        for (const auto& die : dieVisuals)
            if (die) die->FitPipsTo(*viewCamera);
    UpdateShadowVolume();
}

void BoardView::TickPointerInput() {
    BoardPointerFrame frame;
    if (fedPointerFrame) {
        frame = *fedPointerFrame;
        fedPointerFrame.reset();
    } else if (platform.Input) {
        const auto& input = *platform.Input;
        frame.MouseHeld = input.PrimaryHeld();
        frame.MousePressed = input.PrimaryPressedThisFrame();
        frame.MouseReleased = input.PrimaryReleasedThisFrame();
        frame.MousePosition = {input.PointerX(), input.PointerY()};
        for (const auto& edge : input.PrimaryEdges())
            frame.MouseEdges.push_back({edge.Down, {edge.X, edge.Y}, edge.Claimed});
        mouseWasHeld = input.PrimaryHeld();
    }
    pointerInput->Tick(frame);
    if (pointerInput->IsDragging() && !draggedChecker) {
        // Let the other files see the lifted checker (the resting layout leaves it alone).
        const auto shown = CurrentSnapshot();
        if (shown && shown->SelectedPoint >= 0 &&
            !stacks[static_cast<std::size_t>(shown->SelectedPoint)].empty()) {
            draggedChecker = stacks[static_cast<std::size_t>(shown->SelectedPoint)].back();
            draggedOrigin = pointerInput->DraggedOrigin();
        }
    }
}

void BoardView::BeginPointer(Vec2 screen, int) {
    if (!EnsureEngines()) return;
    pointerInput->BeginPointer(screen);
    SyncPlaybackFields();
}

void BoardView::MovePointer(Vec2 screen) {
    if (!EnsureEngines()) return;
    pointerInput->MovePointer(screen);
    SyncPlaybackFields();
}

void BoardView::EndPointer(Vec2 screen) {
    if (!EnsureEngines()) return;
    pointerInput->EndPointer(screen);
    SyncPlaybackFields();
}

void BoardView::ForgetCheckerTap() {
    lastCheckerTap = -1;
    if (pointerInput) pointerInput->ForgetCheckerTap();
}

void BoardView::RequestConfirm() {
    if (EnsureEngines()) pointerInput->RequestConfirm();
}

void BoardView::CancelPointerGesture() {
    if (EnsureEngines()) pointerInput->CancelPointerGesture();
    SyncPlaybackFields();
}

bool BoardView::IsDragging() const {
    return pointerInput && pointerInput->IsDragging();
}

bool BoardView::CanPointInput() const {
    return pointerInput && pointerInput->CanPointInput();
}

int BoardView::HitPoint(Vec2 screen, int& die) const {
    die = 0;
    return pointerInput ? pointerInput->HitPoint(screen, die) : -1;
}

bool BoardView::IsBeyondBoard(Vec2 screen) const {
    return pointerInput && pointerInput->IsBeyondBoard(screen);
}

bool BoardView::IsOffTray(Vec2 screen) const {
    return pointerInput && pointerInput->IsOffTray(screen);
}

bool BoardView::IsOverInterface(Vec2 screen) const {
    return platform.Canvas && platform.Canvas->HitTest(screen) != nullptr;
}

bool BoardView::PressScreenPoint(Vec2 screen) {
    if (!EnsureEngines()) return false;
    const bool handled = pointerInput->PressScreenPoint(screen);
    SyncPlaybackFields();
    return handled;
}

}  // namespace velmo
