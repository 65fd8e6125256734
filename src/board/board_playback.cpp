/*
 * Turns incoming board snapshots into checker flights, dice throws and captions on the stage.
 * SetSnapshot drops stale revisions, then either snaps the board to the new position or queues it
 * for PlayQueue, a routine that awaits MoveChecker, RollDice and ShowOpeningResult in turn.
 * Cancelling raises playbackGeneration; the queue's routines compare it with the number they were
 * started with after waits and events, and leave when it differs. RefreshVisualSnapshot derives
 * the snapshot given to readers from the stacks on the stage, so it trails latestSnapshot while
 * checkers move.
 */
#include "board/board_playback.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/clock.h"
#include "ui/game_preferences.h"
#include "ui/ui_motion.h"

namespace velmo {

namespace {

using board::BlackTrayStack;
using board::CheckerPose;
using board::StackCount;
using board::WhiteTrayStack;

constexpr float Pi = std::numbers::pi_v<float>;

float Clamp01(double value) {
    return static_cast<float>(std::clamp(value, 0.0, 1.0));
}
// Eases in and out with zero slope at both ends: 0.25 gives about 0.16, 0.5 gives 0.5. The input
// must already lie in 0 to 1.
float Smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}
int SignOf(int value) {
    return (value > 0) - (value < 0);
}
// Negative signs are black and positive ones white, the same split that ValidMotion uses for the
// off counts.
int TrayOf(int sign) {
    return sign <= 0 ? BlackTrayStack : WhiteTrayStack;
}

// Rotation from Euler angles in degrees, turned about z, then x, then y.
glm::quat Euler(float x, float y, float z) {
    const glm::quat qx = glm::angleAxis(glm::radians(x), glm::vec3(1, 0, 0));
    const glm::quat qy = glm::angleAxis(glm::radians(y), glm::vec3(0, 1, 0));
    const glm::quat qz = glm::angleAxis(glm::radians(z), glm::vec3(0, 0, 1));
    return qy * qx * qz;
}

// RefreshVisualSnapshot keeps the old object when this returns true, so a snapshot field that
// readers depend on has to be compared here, or they would go on seeing its former value.
bool SamePresentationFields(const BoardSnapshot& a, const BoardSnapshot& b) {
    return a.Points == b.Points && a.WhiteOff == b.WhiteOff && a.BlackOff == b.BlackOff &&
           a.FirstDie == b.FirstDie && a.SecondDie == b.SecondDie && a.SelectedPoint == b.SelectedPoint &&
           a.Sources == b.Sources && a.AvailableDice == b.AvailableDice &&
           a.RemainingDice == b.RemainingDice && a.CurrentPlayerIndex == b.CurrentPlayerIndex &&
           a.Destinations == b.Destinations && a.MoveTargets == b.MoveTargets && a.DieStates == b.DieStates &&
           a.CanConfirm == b.CanConfirm && a.CanBearOff == b.CanBearOff && a.InputEnabled == b.InputEnabled &&
           a.Status == b.Status && a.Presentation == b.Presentation;
}

}  // namespace

BoardPlayback::BoardPlayback(board::IBoardStage& stage, const platform::IClock& clock)
    : stage(stage), clock(clock), scheduler(clock) {}

BoardPlayback::~BoardPlayback() = default;

bool BoardPlayback::ReducedBoardMotion() {
    return UiMotion::ReduceMotion();
}

// A negative frame time would run the animations backwards, so it counts as zero.
double BoardPlayback::FrameSeconds() const {
    return std::max(0.0, clock.UnscaledDeltaTime());
}

void BoardPlayback::Tick() {
    // Reduced motion ends a shake at once, whenever the switch is turned on.
    if (IsShaking() && ReducedBoardMotion()) StopRejectionShake();
    // The routines add one frame time per resume, so Tick belongs once in a frame; a second call
    // would play everything at double speed.
    scheduler.BeginFrame();
    scheduler.ResumeFramePass();
    scheduler.ResumeEndOfFramePass();
}

void BoardPlayback::ResetGesture() {
    if (gestureReset) gestureReset();
}

// ---------------------------------------------------------------------------------------------
// Intake

