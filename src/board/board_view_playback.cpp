// The board view's snapshot intake and presentation playback. The work is done by BoardPlayback over
// BoardViewStage, the scene side of the view: stacks of checker objects, the dice, the view's
// geometry, the overlay and the picking. The view's own fields that other files read (the readers,
// the latest and shown snapshots, the opening colours) are copied from the engine whenever the shown
// board changes, before any event goes out.

#include <algorithm>
#include <optional>

#include "board/board_die_visual.h"
#include "board/board_geometry.h"
#include "board/board_hits.h"
#include "board/board_playback.h"
#include "board/board_pointer_input.h"
#include "board/board_stage.h"
#include "board/board_view.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/core/system_clock.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"
#include "platform/gfx/scene.h"
#include "platform/ui2d/canvas.h"
#include "ui/demand_rendering.h"
#include "ui/ui_motion.h"

namespace velmo {

// Turns the engine's plain numbers into the view's objects: a checker or die number indexes
// `checkerVisuals` or `dieVisuals`, a stack number indexes `stacks`. The adapter keeps nothing but
// a reference to the view, so the view must outlive it, and no index is range-checked here, so
// callers must pass numbers that exist.
class BoardViewStage final : public board::IBoardStage {
public:
    explicit BoardViewStage(BoardView& view) : view(view) {}

    bool HasRig() const override { return view.RigExists(); }
    bool InGameView() const override { return view.gameView; }
    bool InArtView() const override { return view.artView; }
    // A stored handle alone doesn't mean a glide: the host must still report its routine as
    // running. A view without a host is never gliding.
    bool CameraGliding() const override {
        return !view.cameraTransition.IsNone() && view.Host() &&
               view.Host()->IsRoutineRunning(view.cameraTransition);
    }
    void FinishCameraGlide() override { view.FinishCameraTransition(); }
    int OwnPlayer() const override { return view.ownPlayer; }
    const std::string& OwnLabel() const override { return view.ownLabel; }
    const std::string& OpponentLabel() const override { return view.opponentLabel; }

    int StackSize(int stack) const override { return static_cast<int>(view.stacks[Slot(stack)].size()); }
    // The stacks hold pointers, so the number is found by searching `checkerVisuals`. `index`
    // counts from the bottom of the stack and must be below `StackSize`.
    int StackChecker(int stack, int index) const override {
        return NumberOf(view.stacks[Slot(stack)][static_cast<std::size_t>(index)]);
    }
    int CheckerSign(int checker) const override { return Visual(checker).Sign; }
    // The back of the list is the top of the stack. The checker only leaves the list: its object
    // stays owned by `checkerVisuals` and keeps its pose, and it belongs to no stack until
    // `AppendChecker` puts it on one. An empty stack gives -1, which must not be passed on as a
    // checker number.
    int TakeTopChecker(int stack) override {
        auto& list = view.stacks[Slot(stack)];
        if (list.empty()) return -1;
        const int top = NumberOf(list.back());
        list.pop_back();
        return top;
    }
    // Doesn't look for the checker in other stacks, so it has to be taken off its old one first or
    // it would be listed twice.
    void AppendChecker(int stack, int checker) override {
        view.stacks[Slot(stack)].push_back(view.checkerVisuals[static_cast<std::size_t>(checker)].get());
    }
    // The pose is local to the checker's parent node, as `SetCheckerPose` expects it back.
    board::CheckerPose GetCheckerPose(int checker) const override {
        const auto& node = Visual(checker).Transform();
        return {node.LocalPosition(), node.LocalRotation(), node.LocalScale()};
    }
    void SetCheckerPose(int checker, const board::CheckerPose& pose) override {
        auto& node = Visual(checker).Transform();
        node.SetLocalPosition(pose.Position);
        node.SetLocalRotation(pose.Rotation);
        node.SetLocalScale(pose.Scale);
    }
    void ShowChecker(int checker) override { Visual(checker).Transform().SetActive(true); }

    glm::vec3 CheckerPosition(int point, int countIndex, int count) const override {
        return view.CheckerPosition(point, countIndex, count);
    }
    glm::vec3 OffPosition(int sign, int index) const override { return view.OffPosition(sign, index); }
    glm::vec3 DiceRest(int index, int count) const override { return view.DiceRest(index, count); }
    float CheckerScale() const override { return BoardView::CheckerScale; }
    glm::vec3 TrayCheckerScale() const override { return BoardGeometry::BorneOffScale; }
    float DieScale() const override { return BoardView::DieScale; }
    glm::quat DieRotation(int face, float yaw) const override { return BoardDieVisual::Rotation(face, yaw); }

