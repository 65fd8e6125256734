// The board view's camera: view modes, the framings that fit the board into the free part of the
// screen, glides between framings, the two-finger orbit, the home backdrop and the pacer's question.
// The arithmetic lives in board_camera_framing; this file reads the screen and drives the camera.

#include <algorithm>
#include <cmath>

#include "board/board_camera_framing.h"
#include "board/board_home_backdrop.h"
#include "board/board_playback.h"
#include "board/board_pointer_input.h"
#include "board/board_view.h"
#include "common/errors.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/device/device.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/gfx/scene.h"
#include "platform/input/input_frame.h"
#include "platform/ui2d/canvas.h"
#include "ui/board_theme.h"
#include "ui/demand_rendering.h"
#include "ui/theme_catalog.h"
#include "ui/ui_motion.h"
#include "ui/ui_palette.h"

namespace velmo {

using board::FramingRect;

namespace {

// Seconds a glide takes between two framings, such as entering the game or opening the home panel.
// The startup move below is slower and is requested from one place, SetHomeShowcaseView.
constexpr float GlideSeconds = 0.35f;
constexpr float StartupSeconds = 0.6f;

FramingRect ToFraming(const platform::gfx::PixelRect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}
platform::gfx::PixelRect ToPixels(const FramingRect& r) {
    return {r.X, r.Y, r.Width, r.Height};
}

bool ReduceMotion() {
    return UiMotion::ReduceMotion();
}

}  // namespace

// ---- Screen -----------------------------------------------------------------------------------

namespace {

// A snapshot of the drawing surface in pixels, with the safe area in the same pixels. The sizes
// start at 1, so a view with neither camera nor device still has something to divide by.
struct Screen {
    float W = 1, H = 1;
    FramingRect Safe;
};

}  // namespace

// The camera's pixel size wins over the device's, since projections and framings work in camera
// pixels. The methods here call this afresh instead of keeping the result, so a resize shows up at
// the next call.
static Screen ReadScreen(const platform::gfx::Camera* camera, const platform::IDevice* device) {
    Screen s;
    if (camera) {
        s.W = static_cast<float>(camera->PixelWidth());
        s.H = static_cast<float>(camera->PixelHeight());
    } else if (device) {
        s.W = static_cast<float>(device->ScreenWidth());
        s.H = static_cast<float>(device->ScreenHeight());
    }
    // The whole surface counts as usable until a device with a real size reports something
    // narrower. The size check also keeps the two divisions below away from zero.
    s.Safe = {0, 0, s.W, s.H};
    if (device && device->ScreenWidth() > 0 && device->ScreenHeight() > 0) {
        const auto safe = device->SafeArea();
        // The device reports its own pixels; the camera may draw at another size.
        const float sx = s.W / static_cast<float>(device->ScreenWidth());
        // Example: a device 2000 pixels high drawn by a camera 1000 high gives sy = 0.5, so a safe
        // area starting at 80 device pixels starts at 40 here.
        const float sy = s.H / static_cast<float>(device->ScreenHeight());
        s.Safe = {safe.X * sx, safe.Y * sy, safe.Width * sx, safe.Height * sy};
    }
    // Done after the safe area is scaled, so only later users of the height see the adjusted
    // value; FrameHomeShowcase, for one, divides by it.
    s.H = board::ScreenHeightOrOne(s.H);
    return s;
}

float BoardView::LeftSafeInsetPixels() const {
    const Screen s = ReadScreen(viewCamera, platform.Device);
    return std::max(0.0f, s.Safe.X);
}

// The gap between the safe area's right edge and the screen's: width 1000 with a safe area ending
// at 960 gives 40. Rounding or an area reaching past the screen would give a negative gap, which
// becomes 0.
float BoardView::RightSafeInsetPixels() const {
    const Screen s = ReadScreen(viewCamera, platform.Device);
    return std::max(0.0f, s.W - s.Safe.Right());
}

void BoardView::SetDisplayCutouts(std::vector<PixelRect> cutouts) {
    displayCutouts = std::move(cutouts);
    // FrameGameplay is the framing that reads the cutouts, so a new list calls for a reframe just
    // in the view that uses it. In other views the list is stored for the next time.
    if (gameView && sideControls && !artView) Reframe();
}

// ---- View modes -------------------------------------------------------------------------------

void BoardView::SetGameView(bool playing, bool useSideControls, float minimumControlHeight,
                            float bottomPadding) {
    // Must be read before gameView is overwritten below. Calls made while the game is already
    // shown, such as a changed control height, reframe at once without a glide.
    const bool entering = playing && !gameView;
    Vec3 from{0};
    Quat rotation{1, 0, 0, 0};
    float size = 5;
    if (viewCamera) {
        // The pose on screen now, taken before ResetOrbit and Reframe move the camera. It becomes
        // the start of the glide, so a board that was tilted or framed differently does not jump
        // first.
        from = viewCamera->GetNode().LocalPosition();
        rotation = viewCamera->GetNode().LocalRotation();
        size = viewCamera->OrthographicSize;
    }
    if (!playing) CancelPresentation(true);
    // Runs while the old mode flags still hold, because it decides from them whether the untilted
    // pose has to be applied to the camera.
    ResetOrbit();
    gameView = playing;
    sideControls = useSideControls;
    artView = showcaseView = homeShowcaseView = false;
    controlPadding = bottomPadding;
    // The controls get at least 72 units of height, so a request for 50 is framed as 72 and one
    // for 90 stays 90.
    controlHeight = std::max(72.0f, minimumControlHeight);
    UpdateBackdropVisibility();
    Reframe();
    // Reframe has already put the camera in its final pose; the glide takes that as its end and
    // starts again from the saved one. Without a snapshot there is no position to show and the
    // camera just cuts over.
    if (entering && snapshot) BeginCameraTransition(from, rotation, size, GlideSeconds);
}

// gameView and sideControls are left as they were. Reframe tests artView ahead of them, so
// switching art off again during a game brings back the game framing without another SetGameView
// call.
void BoardView::SetArtView(bool enabled) {
    ResetOrbit();
    artView = enabled;
    showcaseView = homeShowcaseView = false;
    UpdateBackdropVisibility();
    Reframe();
}

void BoardView::SetShowcaseView(float left, float right, float top, float bottom, float canvasScale) {
    CancelPresentation(true);
    ResetOrbit();
    showcaseView = true;
    artView = gameView = homeShowcaseView = false;
    showcaseInsets = {std::max(0.0f, left), std::max(0.0f, right), std::max(0.0f, top),
                      std::max(0.0f, bottom)};
    // The scale has to be stored before Reframe, whose perspective inputs ask PresentationScale
    // for it.
    ConfigureCanvasScale(canvasScale);
    UpdateBackdropVisibility();
    Reframe();
}

void BoardView::SetGameplayInset(float logicalWidth, float canvasScale) {
    const float before = gameplayInset;
    gameplayInset = std::max(0.0f, logicalWidth);
    // Called before the early return so that a new scale is stored even when the inset is
    // unchanged; either change alone is enough to reframe a running game.
    const bool scaleChanged = ConfigureCanvasScale(canvasScale);
    if (!scaleChanged && board::ApproximatelyEqual(before, gameplayInset)) return;
    if (gameView) Reframe();
}

bool BoardView::ConfigureCanvasScale(float scale) {
    // Written as a negation so that NaN is refused along with zero and negative scales. The
    // previous scale then stays in force and the caller hears that nothing changed.
    if (!(scale > 0)) return false;
    // Taken before the fields change, since PresentationScale computes from them. The comparison
    // is thus with the scale in effect at the present screen height, not with the raw number
    // configured earlier.
    const float previous = PresentationScale();
    const Screen s = ReadScreen(viewCamera, platform.Device);
    configuredCanvasScale = scale;
    // The height this scale was configured for. PresentationScale passes it along with the current
    // height, so the scale can be related to a later screen size.
    canvasScaleHeight = s.H;
    return !board::ApproximatelyEqual(scale, previous);
}

float BoardView::PresentationScale() const {
    const Screen s = ReadScreen(viewCamera, platform.Device);
    return board::PresentationScale(configuredCanvasScale, canvasScaleHeight, s.H);
}

// Shows the board inside a rectangle of the home screen. Repeated calls with the same rectangle
// return early, so a layout pass may call this often without restarting glides or cancelling a
// presentation.
void BoardView::SetHomeShowcaseView(PixelRect screenRect, bool playStartup) {
    // The negated comparisons reject NaN as well as zero and negative sizes. The throw comes
    // before any state is touched, so a refused call leaves the current view as it was.
    if (!(screenRect.Width > 0) || !(screenRect.Height > 0))
        throw ArgumentOutOfRangeError("screenRect", "The home rectangle needs a positive size.");
    const Screen s = ReadScreen(viewCamera, platform.Device);
    // The rectangle is kept in a form relative to the screen instead of as raw pixels;
    // HomeShowcaseRect turns it back into pixels for whatever size the screen has by then.
    const Vec4 r = board::HomeRectFromRight(ToFraming(screenRect), s.W, s.H);
    const Vec4 d = r - homeRectFromRight;
    // Squared length of the four-part difference: 1e-10 means the rectangles are within 1e-5 of
    // each other, which absorbs float noise from layout.
    const bool same = d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w < 1e-10f;
    // A request for the startup move gets past this check only while that move is still to be
    // played. An expanded panel also gets past it, because this call has to close the panel.
    if (homeShowcaseView && !homePanelExpanded && same && (!playStartup || homeStartupPlayed)) return;

    Vec3 from{0};
    Quat rotation{1, 0, 0, 0};
    float size = 5;
    if (viewCamera) {
        from = viewCamera->GetNode().LocalPosition();
        rotation = viewCamera->GetNode().LocalRotation();
        size = viewCamera->OrthographicSize;
    }
    // Read before the flags are rewritten. A mere change of rectangle within the closed home view
    // is not another framing, so the board then follows the layout directly with no glide.
    const bool fromOtherFraming = gameView || (homeShowcaseView && homePanelExpanded);

    CancelPresentation(true);
    ResetOrbit();
    gameView = sideControls = artView = showcaseView = false;
    homeShowcaseView = true;
    homePanelExpanded = false;
    homeRectFromRight = r;
    ClearLessonGuide();
    UpdateBackdropVisibility();
    Reframe();

    if (!viewCamera) return;
    if (playStartup && !homeStartupPlayed) {
        // Set even when reduced motion makes BeginCameraTransition do nothing, so the move does
        // not turn up later when motion is allowed again.
        homeStartupPlayed = true;
        // A short settling move: from a little left and up, slightly wider, into the new pose.
        auto& node = viewCamera->GetNode();
        // The node already stands in the final pose, so its own right and up axes give a shift
        // within the picture plane. An orthographic size of 10 starts at 10.8 and settles to 10.
        const Vec3 start = node.LocalPosition() - node.Right() * 0.18f + node.Up() * 0.1f;
        BeginCameraTransition(start, node.LocalRotation(), viewCamera->OrthographicSize * 1.08f,
                              StartupSeconds);
    } else if (fromOtherFraming) {
        BeginCameraTransition(from, rotation, size, GlideSeconds);
    }
}

// Switches between the small home rectangle and the expanded one without leaving the home view.
// Outside that view the call is dropped, and SetHomeShowcaseView starts with the panel closed.
void BoardView::SetHomePanelView(bool expanded) {
    if (!homeShowcaseView || expanded == homePanelExpanded) return;
    Vec3 from{0};
    Quat rotation{1, 0, 0, 0};
    float size = 5;
    if (viewCamera) {
        from = viewCamera->GetNode().LocalPosition();
        rotation = viewCamera->GetNode().LocalRotation();
        size = viewCamera->OrthographicSize;
    }
    // Has to change before Reframe, which chooses the target rectangle by this flag. The saved
    // pose above is what lets the glide begin where the camera was.
    homePanelExpanded = expanded;
    Reframe();
    BeginCameraTransition(from, rotation, size, GlideSeconds);
}

BoardView::PixelRect BoardView::HomeShowcaseRect() const {
    const Screen s = ReadScreen(viewCamera, platform.Device);
    return ToPixels(board::HomeShowcaseRect(homeRectFromRight, s.W, s.H));
}

// Measured from the small home rectangle even while the panel is expanded, since HomeShowcaseRect
// does not look at homePanelExpanded.
float BoardView::HomeWallScreenX(float screenY) const {
    const Screen s = ReadScreen(viewCamera, platform.Device);
    return board::HomeWallScreenX(ToFraming(HomeShowcaseRect()), s.W, s.H, screenY);
}

bool BoardView::IsCameraMoving() const {
    return !cameraTransition.IsNone();
}

// ---- Framings ---------------------------------------------------------------------------------

void BoardView::Reframe() {
    // A remembered tap, a held checker and a running glide all belong to the old framing. A glide
    // left running would write its own pose over the new one at the next frame.
    ForgetCheckerTap();
    ReleasePointer();
    StopCameraTransition();
    const Screen s = ReadScreen(viewCamera, platform.Device);
    // TickFraming compares against these to notice a resize. They are stored before the camera
    // check, so the record stays current even when there is no camera to place.
    lastWidth = static_cast<int>(s.W);
    lastHeight = static_cast<int>(s.H);
    lastSafeArea = ToPixels(s.Safe);
    if (!viewCamera) return;
    if (gameView && sideControls && !artView) {
        FrameGameplay();
        return;
    }
    if (homeShowcaseView) {
        FrameHomeShowcase();
        return;
    }
    const board::BoardFamilyFraming family =
        board::BoardFamilyFraming::For(theme && theme->Id == BoardSkin::Prism);
    if (!gameView && !artView && !showcaseView) {
        // With no mode set the camera gets a fixed place, 17 up and 11 back from its target, which
        // is an elevation of atan(17 / 11), about 57.1 degrees. The pose is set directly, since
        // OrbitEnabled rules out tilting here.
        const board::IdleFraming idle = board::FrameIdle(s.W, s.H, s.Safe);
        viewCamera->Orthographic = true;
        viewCamera->OrthographicSize = idle.Size;
        framedTarget = {idle.TargetX, 0, 0};
        framedElevation = 57.1f;
        framedDistance = 36;
        auto& node = viewCamera->GetNode();
        const Vec3 position{idle.TargetX, 17, -11};
        const Quat look = platform::gfx::LookRotation(framedTarget - position);
        if (node.LocalPosition() != position || node.LocalRotation() != look) {
            node.SetLocalPosition(position);
            node.SetLocalRotation(look);
            MarkOverlayDirty();
        }
        return;
    }
    board::PerspectiveInputs in;
    in.Width = s.W;
    in.Height = s.H;
    in.SafeArea = s.Safe;
    in.Scale = PresentationScale();
    // Art wins over the other modes because it may be switched on during a game. What is left for
    // GameBelow is a game without side controls.
    in.Mode = artView ? board::PerspectiveMode::Art
                      : (showcaseView ? board::PerspectiveMode::Showcase : board::PerspectiveMode::GameBelow);
    in.ShowcaseInsets = showcaseInsets;
    in.GameplayInset = gameplayInset;
    in.ControlHeight = controlHeight;
    in.ControlPadding = controlPadding;
    in.Family = family;
    const board::PerspectiveFraming f = board::FramePerspective(in);
    framedViewport = ToPixels(f.Viewport);
    framedTarget = f.Target;
    framedElevation = f.Elevation;
    framedDistance = f.Distance;
    viewCamera->Orthographic = false;
    // Works from the framed target, elevation and distance, so those must be stored first. A tilt
    // in orbitOffset is kept, which lets a resize reframe a tilted board without straightening it.
    ApplyOrbitPose();
    viewCamera->OrthographicSize = f.Size;
    viewCamera->FieldOfView = f.FieldOfView;
    // Needed besides the mark inside ApplyOrbitPose, which returns early when the pose is
    // unchanged even though the size or field of view may be new.
    MarkOverlayDirty();
}

void BoardView::FrameGameplay() {
    // The first pass ignores the cutouts and places the camera. The projections below need that
    // camera to tell where trays and checkers land on the screen, and a second pass follows if a
    // cutout calls for an inset.
    FrameGameplayWithin(0);
    if (displayCutouts.empty() || !viewCamera) return;
    const Screen s = ReadScreen(viewCamera, platform.Device);
    std::vector<FramingRect> occupied;
    for (const Renderer* tray : trays)
        if (tray) occupied.push_back(ToFraming(ProjectRendererBounds(*tray)));
    // Inactive checkers are skipped: they keep a position but show nothing, so they must not push
    // the board away from a cutout.
    for (const auto& checker : checkerVisuals)
        if (checker && checker->Renderer && checker->Transform().ActiveInHierarchy())
            occupied.push_back(ToFraming(ProjectRendererBounds(*checker->Renderer)));
    std::vector<FramingRect> cutouts;
    for (const PixelRect& c : displayCutouts) cutouts.push_back(ToFraming(c));
    const float inset = board::CutoutInset(s.W, panelOnLeft, cutouts, occupied);
    if (inset > 0) FrameGameplayWithin(inset);
}

void BoardView::FrameGameplayWithin(float outsideInset) {
    if (!viewCamera) return;
    const Screen s = ReadScreen(viewCamera, platform.Device);
    const board::SidePanelFraming f = board::FrameSidePanel(s.W, s.H, panelOnLeft, LeftSafeInsetPixels(),
                                                            RightSafeInsetPixels(), outsideInset);
    const board::BoardFamilyFraming family =
        board::BoardFamilyFraming::For(theme && theme->Id == BoardSkin::Prism);
    framedViewport = ToPixels(f.Viewport);
    framedTarget = {f.TargetX, family.SideTargetY, 0};
    // Nearly straight down. The projection is orthographic, so the distance of 24 does not change
    // how large the board looks; f.Size does that.
    framedElevation = 80;
    framedDistance = 24;
    viewCamera->Orthographic = true;
    viewCamera->OrthographicSize = f.Size;
    ApplyOrbitPose();
    MarkOverlayDirty();
}

void BoardView::FrameHomeShowcase() {
    if (!viewCamera) return;
    const Screen s = ReadScreen(viewCamera, platform.Device);
    const FramingRect target = homePanelExpanded ? board::ExpandedHomeRect(s.W, s.H, s.Safe, panelOnLeft)
                                                 : ToFraming(HomeShowcaseRect());
    framedElevation = 78;
    framedDistance = 24;
    const Renderer* body = bodies.empty() ? nullptr : bodies[0];
    // A first guess at the aim, corrected below once the board's projection has been measured.
    // With no board body the camera looks at the origin.
    framedTarget = body ? body->WorldBounds().Center : Vec3{0};
    viewCamera->Orthographic = true;
    // A trial size for measuring. In an orthographic view the projected size is inversely
    // proportional to this value, so one measurement is enough to work out the final one.
    viewCamera->OrthographicSize = 5;
    ApplyOrbitPose();
    if (body) {
        const FramingRect p = ToFraming(ProjectRendererBounds(*body));
        // The larger ratio wins so that both sides fit. A body measured at 800 by 400 for a target
        // of 400 by 300 gives 2 and 1.33; the size becomes 10 and the body 400 by 200. The floor
        // of 1 avoids dividing by an empty target.
        viewCamera->OrthographicSize *=
            std::max(p.Width / std::max(1.0f, target.Width), p.Height / std::max(1.0f, target.Height));
        // Measured again because the new size moved the body's projected centre unless it lay in
        // the middle of the screen.
        const FramingRect q = ToFraming(ProjectRendererBounds(*body));
        const Vec2 d = target.Center() - q.Center();
        auto& node = viewCamera->GetNode();
        // The screen height spans twice the orthographic size, so at size 10 and height 1000 a
        // pixel is 0.02 units. To move the board 50 pixels right, the camera's aim goes 1 unit
        // left, hence the subtraction.
        framedTarget -= (node.Right() * d.x + node.Up() * d.y) * (2 * viewCamera->OrthographicSize / s.H);
        ApplyOrbitPose();
        framedViewport = ProjectRendererBounds(*body);
    } else {
        framedViewport = ToPixels(target);
    }
    // The backdrop is cut from rays through the screen corners, so it has to follow after the
    // camera has its last position and size.
    UpdateHomeBackdropGeometry();
    MarkOverlayDirty();
}

// The one place that turns target, elevation, distance and tilt into a camera pose. Framings set
// the first three and the orbit code the last, then both call this; an unchanged pose writes
// nothing and leaves the overlay alone.
void BoardView::ApplyOrbitPose() {
    if (!viewCamera) return;
    const Vec3 direction = board::OrbitDirection(framedElevation, orbitOffset);
    const Vec3 position = framedTarget + direction * framedDistance;
    const Quat rotation = platform::gfx::LookRotation(framedTarget - position, {0, 1, 0});
    auto& node = viewCamera->GetNode();
    if (node.LocalPosition() == position && node.LocalRotation() == rotation) return;
    node.SetLocalPosition(position);
    node.SetLocalRotation(rotation);
    MarkOverlayDirty();
}

// ---- Glides -----------------------------------------------------------------------------------

void BoardView::BeginCameraTransition(Vec3 from, Quat rotation, float size, float duration) {
    if (ReduceMotion() || !viewCamera || !Host()) return;
    StopCameraTransition();
    auto& node = viewCamera->GetNode();
    // The end pose is kept in fields as well as handed to the routine, so FinishCameraTransition
    // can jump there after the routine has been stopped.
    glideEndPosition = node.LocalPosition();
    glideEndRotation = node.LocalRotation();
    glideEndSize = viewCamera->OrthographicSize;
    cameraTransition =
        StartRoutine(TransitionCamera(from, rotation, size, node.LocalPosition(), node.LocalRotation(),
                                      viewCamera->OrthographicSize, duration));
}

platform::Routine BoardView::TransitionCamera(Vec3 from, Quat rotation, float size, Vec3 to, Quat final,
                                              float finalSize, float duration) {
    // The host fallback may be dereferenced here because BeginCameraTransition refuses to start
    // without a host.
    const platform::IClock& clock = platform.Clock ? *platform.Clock : Host()->Clock();
    const double start = clock.RealtimeSinceStartup();
    // Asks for a little more than the glide's length, so the closing frame with the exact end pose
    // falls inside the full-rate period.
    DemandRendering::RequestFullRate(duration + 0.05f);
    for (;;) {
        const double elapsed = clock.RealtimeSinceStartup() - start;
        // Leaves before the division, so a duration of zero goes straight to the end pose, and a
        // late frame cannot carry the blend past 1.
        if (elapsed >= duration) break;
        // Easing makes the glide start and stop gently. With s at 0.25, a size going from 6 to 5
        // stands at 5.75; position and rotation use the same s, so they arrive together.
        const float s = board::Smoothstep01(static_cast<float>(elapsed / duration));
        if (viewCamera) {
            auto& node = viewCamera->GetNode();
            node.SetLocalRotation(glm::slerp(rotation, final, s));
            node.SetLocalPosition(glm::mix(from, to, s));
            viewCamera->OrthographicSize = size + (finalSize - size) * s;
        }
        // The corner rays have changed with the camera, so the backdrop must be fitted on every
        // step or its edges would come into the picture.
        UpdateHomeBackdropGeometry();
        co_await platform::NextFrame{};
    }
    if (viewCamera) {
        auto& node = viewCamera->GetNode();
        // Writes the exact end values instead of relying on the last blended step, which stopped
        // somewhere short of them.
        node.SetLocalRotation(final);
        node.SetLocalPosition(to);
        viewCamera->OrthographicSize = finalSize;
    }
    UpdateHomeBackdropGeometry();
    // Clearing the handle is what tells IsCameraMoving, TickOrbit and RequiresContinuousRendering
    // that the glide is over.
    cameraTransition = {};
    MarkOverlayDirty();
}

// Leaves the camera wherever the glide had brought it. Reframe and BeginCameraTransition supply a
// pose of their own afterwards; FinishCameraTransition adds the jump to the end.
void BoardView::StopCameraTransition() {
    if (cameraTransition.IsNone()) return;
    // Copied first because the field is emptied before the routine is stopped.
    const platform::RoutineHandle running = cameraTransition;
    cameraTransition = {};
    StopRoutine(running);
}

void BoardView::FinishCameraTransition() {
    if (cameraTransition.IsNone()) return;
    StopCameraTransition();
    if (viewCamera) {
        auto& node = viewCamera->GetNode();
        node.SetLocalRotation(glideEndRotation);
        node.SetLocalPosition(glideEndPosition);
        viewCamera->OrthographicSize = glideEndSize;
    }
    UpdateHomeBackdropGeometry();
    MarkOverlayDirty();
}

// ---- Orbit ------------------------------------------------------------------------------------

bool BoardView::OrbitEnabled() const {
    if (!gameView && !showcaseView) return false;
    if (artView || ReduceMotion()) return false;
    return viewCamera != nullptr;
}

bool BoardView::OrbitTouchesUi(Vec2 point) {
    orbitUiHits.clear();
    if (!platform.Canvas) return false;
    // The canvas gives one hit at most, so the list holds zero or one entry. With no canvas
    // nothing can cover the board.
    if (auto* hit = platform.Canvas->HitTest(point)) orbitUiHits.push_back(hit);
    return !orbitUiHits.empty();
}

bool BoardView::BeginOrbitGesture(Vec2 first, Vec2 second) {
    if (!OrbitEnabled()) return false;
    // Both fingers must come down on the framed board and clear of the interface; a pinch that
    // starts half on a button is refused as a whole.
    if (!framedViewport.Contains(first) || !framedViewport.Contains(second)) return false;
    if (OrbitTouchesUi(first) || OrbitTouchesUi(second)) return false;
    orbitGesture = true;
    // Starting from the present tilt keeps a board that is still returning to level from jumping
    // when it is caught again.
    orbitTarget = orbitOffset;
    orbitCentroid = (first + second) * 0.5f;
    return true;
}

// Changes the target but not the camera. AdvanceOrbit moves the real tilt towards it later in the
// same tick, so finger jitter passes through the motion step first.
void BoardView::MoveOrbitGesture(Vec2 first, Vec2 second) {
    if (!orbitGesture || !OrbitEnabled()) return;
    board::OrbitMotion motion{orbitOffset, orbitTarget, orbitVelocity, orbitCentroid, orbitGesture};
    motion.Move((first + second) * 0.5f, ToFraming(framedViewport));
    orbitTarget = motion.Target;
    orbitCentroid = motion.Centroid;
}

void BoardView::EndOrbitGesture() {
    orbitGesture = false;
    // The tilt itself is left alone; with the target at zero, the following AdvanceOrbit calls
    // bring the board back to level.
    orbitTarget = Vec2{0};
}

void BoardView::AdvanceOrbit(float deltaTime) {
    if (!OrbitEnabled()) {
        // Remembered before the reset so the camera is rewritten only if it was really tilted, and
        // only in the modes whose pose comes from ApplyOrbitPose.
        const bool moved = orbitOffset != Vec2{0};
        orbitVelocity = orbitOffset = orbitTarget = Vec2{0};
        if (moved && (gameView || showcaseView)) ApplyOrbitPose();
        return;
    }
    // The motion step works on a copy of the five orbit fields. What it may change is written back
    // below, and the camera follows only when it reports a change.
    board::OrbitMotion motion{orbitOffset, orbitTarget, orbitVelocity, orbitCentroid, orbitGesture};
    const bool changed = motion.Advance(deltaTime);
    orbitOffset = motion.Offset;
    orbitTarget = motion.Target;
    orbitVelocity = motion.Velocity;
    if (changed) ApplyOrbitPose();
}

void BoardView::ResetOrbit() {
    orbitGesture = false;
    orbitConsumesTouches = false;
    orbitFirstFinger = orbitSecondFinger = -1;
    orbitOffset = orbitTarget = orbitVelocity = Vec2{0};
    // Uses the framing still stored from the current mode, so mode switches call this before
    // setting their flags. Idle and home views are left out.
    if (viewCamera && (gameView || showcaseView || artView)) ApplyOrbitPose();
}

// Returns true when the touches belong to the orbit and must not reach the pointer. During a glide
// it does nothing, because both would be writing the camera's pose.
bool BoardView::TickOrbit() {
    if (!cameraTransition.IsNone()) return false;
    static const std::vector<BoardTouch> none;
    const std::vector<BoardTouch>& touches = fedPointerFrame ? fedPointerFrame->Touches : none;
    const bool mouseHeld =
        fedPointerFrame ? fedPointerFrame->MouseHeld : (platform.Input && platform.Input->PrimaryHeld());
    if (touches.size() >= 2) {
        // Stays set until the last finger lifts. When one of two fingers goes up, the other would
        // otherwise turn into a pointer in mid-board and pick up a checker.
        orbitConsumesTouches = true;
        const BoardTouch& a = touches[0];
        const BoardTouch& b = touches[1];
        const auto ended = [](const BoardTouch& t) {
            return t.Phase == BoardTouchPhase::Ended || t.Phase == BoardTouchPhase::Cancelled;
        };
        const bool mayContinue = OrbitEnabled() && !ended(a) && !ended(b);
        // The finger pair is recorded even if BeginOrbitGesture refuses it. Fingers 3 and 5 that
        // began on a button thus stay refused while they slide onto the board; a new finger 7 in
        // place of 5 gets a fresh try.
        const auto restart = [&] {
            EndOrbitGesture();
            orbitFirstFinger = static_cast<int>(a.Finger);
            orbitSecondFinger = static_cast<int>(b.Finger);
            BeginOrbitGesture(a.Position, b.Position);
        };
        // A known first finger has three outcomes: end when tilting is no longer allowed, restart
        // when the second finger changed, otherwise move. A different first finger starts over or
        // ends.
        if (a.Finger == orbitFirstFinger) {
            if (!mayContinue)
                EndOrbitGesture();
            else if (b.Finger != orbitSecondFinger)
                restart();
            else if (orbitGesture)
                MoveOrbitGesture(a.Position, b.Position);
        } else if (mayContinue) {
            restart();
        } else {
            EndOrbitGesture();
        }
    } else {
        EndOrbitGesture();
        orbitFirstFinger = orbitSecondFinger = -1;
        if (touches.empty()) orbitConsumesTouches = false;
    }
    const bool onePointer = touches.size() == 1 || (touches.empty() && mouseHeld);
    // While a single pointer works the board, a leftover tilt is frozen by skipping AdvanceOrbit,
    // so points do not drift under the finger. Dropping the velocity stops it from lurching on
    // afterwards.
    if (OrbitEnabled() && !orbitGesture && !orbitConsumesTouches && onePointer) {
        orbitVelocity = Vec2{0};
        return false;
    }
    const platform::IClock* clock = platform.Clock ? platform.Clock : (Host() ? &Host()->Clock() : nullptr);
    // Without any clock a step of 1/60 second keeps the return to level going.
    AdvanceOrbit(clock ? static_cast<float>(clock->UnscaledDeltaTime()) : 1.0f / 60);
    return touches.size() >= 2 || orbitConsumesTouches;
}

// The framing half of the per-frame step, before pointer input: a changed screen reframes, reduced
// motion ends a glide, and two fingers on the board tilt it instead of working the pointer.
bool BoardView::TickFraming() {
    if (!viewCamera) return false;
    const Screen s = ReadScreen(viewCamera, platform.Device);
    // Reframe both stops the glide and sets the final pose, so turning on reduced motion in
    // mid-glide lands the camera at its destination.
    if (!cameraTransition.IsNone() && ReduceMotion()) Reframe();
    // Sizes are compared as whole pixels because that is how Reframe stored them; comparing the
    // floats could reframe on every frame.
    if (static_cast<int>(s.W) != lastWidth || static_cast<int>(s.H) != lastHeight ||
        ToPixels(s.Safe) != lastSafeArea)
        Reframe();
    if (!TickOrbit()) return false;
    ForgetCheckerTap();
    // The orbit has claimed these touches, so the gesture in progress is cancelled, a held checker
    // goes back and the fed frame is dropped before the pointer step can read it.
    if (pointerInput) pointerInput->CancelPointerGesture();
    ReleasePointer();
    fedPointerFrame.reset();
    return true;
}

// Keeps frames coming as long as something still moves or is held. The three orbit values are
// tested separately because a board let go is still tilted, or still has speed, after the gesture
// has ended.
bool BoardView::RequiresContinuousRendering() const {
    return isAnimating || pointerHeld || IsDragging() || orbitGesture || orbitConsumesTouches ||
           orbitOffset != Vec2{0} || orbitTarget != Vec2{0} || orbitVelocity != Vec2{0} ||
           !cameraTransition.IsNone() || (playbackEngine && playbackEngine->IsShaking());
}

// ---- Home backdrop ------------------------------------------------------------------------------

void BoardView::UpdateHomeBackdropVisibility() {
    // Leaving the home view hides the backdrop but keeps it, so coming back costs no new mesh or
    // material.
    if (!homeShowcaseView) {
        if (homeBackdrop) homeBackdrop->GetNode().SetActive(false);
        return;
    }
    if (!theme || !world) return;
    // Built on first use, once theme and world exist. A missing shader throws before any member is
    // filled, so the next call tries the same steps again.
    if (!homeBackdrop) {
        auto shader = platform.Scene->FindShader(HomeBackdropShader);
        if (!shader) throw InvalidOperationError("The home backdrop shader is missing.");
        homeBackdropMaterial = std::make_shared<platform::gfx::Material>(shader);
        homeBackdropMaterial->Name = "Home composition 05";
        homeBackdropMaterial->EnableInstancing = true;
        materials.push_back(homeBackdropMaterial);
        homeBackdropMesh = Track(std::make_shared<platform::gfx::Mesh>("Home ground screen quad"));
        homeBackdropMesh->Dynamic = true;
        homeBackdropMesh->SetPositions({homeBackdropVertices.begin(), homeBackdropVertices.end()});
        // The texture corners run in the same order as the screen corners in
        // UpdateHomeBackdropGeometry: lower left, lower right, upper right, upper left. The two
        // triangles share the diagonal from corner 0 to corner 2.
        homeBackdropMesh->SetUv0({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
        homeBackdropMesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
        homeBackdropMesh->SetIndices({0, 2, 1, 0, 3, 2});
        homeBackdropMesh->RecalculateBounds();
        homeBackdrop = MeshObject("Home slant and sun", homeBackdropMesh, Vec3{0}, *world);
        homeBackdrop->SharedMaterial = homeBackdropMaterial;
        homeBackdrop->CastShadows = false;
    }
    // Has to come before the geometry update at the end, which returns early for an inactive
    // backdrop.
    homeBackdrop->GetNode().SetActive(true);
    const UiPalette& ui = ThemeCatalog::GetUi(theme->Id);
    // Colours are set on each visible call, not just at creation, so a changed theme reaches the
    // existing material. Solstice has its own ground, sun and shadow; other skins give the sun the
    // wall's two colours.
    const bool solstice = theme->Id == BoardSkin::Solstice;
    auto& m = *homeBackdropMaterial;
    m.SetColor("_GroundColor", solstice ? ThemeCatalog::Hex("DDB995") : ui.Table());
    m.SetColor("_WallColor", ui.Wall());
    m.SetColor("_WallEndColor", ui.WallEnd());
    m.SetColor("_SunColor", solstice ? ThemeCatalog::Hex("FF7A3D") : ui.Wall());
    m.SetColor("_SunEndColor", solstice ? ThemeCatalog::Hex("DE5A27") : ui.WallEnd());
    m.SetColor("_ShadowColor", solstice ? ThemeCatalog::Hex("503214") : Color{0, 0, 0, 1});
    m.SetFloat("_ShadowStrength", solstice ? 0.28f : 0.45f);
    m.SetFloat("_IsSolstice", solstice ? 1.0f : 0.0f);
    UpdateHomeBackdropGeometry();
}

// Fits the quad so that it fills the screen while lying on the ground plane: a ray through each
// screen corner is followed down to the ground. It depends on the camera, so framings and glide
// steps call it after moving.
void BoardView::UpdateHomeBackdropGeometry() {
    if (!homeShowcaseView || !homeBackdrop || !homeBackdrop->GetNode().ActiveSelf() || !viewCamera) return;
    const Screen s = ReadScreen(viewCamera, platform.Device);
    const FramingRect home = ToFraming(HomeShowcaseRect());
    homeBackdropMaterial->SetVector("_ScreenGeometry",
                                    board::HomeScreenGeometry(home, s.W, s.H, homePanelExpanded));
    homeBackdropMaterial->SetVector("_SunGeometry", board::HomeSunGeometry(s.W, s.H, homePanelExpanded));
    const float ground = board::BoardFamilyFraming::For(theme && theme->Id == BoardSkin::Prism).GroundY;
    const platform::gfx::Mat4 toRoot = world->WorldToLocal();
    const Vec2 corners[4] = {{0, 0}, {s.W, 0}, {s.W, s.H}, {0, s.H}};
    for (int i = 0; i < 4; ++i) {
        const platform::gfx::Ray ray = viewCamera->ScreenPointToRay(corners[i]);
        // A ray parallel to the ground, or one that meets it behind the camera, gives no usable
        // point; that corner keeps its previous vertex.
        if (board::ApproximatelyEqual(ray.Direction.y, 0)) continue;
        // Example: a ray from height 20 falling 0.8 per unit meets ground at height 0 after (0 -
        // 20) / -0.8 = 25 units.
        const float distance = (ground - ray.Origin.y) / ray.Direction.y;
        if (!(distance > 0)) continue;
        const Vec3 hit = ray.At(distance);
        // The quad hangs under the board root, so the world hit is brought into the root's frame;
        // w = 1 makes the root's translation count.
        homeBackdropVertices[static_cast<std::size_t>(i)] = Vec3(toRoot * Vec4(hit, 1));
    }
    homeBackdropMesh->SetPositions({homeBackdropVertices.begin(), homeBackdropVertices.end()});
    homeBackdropMesh->RecalculateBounds();
}

}  // namespace velmo