void BoardPlayback::SetSnapshot(const BoardSnapshotPtr& value) {
    // 1. Malformed snapshots and anything before the rig exists are ignored. Points is a fixed array,
    //    so only a missing snapshot is malformed here.
    if (!value || !stage.HasRig()) return;

    // 2. A stale revision of the session being shown is dropped entirely.
    const BoardPresentationPtr& p = value->Presentation;
    // Revisions are only comparable within one session, so a lower number from another session is
    // not stale.
    const bool sameSession = p && hasPresentationSession && p->SessionId == presentationSessionId;
    if (sameSession && p->Revision < acceptedRevision) return;

    // 3. Anything but a repeat of the accepted revision ends the gesture in progress.
    if (!p || !sameSession || p->Revision > acceptedRevision) ResetGesture();

    // 4.-5. Take the snapshot.
    const bool leftTurns =
        value->CurrentPlayerIndex < 0 && latestSnapshot && latestSnapshot->CurrentPlayerIndex >= 0;
    // Stored before any branch below, because CancelPresentation and RefreshVisualSnapshot read
    // latestSnapshot rather than the argument.
    latestSnapshot = value;
    if (leftTurns) stage.HideCaption();
    // A shake holds poses saved before this snapshot and would write them back later, so it ends
    // before checkers can be moved.
    if (IsShaking()) {
        scheduler.Stop(rejectionMotion);
        rejectionMotion = {};
        stage.LayoutStationaryStacks();
    }

    // 6. No presentation: show it as it is and forget the session.
    if (!p || p->SessionId.empty()) {
        // The revisions are zeroed after this call, not before, since applying the latest snapshot
        // copies acceptedRevision into lastCompletedRevision.
        CancelPresentation(true);
        presentationSessionId.clear();
        hasPresentationSession = false;
        lastCompletedRevision = 0;
        acceptedRevision = 0;
        scheduledSnapshot = latestSnapshot;
        return;
    }

    // 7. Same revision: selection and drafting details; the checkers stay where they are.
    if (sameSession && p->Revision == acceptedRevision) {
        // The stage's stacks and any running playback are left alone; only the fields taken from
        // latestSnapshot change for the readers.
        RefreshVisualSnapshot();
        stage.RefreshMarkers();
        return;
    }

    // 8. Decide whether this presentation can be animated.
    const bool viewAllows = stage.InGameView() && !stage.InArtView();
    bool gap = false;
    if (sameSession) {
        // Revisions must follow each other without a hole: after 7, revision 8 can be animated but
        // 9 snaps. An acceptedRevision of 0 means there is nothing to compare with yet.
        gap = acceptedRevision > 0 && p->Revision != acceptedRevision + 1;
    } else {
        // The old session's queue is dropped without applying the latest position, because the
        // code below places either the new "before" position or the final one.
        CancelPresentation(false);
        presentationSessionId = p->SessionId;
        hasPresentationSession = true;
        lastCompletedRevision = 0;
        acceptedRevision = 0;
    }
    acceptedRevision = p->Revision;
    const bool valid = ValidMotion(*p, *latestSnapshot);
    // The comparison is with the end of the last queued presentation, not with what is on the
    // stage, which may still be several moves behind.
    const bool continuous =
        valid && (!sameSession || !scheduledSnapshot || MatchesBefore(*scheduledSnapshot, *p));
    // A new session is animated only when it begins with an opening; joining one midway snaps. A
    // full queue snaps too, which lets a board that has fallen behind catch up at once.
    const bool animate = viewAllows && !gap && p->Kind != BoardPresentationKind::Reset &&
                         (sameSession || p->Kind == BoardPresentationKind::Opening) && valid && continuous &&
                         visualQueue.size() < MaxQueued;

    if (animate) {
        // 9. A new session (or a board that shows nothing yet) starts from the "before" position.
        if (!sameSession || !snapshot) {
            // Only position and dice go back to the "before" state; all other fields are those of
            // the new snapshot.
            BoardSnapshot before = *latestSnapshot;
            before.Points = p->BeforePoints;
            before.WhiteOff = p->BeforeWhiteOff;
            before.BlackOff = p->BeforeBlackOff;
            before.FirstDie = p->BeforeFirstDie;
            before.SecondDie = p->BeforeSecondDie;
            PlaceSnapshot(before);
            PlaceDice(p->BeforeFirstDie, p->BeforeSecondDie);
        }
        // The entry shares ownership of both objects, so they outlive later calls that replace
        // latestSnapshot.
        visualQueue.push_back(PendingVisual{latestSnapshot, p});
        scheduledSnapshot = latestSnapshot;
        // A player that is already running takes the new entry from the queue when its loop comes
        // round, so a second one is never started beside it.
        if (playback.IsNone()) {
            // Set before the refresh, so that readers lose input and move targets before the first
            // checker leaves.
            isAnimating = true;
            RefreshVisualSnapshot();
            stage.RefreshMarkers();
            const auto generation = playbackGeneration;
            playback = scheduler.Start(this, PlayQueue(generation));
            // If the routine is already over when Start returns, its own reset of playback has
            // just been overwritten by the returned handle. Clearing it again keeps later
            // snapshots from queuing behind a player that is gone.
            if (!scheduler.IsRunning(playback) && Current(generation)) playback = {};
        }
        return;
    }

    // 10. Snap.
    CancelPresentation(true);
    lastCompletedRevision = p->Revision;
    scheduledSnapshot = latestSnapshot;
}

