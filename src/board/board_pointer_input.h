#pragma once
// BoardPointerInput: turns touches and mouse presses on the 3D board into the board's gestures (tap,
// drag and drop, double tap to bear off, a press that skips a presentation) and raises them as seven
// input events. It never changes the game: the shell forwards the events to the active session, whose
// answer comes back through the playback's SetSnapshot. Everything reads the shown snapshot, so input
// always describes what is drawn. Main thread only, one step per frame.

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <vector>

#include "board/board_stage.h"
#include "common/event.h"

namespace velmo {

class BoardPlayback;
struct BoardSnapshot;

namespace platform {
class IClock;
}

enum class BoardTouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct BoardTouch {
    std::int64_t Finger = 0;
    BoardTouchPhase Phase = BoardTouchPhase::Began;
    glm::vec2 Position{0.0f};
};

// One frame of pointer input: the touches in the order the platform lists them, and the primary
// mouse button. Positions are pixels from the bottom-left corner.
struct BoardMouseEdge {
    bool Down = false;
    glm::vec2 Position{0.0f};
    // Something over the board took the press when it happened (an interface element, a screen
    // without play): neither the press nor its release is the board's.
    bool Claimed = false;
};

struct BoardPointerFrame {
    std::vector<BoardTouch> Touches;
    bool MousePressed = false;   // went down this frame
    bool MouseReleased = false;  // went up this frame
    bool MouseHeld = false;
    glm::vec2 MousePosition{0.0f};
    // The button's presses and releases of the frame in order; when there are any they stand for
    // MousePressed and MouseReleased, so that a click inside one frame is a whole tap.
    std::vector<BoardMouseEdge> MouseEdges{};
};

class BoardPointerInput {
public:
    static constexpr float BearOffDoubleTapSeconds = 0.35f;
    static constexpr float RayLength = 80.0f;
    static constexpr float DragHeight = 0.65f;

    BoardPointerInput(board::IBoardStage& stage, BoardPlayback& playback, const platform::IClock& clock);
    ~BoardPointerInput();
    BoardPointerInput(const BoardPointerInput&) = delete;
    BoardPointerInput& operator=(const BoardPointerInput&) = delete;

    // The pointer step of one frame.
    void Tick(const BoardPointerFrame& frame);

    void BeginPointer(glm::vec2 position);
    void MovePointer(glm::vec2 position);
    void EndPointer(glm::vec2 position);
    // Handles a tap; answers whether it reached the board.
    bool PressScreenPoint(glm::vec2 position);

    // Raises ConfirmPressed when the shown snapshot takes input, can confirm and nothing animates.
    void RequestConfirm();
    // Forgets the tap and releases the pointer.
    void CancelPointerGesture();
    void ForgetCheckerTap() { lastCheckerTap = -1; }
    // Puts a dragged checker back where it started and ends the press.
    void ReleasePointer();

    bool IsDragging() const { return draggedChecker >= 0; }
    // Where the dragged checker rested (its local position) before it was lifted.
    const glm::vec3& DraggedOrigin() const { return draggedOrigin; }
    bool IsPointerHeld() const { return pointerHeld; }
    // Game view, not the art view, a shown snapshot and no camera glide.
    bool CanPointInput() const;

    // The core point under the position, -1 for none; `die` gets the face of a die under it (a die
    // wins over any point).
    int HitPoint(glm::vec2 position, int& die) const;
    // The ray meets the board top's plane outside the board body.
    bool IsBeyondBoard(glm::vec2 position) const;
    // A point is selected and the ray meets the current player's tray.
    bool IsOffTray(glm::vec2 position) const;
    // A 2D interface element that takes pointer hits lies under the position.
    bool IsOverInterface(glm::vec2 position) const { return stage.InterfaceHitAt(position); }
    // The drag threshold in pixels for the current screen height.
    float DragThreshold() const;

    Event<int> PointPressed;
    Event<int> DiePressed;
    Event<> ConfirmPressed;
    Event<int> SourceFocused;
    Event<> SelectionCancelled;
    Event<int, int> CheckerDropped;
    Event<> BearOffPressed;
    Event<> BackgroundPressed;

private:
    void PressCheckerPoint(int point, glm::vec2 position);
    bool SkipPresentation(glm::vec2 position);
    bool OwnCheckerUnder(int point, glm::vec2 position, const BoardSnapshot& shown) const;
    std::shared_ptr<const BoardSnapshot> Shown() const;

    board::IBoardStage& stage;
    BoardPlayback& playback;
    const platform::IClock& clock;

    bool pointerHeld = false;
    bool pointerMoved = false;
    glm::vec2 pointerStart{0.0f};
    int pointerSource = -1;
    std::int64_t pointerFinger = -1;
    bool followingFinger = false;
    int draggedChecker = -1;
    glm::vec3 draggedOrigin{0.0f};
    std::int64_t pointerRevision = 0;
    int lastCheckerTap = -1;
    double lastCheckerTapTime = 0;
    glm::vec2 lastCheckerTapPosition{0.0f};
    mutable std::vector<board::BoardHit> hits;
};

}  // namespace velmo
