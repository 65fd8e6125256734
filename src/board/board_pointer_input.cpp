/*
 * Each frame's touches or mouse input is reduced to begin, move and end steps, and a finished step
 * becomes a tap, a drop or nothing. BeginPointer records where the press started, its source point
 * and the accepted revision; MovePointer and EndPointer give the gesture up once that revision has
 * changed. Past the drag threshold the source is focused through an event, and the checker is
 * lifted only if the shown snapshot then has it selected. Releasing puts the checker back, so a
 * drop is just an event and the stage keeps no trace of the drag.
 */
#include "board/board_pointer_input.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>
#include <limits>

#include "board/board_playback.h"
#include "platform/core/clock.h"
#include "sessions/board_snapshot.h"

namespace velmo {

namespace {

bool Contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

BoardPointerInput::BoardPointerInput(board::IBoardStage& stage, BoardPlayback& playback,
                                     const platform::IClock& clock)
    : stage(stage), playback(playback), clock(clock) {
    // The hook captures this object, so the destructor clears it; the playback must outlive this
    // object, as both ends call into it.
    playback.SetGestureReset([this] { CancelPointerGesture(); });
}

BoardPointerInput::~BoardPointerInput() {
    playback.SetGestureReset({});
}

// Returned by value, so a caller keeps its snapshot alive even when an event handler makes the
// playback show another one.
std::shared_ptr<const BoardSnapshot> BoardPointerInput::Shown() const {
    return playback.CurrentSnapshot();
}

// A gliding camera does not make this false: BeginPointer relies on that to let a press land the
// glide. A true result also means Shown() is not null, which callers use to skip their own check.
bool BoardPointerInput::CanPointInput() const {
    return stage.InGameView() && !stage.InArtView() && Shown() != nullptr;
}

// Grows with the screen: at a height of 1080 it is 16 pixels, while at 540 the formula gives 8 and
// the floor of 9 applies.
float BoardPointerInput::DragThreshold() const {
    return std::max(9.0f, 8.0f * stage.ScreenHeight() / 540.0f);
}

void BoardPointerInput::CancelPointerGesture() {
    ForgetCheckerTap();
    ReleasePointer();
}

// Restores just the position and keeps the rest of the checker's pose. Harmless when nothing is
// held. The remembered tap survives, since the second half of a double tap passes through here as
// well.
void BoardPointerInput::ReleasePointer() {
    if (draggedChecker >= 0) {
        board::CheckerPose pose = stage.GetCheckerPose(draggedChecker);
        pose.Position = draggedOrigin;
        stage.SetCheckerPose(draggedChecker, pose);
    }
    draggedChecker = -1;
    pointerHeld = false;
    pointerMoved = false;
    pointerSource = -1;
    pointerFinger = -1;
    followingFinger = false;
}

// ---------------------------------------------------------------------------------------------
// The pointer step

void BoardPointerInput::Tick(const BoardPointerFrame& frame) {
    const bool usable = CanPointInput();
    const bool animating = playback.IsAnimating();
    // A gesture never spans a glide; a new press ends the glide (BeginPointer).
    if (!usable || animating || stage.CameraGliding()) {
        // This also clears followingFinger, so a finger held down through an animation is ignored
        // until it touches down anew.
        CancelPointerGesture();
        // While a presentation plays in a usable view a new press may still skip it.
        if (!usable) return;
    }

    if (!frame.Touches.empty()) {
        // Only the first touch counts.
        const BoardTouch& touch = frame.Touches.front();
        if (touch.Phase == BoardTouchPhase::Began) {
            BeginPointer(touch.Position);
            // Set after BeginPointer, which starts with ReleasePointer and would wipe both fields.
            // The finger is followed even when the press was refused, and its later steps then
            // find no held pointer.
            pointerFinger = touch.Finger;
            followingFinger = true;
            return;
        }
        if (!followingFinger || touch.Finger != pointerFinger) return;
        switch (touch.Phase) {
            case BoardTouchPhase::Cancelled:
                CancelPointerGesture();
                break;
            case BoardTouchPhase::Ended:
                EndPointer(touch.Position);
                break;
            default:
                MovePointer(touch.Position);
                break;
        }
        return;
    }
    if (followingFinger) {
        // The followed touch vanished without ending.
        CancelPointerGesture();
        return;
    }
    if (!frame.MouseEdges.empty()) {
        for (const BoardMouseEdge& edge : frame.MouseEdges) {
            // A claimed press was never the board's, and neither is its release, even when what took
            // the press (a button that opened this game) is gone by now.
            if (edge.Claimed) {
                // A press taken by something else breaks up a double tap: board, button, board
                // must not bear a checker off.
                if (edge.Down) ForgetCheckerTap();
                continue;
            }
            if (edge.Down)
                BeginPointer(edge.Position);
            else
                EndPointer(edge.Position);
        }
        // The cursor may have travelled on after the frame's last press; without this step the
        // drag would lag until the next frame.
        const BoardMouseEdge& last = frame.MouseEdges.back();
        if (frame.MouseHeld && last.Down && !last.Claimed && frame.MousePosition != last.Position)
            MovePointer(frame.MousePosition);
        return;
    }
    if (frame.MousePressed)
        BeginPointer(frame.MousePosition);
    else if (frame.MouseReleased)
        EndPointer(frame.MousePosition);
    else if (frame.MouseHeld)
        MovePointer(frame.MousePosition);
}

// Answers false, and leaves the presentation running, when the press lies outside the framed
// viewport.
bool BoardPointerInput::SkipPresentation(glm::vec2 position) {
    if (!stage.InFramedViewport(position)) return false;
    stage.HideCaption();
    BackgroundPressed.Raise();
    playback.CancelPresentation(true);
    return true;
}

void BoardPointerInput::BeginPointer(glm::vec2 position) {
    ReleasePointer();
    if (!CanPointInput() || IsOverInterface(position)) {
        ForgetCheckerTap();
        return;
    }
    // What is under the finger as the player sees it, before a glide lands.
    int die = 0;
    const int point = HitPoint(position, die);
    // The game view is still gliding into place: the press lands it, so the board takes input
    // from the moment the turn line says it is the player's turn.
    if (stage.CameraGliding()) stage.FinishCameraGlide();
    if (playback.IsAnimating()) {
        // A press skips the presentation to the latest position; when that position is the
        // player's to move (the turn line already says so), the same press starts the gesture, so
        // a drag begun while the dice still land is not lost.
        if (!SkipPresentation(position) || playback.IsAnimating()) return;
    }
    // Read after the skip, which may have put a newer snapshot on the board. The gesture fields
    // are also filled in after it, because cancelling a presentation resets the gesture.
    const auto shown = Shown();
    if (!shown->InputEnabled) {
        ForgetCheckerTap();
        return;
    }
    pointerHeld = true;
    pointerMoved = false;
    pointerStart = position;
    // A die or a point outside Sources gives -1. The press is still held and can end as a tap, but
    // moving it lifts no checker.
    pointerSource = die == 0 && point >= 0 && Contains(shown->Sources, point) ? point : -1;
    pointerRevision = playback.AcceptedRevision();
}

void BoardPointerInput::MovePointer(glm::vec2 position) {
    {
        const auto shown = Shown();
        if (!pointerHeld || !shown || !shown->InputEnabled || playback.IsAnimating() ||
            playback.AcceptedRevision() != pointerRevision) {
            CancelPointerGesture();
            return;
        }
    }
    if (!pointerMoved) {
        // Below the threshold nothing changes, so a slightly shaky press still ends as a tap.
        if (glm::distance(position, pointerStart) < DragThreshold()) return;
        ForgetCheckerTap();
        // Set before the source is checked: a drag from a point that cannot move must end as
        // nothing, not as a tap where it is let go.
        pointerMoved = true;
        const int source = pointerSource;
        if (source < 0 || stage.StackSize(source) == 0) return;
        // The session answers at once with the same revision, selecting the source.
        SourceFocused.Raise(source);
        const auto shown = Shown();
        // Handlers run inside Raise and may have reset this gesture or refused the selection, so
        // everything is checked again before a checker is lifted.
        if (!pointerHeld || !shown || shown->SelectedPoint != source || stage.StackSize(source) == 0) {
            CancelPointerGesture();
            return;
        }
        // The last index is the checker taken from the stack. Its origin is saved before the first
        // move, because ReleasePointer restores from it.
        draggedChecker = stage.StackChecker(source, stage.StackSize(source) - 1);
        draggedOrigin = stage.GetCheckerPose(draggedChecker).Position;
    }
    if (draggedChecker < 0) return;

    // Follow the pointer on a plane parallel to the board, lifted above the checker's place.
    const auto ray = stage.CameraRay(position);
    if (!ray) return;
    // Checker positions are local to the board, so the ray is brought into board space. The w of 1
    // moves the origin as a point; the w of 0 keeps translation out of the direction.
    const glm::mat4 toBoard = glm::inverse(stage.BoardToWorld());
    const glm::vec3 origin = glm::vec3(toBoard * glm::vec4(ray->Origin, 1.0f));
    const glm::vec3 direction = glm::vec3(toBoard * glm::vec4(ray->Direction, 0.0f));
    const float height = draggedOrigin.y + DragHeight;
    if (std::abs(direction.y) < 1e-6f) return;
    // With the ray's origin at height 10, direction.y at -1 and the checker resting at 0.1, the
    // plane lies at 0.75 and t is 9.25. A nearly level ray or a plane behind the camera leaves the
    // checker where it was.
    const float t = (height - origin.y) / direction.y;
    if (t < 0) return;
    board::CheckerPose pose = stage.GetCheckerPose(draggedChecker);
    pose.Position = origin + direction * t;
    stage.SetCheckerPose(draggedChecker, pose);
}

void BoardPointerInput::EndPointer(glm::vec2 position) {
    if (!pointerHeld) return;
    // Copied now because ReleasePointer clears these fields before the outcome is decided.
    const bool moved = pointerMoved;
    const bool dragging = draggedChecker >= 0;
    const int source = pointerSource;

    const auto shown = Shown();
    if (!CanPointInput() || !shown->InputEnabled || playback.IsAnimating()) {
        ReleasePointer();
        // Lifting the checker had selected its source, so an abandoned drag has to take that
        // selection back; a plain press has nothing to undo.
        if (dragging) SelectionCancelled.Raise();
        return;
    }
    if (playback.AcceptedRevision() != pointerRevision) {
        // A newer revision arrived during the press: it no longer describes the board.
        ReleasePointer();
        if (dragging) SelectionCancelled.Raise();
        return;
    }

    // -2 means no valid target, -1 means off the board, and 0 or more is a core point. The test
    // for beyond the board comes first, so a drop out there counts even over an interface element.
    int target = -2;
    if (dragging && IsBeyondBoard(position)) {
        target = -1;
    } else if (!IsOverInterface(position)) {
        int die = 0;
        const int point = HitPoint(position, die);
        target = point >= 0 ? point : (IsOffTray(position) ? -1 : -2);
    }
    // Released before any event is raised, so handlers find the checker back in its stack.
    ReleasePointer();
    if (!moved) {
        PressScreenPoint(position);
        return;
    }
    if (!dragging) return;
    // From source 5, a drop on 8 raises (5, 8) and one beyond the board raises (5, -1); a drop
    // back on 5 cancels the selection.
    if (target == -1 || (target >= 0 && target != source))
        CheckerDropped.Raise(source, target);
    else
        SelectionCancelled.Raise();
}

bool BoardPointerInput::PressScreenPoint(glm::vec2 position) {
    if (!CanPointInput() || IsOverInterface(position)) {
        ForgetCheckerTap();
        return false;
    }
    if (playback.IsAnimating()) return SkipPresentation(position);
    const auto shown = Shown();
    if (!shown->InputEnabled) {
        ForgetCheckerTap();
        return false;
    }
    int die = 0;
    const int point = HitPoint(position, die);
    if (point >= 0) {
        PressCheckerPoint(point, position);
        return true;
    }
    ForgetCheckerTap();
    // While the turn can be confirmed, a press on either die confirms it instead of reporting the
    // die's face.
    if (die > 0) {
        if (shown->CanConfirm)
            ConfirmPressed.Raise();
        else
            DiePressed.Raise(die);
    } else if (IsOffTray(position)) {
        BearOffPressed.Raise();
    } else if (shown->SelectedPoint >= 0) {
        SelectionCancelled.Raise();
    }
    return true;
}

// Looks through the whole stack, not just its top. Player 0 owns the checkers of sign 1, the other
// player those of sign -1.
bool BoardPointerInput::OwnCheckerUnder(int point, glm::vec2 position, const BoardSnapshot& shown) const {
    const int sign = shown.CurrentPlayerIndex == 0 ? 1 : -1;
    for (int i = 0; i < stage.StackSize(point); ++i) {
        const int checker = stage.StackChecker(point, i);
        if (stage.CheckerSign(checker) == sign && stage.CheckerCovers(checker, position)) return true;
    }
    return false;
}

void BoardPointerInput::PressCheckerPoint(int point, glm::vec2 position) {
    const auto before = Shown();
    const bool own = OwnCheckerUnder(point, position, *before);
    // Taken before PointPressed, whose handler may change the selection.
    const bool bearableBefore = before->SelectedPoint == point && before->CanBearOff;
    const double now = clock.RealtimeSinceStartup();

    if (own && point == lastCheckerTap && now - lastCheckerTapTime <= BearOffDoubleTapSeconds) {
        ForgetCheckerTap();
        // The second tap must land close to the first: a checker 50 pixels wide allows 30 pixels,
        // one 20 pixels wide gets the floor of 18. ForgetCheckerTap clears just the point, so the
        // stored position is still valid here.
        const float radius = std::max(18.0f, 0.6f * stage.CheckerPixelDiameter());
        if (glm::distance(position, lastCheckerTapPosition) <= radius) {
            // The first tap may have left the point unselected, so it is focused again before
            // asking whether it can bear off. If it cannot, the tap goes on as an ordinary press
            // below.
            if (Shown()->SelectedPoint != point) SourceFocused.Raise(point);
            const auto now_shown = Shown();
            if (now_shown && now_shown->SelectedPoint == point && now_shown->CanBearOff) {
                BearOffPressed.Raise();
                return;
            }
        }
    } else {
        ForgetCheckerTap();
    }

    PointPressed.Raise(point);
    const auto after = Shown();
    const bool bearableAfter = after && after->SelectedPoint == point && after->CanBearOff;
    // Being bearable on either side of the press is enough, so a press that drops the selection
    // can still open a double tap.
    if (own && (bearableBefore || bearableAfter)) {
        lastCheckerTap = point;
        lastCheckerTapTime = now;
        lastCheckerTapPosition = position;
    }
}

void BoardPointerInput::RequestConfirm() {
    // Taken while the last checker still lands too, as the latest view allows: the handler lands
    // it at once.
    const auto& shown = playback.IsAnimating() ? playback.LatestSnapshot() : Shown();
    if (shown && shown->InputEnabled && shown->CanConfirm) ConfirmPressed.Raise();
}

// ---------------------------------------------------------------------------------------------
// Hit testing

int BoardPointerInput::HitPoint(glm::vec2 position, int& die) const {
    // Two passes let a die win wherever it stands in the hit list. The hits buffer is shared with
    // IsOffTray, so its contents do not outlast the next query.
    die = 0;
    stage.RayHits(position, RayLength, hits);
    for (const board::BoardHit& hit : hits) {
        if (hit.Kind == board::BoardHitKind::Die) {
            die = hit.Value;
            return -1;
        }
    }
    for (const board::BoardHit& hit : hits)
        if (hit.Kind == board::BoardHitKind::Point) return stage.DisplayToCorePoint(hit.Value);
    return -1;
}

bool BoardPointerInput::IsBeyondBoard(glm::vec2 position) const {
    const auto body = stage.BoardBody();
    if (!body) return false;
    const auto ray = stage.CameraRay(position);
    if (!ray) return false;
    const glm::vec3 planePoint =
        glm::vec3(body->LocalToWorld * glm::vec4(0, body->Center.y + body->Extents.y, 0, 1));
    const glm::vec3 up = glm::normalize(glm::vec3(body->LocalToWorld * glm::vec4(0, 1, 0, 0)));
    const float cosine = glm::dot(ray->Direction, up);
    // A number is never below a millionth of itself, so the tiny floor decides: this stops just
    // rays practically parallel to the board top, before the division.
    if (std::abs(cosine) < std::max(std::abs(cosine) * 1e-6f, 8 * std::numeric_limits<float>::min()))
        return false;
    const float t = glm::dot(planePoint - ray->Origin, up) / cosine;
    if (t < 0) return false;
    const glm::vec3 hit = ray->Origin + ray->Direction * t;
    // Compared in the body's own space, so its rotation and scale need no extra care. With a
    // centre of 0 and an extent of 5, a local x of 5.2 is beyond the board and exactly 5 is not.
    const glm::vec3 local = glm::vec3(glm::inverse(body->LocalToWorld) * glm::vec4(hit, 1));
    return std::abs(local.x - body->Center.x) > body->Extents.x ||
           std::abs(local.z - body->Center.z) > body->Extents.z;
}

bool BoardPointerInput::IsOffTray(glm::vec2 position) const {
    const auto shown = Shown();
    if (!shown || shown->SelectedPoint < 0) return false;
    stage.RayHits(position, RayLength, hits);
    for (const board::BoardHit& hit : hits)
        if (hit.Kind == board::BoardHitKind::Tray && hit.Value == shown->CurrentPlayerIndex) return true;
    return false;
}

}  // namespace velmo