void BoardPlayback::CancelPresentation(bool applyLatest) {
    ResetGesture();
    // Raised before anything is stopped. A cancel can come from a handler of an event that the
    // routine itself has raised; that routine then sees the changed number and returns without
    // touching the board again.
    ++playbackGeneration;
    if (!playback.IsNone()) scheduler.Stop(playback);
    playback = {};
    visualQueue.clear();
    isAnimating = false;
    // Cleared before PlaceDice runs below: with the flag still set, a double would be laid out as
    // two dice instead of four.
    openingColors = false;
    phase = BoardPlaybackPhase::None;
    presentedPlayer = -1;
    openingResultVisible = false;
    inFlightPipSnapshot.reset();
    // Without applyLatest the checkers stay where they are, perhaps with one in the air, and the
    // caller has to place a position next.
    if (applyLatest && latestSnapshot && stage.HasRig()) {
        PlaceSnapshot(*latestSnapshot);
        PlaceDice(latestSnapshot->FirstDie, latestSnapshot->SecondDie);
        scheduledSnapshot = latestSnapshot;
        lastCompletedRevision = acceptedRevision;
    }
    stage.RebindAnimatedMaterials(openingColors);
    RefreshVisualSnapshot();
    stage.RefreshMarkers();
    // Comes last, so handlers find the phase, the queue and the visual snapshot already settled.
    PlaybackChanged.Raise();
}

// Moves checkers only. Dice keep their places and values until PlaceDice is called as well.
void BoardPlayback::PlaceSnapshot(const BoardSnapshot& value) {
    stage.PlacePosition(value);
    RefreshVisualSnapshot();
}

void BoardPlayback::RefreshVisualSnapshot() {
    if (!latestSnapshot || !stage.HasRig()) return;
    // Starts from the published snapshot and overwrites what the stage shows differently:
    // checkers, off counts and dice.
    BoardSnapshot shown = *latestSnapshot;
    for (int i = 0; i < 24; ++i) {
        const int size = stage.StackSize(i);
        // One signed number per point, read from the bottom checker because a stack has a single
        // colour: three checkers of sign -1 give -3. A checker in flight belongs to no stack and
        // is missing from these counts.
        shown.Points[static_cast<std::size_t>(i)] =
            size == 0 ? 0 : stage.CheckerSign(stage.StackChecker(i, 0)) * size;
    }
    shown.WhiteOff = stage.StackSize(WhiteTrayStack);
    shown.BlackOff = stage.StackSize(BlackTrayStack);
    shown.FirstDie = visibleFirstDie;
    shown.SecondDie = visibleSecondDie;
    // The published snapshot may already offer moves for a position that is not on the board yet,
    // so input stays closed until the queue has been played.
    if (isAnimating) {
        shown.InputEnabled = false;
        shown.CanConfirm = false;
        shown.MoveTargets.clear();
        shown.DieStates.clear();
    }
    // Readers compare snapshots by identity: keep the object when nothing changed, and show the
    // published snapshot itself once the board has caught up with it.
    if (SamePresentationFields(*latestSnapshot, shown)) {
        snapshot = latestSnapshot;
    } else if (snapshot && SamePresentationFields(*snapshot, shown)) {
        // unchanged
    } else {
        snapshot = std::make_shared<const BoardSnapshot>(std::move(shown));
    }
    // Done even when the object was kept, since poses can change while the counts do not.
    stage.InvalidateOverlay();
}

// ---------------------------------------------------------------------------------------------
// Checks

bool BoardPlayback::ValidMotion(const BoardPresentation& p, const BoardSnapshot& after) {
    // BeforePoints is a fixed array of 24; Steps is always present.
    std::array<int, 24> points = p.BeforePoints;
    int whiteOff = p.BeforeWhiteOff;
    int blackOff = p.BeforeBlackOff;
    for (const BoardMoveStep& step : p.Steps) {
        if (std::abs(step.Sign) != 1) return false;
        // -1 stands for the tray on either end. Equal ends are refused, which also rules out a
        // move from tray to tray.
        if (step.From < -1 || step.From > 23 || step.To < -1 || step.To > 23 || step.From == step.To)
            return false;
        int& off = step.Sign <= 0 ? blackOff : whiteOff;
        if (step.From >= 0) {
            int& from = points[static_cast<std::size_t>(step.From)];
            if (SignOf(from) != step.Sign) return false;
            // Subtracting the sign brings either colour one nearer to zero: 3 becomes 2 for white,
            // -3 becomes -2 for black.
            from -= step.Sign;
        } else {
            if (off <= 0) return false;
            --off;
        }
        if (step.To == -1) {
            ++off;
        } else {
            int& to = points[static_cast<std::size_t>(step.To)];
            // A point held by the other colour is refused even when a single checker stands there;
            // a step never captures.
            if (to != 0 && SignOf(to) != step.Sign) return false;
            to += step.Sign;
        }
    }
    if (whiteOff != after.WhiteOff || blackOff != after.BlackOff || points != after.Points) return false;
    // Dice are checked only when they will be thrown; otherwise zeros are allowed.
    if (p.RollDice || p.Kind == BoardPresentationKind::Opening) {
        if (p.FirstDie < 1 || p.FirstDie > 6 || p.SecondDie < 1 || p.SecondDie > 6) return false;
    }
    return true;
}

// Dice are left out of the comparison; only the checkers have to join up for a flight to start in
// the right place.
bool BoardPlayback::MatchesBefore(const BoardSnapshot& value, const BoardPresentation& p) {
    return value.WhiteOff == p.BeforeWhiteOff && value.BlackOff == p.BeforeBlackOff &&
           value.Points == p.BeforePoints;
}

