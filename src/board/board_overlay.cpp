/*
 * Draws flat markers over a 3D board by asking BoardView where things appear on screen and moving
 * pre-built nodes to those places. Create attaches the component and Build makes the nodes once;
 * after that OnLateUpdate calls Layout, which compares the camera, canvas, snapshot and look with
 * the values saved last time and returns early when nothing differs. A full pass places counts,
 * point numbers, ghosts, the arrow, die strokes and the confirm capsule, then the caption, and
 * ends with the pass notice. Positions start in screen pixels and go through Local, while sizes
 * are multiplied by a unit already divided by the canvas scale. ShowCaption lays its box out at
 * once and leaves its text, source and kind in fields, so later passes can place it again.
 */
#include "board/board_overlay.h"

#include <algorithm>
#include <cmath>

#include "board/board_overlay_layout.h"
#include "board/board_view.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/device/device.h"
#include "platform/gfx/camera.h"
#include "platform/ui2d/canvas.h"
#include "ui/board_caption.h"
#include "ui/demand_rendering.h"
#include "ui/die_face.h"
#include "ui/shape_graphics.h"
#include "ui/shape_mesh.h"
#include "ui/touch_surface.h"
#include "ui/ui_elements.h"
#include "ui/ui_motion.h"
#include "ui/ui_theme.h"

