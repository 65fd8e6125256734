// The board view's framings, glides, orbit, home backdrop, pacing and overlay on a fake clock: no GPU.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "board/board_camera_framing.h"
#include "board/board_home_backdrop.h"
#include "board/board_overlay.h"
#include "board/board_overlay_layout.h"
#include "board/board_pointer_input.h"
#include "board/board_view.h"
#include "board/board_view_fixture.h"
#include "common/errors.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/material.h"
#include "platform/gfx/mesh_renderer.h"
#include "platform/input/input_event.h"
#include "platform/input/input_frame.h"
#include "platform/ui2d/canvas.h"
#include "rules/cosmetic_look.h"
#include "support/interface_fonts.h"
#include "ui/art_profiles.h"
#include "ui/board_caption.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/demand_rendering.h"
#include "ui/die_face.h"
#include "ui/game_preferences.h"
#include "ui/ui_motion.h"
#include "ui/ui_theme.h"

namespace velmo {
namespace {

using platform::gfx::PixelRect;
using platform::gfx::Vec2;
using platform::gfx::Vec3;

std::shared_ptr<platform::gfx::ShaderLibrary> FramingShaders() {
    auto library = BoardTestShaders();
    AddHomeBackdropShader(*library);
    return library;
}

class BoardFramingTest : public ::testing::Test {
protected:
    void SetUp() override {
        GamePreferences::UseStore(&preferences);
        device.Width = 1280;
        device.Height = 720;
        device.Safe = {0, 0, 1280, 720};
        view = host.AddComponent(std::make_unique<BoardView>(
                                     BoardViewPlatform{.Scene = &scene, .Device = &device, .Clock = &clock}))
                   .Get();
        view->Initialize();
        view->ViewCamera()->SetPixelSize(1280, 720);
    }
    void TearDown() override { GamePreferences::UseStore(nullptr); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) host.Step();
    }
    void Touches(std::vector<BoardTouch> touches) {
        BoardPointerFrame frame;
        frame.Touches = std::move(touches);
        view->FeedPointerFrame(frame);
        host.Step();
    }
    Vec3 CameraPosition() const { return view->ViewCamera()->GetNode().LocalPosition(); }