// Uses the same signed count as RefreshVisualSnapshot, but reads the stage directly, so it holds
// even if the visual snapshot is out of date.
bool BoardPlayback::VisualMatches(const BoardSnapshot& value) const {
    if (stage.StackSize(WhiteTrayStack) != value.WhiteOff ||
        stage.StackSize(BlackTrayStack) != value.BlackOff)
        return false;
    for (int i = 0; i < 24; ++i) {
        const int size = stage.StackSize(i);
        const int shown = size == 0 ? 0 : stage.CheckerSign(stage.StackChecker(i, 0)) * size;
        if (shown != value.Points[static_cast<std::size_t>(i)]) return false;
    }
    return true;
}

// Longer flights take more time and rise higher, within limits. A distance of 5 gives 0.41 s and a
// lift of 0.305; a distance of 20 is held to 0.55 s and 0.42.
BoardPlayback::FlightShape BoardPlayback::FlightFor(double distance) {
    return FlightShape{std::clamp(0.32 + 0.018 * distance, 0.35, 0.55),
                       std::clamp(0.18 + 0.025 * distance, 0.2, 0.42)};
}

// ---------------------------------------------------------------------------------------------
// The queue player

void BoardPlayback::SetPlayback(BoardPlaybackPhase value, int player) {
    phase = value;
    presentedPlayer = player;
    openingResultVisible = false;
    RefreshVisualSnapshot();
    PlaybackChanged.Raise();
}

platform::Routine BoardPlayback::PlayQueue(std::uint64_t generation) {
    while (Current(generation) && !visualQueue.empty()) {
        // Moved out of the queue first: a cancel clears the queue, while p and after still refer
        // to these objects until the routine ends.
        PendingVisual next = std::move(visualQueue.front());
        visualQueue.pop_front();
        const BoardPresentation& p = *next.Presentation;
        const BoardSnapshot& after = *next.After;

        // Steps.
        if (!p.Steps.empty()) {
            SetPlayback(BoardPlaybackPhase::Moves, p.Steps.front().Sign <= 0 ? 1 : 0);
            if (!Current(generation)) co_return;
            if (!ReducedBoardMotion()) {
                for (std::size_t i = 0; i < p.Steps.size(); ++i) {
                    // The pause separates steps, so there is none before the first.
                    if (i > 0) co_await platform::WaitRealSeconds{StepPause};
                    co_await MoveChecker(p.Steps[i], generation);
                    if (!Current(generation)) co_return;
                }
            } else {
                // With reduced motion all the steps happen in one jump, and CheckerLanded is
                // raised once for the whole group.
                PlaceSnapshot(after);
                CheckerLanded.Raise();
                if (!Current(generation)) co_return;
            }
        }

        // Forced passes.
        for (const BoardPassNotice& pass : p.ForcedPasses) {
            // The dice of a passed turn are thrown through a small presentation of their own,
            // because p's dice belong to the roll that follows the passes.
            if (!pass.DiceAlreadyVisible) {
                BoardPresentation thrown;
                thrown.RollDice = true;
                thrown.RollingPlayer = pass.Player;
                thrown.FirstDie = pass.FirstDie;
                thrown.SecondDie = pass.SecondDie;
                co_await RollDice(std::move(thrown), false, generation);
                if (!Current(generation)) co_return;
            }
            // Set after the throw, since RollDice switches the phase to Dice.
            SetPlayback(BoardPlaybackPhase::Pass, pass.Player);
            if (!Current(generation)) co_return;
            // Needed even after a throw was skipped: it makes the passed dice the visible ones
            // while the caption stands.
            PlaceDice(pass.FirstDie, pass.SecondDie);
            stage.ShowCaption(L::T("play.pass"), static_cast<float>(PassSeconds), std::nullopt);
            co_await platform::WaitRealSeconds{PassSeconds};
            if (!Current(generation)) co_return;
        }

        // Roll.
        if (p.Kind == BoardPresentationKind::Opening) {
            co_await RollDice(p, true, generation);
            if (!Current(generation)) co_return;
            co_await ShowOpeningResult(p, generation);
        } else if (p.RollDice) {
            co_await RollDice(p, false, generation);
        }
        if (!Current(generation)) co_return;

        // Finish: repair whatever a skipped flight left behind.
        if (!VisualMatches(after)) PlaceSnapshot(after);
        // A roll or an opening has already left its dice at rest; other presentations take the
        // dice of the final snapshot.
        if (!p.RollDice && p.Kind != BoardPresentationKind::Opening)
            PlaceDice(after.FirstDie, after.SecondDie);
        // Updated before the event, so a handler that asks for the last completed revision gets
        // this one.
        lastCompletedRevision = p.Revision;
        RefreshVisualSnapshot();
        PresentationCompleted.Raise(p.Revision);
        // The player stays registered during this frame, so a snapshot arriving now joins the
        // queue and follows on without the board becoming idle in between.
        co_await platform::NextFrame{};
    }
    if (!Current(generation)) co_return;
    // The player is marked as finished before SetPlayback raises its event. A snapshot handed in
    // by a handler then starts a new player instead of waiting for this one.
    playback = {};
    isAnimating = false;
    SetPlayback(BoardPlaybackPhase::None, -1);
    RefreshVisualSnapshot();
    stage.RefreshMarkers();
}