    void PlaceDie(int die, int face, glm::vec3 center, float yaw) override {
        Die(die).Place(face, center, yaw);
    }
    void SetDieFace(int die, int face) override { Die(die).Value(face); }
    void SetDiePose(int die, glm::vec3 position, glm::quat rotation, float scale) override {
        auto& root = Die(die).Root();
        root.SetLocalPosition(position);
        root.SetLocalRotation(rotation);
        root.SetLocalScale(scale);
    }

    // The fields are copied before the view's own code runs, so that whatever it reads from the
    // view already matches the engine. The next three methods and `InvalidateOverlay` keep the
    // same order.
    void PlacePosition(const BoardSnapshot& value) override {
        view.SyncPlaybackFields();
        view.PlacePosition(value);
    }
    void LayoutStationaryStacks() override {
        view.SyncPlaybackFields();
        view.LayoutStationaryStacks();
    }
    void RefreshMarkers() override {
        view.SyncPlaybackFields();
        view.RefreshMarkers();
    }
    // The flag is ignored: the materials are bound again in either case.
    void RebindAnimatedMaterials(bool) override {
        view.SyncPlaybackFields();
        view.BindAnimationMaterials();
    }
    void InvalidateOverlay() override {
        // Every change of the shown board passes here: the view's readers follow at once.
        view.SyncPlaybackFields();
        view.MarkOverlayDirty();
    }
    // Splits the optional into a point and a flag. Point 5 travels as (5, true) and reaches the
    // overlay as 5; no point travels as (-1, false) and reaches it as -1, the same value an
    // unanchored board caption uses.
    void ShowCaption(const UiText& text, float seconds, std::optional<int> point) override {
        view.ShowAnchoredCaption(text, seconds, point.value_or(-1), point.has_value());
    }
    void HideCaption() override { view.HideBoardCaption(); }
    void RequestFullRate(float seconds) override { DemandRendering::RequestFullRate(seconds); }

    // Without a camera the height is 0, so a caller must not divide by it unchecked.
    float ScreenHeight() const override {
        return view.viewCamera ? static_cast<float>(view.viewCamera->PixelHeight()) : 0.0f;
    }
    std::optional<board::ScreenRay> CameraRay(glm::vec2 screen) const override {
        if (!view.viewCamera) return std::nullopt;
        const auto ray = view.viewCamera->ScreenPointToRay(screen);
        return board::ScreenRay{ray.Origin, ray.Direction};
    }
    // The list is cleared before the camera is checked, so a caller reusing its vector never sees
    // the hits of an earlier ray. Hits keep the order in which the scene returns them and carry
    // their distance for the caller to compare.
    void RayHits(glm::vec2 screen, float length, std::vector<board::BoardHit>& hits) const override {
        hits.clear();
        if (!view.viewCamera) return;
        for (const auto& hit :
             view.platform.Scene->RaycastAll(view.viewCamera->ScreenPointToRay(screen), length)) {
            auto& node = hit.GetNode();
            // A node counts once, as the first of die, point and tray that it carries. Nodes with
            // none of these are left out, so other scenery neither appears in the list nor hides
            // what lies behind it.
            if (auto* die = node.GetComponent<DieHit>())
                hits.push_back({board::BoardHitKind::Die, die->Face, hit.Distance});
            else if (auto* point = node.GetComponent<PointHit>())
                hits.push_back({board::BoardHitKind::Point, point->Index, hit.Distance});
            else if (auto* tray = node.GetComponent<BearOffHit>())
                hits.push_back({board::BoardHitKind::Tray, tray->Player, hit.Distance});
        }
    }
    // The centre and extents are in the mesh's own space; the matrix returned with them takes them
    // to the world. Only the first body is measured, and a missing body or mesh gives no frame.
    std::optional<board::BoardBodyFrame> BoardBody() const override {
        if (view.bodies.empty() || !view.bodies[0] || !view.bodies[0]->SharedMesh) return std::nullopt;
        const auto& bounds = view.bodies[0]->SharedMesh->LocalBounds();
        return board::BoardBodyFrame{view.bodies[0]->GetNode().LocalToWorld(), bounds.Center, bounds.Extents};
    }
    // Without a pieces root the identity is returned, which treats board coordinates as world
    // coordinates.
    glm::mat4 BoardToWorld() const override {
        return view.piecesRoot ? view.piecesRoot->LocalToWorld() : glm::mat4(1.0f);
    }
    bool InterfaceHitAt(glm::vec2 screen) const override { return view.IsOverInterface(screen); }
    bool InFramedViewport(glm::vec2 screen) const override {
        // An empty rectangle stands for "not framed yet", so both sides must be positive before it
        // is trusted to answer.
        if (view.framedViewport.Width > 0 && view.framedViewport.Height > 0)
            return view.framedViewport.Contains(screen);
        // Before any framing the board fills the camera's target.
        if (!view.viewCamera) return false;
        return platform::gfx::PixelRect{0, 0, static_cast<float>(view.viewCamera->PixelWidth()),
                                        static_cast<float>(view.viewCamera->PixelHeight())}
            .Contains(screen);
    }
    // Tests the projected bounds rather than the checker's exact outline, so a point just beside
    // the round edge can still count. A checker without a renderer covers nothing.
    bool CheckerCovers(int checker, glm::vec2 screen) const override {
        const auto* renderer = Visual(checker).Renderer;
        return renderer && view.ProjectRendererBounds(*renderer).Contains(screen);
    }
    float CheckerPixelDiameter() const override { return view.CheckerPixelDiameter(); }
    int DisplayToCorePoint(int display) const override { return view.DisplayToCorePoint(display); }

