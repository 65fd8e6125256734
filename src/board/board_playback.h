#pragma once
// BoardPlayback: the board's intake of published snapshots and the player of their presentations.
// Every snapshot a session publishes arrives through SetSnapshot; a presentation is accepted at most
// once per (session, revision), checked to lead from the position on screen to its snapshot, and
// queued behind the one playing (at most eight waiting). Anything else is put on the board at once.
// The player flies checkers in arcs, throws and settles dice, plays the opening roll with its caption
// and shows forced passes; a refused move makes its stack shake. The animations are timed routines
// resumed by Tick once per frame and measure real time from the clock. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>

#include "board/board_playback_phase.h"
#include "board/board_stage.h"
#include "common/event.h"
#include "platform/core/routine.h"
#include "platform/core/routine_scheduler.h"
#include "sessions/board_snapshot.h"

namespace velmo {

class UiText;

namespace platform {
class IClock;
}

class BoardPlayback {
public:
    static constexpr std::size_t MaxQueued = 8;
    static constexpr double StepPause = 0.12;
    static constexpr double PassSeconds = 1.5;
    static constexpr double OpeningHoldSeconds = 1.2;
    static constexpr double OpeningSlideSeconds = 0.24;
    static constexpr double DieSeconds = 0.74;
    static constexpr double ShakeSeconds = 0.28;

    // A presentation waiting behind the one playing, with the snapshot that carried it.
    struct PendingVisual {
        BoardSnapshotPtr After;
        BoardPresentationPtr Presentation;
    };

    // Timing and lift of one checker flight over a straight distance.
    struct FlightShape {
        double Duration = 0;
        double BaseLift = 0;
    };

    BoardPlayback(board::IBoardStage& stage, const platform::IClock& clock);
    ~BoardPlayback();
    BoardPlayback(const BoardPlayback&) = delete;
    BoardPlayback& operator=(const BoardPlayback&) = delete;

    // Resumes the running animations; call once per frame, after the clock's frame began.
    void Tick();

    // The only intake of positions.
    void SetSnapshot(const BoardSnapshotPtr& value);
    // Stops playback; with applyLatest the latest snapshot is put on the board at once.
    void CancelPresentation(bool applyLatest);
    // A caption at the point's stack and, for a resting board point, a short shake of that stack.
    void ShowRejection(int point, const UiText& reason, float seconds);
    // Shows the two dice at rest (four for a double outside the opening colours).
    void PlaceDice(int first, int second);
    // Rebuilds the shown snapshot from what stands on the board.
    void RefreshVisualSnapshot();

    // Called whenever a new revision or a cancel resets gestures (forget the tap, release the pointer).
    void SetGestureReset(std::function<void()> reset) { gestureReset = std::move(reset); }

    bool IsAnimating() const { return isAnimating; }
    BoardPlaybackPhase PlaybackPhase() const { return phase; }
    int PresentedPlayer() const { return presentedPlayer; }
    bool OpeningResultVisible() const { return openingResultVisible; }
    bool PassDiceVisible() const { return phase == BoardPlaybackPhase::Pass; }
    bool OpeningColors() const { return openingColors; }
    int VisibleFirstDie() const { return visibleFirstDie; }
    int VisibleSecondDie() const { return visibleSecondDie; }
    // The shown snapshot: what input, overlay and HUD read.
    const BoardSnapshotPtr& CurrentSnapshot() const { return snapshot; }
    // The shown snapshot taken before a flying checker left, while one flies; else the shown one.
    const BoardSnapshotPtr& PipCountSnapshot() const {
        return inFlightPipSnapshot ? inFlightPipSnapshot : snapshot;
    }
    const BoardSnapshotPtr& LatestSnapshot() const { return latestSnapshot; }
    const BoardSnapshotPtr& ScheduledSnapshot() const { return scheduledSnapshot; }
    std::int64_t LastCompletedRevision() const { return lastCompletedRevision; }
    std::int64_t AcceptedRevision() const { return acceptedRevision; }
    const std::string& PresentationSessionId() const { return presentationSessionId; }
    std::size_t QueuedCount() const { return visualQueue.size(); }
    bool IsShaking() const { return scheduler.IsRunning(rejectionMotion); }
    // Stops a running shake and, when nothing animates, lays out the resting stacks.
    void StopRejectionShake();

    // The stored "reduce-motion" is non-zero; read afresh at every use.
    static bool ReducedBoardMotion();

    // The checks of intake, public for their tests.
    static bool ValidMotion(const BoardPresentation& presentation, const BoardSnapshot& after);
    static bool MatchesBefore(const BoardSnapshot& value, const BoardPresentation& presentation);
    bool VisualMatches(const BoardSnapshot& value) const;
    static FlightShape FlightFor(double distance);
    static double ThrowSeconds(int count, bool opening) { return opening ? 0.98 : 0.82 + 0.1 * (count - 1); }
    static double ThrowStagger(bool opening) { return opening ? 0.18 : 0.10; }

    Event<> CheckerLanded;
    Event<> DiceLanded;
    Event<> PlaybackChanged;
    Event<std::int64_t> PresentationCompleted;

private:
    platform::Routine PlayQueue(std::uint64_t generation);
    platform::Routine MoveChecker(BoardMoveStep step, std::uint64_t generation);
    platform::Routine RollDice(BoardPresentation presentation, bool opening, std::uint64_t generation);
    platform::Routine ShowOpeningResult(BoardPresentation presentation, std::uint64_t generation);
    platform::Routine ShakeStack(int point);

    void SetPlayback(BoardPlaybackPhase value, int player);
    void ShowOpeningCaption(const BoardPresentation& presentation);
    void PlaceSnapshot(const BoardSnapshot& value);
    void ResetGesture();
    bool Current(std::uint64_t generation) const { return generation == playbackGeneration; }
    float ClearStacksAlongPath(int flyingChecker, glm::vec3 start, glm::vec3 end, float baseLift) const;
    double FrameSeconds() const;

    board::IBoardStage& stage;
    const platform::IClock& clock;
    std::function<void()> gestureReset;

    BoardSnapshotPtr latestSnapshot;
    BoardSnapshotPtr scheduledSnapshot;
    BoardSnapshotPtr snapshot;
    BoardSnapshotPtr inFlightPipSnapshot;
    std::deque<PendingVisual> visualQueue;
    std::int64_t acceptedRevision = 0;
    std::string presentationSessionId;
    bool hasPresentationSession = false;
    std::int64_t lastCompletedRevision = 0;
    bool isAnimating = false;
    BoardPlaybackPhase phase = BoardPlaybackPhase::None;
    int presentedPlayer = -1;
    bool openingResultVisible = false;
    int visibleFirstDie = 0;
    int visibleSecondDie = 0;
    bool openingColors = false;
    std::uint64_t playbackGeneration = 0;  // moves on with every stop of the queue player

    // Last: its routines refer to the members above and must go first.
    platform::RoutineScheduler scheduler;
    platform::RoutineHandle playback;
    platform::RoutineHandle rejectionMotion;
};

}  // namespace velmo