platform::Routine BoardPlayback::MoveChecker(BoardMoveStep step, std::uint64_t generation) {
    // 1. Stacks.
    const int source = step.From >= 0 ? step.From : TrayOf(step.Sign);
    const int target = step.To >= 0 ? step.To : TrayOf(step.Sign);
    // An empty source ends the step quietly; PlayQueue compares the board with the final snapshot
    // afterwards and places it if needed.
    if (stage.StackSize(source) == 0) co_return;

    // 2. The flying checker leaves its stack; pip counts keep counting it on the source.
    inFlightPipSnapshot = snapshot;
    // Read before the checker is taken: the top of a tray that held 4 is slot 3.
    const int sourceSizeBefore = stage.StackSize(source);
    const int checker = stage.TakeTopChecker(source);
    if (checker < 0) co_return;

    // 3. Ends of the flight.
    const CheckerPose startPose = stage.GetCheckerPose(checker);
    const glm::vec3 start =
        step.From == -1 ? stage.OffPosition(step.Sign, sourceSizeBefore - 1) : startPose.Position;
    const int targetSize = stage.StackSize(target);
    // The checker lands on top of what is there now. With two on the point it takes index 2 in a
    // stack spaced for three.
    const glm::vec3 end = step.To == -1 ? stage.OffPosition(step.Sign, targetSize)
                                        : stage.CheckerPosition(step.To, targetSize, targetSize + 1);

    // 4. The stacks on points re-space: the source closes up, the target makes room.
    struct Slide {
        int Checker;
        glm::vec3 From;
        glm::vec3 To;
    };
    std::vector<Slide> slides;
    for (const int stack : {source, target}) {
        // Indexes from 24 up are trays, whose checkers do not re-space.
        if (stack >= 24 || (stack == target && stack == source)) continue;
        const int size = stage.StackSize(stack);
        // The target already counts the arriving checker, while the source has lost its own in
        // TakeTopChecker and closes up to its present size.
        const int count = stack == target ? size + 1 : size;
        for (int i = 0; i < size; ++i) {
            const int other = stage.StackChecker(stack, i);
            const glm::vec3 from = stage.GetCheckerPose(other).Position;
            const glm::vec3 to = stage.CheckerPosition(stack, i, count);
            // A checker already in its place stays exactly there (a blend of a place with itself
            // wanders in the last bit).
            if (from != to) slides.push_back({other, from, to});
        }
    }

    // 5. Lift it off.
    const float checkerScale = stage.CheckerScale();
    const glm::quat fromRotation = startPose.Rotation;
    const glm::quat toRotation =
        step.To == -1 ? glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)) : glm::quat(1, 0, 0, 0);
    const glm::vec3 toScale = step.To == -1 ? stage.TrayCheckerScale() : glm::vec3(checkerScale);
    // The checker is posed before it is shown, so it does not appear in an earlier place for a
    // frame.
    stage.SetCheckerPose(checker, CheckerPose{start, fromRotation, glm::vec3(checkerScale)});
    stage.ShowChecker(checker);
    RefreshVisualSnapshot();

    // 6. Shape of the arc.
    const FlightShape shape = FlightFor(glm::distance(start, end));
    // Asked for after the take and before the slides begin, so the heights are those of the stacks
    // as they stand at take-off.
    const float lift = ClearStacksAlongPath(checker, start, end, static_cast<float>(shape.BaseLift));

    // 7. Fly.
    double time = 0;
    // Turning reduced motion on in mid-flight ends the loop, and the landing below completes the
    // step.
    while (time < shape.Duration && !ReducedBoardMotion()) {
        const float t = Clamp01(time / shape.Duration);
        const float s = Smooth(t);
        CheckerPose pose;
        // Travel uses the eased s, the arc the plain t. At t = 0.25 the checker has covered about
        // 16 percent of the way but is already at 71 percent of its lift, so it rises off its
        // stack before it moves across.
        pose.Position = glm::mix(start, end, s) + glm::vec3(0, std::sin(Pi * t) * lift, 0);
        pose.Rotation = glm::slerp(fromRotation, toRotation, s);
        pose.Scale = glm::mix(glm::vec3(checkerScale), toScale, s);
        stage.SetCheckerPose(checker, pose);
        for (const Slide& slide : slides) {
            CheckerPose other = stage.GetCheckerPose(slide.Checker);
            other.Position = glm::mix(slide.From, slide.To, s);
            stage.SetCheckerPose(slide.Checker, other);
        }
        co_await platform::NextFrame{};
        if (!Current(generation)) co_return;
        time += FrameSeconds();
    }

    // 8. Land.
    stage.SetCheckerPose(checker, CheckerPose{end, toRotation, toScale});
    // Appended before the layout, so that the stack is spaced with its new checker; the slides
    // also stop just short in the loop and need the layout to finish them.
    stage.AppendChecker(target, checker);
    inFlightPipSnapshot.reset();
    stage.LayoutStationaryStacks();
    RefreshVisualSnapshot();
    CheckerLanded.Raise();
}