namespace velmo {

using board::OverlayRect;
using platform::ui2d::Node;

class CrossingStroke final : public UiGraphic {
public:
    float Thickness = 4;

protected:
    void BuildMesh(platform::ui2d::Mesh& mesh) override {
        const platform::ui2d::Rect r = GetNode().LocalRect();
        // The factor is the cosine of 45 degrees, so the stroke is as long as the rectangle is
        // wide whatever its height. At width 70, half is about 24.7 and the line runs 49.5 across
        // and 49.5 up, which is 70 along the diagonal.
        const float half = r.Width / 2 * 0.70710678f;
        const platform::ui2d::Vec2 c = r.Center();
        ShapeMesh::Stroke(mesh, {c - platform::ui2d::Vec2(half, half), c + platform::ui2d::Vec2(half, half)},
                          Thickness, GetColor(), AA(), false, false);
    }
};

void BoardConfirmTarget::Initialize(BoardView& view) {
    board = platform::WeakHandleOf(view);
}

// The board is held weakly, so a click that arrives after the view has gone does nothing. Buttons
// other than 0 are ignored.
void BoardConfirmTarget::OnPointerClick(platform::ui2d::PointerEvent& event) {
    if (BoardView* view = board.Get(); event.Button == 0 && view) view->RequestConfirm();
}

namespace {

// The caption label measured in overlay units.
class LabelMeasure final : public board::ICaptionMeasure {
public:
    // Widths are multiplied by the unit on the way in and results divided by it on the way out.
    // With unit 2, a width of 100 is measured at 200 local units, and a label height of 48 comes
    // back as 24. The unit must not be zero, which callers ensure by clamping it, and the label
    // must outlive this object because only a reference is kept.
    LabelMeasure(LocalizedTextLabel& label, float unit) : label(label), unit(unit) {}
    float PreferredWidth() const override { return label.PreferredWidth() / unit; }
    float PreferredHeight(float width) const override { return label.PreferredHeight(width * unit) / unit; }

private:
    LocalizedTextLabel& label;
    float unit;
};

OverlayRect Scaled(const OverlayRect& r, float by) {
    return {r.X * by, r.Y * by, r.Width * by, r.Height * by};
}

bool MatricesEqual(const platform::gfx::Mat4& a, const platform::gfx::Mat4& b) {
    return a == b;
}

}  // namespace

// The handle and the mode have to be set before Build runs: Build dereferences Board() for the
// confirm target and reads CountsOnly to decide which nodes exist.
BoardOverlay& BoardOverlay::Create(Node& parent, BoardView& view, bool countsOnly) {
    Node& root = UiElements::Rect("Board attached information", parent);
    UiElements::Stretch(root);
    BoardOverlay& overlay = root.AddComponent<BoardOverlay>();
    overlay.boardHandle = platform::WeakHandleOf(view);
    overlay.CountsOnly = countsOnly;
    overlay.Build();
    return overlay;
}

void BoardOverlay::Build() {
    Node& root = GetNode();
    for (int i = 0; i < 24; ++i) {
        auto& label = UiElements::Label(root, "Stack count " + std::to_string(i), UiText(), 21, UiRole::Ink,
                                        600, true, false);
        label.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
        label.SetRichText(true);
        label.GetNode().SetSizeDelta({60, 36});
        label.GetNode().SetActive(false);
        counts[static_cast<std::size_t>(i)] = &label;
    }
    // In counts-only mode nothing below is created and those pointers stay null. Layout therefore
    // returns after the point loop, ShowGhost checks CountsOnly and ShowCaption checks the caption
    // pointer. New code that touches these nodes needs a similar guard.
    if (!CountsOnly) {
        for (int i = 0; i < 24; ++i) {
            auto& label = UiElements::Label(root, "Display point " + std::to_string(i), UiText(), 13,
                                            UiRole::Ink, 500, true, false);
            label.SetAlignment(platform::TextAlignH::Center, platform::TextAlignV::Midline);
            label.GetNode().SetSizeDelta({34, 20});
            label.GetNode().SetActive(false);
            numbers[static_cast<std::size_t>(i)] = &label;
        }
        // Slots 0 to 23 belong to the points and slot 24 to the destination off the board, which
        // callers pass as point -1.
        for (int i = 0; i < 25; ++i) {
            const auto s = static_cast<std::size_t>(i);
            Node& ghost = UiElements::Rect("Destination ghost " + std::to_string(i), root);
            ghost.SetSizeDelta({60, 60});
            ghosts[s] = &ghost;
            auto& body = UiElements::Shape<Disc>(ghost, "Checker silhouette", UiRole::Paper);
            UiElements::Stretch(body.GetNode());
            ghostBodies[s] = &body;
            auto& keyline = UiElements::Shape<Ring>(ghost, "Destination keyline", UiRole::OnWall);
            UiElements::Stretch(keyline.GetNode());
            keyline.GetNode().SetOffsetMin({-3, -3});
            keyline.GetNode().SetOffsetMax({3, 3});
            keyline.Thickness = 6;
            keyline.Dashed = true;
            ghostKeylines[s] = &keyline;
            auto& ring = UiElements::Shape<Ring>(ghost, "Dashed destination", UiRole::MoveMark);
            UiElements::Stretch(ring.GetNode());
            ring.GetNode().SetOffsetMin({-1.5f, -1.5f});
            ring.GetNode().SetOffsetMax({1.5f, 1.5f});
            ring.Thickness = 3;
            ring.Dashed = true;
            ghostRings[s] = &ring;
            for (int k = 0; k < 4; ++k) {
                auto& die =
                    UiElements::Shape<DieFace>(ghost, "Route die " + std::to_string(k), UiRole::MoveMark);
                die.IsTargetMark = true;
                die.GetNode().SetSizeDelta({28, 28});
                // A starting grid of two columns and two rows: k = 0 gives (27, 27), k = 1 gives
                // (58, 27), k = 2 gives (27, -4) and k = 3 gives (58, -4). ShowGhost replaces the
                // position and size of the tags it shows.
                die.GetNode().SetAnchoredPosition(
                    {27.0f + 31.0f * static_cast<float>(k % 2), 27.0f - 31.0f * static_cast<float>(k / 2)});
                tags[s][static_cast<std::size_t>(k)] = &die;
            }
            ghost.SetActive(false);
        }
        auto& keyline = UiElements::Shape<Capsule>(root, "Confirm dice keyline", UiRole::OnWall);
        keyline.Outline = 6;
        confirmKeylineNode = &keyline.GetNode();
        confirmKeylineNode->SetActive(false);
        auto& outline = UiElements::Shape<Capsule>(root, "Confirm dice outline", UiRole::MoveMark);
        outline.Outline = 3;
        confirmNode = &outline.GetNode();
        // The target is a child of the outline and stretched over it, so it takes whatever size
        // Layout gives the capsule.
        Node& target = UiElements::Rect("Confirm dice target", *confirmNode);
        UiElements::Stretch(target);
        confirmHit = &target.AddComponent<TouchSurface>();
        confirmHit->MinimumTarget = false;
        target.AddComponent<BoardConfirmTarget>().Initialize(*Board());
        confirmNode->SetActive(false);
        for (int i = 0; i < 4; ++i) {
            auto& stroke = UiElements::Shape<CrossingStroke>(root, "Unplayable die " + std::to_string(i),
                                                             UiRole::MoveMark);
            stroke.Thickness = 4;
            blocked[static_cast<std::size_t>(i)] = &stroke.GetNode();
            stroke.GetNode().SetActive(false);
        }
        auto& arrow = UiElements::Shape<Triangle>(root, "Lesson source guide", UiRole::MoveMark);
        arrow.Rotation = -90;
        lessonArrowNode = &arrow.GetNode();
        lessonArrowNode->SetSizeDelta({16, 18});
        lessonArrowNode->SetActive(false);
        caption = &BoardCaption::Create(root, UiText(), UiRole::MoveMark, 21);
        if (auto* label = caption->Label()) {
            label->SetRichText(false);
            label->SetWrap(true);
        }
        caption->GetNode().SetActive(false);
    }
    // Both callbacks capture this, so they must be removed before the overlay dies; OnDestroy does
    // that. They only mark the overlay dirty, and the work waits for the next Layout.
    themeSubscription = UiTheme::Changed().Subscribe([this] { Invalidate(); });
    localeSubscription = GameLocale::Changed().Subscribe([this] { Invalidate(); });
}

// An id of zero means no subscription. Clearing both ids afterwards makes a second call harmless,
// and the checks cover an overlay whose Build never ran.
void BoardOverlay::OnDestroy() {
    if (themeSubscription) UiTheme::Changed().Unsubscribe(themeSubscription);
    if (localeSubscription) GameLocale::Changed().Unsubscribe(localeSubscription);
    themeSubscription = localeSubscription = 0;
}

float BoardOverlay::CanvasScale() const {
    const platform::ui2d::Canvas* canvas = GetCanvas();
    return canvas ? canvas->ScaleFactor() : 1.0f;
}

// Falls back from the canvas to the camera and then to 720, the height at which one caption unit
// equals one screen pixel.
float BoardOverlay::ScreenHeight() const {
    BoardView* board = Board();
    const platform::ui2d::Canvas* canvas = GetCanvas();
    if (canvas && canvas->ScreenHeight() > 0) return static_cast<float>(canvas->ScreenHeight());
    const auto* camera = board ? board->ViewCamera() : nullptr;
    return camera ? static_cast<float>(camera->PixelHeight()) : 720.0f;
}

bool BoardOverlay::Moving() const {
    BoardView* board = Board();
    return board && (board->IsAnimating() || board->IsDragging());
}

BoardOverlay::Vec2 BoardOverlay::Local(Vec2 screen) const {
    return GetNode().ScreenToLocal(screen);
}

// Both arguments are in local units, so callers pass screen positions through Local and scale
// sizes first.
void BoardOverlay::Place(Node& node, Vec2 center, Vec2 size) const {
    node.SetAnchoredPosition(center);
    node.SetSizeDelta(size);
}

// When the board, its camera or its snapshot is not there yet, this returns without clearing
// dirty, so the full pass still happens once they exist.
bool BoardOverlay::Layout() {
    BoardView* board = Board();
    if (!board || !board->ViewCamera() || !board->CurrentSnapshot()) return false;
    const auto& camera = *board->ViewCamera();
    const BoardSnapshotPtr shown = board->CurrentSnapshot();
    const Node& root = GetNode();
    const platform::ui2d::Transform rootTransform = root.LocalToScreen();
    const platform::ui2d::Rect rootRect = root.LocalRect();
    const platform::gfx::PixelRect cameraPixels{0, 0, static_cast<float>(camera.PixelWidth()),
                                                static_cast<float>(camera.PixelHeight())};
    const platform::ScreenRect deviceSafe =
        board->Device() ? board->Device()->SafeArea()
                        : platform::ScreenRect{0, 0, cameraPixels.Width, cameraPixels.Height};
    const platform::gfx::PixelRect safe{deviceSafe.X, deviceSafe.Y, deviceSafe.Width, deviceSafe.Height};
    const platform::ui2d::Canvas* canvas = GetCanvas();
    const Vec2 screenSize = canvas ? Vec2(canvas->ScreenWidth(), canvas->ScreenHeight())
                                   : Vec2(cameraPixels.Width, cameraPixels.Height);
    const float canvasScale = CanvasScale();
    const bool motion = Moving();
    // Two transforms count as equal when each component of scale and offset differs by less than
    // 1e-5. The differences are squared to drop their sign, hence the limit of 1e-10.
    const auto close = [](const platform::ui2d::Transform& a, const platform::ui2d::Transform& b) {
        const Vec2 s = a.Scale - b.Scale, o = a.Offset - b.Offset;
        return s.x * s.x < 1e-10f && s.y * s.y < 1e-10f && o.x * o.x < 1e-10f && o.y * o.y < 1e-10f;
    };
    const platform::gfx::Mat4 view = camera.ViewMatrix();
    const platform::gfx::Mat4 projection = camera.ProjectionMatrix();
    // Any input that Layout or its helpers start to depend on must be added here and saved below,
    // or the overlay will keep stale positions until something else changes. The look is compared
    // by pointer, so a look altered in place would need Invalidate. Testing previousMotion as well
    // gives one more pass after movement stops, which puts the marks at their resting places and
    // brings back what is hidden during animation.
    if (laidOut && !dirty && rootRect == previousRootRect && close(rootTransform, previousRootTransform) &&
        cameraPixels == previousCameraPixels && screenSize == previousScreenSize &&
        safe == previousSafeArea &&
        std::fabs(canvasScale - previousCanvasScale) < 1e-6f * std::max(1.0f, canvasScale) &&
        shown == previous && board->CurrentLook() == previousLook && MatricesEqual(view, previousView) &&
        MatricesEqual(projection, previousProjection) && !motion && !previousMotion)
        return false;
    previous = shown;
    previousLook = board->CurrentLook();
    previousView = view;
    previousProjection = projection;
    previousRootTransform = rootTransform;
    previousRootRect = rootRect;
    previousCameraPixels = cameraPixels;
    previousSafeArea = safe;
    previousScreenSize = screenSize;
    previousCanvasScale = canvasScale;
    previousMotion = motion;
    dirty = false;
    laidOut = true;
    ++layouts;

    // The floor keeps the divisions below finite when the canvas reports a scale of zero.
    const float scale = std::max(canvasScale, 0.001f);
    // What stands on the board (counts, point numbers, the lesson guide, the dice marks) follows the
    // framed board rather than the window's height: a tall window frames the board by its width, and
    // marks sized by the height would outgrow the checkers. One unit is one pixel of the board's
    // 984-pixel design width in local units, which is a 720th of the screen height once the board
    // has the room it is designed for.
    const platform::gfx::PixelRect framed = board->BoardScreenRect();
    const float boardPixels = framed.Width > 0 ? framed.Width / 984 : ScreenHeight() / 720;
    unit = boardPixels / scale;
    // Two units are in play from here: s is in screen pixels, for offsets added before Local, and
    // unit is in local units, for sizes and fonts. A board 1476 pixels wide on a canvas scale of
    // 1.5 gives s = 1.5 and unit = 1. Swapping them shows only when the canvas scale is not 1.
    const float s = boardPixels;
    // In counts-only mode a checker 60 local units across gives a unit of 1. A checker 30 pixels
    // wide at canvas scale 1 gives 0.5, so the font is 10.5 and the box 30 by 18.
    const float countsUnit = CountsOnly ? board->CheckerPixelDiameter() / 60 / scale : unit;
    const auto xy = [](platform::gfx::Vec3 v) { return Vec2(v.x, v.y); };

    const UiPalette& palette = UiTheme::Palette();
    for (int p = 0; p < 24; ++p) {
        LocalizedTextLabel& count = *counts[static_cast<std::size_t>(p)];
        const int magnitude = board->DisplayedPointCount(p);
        // Stacks of five or fewer show no count; six is the first that does.
        const bool showCount = magnitude > 5;
        count.GetNode().SetActive(showCount);
        if (showCount) {
            count.SetOwnText(board::StackCountText(magnitude));
            count.SetFontSize(21 * countsUnit);
            count.GetNode().SetSizeDelta(Vec2(60, 36) * countsUnit);
            count.GetNode().SetAnchoredPosition(Local(xy(board->StackTopScreenPoint(p))));
            // The stack's owner is the sign of the shown position's count (Black's are negative);
            // the displayed stack only knows how many checkers it holds.
            const int owner = shown->Points[static_cast<std::size_t>(p)] < 1 ? 1 : 0;
            count.SetColor(board->CheckerCountColor(owner));
        }
        if (CountsOnly) continue;
        LocalizedTextLabel& number = *numbers[static_cast<std::size_t>(p)];
        const bool showNumber = board->PointNumbersVisible();
        number.GetNode().SetActive(showNumber);
        if (showNumber) {
            number.SetText(std::to_string(board->PointNumber(p)));
            number.SetFontSize(13 * unit);
            number.GetNode().SetSizeDelta(Vec2(34, 20) * unit);
            number.GetNode().SetAnchoredPosition(Local(xy(board->PointNumberScreenPoint(p))));
            number.SetColor(palette.Ink());
        }
        // Ghosts are switched off first and ShowGhost turns the needed ones back on below, so
        // targets from an earlier selection disappear without being tracked.
        ghosts[static_cast<std::size_t>(p)]->SetActive(false);
    }
    if (CountsOnly) return true;

    const bool animating = board->IsAnimating();
    ghosts[24]->SetActive(false);
    if (!animating) {
        if (board->MoveHintsEnabled() && shown->SelectedPoint >= 0)
            for (const BoardMoveTarget& target : shown->MoveTargets) ShowGhost(target.Point, target.Dice);
        // Here -1 is a real destination, off the board, and values outside -1 to 23 mean there is
        // none. The lesson ghost comes after the move hints, so if both name the same point the
        // lesson's dice are the ones left on it.
        const int lesson = board->LessonDestination();
        if (lesson >= -1 && lesson <= 23) ShowGhost(lesson, board->LessonDice());
    }

    const int source = board->LessonSource();
    const bool arrow = !animating && source >= 0 && source <= 23;
    lessonArrowNode->SetActive(arrow);
    if (arrow) {
        // The lift of 46 board pixels is added in screen space, where y grows upwards, and only
        // then converted. The size on the next line is in local units already and so uses unit.
        const Vec2 top = xy(board->StackTopScreenPoint(source)) + Vec2(0, 46 * s);
        Place(*lessonArrowNode, Local(top), Vec2(16, 18) * unit);
    }

    const bool current = shown->CurrentPlayerIndex >= 0;
    for (int i = 0; i < 4; ++i) {
        const bool dieBlocked =
            board->PassDiceVisible() ||
            (!animating && current && static_cast<std::size_t>(i) < shown->DieStates.size() &&
             shown->DieStates[static_cast<std::size_t>(i)] == BoardDieState::Blocked);
        platform::gfx::PixelRect bounds;
        const bool visible = dieBlocked && board->TryGetDieScreenBounds(i, bounds);
        blocked[static_cast<std::size_t>(i)]->SetActive(visible);
        if (visible)
            Place(*blocked[static_cast<std::size_t>(i)],
                  Local({bounds.X + bounds.Width / 2, bounds.Y + bounds.Height / 2}), Vec2(70, 5) * unit);
    }

    platform::gfx::PixelRect dice;
    // The bounds query comes last in the chain, so dice is filled in only when confirm turns out
    // true and must not be read otherwise.
    const bool confirm =
        !animating && shown->InputEnabled && shown->CanConfirm && board->TryGetDiceScreenBounds(dice);
    confirmNode->SetActive(confirm);
    const bool highContrast = UiTheme::CurrentSkin() == BoardSkin::HighContrast;
    confirmKeylineNode->SetActive(confirm && highContrast);
    if (confirm) {
        // The margin is added in screen pixels before both corners are converted, so the capsule
        // follows the dice at any canvas scale. With s = 1, dice covering 100 by 50 pixels get a
        // capsule of 130 by 80 pixels. The keyline is 3 local units larger in each direction, 1.5
        // on each side.
        const float grow = 15 * s;
        const Vec2 low = Local({dice.X - grow, dice.Y - grow});
        const Vec2 high = Local({dice.X + dice.Width + grow, dice.Y + dice.Height + grow});
        Place(*confirmNode, (low + high) * 0.5f, high - low);
        Place(*confirmKeylineNode, (low + high) * 0.5f, high - low + Vec2(3, 3));
        // This has to follow Place, since the target only gets its new size there.
        confirmHit->RefreshPadding();
    }

    // The caption depends on the same screen geometry as the marks, so a visible one is placed
    // again. lessonGoalCaption remembers which of the two placements it was shown with.
    if (hasCaption && caption->GetNode().ActiveSelf())
        lessonGoalCaption ? LayoutLessonGoal() : LayoutCaption();
    // Runs last because it may replace the caption that was just placed; ShowCaption then lays out
    // the new text itself.
    ShowPassNotice(*shown);
    return true;
}

// Point -1 uses slot 24; other values outside 0 to 23 are ignored, as are calls in counts-only
// mode, where no ghosts were built. Layout switches ghosts off again on each full pass, so one
// shown from elsewhere lasts only until then.
void BoardOverlay::ShowGhost(int point, const std::vector<int>& dice, float) {
    BoardView* board = Board();
    if (CountsOnly || point < -1 || point > 23 || !board) return;
    const std::size_t index = point < 0 ? 24 : static_cast<std::size_t>(point);
    Node& ghost = *ghosts[index];
    ghost.SetActive(true);
    ghostKeylines[index]->GetNode().SetActive(UiTheme::CurrentSkin() == BoardSkin::HighContrast);
    const float scale = std::max(CanvasScale(), 0.001f);
    const float size = board->CheckerPixelDiameter() / scale;
    const auto screen = board->DestinationScreenPoint(point);
    const Vec2 center = Local({screen.x, screen.y});
    const platform::gfx::PixelRect v = board->BoardScreenRect();
    const Vec2 low = Local({v.X, v.Y});
    const Vec2 high = Local({v.X + v.Width, v.Y + v.Height});
    // Keeps the ghost and its tags 4 local units inside the framed board on each side. A board
    // from (-492, -300) to (492, 300) gives limits starting at (-488, -296), 976 wide and 592
    // high.
    OverlayRect limits{low.x + 4, low.y + 4, high.x - low.x - 8, high.y - low.y - 8};
    // Ghost and tags are laid out in the board's own design units, so they keep their size on the
    // board whatever the window's shape.
    const float u = std::max((high.x - low.x) / 984, 1e-6f);
    // Lengths are divided by u going in and multiplied by u coming out. On a board 492 local units
    // wide u is 0.5, so a centre at x = 100 is passed as 200 and a returned 200 lands at 100
    // again. The lower bound on u keeps the division finite for a board of no width.
    const board::GhostPlacement placed = board::PlaceGhost(
        center / u, size / u, static_cast<int>(dice.size()), Scaled(limits, 1 / u), point < 0);
    ghost.SetAnchoredPosition(placed.Center * u);
    ghost.SetSizeDelta({size, size});
    // The rings around the ghost keep their width on the board too, so that the route dice beside
    // them never run into them: 2 and 4 board pixels outside, 4 and 8 thick.
    const auto fit = [u](Ring& ring, float outside, float thickness) {
        ring.GetNode().SetOffsetMin(Vec2(-outside, -outside) * u);
        ring.GetNode().SetOffsetMax(Vec2(outside, outside) * u);
        // The mesh is marked for rebuilding only when the thickness really changes. The exact
        // comparison works because the stored value comes from this same product.
        if (ring.Thickness != thickness * u) {
            ring.Thickness = thickness * u;
            ring.SetVerticesDirty();
        }
    };
    fit(*ghostRings[index], 2, 4);
    fit(*ghostKeylines[index], 4, 8);
    UiColor colour{1, 1, 1, 1};
    if (const auto shown = board->CurrentSnapshot())
        colour = board->CheckerColor(std::max(0, shown->CurrentPlayerIndex));
    colour.a = 0.5f;
    // The colour is captured by value and the palette argument ignored, so the ghost keeps the
    // checker's colour rather than a theme role until the next ShowGhost binds another.
    UiGraphic::Tint tint = [colour](const UiPalette&) { return colour; };
    ghostBodies[index]->Bind(std::move(tint));
    for (int k = 0; k < 4; ++k) {
        DieFace& tag = *tags[index][static_cast<std::size_t>(k)];
        const bool visible = k < placed.TagCount;
        tag.GetNode().SetActive(visible);
        if (!visible) continue;
        // Reading dice[k] relies on PlaceGhost returning a TagCount no larger than the number of
        // dice it was given. Tags past that count are hidden, so dice from an earlier, longer
        // route do not linger.
        tag.SetValue(dice[static_cast<std::size_t>(k)]);
        tag.GetNode().SetAnchoredPosition(placed.Tags[static_cast<std::size_t>(k)] * u);
        tag.GetNode().SetSizeDelta(Vec2(28, 28) * u);
    }
}

// A source of 0 to 23 ties the box to that stack and -1 leaves it free. The fields are stored even
// though the box is placed at once, because Layout needs them to place it again when the view
// changes.
void BoardOverlay::ShowCaption(const UiText& text, float seconds, int source, bool lessonGoal) {
    if (!caption) return;
    caption->GetNode().SetActive(true);
    captionText = text;
    hasCaption = true;
    captionSource = source;
    lessonGoalCaption = lessonGoal;
    // The text is bound before it is measured; outside words (names from the server) never read as markup.
    caption->Show(text, seconds);
    lessonGoal ? LayoutLessonGoal() : LayoutCaption();
    // The alpha is set to zero only when there is a clock to drive the fade; without one the
    // caption would stay invisible.
    if (UiMotion::ReduceMotion() && GetCanvas() && GetCanvas()->Clock()) {
        if (auto* group = caption->GetNode().GetComponent<platform::ui2d::AlphaGroup>()) {
            group->Alpha = 0;
            UiMotion::Fade(*caption, *group, 1, 0.1f);
        }
    }
}

void BoardOverlay::HideCaption() {
    hasCaption = false;
    captionText = UiText();
    captionSource = -1;
    if (caption) caption->GetNode().SetActive(false);
}

// Does nothing when the last caption shown was an ordinary one, so ending a lesson goal cannot
// remove a pass notice that has taken its place.
void BoardOverlay::HideLessonGoal() {
    if (!lessonGoalCaption) return;
    HideCaption();
    lessonGoalCaption = false;
    DemandRendering::RequestFullRate(0.15f);
}

void BoardOverlay::LayoutCaption() {
    BoardView* board = Board();
    if (!caption || !caption->Label() || !board) return;
    const float scale = std::max(CanvasScale(), 0.001f);
    // Captions are sized by screen height, not by the framed board as the marks are, so text stays
    // readable when a tall window makes the board small. A height of 1080 at canvas scale 1 gives
    // u = 1.5 and a font of 31.5.
    const float u = std::max(ScreenHeight() / 720 / scale, 1e-6f);
    // The font size must be set before LabelMeasure is used, because the measured width and height
    // depend on it.
    caption->Label()->SetFontSize(21 * u);
    const platform::gfx::PixelRect vp = board->BoardScreenRect();
    const Vec2 low = Local({vp.X, vp.Y});
    const Vec2 high = Local({vp.X + vp.Width, vp.Y + vp.Height});
    const OverlayRect v{low.x / u, low.y / u, (high.x - low.x) / u, (high.y - low.y) / u};
    // Turns 68 board pixels into caption units. A board 984 pixels wide on a screen 720 high gives
    // 68; the same screen with a board 492 wide gives 34.
    const float a = vp.Width / 984 / scale * 68 / u;
    const auto toUnits = [&](const platform::gfx::PixelRect& r) {
        const Vec2 l = Local({r.X, r.Y}) / u;
        const Vec2 h = Local({r.X + r.Width, r.Y + r.Height}) / u;
        return OverlayRect{l.x, l.y, h.x - l.x, h.y - l.y};
    };
    // The anchor is the top checker of the source stack, index count - 1. If the stack is empty or
    // that checker has no bounds, a rectangle of zero size at the stack top stands in. With no
    // source the anchor stays empty.
    std::optional<OverlayRect> anchor;
    if (captionSource >= 0 && captionSource <= 23) {
        platform::gfx::PixelRect box;
        const int count = std::abs(board->DisplayedPointCount(captionSource));
        if (count > 0 && board->TryGetCheckerScreenBounds(captionSource, count - 1, box)) {
            anchor = toUnits(box);
        } else {
            const auto top = board->StackTopScreenPoint(captionSource);
            anchor = toUnits({top.x, top.y, 0, 0});
        }
    }
    std::optional<OverlayRect> dice;
    platform::gfx::PixelRect diceBounds;
    if (board->TryGetDiceScreenBounds(diceBounds)) dice = toUnits(diceBounds);
    const LabelMeasure measure(*caption->Label(), u);
    const board::CaptionBox box = board::PlaceCaption(measure, v, a, anchor, dice);
    Place(caption->GetNode(), box.Center * u, box.Size * u);
    // Insets the text by 14 units at each side and 8 at top and bottom, so the label is 28
    // narrower and 16 lower than its box.
    caption->Label()->GetNode().SetOffsetMin(Vec2(14, 8) * u);
    caption->Label()->GetNode().SetOffsetMax(Vec2(-14, -8) * u);
}

// Finds how far a stack reaches to one side, in local units, taking the wider of its count label
// and its top checker. With the stack at x = 100, a label 60 wide and a checker ending at 135, the
// right edge is max(130, 135) = 135. The label's width counts even while it is hidden. The caller
// must have checked that the board exists.
float BoardOverlay::HeadCaptionEdge(int point, bool rightEdge) const {
    BoardView* board = Board();
    const auto top = board->StackTopScreenPoint(point);
    const Vec2 local = Local({top.x, top.y});
    const float half = counts[static_cast<std::size_t>(point)]->GetNode().SizeDelta().x / 2;
    float edge = rightEdge ? local.x + half : local.x - half;
    platform::gfx::PixelRect box;
    const int count = std::abs(board->DisplayedPointCount(point));
    if (count > 0 && board->TryGetCheckerScreenBounds(point, count - 1, box)) {
        const float side = Local({rightEdge ? box.X + box.Width : box.X, box.Y}).x;
        edge = rightEdge ? std::max(edge, side) : std::min(edge, side);
    }
    return edge;
}

void BoardOverlay::LayoutLessonGoal() {
    BoardView* board = Board();
    if (!caption || !caption->Label() || !board) return;
    const float scale = std::max(CanvasScale(), 0.001f);
    const float u = std::max(ScreenHeight() / 720 / scale, 1e-6f);
    caption->Label()->SetFontSize(21 * u);
    const auto toUnits = [&](float x, float y, float w, float h) {
        const Vec2 l = Local({x, y}) / u;
        const Vec2 r = Local({x + w, y + h}) / u;
        return OverlayRect{l.x, l.y, r.x - l.x, r.y - l.y};
    };
    platform::gfx::PixelRect body;
    // Falls back to the framed rectangle when the board's own bounds cannot be found.
    if (!board->TryGetBoardScreenBounds(body)) body = board->BoardScreenRect();
    const auto* camera = board->ViewCamera();
    platform::ScreenRect safe{0, 0, camera ? static_cast<float>(camera->PixelWidth()) : 0,
                              camera ? static_cast<float>(camera->PixelHeight()) : 0};
    if (board->Device()) safe = board->Device()->SafeArea();
    const OverlayRect b = toUnits(body.X, body.Y, body.Width, body.Height);
    const OverlayRect sa = toUnits(safe.X, safe.Y, safe.Width, safe.Height);
    // The head stacks: core points 0 and 12; the one further left on screen is the left head.
    const bool zeroLeft = board->StackTopScreenPoint(0).x <= board->StackTopScreenPoint(12).x;
    const int leftHead = zeroLeft ? 0 : 12;
    const int rightHead = zeroLeft ? 12 : 0;
    std::optional<OverlayRect> dice;
    platform::gfx::PixelRect d;
    if (board->TryGetDiceScreenBounds(d)) dice = toUnits(d.X, d.Y, d.Width, d.Height);
    const LabelMeasure measure(*caption->Label(), u);
    // The edges passed are the right side of the left head and the left side of the right head,
    // which bound the gap between the two stacks. They are divided by u to match the other
    // rectangles.
    const board::CaptionBox box = board::PlaceLessonGoal(measure, b, sa, HeadCaptionEdge(leftHead, true) / u,
                                                         HeadCaptionEdge(rightHead, false) / u, dice);
    Place(caption->GetNode(), box.Center * u, box.Size * u);
    caption->Label()->GetNode().SetOffsetMin(Vec2(14, 8) * u);
    caption->Label()->GetNode().SetOffsetMax(Vec2(-14, -8) * u);
}

void BoardOverlay::ShowPassNotice(const BoardSnapshot& value) {
    BoardView* board = Board();
    // Nothing is recorded on this path, so a notice held back by an animation can still appear in
    // the pass that follows it.
    if (IsLessonOverlay || !board || board->IsAnimating() || !value.InputEnabled ||
        value.CurrentPlayerIndex < 0 || value.DieStates.empty())
        return;
    const int blockedCount =
        static_cast<int>(std::count(value.DieStates.begin(), value.DieStates.end(), BoardDieState::Blocked));
    if (blockedCount == 0) return;
    const std::string session = value.Presentation ? value.Presentation->SessionId : std::string();
    const long long revision = value.Presentation ? value.Presentation->Revision : 0;
    const std::string key = board::PassNoticeKey(session, revision, blockedCount);
    // Layout can run on each frame, for instance during a drag. The key, built from session,
    // revision and number of blocked dice, stops the same position from restarting its notice each
    // time.
    if (key == noticeKey) return;
    noticeKey = key;
    // Four blocked dice out of four show the pass text for 1.5 seconds. One out of two shows the
    // other text for 2 seconds, and only if the move can be confirmed. Neither is tied to a stack,
    // hence the source of -1.
    if (blockedCount == static_cast<int>(value.DieStates.size()))
        ShowCaption(L::T("play.pass"), 1.5f, -1);
    else if (value.CanConfirm)
        ShowCaption(L::T("play.remaining_blocked"), 2.0f, -1);
}

}  // namespace velmo