    MemoryPreferenceStore preferences;
    platform::FakeDevice device;
    platform::FakeClock clock{0.05};
    platform::gfx::Scene scene{FramingShaders()};
    platform::ComponentHost host{clock};
    BoardView* view = nullptr;
};

TEST_F(BoardFramingTest, SidePanelGameViewFitsTheDesignBoardBesideThePanel) {
    view->SetGameView(true, true, 72, 32);
    Frames(8);
    EXPECT_EQ(view->BoardScreenRect(), (PixelRect{28, 30, 984, 660}));
    EXPECT_TRUE(view->ViewCamera()->Orthographic);
    EXPECT_NEAR(view->ViewCamera()->OrthographicSize, 720 * 0.014939024f / 2, 1e-5f);
    // The camera looks down at 80 degrees from 24 units.
    const Vec3 offset = CameraPosition() - Vec3{120 * 0.014939024f, -0.285f, 0};
    EXPECT_NEAR(glm::length(offset), 24, 1e-3f);
    EXPECT_NEAR(std::asin(offset.y / 24) * 180 / 3.14159265f, 80, 1e-3f);

    // Panel on the left: the board moves to the band right of it.
    view->SetPanelOnLeft(true);
    EXPECT_EQ(view->BoardScreenRect(), (PixelRect{268, 30, 984, 660}));
    view->SetPanelOnLeft(false);

    // A new window size or safe area reframes in the next frame.
    device.Width = 960;
    view->ViewCamera()->SetPixelSize(960, 720);
    Frames(1);
    EXPECT_NEAR(view->BoardScreenRect().Width, 664, 1e-3f);
    device.Safe = {0, 0, 860, 720};
    Frames(1);
    EXPECT_NEAR(view->BoardScreenRect().Width, 564, 1e-3f);
    EXPECT_FLOAT_EQ(view->RightSafeInsetPixels(), 100);
}

// The screen rectangles (x, y, width, height; y up) of a destination ghost and its route-dice tags,
// placed as the overlay places them: in the board's design units, scaled by the framed board.
struct GhostRects {
    PixelRect Body;
    std::vector<PixelRect> Tags;
};
GhostRects GhostOnScreen(const BoardView& view, int point, int dice) {
    const PixelRect v = view.BoardScreenRect();
    const float u = v.Width / 984;
    const Vec3 screen = view.DestinationScreenPoint(point);
    const board::OverlayRect limits{(v.X + 4) / u, (v.Y + 4) / u, (v.Width - 8) / u, (v.Height - 8) / u};
    const board::GhostPlacement placed =
        board::PlaceGhost(Vec2(screen.x, screen.y) / u, view.CheckerPixelDiameter() / u, dice, limits, false);
    const float half = view.CheckerPixelDiameter() / 2;
    GhostRects rects{{placed.Center.x * u - half, placed.Center.y * u - half, 2 * half, 2 * half}, {}};
    for (int k = 0; k < placed.TagCount; ++k) {
        const Vec2 c = (placed.Center + placed.Tags[static_cast<std::size_t>(k)]) * u;
        rects.Tags.push_back({c.x - 14 * u, c.y - 14 * u, 28 * u, 28 * u});
    }
    return rects;
}
bool Intersect(const PixelRect& a, const PixelRect& b) {
    return a.X < b.X + b.Width && b.X < a.X + a.Width && a.Y < b.Y + b.Height && b.Y < a.Y + a.Height;
}

struct BadgeWindow {
    const char* Name;
    int W, H;
};
class BoardBadgeTest : public BoardFramingTest, public ::testing::WithParamInterface<BadgeWindow> {};

// Every pair of neighbouring points shown as targets at once: the route-dice tags of one never cover
// the tags or the ghost of the other, and a tag stays smaller than a checker of the framed board.
TEST_P(BoardBadgeTest, TagsOfNeighbouringTargetsNeverMeetAndFollowTheBoardsSize) {
    const BadgeWindow w = GetParam();
    device.Width = w.W;
    device.Height = w.H;
    device.Safe = {0, 0, static_cast<float>(w.W), static_cast<float>(w.H)};
    view->ViewCamera()->SetPixelSize(w.W, w.H);
    view->SetGameView(true, true, 72, 32);
    Frames(8);
    const PixelRect v = view->BoardScreenRect();
    for (int dice = 1; dice <= 4; ++dice) {
        // Points of one row, in their order on the screen.
        for (const bool upper : {false, true}) {
            std::vector<std::pair<float, int>> row;
            for (int p = 0; p < 24; ++p) {
                const Vec3 s = view->DestinationScreenPoint(p);
                if ((s.y > v.Y + v.Height / 2) == upper) row.emplace_back(s.x, p);
            }
            ASSERT_EQ(row.size(), 12u);
            std::sort(row.begin(), row.end());
            for (std::size_t i = 0; i + 1 < row.size(); ++i) {
                const GhostRects a = GhostOnScreen(*view, row[i].second, dice);
                const GhostRects b = GhostOnScreen(*view, row[i + 1].second, dice);
                for (const PixelRect& tag : a.Tags) {
                    EXPECT_LE(tag.Width, view->CheckerPixelDiameter());
                    EXPECT_FALSE(Intersect(tag, b.Body))
                        << w.Name << ": a tag of point " << row[i].second << " covers the ghost of "
                        << row[i + 1].second << " with " << dice << " dice";
                    for (const PixelRect& other : b.Tags)
                        EXPECT_FALSE(Intersect(tag, other))
                            << w.Name << ": tags of points " << row[i].second << " and " << row[i + 1].second
                            << " meet with " << dice << " dice";
                }
                for (const PixelRect& tag : b.Tags) EXPECT_FALSE(Intersect(tag, a.Body)) << w.Name;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardBadgeTest,
                         ::testing::Values(BadgeWindow{"Wide1280", 1280, 720},
                                           BadgeWindow{"Tall960", 960, 1080},
                                           BadgeWindow{"Wide1920", 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A window taller than 4:3 keeps the side column at its 4:3 width: the board keeps most of the width
// instead of shrinking to what a third of the height leaves.
TEST_F(BoardFramingTest, ATallWindowGivesTheBoardMostOfItsWidth) {
    device.Width = 960;
    device.Height = 1080;
    device.Safe = {0, 0, 960, 1080};
    view->ViewCamera()->SetPixelSize(960, 1080);
    view->SetGameView(true, true, 72, 32);
    Frames(8);
    const PixelRect v = view->BoardScreenRect();
    // As at 960 x 720: the panel is 240 wide and the board 664 (a third of the height would leave 516).
    EXPECT_NEAR(v.Width, 664, 0.5f);
    EXPECT_NEAR(v.X, 28, 0.5f);
    EXPECT_NEAR(v.Y, (1080 - v.Height) / 2, 0.5f);
    EXPECT_LE(v.X + v.Width, 960 - 240 + 0.01f);
    EXPECT_FLOAT_EQ(board::SideColumnHeight(960, 1080), 720);
    EXPECT_FLOAT_EQ(board::SideColumnHeight(1280, 720), 720);
    EXPECT_FLOAT_EQ(board::SideColumnHeight(2520, 1080), 1080);
}

TEST_F(BoardFramingTest, ACutoutOverACheckerPushesTheFramingAwayAndOneOverNothingDoesNot) {
    view->SetGameView(true, true, 72, 32);
    const PixelRect plain = view->BoardScreenRect();
    // A notch at the far left over nothing (checkers and trays lie inside the board).
    view->SetDisplayCutouts({PixelRect{0, 0, 20, 20}});
    EXPECT_EQ(view->BoardScreenRect(), plain);
    // A notch that reaches over the left half of the board.
    view->SetDisplayCutouts({PixelRect{0, 0, 300, 720}});
    EXPECT_GE(view->BoardScreenRect().X, 300);
    EXPECT_LT(view->BoardScreenRect().Width, plain.Width);
}

TEST_F(BoardFramingTest, EnteringTheGameGlidesOnTheClockAndReducedMotionJumps) {
    EXPECT_FALSE(view->RequiresContinuousRendering());
    const Vec3 idle = CameraPosition();
    view->SetGameView(true, true, 72, 32);
    ASSERT_TRUE(view->IsCameraMoving());
    EXPECT_TRUE(view->RequiresContinuousRendering());
    // The first step shows the old pose.
    EXPECT_NEAR(glm::distance(CameraPosition(), idle), 0, 1e-4f);
    Frames(3);  // 0.15 of 0.35 s
    const Vec3 middle = CameraPosition();
    EXPECT_GT(glm::distance(middle, idle), 0.1f);
    Frames(4);  // 0.35 s: the glide ends on the framing exactly
    EXPECT_FALSE(view->IsCameraMoving());
    EXPECT_FALSE(view->RequiresContinuousRendering());
    const Vec3 framed = CameraPosition();
    Frames(2);
    EXPECT_EQ(CameraPosition(), framed);

    view->SetGameView(false, false, 72, 32);
    EXPECT_FALSE(view->IsCameraMoving());  // leaving the game does not glide
    preferences.SetInt(UiMotion::ReduceMotionKey, 1);
    view->SetGameView(true, true, 72, 32);
    EXPECT_FALSE(view->IsCameraMoving());
    EXPECT_EQ(CameraPosition(), framed);
}

TEST_F(BoardFramingTest, ReducedMotionSwitchedOnDuringAGlideEndsItAtTheFraming) {
    view->SetGameView(true, true, 72, 32);
    Frames(1);
    ASSERT_TRUE(view->IsCameraMoving());
    preferences.SetInt(UiMotion::ReduceMotionKey, 1);
    Frames(1);
    EXPECT_FALSE(view->IsCameraMoving());
    EXPECT_EQ(view->BoardScreenRect(), (PixelRect{28, 30, 984, 660}));
}

TEST_F(BoardFramingTest, TwoFingersTiltWithinTheLimitsAndTheTiltSpringsBack) {
    view->SetGameView(true, true, 72, 32);
    Frames(8);
    ASSERT_FALSE(view->IsCameraMoving());
    const Vec3 rest = CameraPosition();
    Touches({{1, BoardTouchPhase::Began, {40, 40}}, {2, BoardTouchPhase::Began, {60, 40}}});
    ASSERT_TRUE(view->IsOrbitGestureActive());
    EXPECT_TRUE(view->RequiresContinuousRendering());
    // Sweep both fingers across the whole viewport, up and to the right.
    for (int i = 1; i <= 10; ++i) {
        const float x = 40 + 95.0f * i, y = 40 + 64.0f * i;
        Touches({{1, BoardTouchPhase::Moved, {x, y}}, {2, BoardTouchPhase::Moved, {x + 20, y}}});
    }
    Frames(0);
    for (int i = 0; i < 20; ++i)
        Touches(
            {{1, BoardTouchPhase::Stationary, {990, 680}}, {2, BoardTouchPhase::Stationary, {1010, 680}}});
    const Vec2 tilt = view->OrbitOffsetDegrees();
    EXPECT_GT(tilt.x, 2.5f);
    EXPECT_LE(tilt.x, 3.0f + 1e-4f);
    EXPECT_LT(tilt.y, -1.5f);
    EXPECT_GE(tilt.y, -2.0f - 1e-4f);
    EXPECT_GT(glm::distance(CameraPosition(), rest), 0.1f);
    // Release: the tilt eases back and then snaps to exactly zero; the pacer may rest again.
    Touches({});
    EXPECT_FALSE(view->IsOrbitGestureActive());
    for (int i = 0; i < 200 && view->RequiresContinuousRendering(); ++i) Touches({});
    EXPECT_EQ(view->OrbitOffsetDegrees(), Vec2(0));
    EXPECT_FALSE(view->RequiresContinuousRendering());
    EXPECT_NEAR(glm::distance(CameraPosition(), rest), 0, 1e-4f);

    // Reduced motion: two fingers never tilt, but they are still the orbit's.
    preferences.SetInt(UiMotion::ReduceMotionKey, 1);
    Touches({{1, BoardTouchPhase::Began, {40, 40}}, {2, BoardTouchPhase::Began, {60, 40}}});
    Touches({{1, BoardTouchPhase::Moved, {600, 500}}, {2, BoardTouchPhase::Moved, {620, 500}}});
    EXPECT_FALSE(view->IsOrbitGestureActive());
    EXPECT_EQ(view->OrbitOffsetDegrees(), Vec2(0));
    EXPECT_TRUE(view->RequiresContinuousRendering());  // the touches stay consumed while held
    Touches({});
    EXPECT_FALSE(view->RequiresContinuousRendering());
}

TEST_F(BoardFramingTest, TheOrbitIgnoresFingersOutsideTheBoardAndTheIdleView) {
    Touches({{1, BoardTouchPhase::Began, {40, 40}}, {2, BoardTouchPhase::Began, {60, 40}}});
    EXPECT_FALSE(view->IsOrbitGestureActive());  // idle: no orbit
    Touches({});
    view->SetGameView(true, true, 72, 32);
    Frames(8);
    Touches({{1, BoardTouchPhase::Began, {5, 5}}, {2, BoardTouchPhase::Began, {60, 40}}});
    EXPECT_FALSE(view->IsOrbitGestureActive());
}

TEST_F(BoardFramingTest, PerspectiveModesAndTheIdleFraming) {
    view->SetArtView(true);
    EXPECT_FALSE(view->ViewCamera()->Orthographic);
    const PixelRect art = view->BoardScreenRect();
    EXPECT_NEAR(art.X, 51.2f, 1e-3f);
    EXPECT_NEAR(art.Height, 619.2f, 1e-3f);
    EXPECT_NEAR(view->ViewCamera()->FieldOfView,
                2 * std::atan(1.06f * view->ViewCamera()->OrthographicSize / 36) * 180 / 3.14159265f, 1e-3f);
    view->SetArtView(false);
    view->SetShowcaseView(10, 20, 30, -40, 720.0f / 540);
    const float s = 720.0f / 540;
    EXPECT_NEAR(view->BoardScreenRect().X, 22 * s, 1e-3f);
    EXPECT_NEAR(view->BoardScreenRect().Y, 12 * s, 1e-3f);  // the negative inset counts as 0
    view->SetGameView(false, false, 72, 32);
    EXPECT_TRUE(view->ViewCamera()->Orthographic);
    EXPECT_NEAR(view->ViewCamera()->OrthographicSize, 11.5f * 720 / 1280, 1e-4f);
    EXPECT_NEAR(CameraPosition().x, -7.5f, 1e-5f);
    EXPECT_NEAR(CameraPosition().y, 17, 1e-5f);
}

TEST_F(BoardFramingTest, HomeShowcaseFitsTheBodyDrawsTheBackdropAndPlaysItsStartOnce) {
    EXPECT_THROW(view->SetHomeShowcaseView(PixelRect{0, 0, 0, 100}, false), ArgumentOutOfRangeError);
    const PixelRect home{600, 48, 600, 600};
    view->SetHomeShowcaseView(home, true);
    EXPECT_TRUE(view->IsHomeShowcaseView());
    EXPECT_TRUE(view->IsCameraMoving());  // the settling move
    Frames(14);
    EXPECT_FALSE(view->IsCameraMoving());
    // The body lands centred in the rectangle and fits it.
    const PixelRect body = view->BoardScreenRect();
    EXPECT_NEAR(body.X + body.Width / 2, 900, 1.0f);
    EXPECT_NEAR(body.Y + body.Height / 2, 348, 1.0f);
    EXPECT_TRUE(std::abs(body.Width - 600) < 1.0f || std::abs(body.Height - 600) < 1.0f);

    auto* backdrop = scene.Root().FindDescendant("Home slant and sun");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_TRUE(backdrop->ActiveSelf());
    const auto& material = *backdrop->GetComponent<platform::gfx::MeshRenderer>()->SharedMaterial;
    EXPECT_EQ(material.Name, "Home composition 05");
    EXPECT_EQ(material.GetVector("_ScreenGeometry"), (platform::gfx::Vec4{1280, 720, 760, 508}));
    EXPECT_FLOAT_EQ(view->HomeWallScreenX(360), 634);
    // The ground quad covers the screen: its corners project back onto the screen's corners.
    const auto& mesh = *backdrop->GetComponent<platform::gfx::MeshRenderer>()->SharedMesh;
    const Vec3 corner = view->ViewCamera()->WorldToScreenPoint(backdrop->TransformPoint(mesh.Positions()[2]));
    EXPECT_NEAR(corner.x, 1280, 0.5f);
    EXPECT_NEAR(corner.y, 720, 0.5f);

    // The same rectangle again does nothing, and the start-up move never plays twice.
    const Vec3 pose = CameraPosition();
    view->SetHomeShowcaseView(home, false);
    view->SetHomeShowcaseView(home, true);
    EXPECT_FALSE(view->IsCameraMoving());
    EXPECT_EQ(CameraPosition(), pose);

    // The expanded panel: the wall and sun leave the screen and the board refits beside it.
    view->SetHomePanelView(true);
    EXPECT_TRUE(view->IsCameraMoving());
    EXPECT_EQ(material.GetVector("_ScreenGeometry"), (platform::gfx::Vec4{1280, 720, -1000, -1000}));
    EXPECT_FLOAT_EQ(material.GetVector("_SunGeometry").x, -10000);
    Frames(8);
    EXPECT_LT(view->BoardScreenRect().X + view->BoardScreenRect().Width, 1280 - 500 + 1);

    view->SetGameView(false, false, 72, 32);
    EXPECT_FALSE(backdrop->ActiveSelf());
}

TEST(BoardHomeBackdropTest, AMissingShaderIsReported) {
    platform::gfx::Scene scene(BoardTestShaders());
    BoardView view(BoardViewPlatform{.Scene = &scene});
    view.Initialize();
    EXPECT_THROW(view.SetHomeShowcaseView(PixelRect{600, 48, 600, 600}, false), InvalidOperationError);
}

// ---- Pacing -----------------------------------------------------------------------------------

class FakePacing final : public IRenderPacingPlatform {
public:
    int Interval = 1;
    platform::InputFrame Frame;
    int RenderInterval() const override { return Interval; }
    void SetRenderInterval(int interval) override { Interval = interval; }
    int ScreenWidth() const override { return 1280; }
    int ScreenHeight() const override { return 720; }
    platform::ScreenRect SafeArea() const override { return {0, 0, 1280, 720}; }
    const platform::InputFrame& Input() const override { return Frame; }
    platform::ui2d::Node* FocusedObject() const override { return nullptr; }
    bool SoftKeyboardVisible() const override { return false; }
};

TEST_F(BoardFramingTest, AnIdleBoardLetsThePacerDrawEveryThirdFrameAndAMovingOneKeepsFullRate) {
    FakePacing pacing;
    auto* pacer = host.AddComponent<DemandRendering>(pacing).Get();
    pacer->Initialize(platform::WeakHandle<IBoardRenderState>(platform::WeakHandleOf(*view)));
    std::string trace;
    for (int i = 0; i < 24; ++i) {
        host.Step();
        trace += std::to_string(pacing.Interval);
    }
    // 0.75 s of start-up at 0.05 s a frame, then the idle board rests.
    EXPECT_EQ(trace.substr(18), "333333") << trace;
    // A glide keeps every frame drawn until it ends (and the pacer's own grace after it).
    view->SetGameView(true, true, 72, 32);
    trace.clear();
    for (int i = 0; i < 7; ++i) {
        host.Step();
        trace += std::to_string(pacing.Interval);
    }
    EXPECT_EQ(trace, "1111111");
    for (int i = 0; i < 20; ++i) host.Step();
    EXPECT_EQ(pacing.Interval, 3);
    // Two fingers on the board: full rate while they are down.
    Touches({{1, BoardTouchPhase::Began, {40, 40}}, {2, BoardTouchPhase::Began, {60, 40}}});
    EXPECT_EQ(pacing.Interval, 1);
    pacer->Destroy();
}

// ---- Overlay ----------------------------------------------------------------------------------

class BoardOverlayTest : public BoardFramingTest {
protected:
    void SetUp() override {
        BoardFramingTest::SetUp();
        canvas = std::make_unique<platform::ui2d::Canvas>(velmo::testing::InterfaceFonts());
        canvas->SetScreenSize(1280, 720);
        canvas->SetClock(&clock);
        view->SetGameView(true, true, 72, 32);
        Frames(8);
        view->AttachOverlay(canvas->Root(), false);
        overlay = view->Overlay();
        ASSERT_NE(overlay, nullptr);
    }
    void TearDown() override {
        canvas.reset();
        BoardFramingTest::TearDown();
    }
    void Frame() {
        host.Step();
        canvas->Update(0.05f);
    }
    BoardSnapshotPtr Position(std::vector<int> points) {
        BoardSnapshot s = *view->CurrentSnapshot();
        for (int i = 0; i < 24; ++i)
            s.Points[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i)];
        s.Presentation = nullptr;
        return std::make_shared<const BoardSnapshot>(s);
    }

    std::unique_ptr<platform::ui2d::Canvas> canvas;
    BoardOverlay* overlay = nullptr;
};

TEST_F(BoardOverlayTest, CountsShowAboveFiveAndTheLayoutRunsOnlyWhenAnInputChanged) {
    Frame();
    EXPECT_TRUE(overlay->Count(0).GetNode().ActiveSelf());
    EXPECT_EQ(overlay->Count(0).Text(), "<mspace=0.72em>15</mspace>");
    EXPECT_FALSE(overlay->Count(1).GetNode().ActiveSelf());
    Frame();  // the root's first placement on the canvas asks for one more layout
    const int laidOut = overlay->LayoutCount();
    Frame();
    Frame();
    EXPECT_EQ(overlay->LayoutCount(), laidOut);  // nothing changed
    overlay->Invalidate();
    Frame();
    EXPECT_EQ(overlay->LayoutCount(), laidOut + 1);
    GameLocale::Changed().Raise();
    Frame();
    EXPECT_EQ(overlay->LayoutCount(), laidOut + 2);

    // 5 shows no count, 6 shows "6".
    std::vector<int> points(24, 0);
    points[0] = 5;
    points[3] = 6;
    points[5] = 4;
    points[12] = -15;
    view->SetSnapshot(Position(points));
    Frame();
    EXPECT_FALSE(overlay->Count(0).GetNode().ActiveSelf());
    EXPECT_TRUE(overlay->Count(3).GetNode().ActiveSelf());
    EXPECT_EQ(overlay->Count(3).Text(), "<mspace=0.72em>6</mspace>");
    // Attaching again under the same parent keeps the overlay.
    view->AttachOverlay(canvas->Root(), false);
    EXPECT_EQ(view->Overlay(), overlay);
}

TEST_F(BoardOverlayTest, GhostsConfirmCapsuleCrossedDiceAndPassNoticesOncePerKey) {
    BoardSnapshot s = *view->CurrentSnapshot();
    s.FirstDie = 3;
    s.SecondDie = 5;
    s.CurrentPlayerIndex = 0;
    s.InputEnabled = true;
    s.SelectedPoint = 0;
    s.MoveTargets = {{3, {3}}, {8, {3, 5}}};
    s.DieStates = {BoardDieState::Fresh, BoardDieState::Blocked};
    s.CanConfirm = true;
    s.Presentation = nullptr;
    view->SetSnapshot(std::make_shared<const BoardSnapshot>(s));
    Frame();
    ASSERT_TRUE(overlay->Ghost(3)->ActiveSelf());
    EXPECT_TRUE(overlay->Tag(3, 0)->GetNode().ActiveSelf());
    EXPECT_FALSE(overlay->Tag(3, 1)->GetNode().ActiveSelf());
    EXPECT_EQ(overlay->Tag(8, 1)->Value(), 5);
    EXPECT_FALSE(overlay->Ghost(4)->ActiveSelf());
    EXPECT_TRUE(overlay->ConfirmCapsule()->ActiveSelf());
    EXPECT_TRUE(overlay->Blocked(1)->ActiveSelf());
    EXPECT_FALSE(overlay->Blocked(0)->ActiveSelf());
    // A primary click inside the capsule confirms; another button does not.
    int confirms = 0;
    view->ConfirmPressed.Subscribe([&] { ++confirms; });
    const auto capsule = overlay->ConfirmCapsule()->ScreenRect();
    const auto click = [&](int button) {
        for (const auto kind : {platform::InputKind::FingerDown, platform::InputKind::FingerUp}) {
            platform::InputEvent event;
            event.Kind = kind;
            event.Finger = platform::MouseFinger;
            event.Button = button;
            event.X = capsule.X + capsule.Width / 2;
            event.Y = capsule.Y + capsule.Height / 2;
            canvas->HandleInput(event);
        }
    };
    click(2);
    EXPECT_EQ(confirms, 0);
    click(0);
    EXPECT_EQ(confirms, 1);
    // One of two blocked and a confirm possible: "the remaining dice cannot be played", once.
    ASSERT_NE(overlay->CaptionText(), nullptr);
    EXPECT_EQ(overlay->NoticeKey(), ":0:1");
    overlay->HideCaption();
    overlay->Invalidate();
    Frame();
    EXPECT_EQ(overlay->CaptionText(), nullptr);

    // Without a confirm nothing shows; all blocked shows the pass.
    s.CanConfirm = false;
    s.DieStates = {BoardDieState::Blocked, BoardDieState::Blocked};
    view->SetSnapshot(std::make_shared<const BoardSnapshot>(s));
    Frame();
    ASSERT_NE(overlay->CaptionText(), nullptr);
    EXPECT_EQ(overlay->Caption()->Label()->Text(), L::T("play.pass").Resolve());
    EXPECT_FALSE(overlay->ConfirmCapsule()->ActiveSelf());
}

TEST_F(BoardOverlayTest, TheLessonGuideShowsItsArrowGhostAndGoalCaption) {
    view->SetLessonGuide(0, 5, {5});
    Frame();
    EXPECT_TRUE(overlay->LessonArrow()->ActiveSelf());
    ASSERT_TRUE(overlay->Ghost(5)->ActiveSelf());
    EXPECT_EQ(overlay->Tag(5, 0)->Value(), 5);
    // The arrow stands above the source stack.
    const auto top = view->StackTopScreenPoint(0);
    const auto arrow = overlay->LessonArrow()->ScreenRect();
    EXPECT_NEAR(arrow.X + arrow.Width / 2, top.x, 1.0f);
    EXPECT_GT(arrow.Y, top.y);

    view->ShowLessonGoal(UiText::Raw("Bring a checker home"), 3);
    ASSERT_NE(overlay->CaptionText(), nullptr);
    const auto goal = overlay->Caption()->GetNode().ScreenRect();
    EXPECT_GE(goal.X, 0);
    EXPECT_LE(goal.X + goal.Width, 1280);
    view->ShowBoardCaption(UiText::Raw("Other"), 1);
    view->HideLessonGoal();  // the caption is no longer the lesson goal: it stays
    EXPECT_NE(overlay->CaptionText(), nullptr);
    view->ShowLessonGoal(UiText::Raw("Bring a checker home"), 3);
    view->HideLessonGoal();
    EXPECT_EQ(overlay->CaptionText(), nullptr);
    view->ClearLessonGuide();
    Frame();
    EXPECT_FALSE(overlay->LessonArrow()->ActiveSelf());
}

TEST_F(BoardOverlayTest, NamesFromOutsideReachTheCaptionLiterallyAndCountsOnlyHasNoGhosts) {
    view->ShowBoardCaption(UiText::Raw("<b>Olga</b>"), 2);
    ASSERT_NE(overlay->Caption()->Label(), nullptr);
    EXPECT_FALSE(overlay->Caption()->Label()->RichText());
    EXPECT_EQ(overlay->Caption()->Label()->Text(), "<b>Olga</b>");
    // The caption lies inside the framed board.
    const auto rect = overlay->Caption()->GetNode().ScreenRect();
    EXPECT_GE(rect.X, 28);
    EXPECT_LE(rect.X + rect.Width, 28 + 984);

    view->AttachOverlay(canvas->Root(), true);
    Frame();
    BoardOverlay* counts = view->Overlay();
    ASSERT_NE(counts, overlay);
    EXPECT_TRUE(counts->CountsOnly);
    EXPECT_EQ(counts->Number(0), nullptr);
    EXPECT_EQ(counts->Ghost(0), nullptr);
    EXPECT_EQ(counts->Caption(), nullptr);
    EXPECT_TRUE(counts->Count(0).GetNode().ActiveSelf());
    // Sized with the checkers.
    EXPECT_NEAR(counts->Count(0).GetNode().SizeDelta().x,
                view->CheckerPixelDiameter() / canvas->ScaleFactor(), 1e-3f);

    // The board view going first leaves an overlay that lays out nothing.
    view->Destroy();
    host.Step();
    EXPECT_EQ(counts->Board(), nullptr);
    counts->Invalidate();
    EXPECT_FALSE(counts->Layout());
    canvas->Update(0.05f);
}

// ---- What the overlay draws on the board, in windows of every shape ----------------------------

struct OverlayWindow {
    const char* Name;
    int W, H;
    float RightInset;  // a cutout on the right edge, in pixels
};
void PrintTo(const OverlayWindow& w, std::ostream* out) {
    *out << w.Name;
}

class BoardOverlaySizeTest : public BoardFramingTest, public ::testing::WithParamInterface<OverlayWindow> {
protected:
    void SetUp() override {
        BoardFramingTest::SetUp();
        const OverlayWindow w = GetParam();
        device.Width = w.W;
        device.Height = w.H;
        device.Safe = {0, 0, static_cast<float>(w.W) - w.RightInset, static_cast<float>(w.H)};
        view->ViewCamera()->SetPixelSize(w.W, w.H);
        canvas = std::make_unique<platform::ui2d::Canvas>(velmo::testing::InterfaceFonts());
        canvas->SetScreenSize(w.W, w.H);
        canvas->SetClock(&clock);
        view->SetGameView(true, true, 72, 32);
        Frames(8);
        view->AttachOverlay(canvas->Root(), false);
        overlay = view->Overlay();
        ASSERT_NE(overlay, nullptr);
    }
    void TearDown() override {
        canvas.reset();
        BoardFramingTest::TearDown();
    }
    void Frame() {
        host.Step();
        canvas->Update(0.05f);
    }
    // Local units to screen pixels.
    float Pixels(float local) const { return local * canvas->ScaleFactor(); }

    std::unique_ptr<platform::ui2d::Canvas> canvas;
    BoardOverlay* overlay = nullptr;
};

// Counts, point numbers and the lesson guide keep their size against the checkers whatever the
// window's shape: the widest count fits inside its checker, and each mark is the same share of a
// checker as in the 1280 x 720 design.
TEST_P(BoardOverlaySizeTest, CountsNumbersAndTheLessonGuideFollowTheFramedBoard) {
    const OverlayWindow w = GetParam();
    view->SetPointNumbersVisible(true);
    BoardSnapshot s = *view->CurrentSnapshot();
    s.Points = {};
    s.Points[0] = 15;
    s.Points[12] = -15;
    s.Presentation = nullptr;
    view->SetSnapshot(std::make_shared<const BoardSnapshot>(s));
    view->SetLessonGuide(0, 5, {5});
    Frame();
    const float diameter = view->CheckerPixelDiameter();
    ASSERT_GT(diameter, 10) << w.Name;
    for (const int p : {0, 12}) {
        LocalizedTextLabel& count = overlay->Count(p);
        ASSERT_TRUE(count.GetNode().ActiveSelf()) << w.Name;
        EXPECT_LE(Pixels(count.PreferredWidth()), diameter) << w.Name << ": the count of point " << p;
        EXPECT_LE(Pixels(count.GetNode().SizeDelta().x), diameter + 0.5f) << w.Name;
        EXPECT_NEAR(Pixels(count.FontSize()) / diameter, 21.0f / 60, 1e-3f) << w.Name;
    }
    LocalizedTextLabel* number = overlay->Number(0);
    ASSERT_NE(number, nullptr);
    ASSERT_TRUE(number->GetNode().ActiveSelf()) << w.Name;
    EXPECT_NEAR(Pixels(number->FontSize()) / diameter, 13.0f / 60, 1e-3f) << w.Name;
    ASSERT_TRUE(overlay->LessonArrow()->ActiveSelf());
    const auto arrow = overlay->LessonArrow()->ScreenRect();
    EXPECT_NEAR(arrow.Width / diameter, 16.0f / 60, 1e-3f) << w.Name;
    const auto top = view->StackTopScreenPoint(0);
    EXPECT_NEAR((arrow.Y + arrow.Height / 2 - top.y) / diameter, 46.0f / 60, 1e-2f) << w.Name;
}

// The route dice beside a destination stay clear of its dashed ring (and of the high-contrast keyline
// around it) for one to four dice, on every point.
TEST_P(BoardOverlaySizeTest, RouteDiceNeverRunIntoTheirTargetsRing) {
    const OverlayWindow w = GetParam();
    for (const BoardSkin skin : {BoardSkin::Solstice, BoardSkin::HighContrast}) {
        UiTheme::Set(skin);
        for (int dice = 1; dice <= 4; ++dice) {
            BoardSnapshot s = *view->CurrentSnapshot();
            s.CurrentPlayerIndex = 0;
            s.InputEnabled = true;
            s.SelectedPoint = 23;
            s.MoveTargets.clear();
            for (int p = 0; p < 23; ++p)
                s.MoveTargets.push_back({p, std::vector<int>(static_cast<std::size_t>(dice), 2)});
            s.Presentation = nullptr;
            view->SetSnapshot(std::make_shared<const BoardSnapshot>(s));
            Frame();
            canvas->ForceLayout();
            for (int p = 0; p < 23; ++p) {
                platform::ui2d::Node* ghost = overlay->Ghost(p);
                ASSERT_TRUE(ghost->ActiveSelf()) << w.Name << " point " << p;
                const std::string ringName =
                    skin == BoardSkin::HighContrast ? "Destination keyline" : "Dashed destination";
                platform::ui2d::Node* ring = ghost->FindChild(ringName);
                ASSERT_NE(ring, nullptr);
                const auto r = ring->ScreenRect();
                const float radius = r.Width / 2;
                const Vec2 centre{r.X + r.Width / 2, r.Y + r.Height / 2};
                for (int k = 0; k < dice; ++k) {
                    const auto t = overlay->Tag(p, k)->GetNode().ScreenRect();
                    const Vec2 nearest{std::clamp(centre.x, t.X, t.X + t.Width),
                                       std::clamp(centre.y, t.Y, t.Y + t.Height)};
                    EXPECT_GE(glm::length(nearest - centre), radius - 0.01f)
                        << w.Name << ": die " << k << " of " << dice << " on the ring of point " << p << " ("
                        << ringName << ")";
                }
            }
        }
    }
    UiTheme::Set(BoardSkin::Solstice);
}

INSTANTIATE_TEST_SUITE_P(Windows, BoardOverlaySizeTest,
                         ::testing::Values(OverlayWindow{"Wide1280", 1280, 720, 0},
                                           OverlayWindow{"Wide1920", 1920, 1080, 0},
                                           OverlayWindow{"Tall960", 960, 1080, 0},
                                           OverlayWindow{"FourByThree", 960, 720, 0},
                                           OverlayWindow{"Cutout1280", 1280, 720, 120},
                                           OverlayWindow{"TallCutout", 960, 1080, 90}),
                         [](const auto& info) { return std::string(info.param.Name); });

// WCAG's contrast ratio between two colours.
float ContrastRatio(const UiColor& a, const UiColor& b) {
    const auto channel = [](float c) {
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    const auto luminance = [&](const UiColor& c) {
        return 0.2126f * channel(c.r) + 0.7152f * channel(c.g) + 0.0722f * channel(c.b);
    };
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

// A stack count reads on its checker in every checker set, for both sides, on the game's board and
// on the counts-only board of Home and the replays: at least 3:1, the least contrast that large text
// (the counts are 21 units at weight 600) needs to be read, and well above what the same ink on the
// other side's checkers gives.
TEST_F(BoardOverlayTest, StackCountsReadOnTheirCheckersInEveryCheckerSet) {
    constexpr float Floor = 3;
    const auto& sets = CosmeticArtProfiles::Checkers();
    ASSERT_GT(sets.Size(), 1u);
    for (const bool countsOnly : {false, true}) {
        view->AttachOverlay(canvas->Root(), countsOnly);
        BoardOverlay* shown = view->Overlay();
        for (std::size_t i = 0; i < sets.Size(); ++i) {
            const CheckerArtProfile& set = sets.Item(i);
            view->SetLook(
                std::make_shared<const CosmeticLook>(CosmeticLook().With(CosmeticSlot::Checkers, set.Id)));
            BoardSnapshot s = *view->CurrentSnapshot();
            s.Points = {};
            s.Points[5] = 15;    // White's stack
            s.Points[17] = -15;  // Black's stack
            s.Presentation = nullptr;
            view->SetSnapshot(std::make_shared<const BoardSnapshot>(s));
            Frame();
            ASSERT_TRUE(shown->Count(5).GetNode().ActiveSelf());
            ASSERT_TRUE(shown->Count(17).GetNode().ActiveSelf());
            const UiColor white = shown->Count(5).GetColor();
            const UiColor black = shown->Count(17).GetColor();
            EXPECT_GE(ContrastRatio(white, set.Light.Base), Floor) << set.Id << ", White's count";
            for (const UiColor& face : {set.Dark.Base, set.GameplayDark})
                EXPECT_GE(ContrastRatio(black, face), Floor) << set.Id << ", Black's count";
        }
    }
}

}  // namespace
}  // namespace velmo