float BoardPlayback::ClearStacksAlongPath(int flyingChecker, glm::vec3 start, glm::vec3 end,
                                          float baseLift) const {
    const glm::vec2 d(end.x - start.x, end.z - start.z);
    const float lengthSquared = glm::dot(d, d);
    // Start and end almost coincide seen from above, so there is no path to project on and the
    // division by lengthSquared would blow up.
    if (lengthSquared < 0.001f) return baseLift;
    float lift = baseLift;
    for (int stack = 0; stack < StackCount; ++stack) {
        const int size = stage.StackSize(stack);
        for (int i = 0; i < size; ++i) {
            const int checker = stage.StackChecker(stack, i);
            if (checker == flyingChecker) continue;
            const glm::vec3 p = stage.GetCheckerPose(checker).Position;
            const glm::vec2 rel(p.x - start.x, p.z - start.z);
            // u is the share of the path at which this checker is passed, seen from above: 0 at
            // the start, 1 at the end.
            const float u = glm::dot(rel, d) / lengthSquared;
            // Checkers beside either end are ignored, or the stack being left and the one being
            // joined would force a high arc on every move.
            if (u <= 0.09f || u >= 0.91f) continue;
            if (glm::length(rel - d * u) >= 0.84f) continue;
            // Solves the arc for the lift that passes 0.3 above the checker's centre. On a level
            // path at height 0, a centre at 0.3 halfway along needs 0.6 / 1 = 0.6. The travel is
            // eased, so the real arc at u is at least as high as this estimate.
            const float needed = (p.y + 0.3f - glm::mix(start.y, end.y, std::clamp(u, 0.0f, 1.0f))) /
                                 std::max(std::sin(Pi * u), 0.2f);
            lift = std::max(lift, needed);
        }
    }
    // The cap wins over clearance: nearer the ends the sine is small and the lift needed can
    // exceed 1.35.
    return std::clamp(lift, 0.2f, 1.35f);
}

