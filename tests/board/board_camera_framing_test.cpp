// Camera framing worked out over screen shapes (16:9, 4:3, 21:9), safe areas and cutouts, and the
// orbit's smoothing over a fixed frame step.
#include "board/board_camera_framing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <vector>

namespace velmo::board {
namespace {

constexpr float Bupp = 0.014939024f;

void ExpectRect(const FramingRect& r, float x, float y, float w, float h, float tolerance = 1e-3f) {
    EXPECT_NEAR(r.X, x, tolerance);
    EXPECT_NEAR(r.Y, y, tolerance);
    EXPECT_NEAR(r.Width, w, tolerance);
    EXPECT_NEAR(r.Height, h, tolerance);
}

struct SideCase {
    const char* Name;
    float W, H;
    bool PanelLeft;
    float LeftInset, RightInset, Outside;
    float K;          // pixels per design unit
    float ViewportX;  // left edge of the 984 x 660 board
};

class SidePanelFramingTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(SidePanelFramingTest, CentresTheDesignBoardInTheBandBesideThePanel) {
    const SideCase c = GetParam();
    const SidePanelFraming f = FrameSidePanel(c.W, c.H, c.PanelLeft, c.LeftInset, c.RightInset, c.Outside);
    EXPECT_NEAR(f.PixelsPerUnit, c.K, 1e-4f);
    ExpectRect(f.Viewport, c.ViewportX, (c.H - 660 * c.K) / 2, 984 * c.K, 660 * c.K, 0.05f);
    EXPECT_NEAR(f.Size, c.H * Bupp / (2 * c.K), 1e-4f);
    EXPECT_NEAR(f.TargetX, (f.Viewport.Center().x - c.W / 2) * -Bupp / c.K, 1e-4f);
    // The board stays clear of the panel (a third of the smaller of H and 3W / 4) and inside the screen.
    const float panel = std::min(c.H, 0.75f * c.W) / 3;
    if (c.PanelLeft)
        EXPECT_GE(f.Viewport.X, c.LeftInset + panel - 0.01f);
    else
        EXPECT_LE(f.Viewport.Right(), c.W - c.RightInset - panel + 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, SidePanelFramingTest,
                         ::testing::Values(
                             // The worked case: k = 1 and the board at (28, 30).
                             SideCase{"Wide1280PanelRight", 1280, 720, false, 0, 0, 0, 1.0f, 28},
                             // Panel on the left: the band 240..1280 holds the full board.
                             SideCase{"Wide1280PanelLeft", 1280, 720, true, 0, 0, 0, 1.0f, 268},
                             // 4:3: the band is 720 wide.
                             SideCase{"Classic960", 960, 720, false, 0, 0, 0, 664.0f / 984, 28},
                             // Taller than 4:3: the panel keeps its 4:3 width of 240, the board as at 960 x 720.
                             SideCase{"Tall960x1080", 960, 1080, false, 0, 0, 0, 664.0f / 984, 28},
                             // 21:9 at 1080 high: the band is wide enough for the full k = H / 720.
                             SideCase{"Ultra2520", 2520, 1080, false, 0, 0, 0, 1.5f, 342},
                             // A right safe inset narrows the band on the panel's side.
                             SideCase{"RightInset", 1280, 720, false, 0, 100, 0, 884.0f / 984, 28},
                             // A left safe inset moves the left panel and the board with it.
                             SideCase{"LeftInset", 1280, 720, true, 60, 0, 0, 924.0f / 984, 328},
                             // A cutout push on the far side.
                             SideCase{"CutoutPush", 1280, 720, false, 0, 0, 80, 904.0f / 984, 108}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(CutoutInsetTest, OnlyCutoutsAwayFromThePanelThatCoverSomethingPush) {
    const std::vector<FramingRect> checkers{{40, 300, 50, 50}, {600, 300, 50, 50}};
    // Panel on the right: a left notch over a checker pushes by its right edge.
    const std::vector<FramingRect> notch{{0, 280, 80, 120}};
    EXPECT_FLOAT_EQ(CutoutInset(1280, false, notch, checkers), 80);
    // The same notch over nothing leaves the framing alone, as does one that only touches.
    const std::vector<FramingRect> clear{{0, 500, 80, 120}};
    EXPECT_FLOAT_EQ(CutoutInset(1280, false, clear, checkers), 0);
    const std::vector<FramingRect> touching{{0, 280, 40, 120}};
    EXPECT_FLOAT_EQ(CutoutInset(1280, false, touching, checkers), 0);
    // A notch on the panel's own side and an empty one are ignored.
    const std::vector<FramingRect> panelSide{{1200, 280, 80, 120}, {10, 300, 0, 50}};
    const std::vector<FramingRect> rightChecker{{1210, 300, 50, 50}, {10, 300, 50, 50}};
    EXPECT_FLOAT_EQ(CutoutInset(1280, false, panelSide, rightChecker), 0);
    // Panel on the left: the right notch pushes by the width beyond its left edge; the largest wins.
    const std::vector<FramingRect> two{{1200, 280, 80, 120}, {1150, 100, 130, 60}};
    const std::vector<FramingRect> occupied{{1210, 300, 50, 50}, {1160, 110, 20, 20}};
    EXPECT_FLOAT_EQ(CutoutInset(1280, true, two, occupied), 130);
}

struct IdleCase {
    const char* Name;
    float W, H, SafeX;
    float Size;
    bool Shifted;
};

class IdleFramingTest : public ::testing::TestWithParam<IdleCase> {};

TEST_P(IdleFramingTest, SizeFollowsTheAspectAndTheBoardClearsTheLeftPanel) {
    const IdleCase c = GetParam();
    const IdleFraming f = FrameIdle(c.W, c.H, {c.SafeX, 0, c.W - c.SafeX, c.H});
    EXPECT_NEAR(f.Size, c.Size, 1e-4f);
    const float boardLeft = c.W / 2 + (-7.15f - f.TargetX) * c.H / (2 * f.Size);
    const float panelEdge = c.SafeX + c.H * 430 / 540;
    if (c.Shifted) {
        EXPECT_LT(f.TargetX, -7.5f);
        EXPECT_NEAR(boardLeft, panelEdge, 0.01f);  // moved exactly clear of the panel
    } else {
        EXPECT_FLOAT_EQ(f.TargetX, -7.5f);
        EXPECT_GE(boardLeft, panelEdge);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, IdleFramingTest,
    ::testing::Values(
        // 16:9: S = 11.5 / (1280 / 720); the board's left end (about 660) is right of the panel (573).
        IdleCase{"Wide1280", 1280, 720, 0, 11.5f * 720 / 1280, false},
        // 4:3: a larger size puts the board's end under the panel, so it moves right.
        IdleCase{"Classic960", 960, 720, 0, 11.5f * 720 / 960, true},
        // 21:9: the size stops at 5.3.
        IdleCase{"Ultra2520", 2520, 1080, 0, 5.3f, false},
        // A left safe inset moves the panel's edge right, and the board with it.
        IdleCase{"LeftInset", 1280, 720, 120, 11.5f * 720 / 1280, true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PerspectiveFramingTest, ArtShowcaseAndGameBelowFitTheirRectangles) {
    PerspectiveInputs in;
    in.Width = 1280;
    in.Height = 720;
    in.SafeArea = {0, 0, 1280, 720};
    in.Scale = 720.0f / 540;
    in.Mode = PerspectiveMode::Art;
    PerspectiveFraming art = FramePerspective(in);
    ExpectRect(art.Viewport, 51.2f, 36, 1177.6f, 619.2f);
    // The depth decides: 9.45 * 720 / (2 * 619.2).
    EXPECT_NEAR(art.Size, 9.45f * 720 / (2 * 619.2f), 1e-4f);
    EXPECT_FLOAT_EQ(art.Elevation, 57.1f);
    EXPECT_NEAR(art.FieldOfView, 2 * std::atan(1.06f * art.Size / 36) * 180 / 3.14159265f, 1e-3f);
    // The rectangle sits a little high on the screen: the target moves towards the viewer (z < 0).
    EXPECT_NEAR(art.Target.x, 0, 1e-4f);
    EXPECT_NEAR(art.Target.z, -(2 * art.Size / 720) * (345.6f - 360) / 0.839f, 1e-4f);

    in.Family = BoardFamilyFraming::For(true);
    EXPECT_NEAR(FramePerspective(in).Size, 10.0f * 720 / (2 * 619.2f), 1e-4f);

    in.Family = BoardFamilyFraming::For(false);
    in.Mode = PerspectiveMode::Showcase;
    in.SafeArea = {40, 0, 1200, 720};
    in.ShowcaseInsets = {100, -5, 20, 30};  // the caller floors negatives; here they pass through
    const PerspectiveFraming showcase = FramePerspective(in);
    const float s = in.Scale;
    ExpectRect(showcase.Viewport, 40 + 112 * s, 42 * s, 1200 - 112 * s - 7 * s, 720 - 42 * s - 32 * s);

    in.Mode = PerspectiveMode::GameBelow;
    in.SafeArea = {0, 0, 1280, 720};
    in.GameplayInset = 0;
    const PerspectiveFraming bare = FramePerspective(in);
    ExpectRect(bare.Viewport, 12 * s, 12 * s, 1280 - 24 * s, 720 - 24 * s);
    EXPECT_FLOAT_EQ(bare.Elevation, 61);
    in.GameplayInset = 176;
    in.ControlHeight = 80;
    in.ControlPadding = 32;
    const PerspectiveFraming below = FramePerspective(in);
    ExpectRect(below.Viewport, 8 * s, 112 * s, 1280 - 16 * s, 720 - 112 * s - 94 * s);
}

TEST(PresentationScaleTest, FollowsTheConfiguredScaleToTheCurrentHeight) {
    EXPECT_FLOAT_EQ(PresentationScale(0, 0, 1080), 2);
    EXPECT_FLOAT_EQ(PresentationScale(2, 720, 1080), 3);
    EXPECT_FLOAT_EQ(PresentationScale(0, 0, 0), 1.0f / 540);  // a screen under 2 pixels counts as 1
}

TEST(HomeFramingTest, RectangleKeptFromTheRightAndTheSlantedWall) {
    const FramingRect home{600, 48, 600, 600};
    const glm::vec4 kept = HomeRectFromRight(home, 1280, 720);
    EXPECT_NEAR(kept.x, 80.0f / 720, 1e-6f);
    ExpectRect(HomeShowcaseRect(kept, 1280, 720), 600, 48, 600, 600);
    // A wider screen keeps the gap to the right edge.
    ExpectRect(HomeShowcaseRect(kept, 1600, 720), 920, 48, 600, 600);

    // 16:9 and wider: the wall leans 92 units further out at the bottom; 4:3 stands upright below.
    EXPECT_FLOAT_EQ(HomeWallScreenX(home, 1280, 720, 0), 508);
    EXPECT_FLOAT_EQ(HomeWallScreenX(home, 1280, 720, 720), 760);
    EXPECT_FLOAT_EQ(HomeWallScreenX(home, 1280, 720, 360), 634);
    EXPECT_FLOAT_EQ(HomeWallScreenX(home, 1280, 720, -50), 508);
    EXPECT_FLOAT_EQ(HomeWallScreenX(home, 960, 720, 0), 600);
    EXPECT_FLOAT_EQ(HomeWallWideness(1120, 720), 0.5f);

    const glm::vec4 screen = HomeScreenGeometry(home, 1280, 720, false);
    EXPECT_EQ(screen, glm::vec4(1280, 720, 760, 508));
    EXPECT_EQ(HomeScreenGeometry(home, 1280, 1440, true), glm::vec4(1280, 1440, -2000, -2000));
    EXPECT_EQ(HomeSunGeometry(1280, 720, false), glm::vec4(1120, 650, 300, 1));
    EXPECT_FLOAT_EQ(HomeSunGeometry(1280, 720, true).x, -10000);

    // Beside the expanded panel: 24 units in, 500 more with the panel on the left.
    ExpectRect(ExpandedHomeRect(1280, 720, {0, 0, 1280, 720}, false), 24, 48, 732, 624);
    ExpectRect(ExpandedHomeRect(1280, 720, {30, 0, 1220, 720}, true), 554, 48, 672, 624);
}

TEST(OrbitDirectionTest, ElevationAndYaw) {
    const glm::vec3 level = OrbitDirection(80, {0, 0});
    EXPECT_NEAR(level.y, std::sin(80 * 3.14159265f / 180), 1e-6f);
    EXPECT_NEAR(level.x, 0, 1e-6f);
    EXPECT_LT(level.z, 0);
    const glm::vec3 turned = OrbitDirection(80, {3, 0});
    EXPECT_NEAR(glm::length(turned), 1, 1e-5f);
    EXPECT_LT(turned.x, 0);  // turning about +y swings the camera's -z side towards -x
    EXPECT_NEAR(OrbitDirection(80, {0, 2}).y, std::sin(82 * 3.14159265f / 180), 1e-6f);
}

TEST(OrbitMotionTest, ASweepTiltsWithinTheLimitsAndEasesBackToExactlyZero) {
    OrbitMotion orbit;
    const FramingRect viewport{28, 30, 984, 660};
    orbit.Gesture = true;
    orbit.Centroid = {28, 30};
    orbit.Move({1012, 690}, viewport);  // a sweep across the whole viewport, up and to the right
    EXPECT_FLOAT_EQ(orbit.Target.x, 3);
    EXPECT_FLOAT_EQ(orbit.Target.y, -2);
    orbit.Move({28, 30}, viewport);
    EXPECT_NEAR(orbit.Target.x, -3, 1e-5f);
    EXPECT_NEAR(orbit.Target.y, 2, 1e-5f);

    // Held: the offset approaches the target (smooth time 0.24 s) without passing it.
    float previous = 0;
    for (int frame = 0; frame < 30; ++frame) {
        orbit.Advance(1.0f / 60);
        EXPECT_LE(orbit.Offset.x, previous + 1e-6f);
        EXPECT_GE(orbit.Offset.x, -3 - 1e-5f);
        previous = orbit.Offset.x;
    }
    EXPECT_LT(orbit.Offset.x, -2);
    // Speed is capped at 12 degrees a second and long frames count as 0.05 s.
    OrbitMotion fast;
    fast.Gesture = true;
    fast.Target = {3, 0};
    fast.Advance(1.0f);
    EXPECT_LE(fast.Offset.x, 12 * 0.05f + 1e-4f);

    // Released: the target drops to zero and the tilt eases back (0.68 s), then snaps to zero.
    orbit.Gesture = false;
    int frames = 0;
    while (!orbit.AtRest() && frames < 600) {
        orbit.Advance(1.0f / 60);
        ++frames;
    }
    EXPECT_TRUE(orbit.AtRest());
    EXPECT_EQ(orbit.Offset, glm::vec2(0));
    EXPECT_GT(frames, 60);   // not a jump
    EXPECT_LT(frames, 400);  // and not forever
    EXPECT_FALSE(orbit.Advance(1.0f / 60));
}

TEST(FramingArithmeticTest, ApproximateEqualityAndSmoothstep) {
    EXPECT_TRUE(ApproximatelyEqual(176, 176.00001f));
    EXPECT_FALSE(ApproximatelyEqual(176, 176.01f));
    EXPECT_TRUE(ApproximatelyEqual(0, 0));
    EXPECT_FALSE(ApproximatelyEqual(0, 1e-30f));
    EXPECT_FLOAT_EQ(Smoothstep01(-1), 0);
    EXPECT_FLOAT_EQ(Smoothstep01(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(Smoothstep01(0.25f), 0.15625f);
    EXPECT_FLOAT_EQ(Smoothstep01(2), 1);
}

}  // namespace
}  // namespace velmo::board
