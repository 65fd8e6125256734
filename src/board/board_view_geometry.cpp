// The board view's geometry: point mapping, places, screen projections, putting whole positions on
// the board, resting stacks, input markers, the lesson guide and the route preview. The arithmetic
// itself lives in BoardGeometry, CheckerStacks and BoardMarkerPlan; this file moves scene objects.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "board/board_die_visual.h"
#include "board/board_geometry.h"
#include "board/board_markers.h"
#include "board/board_view.h"
#if __has_include("board/board_overlay.h")
#include "board/board_overlay.h"
// Lets InvalidateOverlay call into the overlay where its header exists. Without it the function
// body is empty and the callers stay the same.
#define VELMO_BOARD_HAS_OVERLAY 1
#else
#define VELMO_BOARD_HAS_OVERLAY 0
#endif
#include "board/checker_stacks.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/line_strip.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/node.h"
#include "ui/board_skin.h"
#include "ui/board_theme.h"
#include "ui/demand_rendering.h"

namespace velmo {

using platform::gfx::Bounds;
using platform::gfx::Node;
using platform::gfx::PixelRect;
using platform::gfx::Vec2;
using platform::gfx::Vec3;

namespace {

// Rises above a stack slot for the points that the overlay and input anchor to.
constexpr float ScreenPointLift = 0.1f;
// These rises are in board units and are added to the local height before projection, so they
// follow the board root instead of the screen.
constexpr float StackTopLift = 0.25656718f;
constexpr float DestinationLift = 0.22f;
constexpr float PointNumberLift = 0.015f;
constexpr float CheckerDiameter = 0.89634144f;

// Built anew on each call from the viewer and the side of the home board. Nothing derived is
// cached, so after SetPerspective changes those two the very next mapping is right.
BoardGeometry GeometryOf(int ownPlayer, bool homeBottom) {
    return BoardGeometry(ownPlayer, homeBottom);
}

// Guards indexing of the 24 point stacks. Numbers outside 0 to 23 carry other meanings here, such
// as -1 for bearing off as a destination.
bool IsCorePoint(int point) {
    return point >= 0 && point < 24;
}

}  // namespace

// ---- Mapping and places ------------------------------------------------------------------------

int BoardView::CoreToDisplayPoint(int core) const {
    return GeometryOf(ownPlayer, homeBottom).CoreToDisplayPoint(core);
}

int BoardView::DisplayToCorePoint(int display) const {
    return GeometryOf(ownPlayer, homeBottom).DisplayToCorePoint(display);
}

int BoardView::PointNumber(int corePoint) const {
    return GeometryOf(ownPlayer, homeBottom).PointNumber(corePoint);
}

Vec3 BoardView::StackPosition(int point, int index, int count) const {
    return GeometryOf(ownPlayer, homeBottom).StackPosition(point, index, count);
}

// Also passes the number of checkers now shown on the point, so the result depends on stacks being
// up to date. Code that is still filling a stack must ask BoardGeometry directly with the final
// size.
Vec3 BoardView::CheckerPosition(int point, int countIndex, int count) const {
    return GeometryOf(ownPlayer, homeBottom)
        .CheckerPosition(point, countIndex, count, DisplayedPointCount(point));
}

Vec3 BoardView::PointPosition(int index) const {
    return GeometryOf(ownPlayer, homeBottom).PointPosition(index);
}

Vec3 BoardView::DisplayPointPosition(int point) {
    return BoardGeometry::DisplayPointPosition(point);
}

Vec3 BoardView::OffPosition(int sign, int index) const {
    return GeometryOf(ownPlayer, homeBottom).OffPosition(sign, index);
}

Vec3 BoardView::TrayPosition(int player) const {
    return GeometryOf(ownPlayer, homeBottom).TrayPosition(player);
}

Vec3 BoardView::DiceRest(int index, int count) const {
    return BoardGeometry::DiceRest(index, count);
}

// Gives 0 for anything but the 24 points, so stacks kept beyond them, such as the trays, are not
// counted here.
int BoardView::DisplayedPointCount(int point) const {
    return IsCorePoint(point) ? static_cast<int>(stacks[static_cast<std::size_t>(point)].size()) : 0;
}

// ---- Screen projections ------------------------------------------------------------------------

namespace {

// A point of the board frame through the board root and the camera to screen pixels and depth.
Vec3 ProjectBoardPoint(const Node* world, const platform::gfx::Camera* camera, Vec3 local) {
    // Without a camera the result is a zero vector, which callers cannot tell from a real
    // projection at the corner. Without a root the local point is taken as a world point.
    if (!camera) return Vec3{0};
    const Vec3 p = world ? world->TransformPoint(local) : local;
    return camera->WorldToScreenPoint(p);
}

// Screen rectangle around all eight corners of a world box. It encloses the box, not the object's
// outline, so it can be somewhat larger than what is drawn.
PixelRect ProjectBounds(const platform::gfx::Camera* camera, const Bounds& bounds) {
    if (!camera) return {};
    const Vec3 lo = bounds.Min();
    const Vec3 hi = bounds.Max();
    // Starting from opposite infinities makes the first corner set both the minimum and the
    // maximum.
    float minX = std::numeric_limits<float>::infinity(), minY = minX;
    float maxX = -minX, maxY = -minX;
    for (int corner = 0; corner < 8; ++corner) {
        // The three bits of the counter choose low or high per axis: corner 5 is binary 101, so it
        // takes high x, low y and high z.
        const Vec3 c{(corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z};
        const Vec3 s = camera->WorldToScreenPoint(c);
        minX = std::min(minX, s.x);
        minY = std::min(minY, s.y);
        maxX = std::max(maxX, s.x);
        maxY = std::max(maxY, s.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// Spans both rectangles: one from 10 with width 20 and one from 25 with width 30 give 10 to 55,
// width 45. An empty rectangle would drag the result to the origin, so callers leave those out.
PixelRect Union(const PixelRect& a, const PixelRect& b) {
    const float x0 = std::min(a.X, b.X), y0 = std::min(a.Y, b.Y);
    const float x1 = std::max(a.X + a.Width, b.X + b.Width), y1 = std::max(a.Y + a.Height, b.Y + b.Height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

// Anchors to the lowest slot of the point, whatever the stack holds, so the place stays put while
// checkers come and go.
Vec3 BoardView::ScreenPoint(int index) const {
    Vec3 p = StackPosition(index, 0, 1);
    p.y += ScreenPointLift;
    return ProjectBoardPoint(world, viewCamera, p);
}

Vec3 BoardView::StackTopScreenPoint(int point) const {
    Vec3 local = StackPosition(point, 0, 1);
    // Follows the real top checker, including the lift of a selected one or a move in progress. An
    // empty point falls back to its lowest slot.
    if (IsCorePoint(point) && !stacks[static_cast<std::size_t>(point)].empty()) {
        const CheckerVisual* top = stacks[static_cast<std::size_t>(point)].back();
        Vec3 worldPos = top->Transform().Position();
        // A checker lifted off by the pointer leaves the stack's count and guide where the stack is.
        if (top == draggedChecker) {
            // draggedOrigin is a local position, the same one ReleasePointer writes back, so it
            // goes through the checker's parent to become a world position.
            const Node* parent = top->Transform().Parent();
            worldPos = parent ? parent->TransformPoint(draggedOrigin) : draggedOrigin;
        }
        // Back into the board's frame so that the lift below is added along the board's own
        // height.
        local = world ? world->InverseTransformPoint(worldPos) : worldPos;
    }
    local.y += StackTopLift;
    return ProjectBoardPoint(world, viewCamera, local);
}

Vec3 BoardView::DestinationScreenPoint(int point) const {
    Vec3 local{0};
    if (IsCorePoint(point)) {
        // The slot the arriving checker would take: with 3 checkers shown, index 3 in a stack of
        // 4.
        const int size = DisplayedPointCount(point);
        local = StackPosition(point, size, size + 1);
    } else if (point == -1) {
        // Destination -1 means bearing off for the player to move, where index 1 is Black. With 4
        // already off, slot 4 is the next free one; the clamp keeps a full tray on its last slot.
        // Without a snapshot it is White's first slot.
        const bool black = snapshot && snapshot->CurrentPlayerIndex == 1;
        const int off = snapshot ? (black ? snapshot->BlackOff : snapshot->WhiteOff) : 0;
        local = OffPosition(black ? -1 : 1, std::clamp(off, 0, BoardGeometry::LastTraySlot));
    } else {
        return Vec3{0};
    }
    local.y += DestinationLift;
    return ProjectBoardPoint(world, viewCamera, local);
}

Vec3 BoardView::BearOffScreenPoint(int player) const {
    return ProjectBoardPoint(world, viewCamera, TrayPosition(player));
}

Vec3 BoardView::PointNumberScreenPoint(int corePoint) const {
    if (!IsCorePoint(corePoint) || !viewCamera) return Vec3{0};
    const int display = CoreToDisplayPoint(corePoint);
    // Point meshes are kept in two lists by parity, so display point 7 is entry 3 of the odd list.
    // A short list or an empty entry gives a zero vector.
    const auto& row = display % 2 == 0 ? pointEven : pointOdd;
    const std::size_t slot = static_cast<std::size_t>(display / 2);
    if (slot >= row.size() || !row[slot]) return Vec3{0};
    const Bounds box = row[slot]->WorldBounds();
    const bool far = !BoardGeometry::IsNearRow(display);
    // The outer edge of the point: largest z in the far row, smallest in the near one.
    float z = far ? box.Max().z : box.Min().z;
    if (!bodies.empty() && bodies[0]) {
        const Bounds body = bodies[0]->WorldBounds();
        // Halfway between the point's outer edge and the board's, which puts the number on the
        // rim. A point ending at 5.0 and a body ending at 5.6 give 5.3; without a body the number
        // sits at the point's edge.
        z = (z + (far ? body.Max().z : body.Min().z)) * 0.5f;
    }
    return viewCamera->WorldToScreenPoint({box.Center.x, box.Max().y + PointNumberLift, z});
}

// Answers for a hidden die too, since it looks only at the root's position. Use
// TryGetDieScreenBounds to learn whether a die is showing.
Vec3 BoardView::DieScreenPoint(int index) const {
    if (index < 0 || index >= static_cast<int>(dieVisuals.size()) || !viewCamera) return Vec3{0};
    const auto& die = dieVisuals[static_cast<std::size_t>(index)];
    if (!die) return Vec3{0};
    return viewCamera->WorldToScreenPoint(die->Root().Position());
}

bool BoardView::TryGetDieScreenBounds(int index, PixelRect& rect) const {
    rect = {};
    if (index < 0 || index >= static_cast<int>(dieVisuals.size()) || !viewCamera) return false;
    const auto& die = dieVisuals[static_cast<std::size_t>(index)];
    // A die counts as shown when it is active and has a face; otherwise the rectangle stays empty,
    // as cleared above.
    if (!die || !die->Root().ActiveInHierarchy() || die->Face() <= 0) return false;
    rect = ProjectRendererBounds(die->Body());
    return true;
}

bool BoardView::TryGetDiceScreenBounds(PixelRect& rect) const {
    rect = {};
    bool any = false;
    for (int i = 0; i < static_cast<int>(dieVisuals.size()); ++i) {
        PixelRect one;
        if (!TryGetDieScreenBounds(i, one)) continue;
        // The first visible die sets the rectangle and later ones extend it. Joining with the
        // cleared one would stretch the result to the screen corner.
        rect = any ? Union(rect, one) : one;
        any = true;
    }
    return any;
}

Vec3 BoardView::DiceScreenPoint() const {
    PixelRect rect;
    if (!TryGetDiceScreenBounds(rect)) return Vec3{0};
    // The middle of the rectangle around the visible dice, so for two dice it lies between them.
    // Depth is given as 0 because no single point was projected.
    return {rect.X + rect.Width * 0.5f, rect.Y + rect.Height * 0.5f, 0};
}

bool BoardView::TryGetCheckerScreenBounds(int point, int stackIndex, PixelRect& rect) const {
    rect = {};
    if (!IsCorePoint(point) || stackIndex < 0 || !viewCamera) return false;
    const auto& stack = stacks[static_cast<std::size_t>(point)];
    // Index 0 is the bottom checker. The bound is the stack as shown, which during a presentation
    // can differ from the latest snapshot.
    if (stackIndex >= static_cast<int>(stack.size())) return false;
    const CheckerVisual* checker = stack[static_cast<std::size_t>(stackIndex)];
    if (!checker || !checker->Renderer || !checker->Renderer->GetNode().ActiveInHierarchy()) return false;
    rect = ProjectRendererBounds(*checker->Renderer);
    return true;
}

bool BoardView::TryGetBoardScreenBounds(PixelRect& rect) const {
    rect = {};
    if (bodies.empty() || !bodies[0] || !viewCamera) return false;
    rect = ProjectRendererBounds(*bodies[0]);
    return true;
}

PixelRect BoardView::ProjectRendererBounds(const Renderer& renderer) const {
    return ProjectBounds(viewCamera, renderer.WorldBounds());
}

// Distance in pixels between the projected middles of two points, or 0 when either is unknown or
// there is no camera. Depth is dropped, so under perspective the figure holds for that part of the
// board.
float BoardView::ProjectedPointPitch(int firstCorePoint, int secondCorePoint) const {
    if (!IsCorePoint(firstCorePoint) || !IsCorePoint(secondCorePoint) || !viewCamera) return 0;
    auto centre = [&](int core) -> std::optional<Vec2> {
        const int display = CoreToDisplayPoint(core);
        const auto& row = display % 2 == 0 ? pointEven : pointOdd;
        const std::size_t slot = static_cast<std::size_t>(display / 2);
        if (slot >= row.size() || !row[slot]) return std::nullopt;
        const Vec3 s = viewCamera->WorldToScreenPoint(row[slot]->WorldBounds().Center);
        return Vec2{s.x, s.y};
    };
    const auto a = centre(firstCorePoint);
    const auto b = centre(secondCorePoint);
    if (!a || !b) return 0;
    return glm::length(*a - *b);
}

float BoardView::CheckerPixelDiameter() const {
    if (!viewCamera) return 0;
    const float height = static_cast<float>(viewCamera->PixelHeight());
    if (viewCamera->Orthographic) {
        // The screen height covers twice the orthographic size. At 1000 pixels and size 5 a
        // checker is 1000 * 0.896 / 10, about 90 pixels. The small floor avoids dividing by zero.
        return height * CheckerDiameter / (2 * std::max(viewCamera->OrthographicSize, 1e-4f));
    }
    // Under perspective the size would depend on depth, so a share of the height stands in for it:
    // 60 pixels at 720, 120 at 1440.
    return 60 * height / 720;
}

// ---- Settings and guides -------------------------------------------------------------------------

namespace {

// The overlay lays itself out again at its next pass.
void InvalidateOverlay([[maybe_unused]] BoardOverlay* overlay) {
#if VELMO_BOARD_HAS_OVERLAY
    if (overlay) overlay->Invalidate();
#endif
}

}  // namespace

// Ends a drag by putting the checker back where it was picked up, then clears the pointer state.
// Reframing relies on this, since a checker held at an old screen place would mean nothing under
// the new camera.
void BoardView::ReleasePointer() {
    if (draggedChecker && draggedChecker->Renderer)
        draggedChecker->Transform().SetLocalPosition(draggedOrigin);
    draggedChecker = nullptr;
    pointerHeld = false;
    pointerMoved = false;
    pointerSource = -1;
    pointerFinger = -1;
}

void BoardView::SetPerspective(int player, bool bottom) {
    const int viewer = player > 0 ? 1 : 0;
    if (viewer == ownPlayer && bottom == homeBottom) return;
    // Comes before the viewer changes, so that whatever is running is ended while the old mapping
    // still matches the checkers' places.
    CancelPresentation(true);
    ownPlayer = viewer;
    homeBottom = bottom;
    PositionBearOffTrays();
    // Trays and checkers move first, because the side-control framing projects both to look for
    // cutouts. Markers come last, since they sit on the newly placed stacks.
    if (latestSnapshot) PlacePosition(*latestSnapshot);
    if (gameView && sideControls && !artView) Reframe();
    RefreshMarkers();
    InvalidateOverlay(overlay.Get());
}

void BoardView::SetPanelOnLeft(bool value) {
    if (value == panelOnLeft) return;
    panelOnLeft = value;
    ForgetCheckerTap();
    ReleasePointer();
    // The panel's side enters just these two framings: side-control play and the expanded home
    // rectangle. Other views keep their camera and only the overlay is laid out again.
    if ((gameView && sideControls && !artView) || (homeShowcaseView && homePanelExpanded)) Reframe();
    InvalidateOverlay(overlay.Get());
    DemandRendering::RequestFullRate(0.35f);
}

void BoardView::SetMoveHintsEnabled(bool value) {
    if (value == moveHints) return;
    moveHints = value;
    RefreshMarkers();
    InvalidateOverlay(overlay.Get());
}

void BoardView::SetPointNumbersVisible(bool value) {
    pointNumbers = value;
    InvalidateOverlay(overlay.Get());
}

void BoardView::SetPlayerLabels(const std::string& own, const std::string& opponent) {
    ownLabel = own;
    opponentLabel = opponent;
}

void BoardView::SetLessonGuide(int source, int destination, const std::vector<int>& dice) {
    // A guide that names no real point shows nothing rather than a marker off the board.
    lessonSource = IsCorePoint(source) ? source : -1;
    // -1 is a real destination, bearing off, so "no destination" needs its own value, -2. A source
    // has no such case and uses -1 for none; a source of 24 is therefore stored as -1.
    lessonDestination = (IsCorePoint(destination) || destination == -1) ? destination : -2;
    lessonDice.clear();
    for (const int die : dice)
        if (die >= 1 && die <= 6) lessonDice.push_back(die);
    RefreshMarkers();
    InvalidateOverlay(overlay.Get());
}

void BoardView::ClearLessonGuide() {
    lessonSource = -1;
    lessonDestination = -2;
    lessonDice.clear();
    RefreshMarkers();
    InvalidateOverlay(overlay.Get());
}

// Null or fewer than two points hides the preview. The line object is made at the first real route
// and then reused, so hovering over moves does not build new nodes.
void BoardView::SetRoutePreview(const std::vector<int>* points) {
    std::vector<Vec3> vertices;
    if (points && points->size() >= 2) {
        const int current = snapshot ? snapshot->CurrentPlayerIndex : 0;
        vertices = GeometryOf(ownPlayer, homeBottom).RouteVertices(*points, current);
    }
    // Tested on the vertices and not just on the points, as a route may also yield too few of them
    // to draw a line.
    if (vertices.size() < 2) {
        if (routePreview) routePreview->GetNode().SetActive(false);
        return;
    }
    if (!routePreview) {
        if (!world) return;
        Node& node = world->CreateChild("Route preview");
        routePreview = &node.AddComponent<platform::gfx::LineStrip>();
        // The vertices are in the board's frame, so the line must be read relative to its node
        // under the board root.
        routePreview->UseWorldSpace = false;
        routePreview->StartWidth = 0.075f;
        routePreview->EndWidth = 0.075f;
        routePreview->CapVertices = 6;
        routePreview->CornerVertices = 6;
    }
    // Assigned on each call, so the line uses the current mark material even if that changed after
    // the line was made.
    routePreview->SharedMaterial = markMaterial;
    routePreview->Points = std::move(vertices);
    routePreview->GetNode().SetActive(true);
}

// ---- Position display ----------------------------------------------------------------------------

void BoardView::PlacePosition(const BoardSnapshot& value) {
    if (!RigExists()) return;
    // Work on object numbers, then write the lists back: the bookkeeping is CheckerStacks'.
    auto number = [&](const CheckerVisual* checker) {
        // A checker's number is its index in checkerVisuals, found by comparing pointers; -1 means
        // it is not one of them.
        for (int i = 0; i < CheckerStacks::CheckerCount; ++i)
            if (checkerVisuals[static_cast<std::size_t>(i)].get() == checker) return i;
        return -1;
    };
    CheckerStacks book;
    for (int s = 0; s < CheckerStacks::StackCount; ++s) {
        for (const CheckerVisual* checker : stacks[static_cast<std::size_t>(s)]) {
            const int n = number(checker);
            // A number stands for a fixed colour in CheckerStacks. A checker whose sign disagrees
            // is left out of the book instead of being booked under the wrong colour.
            if (n >= 0 && CheckerStacks::SignOf(n) == checker->Sign) book.Push(s, n);
        }
    }
    const auto used = book.Place(CheckerStacks::FromSnapshot(value));
    const BoardGeometry geometry = GeometryOf(ownPlayer, homeBottom);
    const platform::gfx::Quat onEdge = platform::gfx::EulerDegrees(90, 0, 0);
    for (int s = 0; s < CheckerStacks::StackCount; ++s) {
        auto& list = stacks[static_cast<std::size_t>(s)];
        // Refilled bottom first, so back() is the top checker, as StackTopScreenPoint expects.
        list.clear();
        const auto objects = book.Stack(s);
        const int size = static_cast<int>(objects.size());
        for (int index = 0; index < size; ++index) {
            CheckerVisual* checker =
                checkerVisuals[static_cast<std::size_t>(objects[static_cast<std::size_t>(index)])].get();
            list.push_back(checker);
            Node& node = checker->Transform();
            // Stack numbers from WhiteTray up are trays, where checkers stand on edge at their own
            // scale. Both branches set position, rotation and scale, since the same object may
            // have come from the other kind of place.
            if (s >= CheckerStacks::WhiteTray) {
                node.SetLocalPosition(geometry.OffPosition(s == CheckerStacks::WhiteTray ? 1 : -1, index));
                node.SetLocalRotation(onEdge);
                node.SetLocalScale(BoardGeometry::BorneOffScale);
            } else {
                // Takes the final size from the book. BoardView::CheckerPosition would count the
                // list being filled, which at this moment holds just index + 1 checkers, and a
                // tall stack would be spaced wrongly.
                node.SetLocalPosition(geometry.CheckerPosition(s, index, -1, size));
                node.SetLocalRotation(platform::gfx::Quat{1, 0, 0, 0});
                node.SetLocalScale(BoardGeometry::CheckerScale);
            }
            node.SetActive(true);
        }
    }
    // Checkers the position does not need are hidden but kept, ready for a later position that has
    // more of them.
    for (int i = 0; i < CheckerStacks::CheckerCount; ++i) {
        if (!used[static_cast<std::size_t>(i)])
            checkerVisuals[static_cast<std::size_t>(i)]->Transform().SetActive(false);
    }
    RefreshVisualSnapshot();
}

// Puts the checkers of the 24 points into their resting places. It writes every one of them, so it
// must not run during a drag or an animation; RefreshMarkers checks that before calling.
void BoardView::LayoutStationaryStacks() {
    // -1 matches no point, so nothing is lifted while animating or without a snapshot.
    const int selected = (!isAnimating && latestSnapshot) ? latestSnapshot->SelectedPoint : -1;
    for (int p = 0; p < 24; ++p) {
        const auto& list = stacks[static_cast<std::size_t>(p)];
        const int size = static_cast<int>(list.size());
        for (int index = 0; index < size; ++index) {
            Node& node = list[static_cast<std::size_t>(index)]->Transform();
            Vec3 place = CheckerPosition(p, index, -1);
            // The top checker alone rises: on a selected point with 3 checkers that is index 2.
            if (p == selected && index == size - 1) place.y += BoardGeometry::SelectedLift;
            node.SetLocalPosition(place);
            node.SetLocalRotation(platform::gfx::Quat{1, 0, 0, 0});
            node.SetLocalScale(BoardGeometry::CheckerScale);
        }
    }
}

// Collects the state that decides the markers, lets BoardMarkerPlan derive what to show, and then
// just applies the plan. A new rule about when a marker appears belongs in the plan, not here.
void BoardView::RefreshMarkers() {
    if (!RigExists()) return;
    BoardMarkerInputs in;
    in.Latest = latestSnapshot.get();
    in.Animating = isAnimating;
    in.MoveHints = moveHints;
    in.LessonSource = lessonSource;
    in.LessonDestination = lessonDestination;
    in.HighContrast = theme && theme->Id == BoardSkin::HighContrast;
    // The counts come from the stacks on screen and not from the snapshot, so rings match the
    // checkers the player sees.
    for (int p = 0; p < 24; ++p) in.StackSizes[static_cast<std::size_t>(p)] = DisplayedPointCount(p);
    const BoardMarkerPlan plan = BoardMarkerPlan::Derive(in);

    if (offTarget) {
        Node& target = offTarget->GetNode();
        target.SetActive(plan.TargetVisible);
        if (plan.TargetVisible) {
            target.SetLocalPosition(TrayPosition(plan.TargetPlayer));
            target.SetLocalScale(BoardGeometry::BearOffTargetScale);
        }
    }
    for (int p = 0; p < 24; ++p) {
        const BoardRingMark& mark = plan.Rings[static_cast<std::size_t>(p)];
        Renderer* ring = pointRings[static_cast<std::size_t>(p)];
        Renderer* dot = pointDots[static_cast<std::size_t>(p)];
        if (ring) {
            ring->GetNode().SetActive(mark.Visible);
            if (mark.Visible) {
                // The ring takes x and z from the top checker, index 3 for a stack of 4, but a
                // fixed height, so it stays on the board plane.
                const Vec3 top = CheckerPosition(p, DisplayedPointCount(p) - 1, -1);
                ring->GetNode().SetLocalPosition({top.x, BoardGeometry::RingY, top.z});
                // Falls back to the plain ring when no separate mesh for selection exists.
                ring->SharedMesh = mark.Selected && selectedMarkerMesh ? selectedMarkerMesh : markerMesh;
            }
        }
        if (dot) {
            dot->GetNode().SetActive(mark.Visible && mark.Keyline);
            // The keyline copies the ring's place and lies a little lower, so the ring must have
            // been moved first and has to exist.
            if (mark.Visible && mark.Keyline && ring) {
                Vec3 below = ring->GetNode().LocalPosition();
                below.y -= BoardGeometry::KeylineDrop;
                dot->GetNode().SetLocalPosition(below);
                const MeshPtr& keyline = mark.Selected ? selectedContrastMarkerMesh : contrastMarkerMesh;
                if (keyline) dot->SharedMesh = keyline;
            }
        }
    }
    // Straightening the stacks now would snap a dragged or travelling checker back to its point.
    if (!isAnimating && !IsDragging()) LayoutStationaryStacks();
    BindAnimationMaterials();
    InvalidateOverlay(overlay.Get());
}

}  // namespace velmo