platform::Routine BoardPlayback::RollDice(BoardPresentation p, bool opening, std::uint64_t generation) {
    // 1. Phase and colours.
    if (opening)
        SetPlayback(BoardPlaybackPhase::Opening, -1);
    else
        SetPlayback(BoardPlaybackPhase::Dice, p.RollingPlayer);
    if (!Current(generation)) co_return;
    openingColors = opening;
    stage.RebindAnimatedMaterials(openingColors);
    // The dice count as unknown until they land, so readers cannot learn the result while it is
    // still in the air.
    visibleFirstDie = 0;
    visibleSecondDie = 0;

    // 2.-3. Dice and where they land.
    const int n = opening ? 2 : (p.FirstDie == p.SecondDie ? 4 : 2);
    // Slots 2 and 3 are used only for a double, where all four values are equal.
    const int values[board::DieCount] = {p.FirstDie, p.SecondDie, p.SecondDie, p.SecondDie};
    const float dieScale = stage.DieScale();
    glm::vec3 targets[board::DieCount];
    for (int i = 0; i < board::DieCount; ++i) {
        stage.SetDieFace(i, 0);
        if (i >= n) continue;
        if (opening) {
            // In the opening die i belongs to player i, and the viewer's own die always lands on
            // the positive x side.
            const bool viewers = i == stage.OwnPlayer();
            targets[i] = viewers ? glm::vec3(1.55f, 0.72f, -0.65f) : glm::vec3(-1.55f, 0.72f, 0.65f);
        } else {
            targets[i] = stage.DiceRest(i, n);
        }
    }
    RefreshVisualSnapshot();

    // 4.-5. Throw: each die flies in a tumbling arc, then settles with a small bounce.
    const double throwSeconds = ThrowSeconds(n, opening);
    const double stagger = ThrowStagger(opening);
    bool landed[board::DieCount] = {false, false, false, false};
    bool shown[board::DieCount] = {false, false, false, false};
    double elapsed = 0;
    while (elapsed < throwSeconds && !ReducedBoardMotion()) {
        elapsed += FrameSeconds();
        int landedNow = 0;
        for (int i = 0; i < n; ++i) {
            // Dice start one after another: the third one waits for two staggers.
            const double begin = i * stagger;
            if (elapsed < begin || landed[i]) continue;
            if (!shown[i]) {
                // The face appears when the die's own flight begins, so waiting dice stay blank.
                stage.SetDieFace(i, values[i]);
                shown[i] = true;
            }
            const float u = Clamp01((elapsed - begin) / DieSeconds);
            const glm::quat rest = stage.DieRotation(values[i], 0);
            if (u >= 1.0f) {
                stage.PlaceDie(i, values[i], targets[i], 0);
                landed[i] = true;
                if (i == 0) visibleFirstDie = values[0];
                if (i == 1) visibleSecondDie = values[1];
                ++landedNow;
                continue;
            }
            glm::vec3 position;
            glm::quat rotation;
            // The first 74 percent of the time is the flight, the rest the bounce. Halfway through
            // the flight the die is 0.775 + 0.36 = 1.135 above its target. Even dice come in from
            // the left, odd ones from the right.
            if (u < 0.74f) {
                const float e = u / 0.74f;
                const float x0 = i % 2 == 0 ? -1.35f : 1.25f;
                const glm::vec3 from = targets[i] + glm::vec3(x0, 1.55f, 0.85f);
                position = glm::mix(from, targets[i], std::clamp(e, 0.0f, 1.0f)) +
                           glm::vec3(0, std::sin(Pi * e) * 0.36f, 0);
                // At e = 1 the tumbling has died down to the tilt of 8 and 6 degrees from which
                // the settling below starts; the two must stay equal or the die would jerk.
                rotation = Euler((1 - e) * 560 + 8, (1 - e) * 340, (1 - e) * 420 + 6) * rest;
            } else {
                const float w = (u - 0.74f) / 0.26f;
                position = targets[i] + glm::vec3(0, std::sin(Pi * w) * 0.13f, 0);
                rotation = glm::slerp(Euler(8, 0, 6) * rest, rest, Smooth(w));
            }
            stage.SetDiePose(i, position, rotation, dieScale);
        }
        if (landedNow > 0) {
            // Refreshed before the events, so handlers see the values of the dice that have just
            // landed. Dice landing in the same frame raise one event each.
            RefreshVisualSnapshot();
            for (int k = 0; k < landedNow; ++k) {
                DiceLanded.Raise();
                if (!Current(generation)) co_return;
            }
        }
        co_await platform::NextFrame{};
        if (!Current(generation)) co_return;
    }

    // 6. Everything at rest.
    bool missing = false;
    // Covers dice that never landed in the loop, as with reduced motion. However many there are,
    // they share a single DiceLanded.
    for (int i = 0; i < n; ++i) {
        if (!landed[i]) missing = true;
        stage.PlaceDie(i, values[i], targets[i], 0);
    }
    visibleFirstDie = values[0];
    visibleSecondDie = values[1];
    RefreshVisualSnapshot();
    if (missing) DiceLanded.Raise();
    if (!Current(generation)) co_return;

    // 7. A plain throw ends at rest in the board's colours.
    if (!opening) {
        // Cleared before PlaceDice, which lays out four dice for a double only when the flag is
        // off. An opening keeps its colours for ShowOpeningResult.
        openingColors = false;
        stage.RebindAnimatedMaterials(openingColors);
        PlaceDice(values[0], values[1]);
    }
}

platform::Routine BoardPlayback::ShowOpeningResult(BoardPresentation p, std::uint64_t generation) {
    // 1. The result.
    openingResultVisible = true;
    // The fields are set directly because SetPlayback would turn openingResultVisible off again.
    presentedPlayer = p.FirstPlayer;
    PlaybackChanged.Raise();
    if (!Current(generation)) co_return;

    // 2. Caption.
    ShowOpeningCaption(p);

    // 3. Hold, the winner's die swelling once.
    const float dieScale = stage.DieScale();
    // These must equal the opening targets in RollDice, or the dice would jump when the hold
    // begins.
    const glm::vec3 starts[2] = {
        stage.OwnPlayer() == 0 ? glm::vec3(1.55f, 0.72f, -0.65f) : glm::vec3(-1.55f, 0.72f, 0.65f),
        stage.OwnPlayer() == 1 ? glm::vec3(1.55f, 0.72f, -0.65f) : glm::vec3(-1.55f, 0.72f, 0.65f)};
    const int values[2] = {p.FirstDie, p.SecondDie};
    // Without a valid winner no die swells, but the hold still runs its full time.
    const int pulsing = p.FirstPlayer == 0 || p.FirstPlayer == 1 ? p.FirstPlayer : -1;
    double time = 0;
    while (time < OpeningHoldSeconds) {
        if (pulsing >= 0) {
            // One half sine over 0.42 s: the scale is 1.075 at 0.21 s and stays at 1 after the
            // end, where the clamp holds the sine near zero.
            const float swell =
                ReducedBoardMotion() ? 1.0f : 1.0f + 0.075f * std::sin(Pi * Clamp01(time / 0.42));
            stage.SetDiePose(pulsing, starts[pulsing], stage.DieRotation(values[pulsing], 0),
                             dieScale * swell);
        }
        co_await platform::NextFrame{};
        if (!Current(generation)) co_return;
        time += FrameSeconds();
    }
    // Restores the plain scale in case the hold ended in mid-swell.
    for (int i = 0; i < 2; ++i) stage.SetDiePose(i, starts[i], stage.DieRotation(values[i], 0), dieScale);

    // 4. Slide to the resting places with a small hop.
    if (!ReducedBoardMotion()) {
        time = 0;
        while (time < OpeningSlideSeconds) {
            const float r = Clamp01(time / OpeningSlideSeconds);
            const float s = std::clamp(Smooth(r), 0.0f, 1.0f);
            for (int i = 0; i < 2; ++i) {
                // The hop uses the linear r and vanishes at both ends, so it joins the hold and
                // the resting place smoothly.
                const glm::vec3 position =
                    glm::mix(starts[i], stage.DiceRest(i, 2), s) + glm::vec3(0, std::sin(Pi * r) * 0.16f, 0);
                stage.SetDiePose(i, position, stage.DieRotation(values[i], 0), dieScale);
            }
            co_await platform::NextFrame{};
            if (!Current(generation)) co_return;
            time += FrameSeconds();
        }
    }

    // 5. Back in the board's colours. An opening of equal dice is no double: it keeps two dice.
    PlaceDice(values[0], values[1]);
    // Cleared only after PlaceDice, which would otherwise show four dice for equal values.
    openingColors = false;
    stage.RebindAnimatedMaterials(openingColors);
}