    // Compares addresses, not contents, and walks the whole list at worst. A pointer that is not
    // in `checkerVisuals` gives -1.
    int NumberOf(const BoardView::CheckerVisual* visual) const {
        for (std::size_t i = 0; i < view.checkerVisuals.size(); ++i)
            if (view.checkerVisuals[i].get() == visual) return static_cast<int>(i);
        return -1;
    }

private:
    static std::size_t Slot(int stack) { return static_cast<std::size_t>(stack); }
    // Returns a mutable checker from a const method: the stage's constness doesn't extend through
    // its reference to the view.
    BoardView::CheckerVisual& Visual(int checker) const {
        return *view.checkerVisuals[static_cast<std::size_t>(checker)];
    }
    BoardDieVisual& Die(int die) const { return *view.dieVisuals[static_cast<std::size_t>(die)]; }

    BoardView& view;
};

namespace {

// The clock is a function-local static, created on the first call and kept until the program ends,
// so the engines can go on using the reference they were given.
const platform::IClock& FallbackClock() {
    // A view outside any host (a tool or a test of the scene alone) still measures real time.
    static platform::SystemClock clock;
    return clock;
}

}  // namespace

// Builds the stage and both engines on first need and answers whether they exist. Until the rig is
// there it returns false and changes nothing, so a later call can try again. The early return also
// keeps the subscriptions below from being made twice, which would raise each event twice.
bool BoardView::EnsureEngines() {
    if (playbackEngine) return true;
    if (!RigExists()) return false;
    // The platform's clock comes first, then the host's, then the fallback. Both engines get the
    // same one, so playback and pointer timing can be compared. The cast gives the two inner
    // branches a common type.
    const platform::IClock& clock =
        platform.Clock ? *platform.Clock
                       : (Host() ? static_cast<const platform::IClock&>(Host()->Clock()) : FallbackClock());
    // The order matters: playback takes the stage, and pointer input takes both the stage and
    // playback.
    boardStage = std::make_shared<BoardViewStage>(*this);
    playbackEngine = std::make_shared<BoardPlayback>(*boardStage, clock);
    pointerInput = std::make_shared<BoardPointerInput>(*boardStage, *playbackEngine, clock);
    // Every playback event first copies the engine's state and only then goes out, so a listener
    // that reads the view's fields sees the state the event speaks of. The handlers capture
    // `this`, so the view must stay at its address while the engines can raise events.
    playbackEngine->CheckerLanded.Subscribe([this] {
        SyncPlaybackFields();
        CheckerLanded.Raise();
    });
    playbackEngine->DiceLanded.Subscribe([this] {
        SyncPlaybackFields();
        DiceLanded.Raise();
    });
    playbackEngine->PlaybackChanged.Subscribe([this] {
        SyncPlaybackFields();
        PlaybackChanged.Raise();
    });
    playbackEngine->PresentationCompleted.Subscribe([this](std::int64_t revision) {
        SyncPlaybackFields();
        PresentationCompleted.Raise(revision);
    });
    // Pointer events are passed on unchanged and without a copy of the playback fields.
    pointerInput->PointPressed.Subscribe([this](int point) { PointPressed.Raise(point); });
    pointerInput->DiePressed.Subscribe([this](int face) { DiePressed.Raise(face); });
    pointerInput->ConfirmPressed.Subscribe([this] { ConfirmPressed.Raise(); });
    pointerInput->SourceFocused.Subscribe([this](int point) { SourceFocused.Raise(point); });
    pointerInput->SelectionCancelled.Subscribe([this] { SelectionCancelled.Raise(); });
    pointerInput->CheckerDropped.Subscribe([this](int from, int to) { CheckerDropped.Raise(from, to); });
    pointerInput->BearOffPressed.Subscribe([this] { BearOffPressed.Raise(); });
    pointerInput->BackgroundPressed.Subscribe([this] { BackgroundPressed.Raise(); });
    return true;
}

// Copies one way, from the engine to the view, so a value written to these fields elsewhere lasts
// only until the next call. Before the engine exists the fields keep what they hold.
void BoardView::SyncPlaybackFields() {
    if (!playbackEngine) return;
    const BoardPlayback& engine = *playbackEngine;
    isAnimating = engine.IsAnimating();
    playbackPhase = engine.PlaybackPhase();
    presentedPlayer = engine.PresentedPlayer();
    openingResultVisible = engine.OpeningResultVisible();
    lastCompletedRevision = engine.LastCompletedRevision();
    presentationSessionId = engine.PresentationSessionId();
    latestSnapshot = engine.LatestSnapshot();
    scheduledSnapshot = engine.ScheduledSnapshot();
    snapshot = engine.CurrentSnapshot();
    // Set only while the pip count follows another snapshot than the board shown; null tells
    // readers that `snapshot` serves for both.
    inFlightPipSnapshot =
        engine.PipCountSnapshot() != engine.CurrentSnapshot() ? engine.PipCountSnapshot() : nullptr;
    acceptedRevision = engine.AcceptedRevision();
    visibleFirstDie = engine.VisibleFirstDie();
    visibleSecondDie = engine.VisibleSecondDie();
    openingColors = engine.OpeningColors();
    visualQueue.clear();  // the engine holds the queue; only its length matters to readers
    // Pointer input is created after the playback engine, so a copy made between the two finds it
    // null.
    if (pointerInput) {
        pointerHeld = pointerInput->IsPointerHeld();
        // This only ever clears the pointer: once no drag is running, the view must not go on
        // treating a checker as held.
        if (!pointerInput->IsDragging()) draggedChecker = nullptr;
    }
}

// A snapshot that arrives before the rig exists is dropped, not stored, so the caller has to send
// it again. The copy afterwards picks up changes such as the accepted revision even when no event
// went out.
void BoardView::SetSnapshot(const BoardSnapshotPtr& value) {
    if (!EnsureEngines()) return;
    playbackEngine->SetSnapshot(value);
    SyncPlaybackFields();
}

void BoardView::CancelPresentation(bool applyLatest) {
    if (!EnsureEngines()) return;
    playbackEngine->CancelPresentation(applyLatest);
    SyncPlaybackFields();
}

void BoardView::ShowRejection(int point, const UiText& reason, float seconds) {
    if (!EnsureEngines()) return;
    playbackEngine->ShowRejection(point, reason, seconds);
}

void BoardView::PlaceDice(int first, int second) {
    if (!EnsureEngines()) return;
    playbackEngine->PlaceDice(first, second);
    SyncPlaybackFields();
}

// Asks for an existing engine instead of creating one: before the first snapshot there is nothing
// shown to refresh.
void BoardView::RefreshVisualSnapshot() {
    if (!playbackEngine) return;
    playbackEngine->RefreshVisualSnapshot();
    SyncPlaybackFields();
}

bool BoardView::ReducedBoardMotion() const {
    return BoardPlayback::ReducedBoardMotion();
}

// Ends the running presentation with `applyLatest` set, so it isn't left half played across the
// pause. Like the other callers of `EnsureEngines`, this can be what first creates the engines.
void BoardView::OnPause() {
    CancelPresentation(true);
}

// The release of a held pointer may never arrive once another window has the focus, so the gesture
// ends here. Regaining the focus needs no action.
void BoardView::OnApplicationFocus(bool focused) {
    if (!focused) CancelPointerGesture();
}

// The copy has its own lifetime and is const, so it can be shared between holders without one of
// them changing it for the others.
BoardSnapshotPtr BoardView::CopySnapshot(const BoardSnapshot& value) {
    return std::make_shared<const BoardSnapshot>(value);
}

}  // namespace velmo