void BoardPlayback::ShowOpeningCaption(const BoardPresentation& p) {
    const bool viewerWon = p.FirstPlayer == stage.OwnPlayer();
    const std::string& label = viewerWon ? stage.OwnLabel() : stage.OpponentLabel();
    // Without a label a translated word stands in; a given label is passed on as raw text, not as
    // a translation key.
    UiText name = label.empty() ? (viewerWon ? L::T("common.you") : L::T("play.opponent")) : L::Raw(label);
    // Die 1 belongs to player 0 and die 2 to player 1. With dice 3 and 5 and player 1 starting,
    // the caption gets 5, then 3.
    const int winnerDie = p.FirstPlayer == 1 ? p.SecondDie : p.FirstDie;
    const int otherDie = p.FirstPlayer == 1 ? p.FirstDie : p.SecondDie;
    stage.ShowCaption(L::T("play.opening_named", std::move(name), winnerDie, otherDie),
                      static_cast<float>(OpeningHoldSeconds), std::nullopt);
}

void BoardPlayback::PlaceDice(int first, int second) {
    visibleFirstDie = first;
    visibleSecondDie = second;
    // The test for a positive value keeps two empty dice, 0 and 0, from counting as a double.
    const int n = first > 0 && first == second && !openingColors ? 4 : 2;
    for (int i = 0; i < board::DieCount; ++i) {
        if (i < n)
            stage.PlaceDie(i, i == 0 ? first : second, stage.DiceRest(i, n), 0);
        else
            stage.PlaceDie(i, 0, stage.DiceRest(i, n), 0);
    }
    RefreshVisualSnapshot();
    stage.RebindAnimatedMaterials(openingColors);
}

// ---------------------------------------------------------------------------------------------
// Rejection

void BoardPlayback::ShowRejection(int point, const UiText& reason, float seconds) {
    // The caption is shown even when the stack cannot shake, so the reason is always given.
    stage.ShowCaption(reason, seconds, point);
    // The old shake ends first, with the stacks laid out again. Otherwise ShakeStack would save
    // displaced poses as the resting ones and leave the stack crooked.
    StopRejectionShake();
    if (point >= 0 && point < 24 && !isAnimating && !ReducedBoardMotion())
        rejectionMotion = scheduler.Start(this, ShakeStack(point));
}

void BoardPlayback::StopRejectionShake() {
    if (rejectionMotion.IsNone()) return;
    scheduler.Stop(rejectionMotion);
    rejectionMotion = {};
    // During playback the flight code sets the poses, and a layout here would disturb its slides.
    if (!isAnimating) stage.LayoutStationaryStacks();
}

platform::Routine BoardPlayback::ShakeStack(int point) {
    struct Kept {
        int Checker;
        CheckerPose Pose;
    };
    std::vector<Kept> kept;
    for (int i = 0; i < stage.StackSize(point); ++i) {
        const int checker = stage.StackChecker(point, i);
        kept.push_back({checker, stage.GetCheckerPose(checker)});
    }
    stage.RequestFullRate(0.35f);
    double time = 0;
    while (time < ShakeSeconds) {
        const float k = static_cast<float>(time / ShakeSeconds);
        // Two full swings that fade out: at k = 0.125 the sine is 1 and the offset is 0.875 *
        // 0.065, about 0.057.
        const float offset = (1 - k) * std::sin(4 * Pi * k) * 0.065f;
        for (const Kept& entry : kept) {
            // The offset is added to the saved pose, not to the current one, so it cannot build up
            // over the frames.
            CheckerPose pose = entry.Pose;
            pose.Position.x += offset;
            stage.SetCheckerPose(entry.Checker, pose);
        }
        co_await platform::NextFrame{};
        time += FrameSeconds();
    }
    // Puts back the exact saved poses, since the last drawn frame still had a small offset.
    for (const Kept& entry : kept) stage.SetCheckerPose(entry.Checker, entry.Pose);
    // Clears its own handle, so a later StopRejectionShake finds nothing to stop.
    rejectionMotion = {};
}

}  // namespace velmo
