/*
 * Pins down the arithmetic that turns core points, stacks, trays and dice into places on the
 * board, using plain numbers without a window or scene. A core point first becomes a display
 * point, which depends on the viewer's player index and home side; the display point then fixes
 * column, row and world position. The mapping tests cover the first step and the places tests the
 * second, so look at a mapping failure first.
 */
#include "board/board_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmo {
namespace {

// World units per design pixel. The rightmost column's centre is 512 + 5.5 * 67.33 = 882.33, or
// 390.33 right of the middle at 492, which comes to about 5.831 units.
constexpr float U = BoardGeometry::BoardUnitsPerPixel;
constexpr float Eps = 1e-4f;

void ExpectNear(glm::vec3 actual, glm::vec3 expected) {
    EXPECT_NEAR(actual.x, expected.x, Eps);
    EXPECT_NEAR(actual.y, expected.y, Eps);
    EXPECT_NEAR(actual.z, expected.z, Eps);
}

// own shifts the points by 12 and bottom mirrors their order. Core 6 with own 1 is 6 - 12 + 24 =
// 18 steps from the head, so it shows at 18, or at 23 - 18 = 5 with the home at the bottom.
struct MappingCase {
    int own;
    bool bottom;
    int core;
    int display;
};

TEST(BoardGeometryMapping, CoreAndDisplayPointsForBothViewersAndHomeSides) {
    const std::vector<MappingCase> cases = {
        {0, false, 0, 0},   {0, false, 23, 23}, {0, false, 12, 12}, {0, false, 11, 11}, {1, false, 12, 0},
        {1, false, 11, 23}, {1, false, 0, 12},  {1, false, 23, 11}, {0, true, 0, 23},   {0, true, 23, 0},
        {0, true, 18, 5},   {1, true, 12, 23},  {1, true, 6, 5},    {1, true, 11, 0},
    };
    for (const auto& c : cases) {
        const BoardGeometry g(c.own, c.bottom);
        EXPECT_EQ(g.CoreToDisplayPoint(c.core), c.display) << c.own << c.bottom << " core " << c.core;
        EXPECT_EQ(g.DisplayToCorePoint(c.display), c.core) << c.own << c.bottom << " display " << c.display;
    }
}

TEST(BoardGeometryMapping, RoundTripsAndKeepsHeadRightAndHomeOnTheRightHalf) {
    for (int own = 0; own < 2; ++own) {
        for (const bool bottom : {false, true}) {
            const BoardGeometry g(own, bottom);
            std::vector<bool> seen(24, false);
            for (int core = 0; core < 24; ++core) {
                const int d = g.CoreToDisplayPoint(core);
                // These two stop the test before a bad index reaches seen, whose operator[] has no
                // bounds check.
                ASSERT_GE(d, 0);
                ASSERT_LT(d, 24);
                EXPECT_FALSE(seen[d]);
                seen[d] = true;
                EXPECT_EQ(g.DisplayToCorePoint(d), core);
                // Steps from the viewer's head; adding 24 keeps the remainder from going negative.
                // For own 1 the head is core 12, and core 11 gives 23, the last home point.
                const int progress = (core - 12 * own + 24) % 24;
                if (progress >= 18) {
                    // Home: right half, far row unless the home is at the bottom.
                    EXPECT_GE(BoardGeometry::Column(d), 6);
                    EXPECT_EQ(BoardGeometry::IsNearRow(d), bottom);
                    EXPECT_GT(g.PointPosition(core).x, 0.0f);
                }
            }
            const int head = 12 * own;
            EXPECT_EQ(BoardGeometry::Column(g.CoreToDisplayPoint(head)), 11);
            EXPECT_EQ(BoardGeometry::IsNearRow(g.CoreToDisplayPoint(head)), !bottom);
            EXPECT_EQ(g.PointNumber(head), 1);
            EXPECT_EQ(g.PointNumber((head + 23) % 24), 24);
        }
    }
}

TEST(BoardGeometryMapping, OutOfRangePointsWrapInsteadOfEscaping) {
    const BoardGeometry g(1, true);
    // In C++ the remainder of a negative number is negative or zero, and -25 plus one turn is
    // still negative, so adding 24 once is not enough. 1000 is 41 turns and 16.
    for (const int bad : {-1, -25, 24, 1000, -1000}) {
        const int d = g.CoreToDisplayPoint(bad);
        EXPECT_GE(d, 0);
        EXPECT_LT(d, 24);
        EXPECT_GE(BoardGeometry::Column(bad), 0);
        EXPECT_LT(BoardGeometry::Column(bad), 12);
    }
}

TEST(BoardGeometryPlaces, PointColumnsFollowTheDrawing) {
    // Column 0: design x 68 + 33.67; column 6 starts the right half at 512; column 11 is the right edge.
    EXPECT_NEAR(BoardGeometry::DisplayPointX(11), (68 + 0.5f * 67.333336f - 492) * U, Eps);
    EXPECT_NEAR(BoardGeometry::DisplayPointX(18), (512 + 0.5f * 67.333336f - 492) * U, Eps);
    EXPECT_NEAR(BoardGeometry::DisplayPointX(0), 5.83117f, Eps);
    EXPECT_NEAR(BoardGeometry::DisplayPointX(12), -5.83117f, Eps);
    ExpectNear(BoardGeometry::DisplayPointPosition(0), {5.83117f, 0.27f, -4.55f});
    ExpectNear(BoardGeometry::DisplayPointPosition(23), {5.83117f, 0.27f, 4.55f});
    ExpectNear(BoardGeometry(1, false).PointPosition(12), {5.83117f, 0.27f, -4.55f});
}

TEST(BoardGeometryPlaces, StackSpacingAndSlots) {
    struct SpacingCase {
        int count;
        float spacing;
    };
    // The gap is 190 / (count - 1), capped at 60: four checkers would get 63.3 and stay at 60,
    // five get 47.5. Counts 0 and 1 have no gap to divide by and take the cap.
    for (const auto& c :
         std::vector<SpacingCase>{{0, 60}, {1, 60}, {2, 60}, {4, 60}, {5, 47.5f}, {15, 13.571429f}}) {
        EXPECT_NEAR(BoardGeometry::StackSpacing(c.count), c.spacing, 1e-4f) << c.count;
    }
    const BoardGeometry g;
    // Index 0 stands 268 design units from the centre line, tilted by cos 10 degrees; near row negative.
    const float outer = 268 * U / 0.9848077f;
    ExpectNear(g.StackPosition(0, 0, 1), {5.83117f, 0.27f, -outer});
    ExpectNear(g.StackPosition(23, 0, 1), {5.83117f, 0.27f, outer});
    ExpectNear(g.StackPosition(23, 3, 4), {5.83117f, 0.27f, (268 - 180) * U / 0.9848077f});
    // A stack of 15: first and last centres lie 190 design units apart.
    EXPECT_NEAR(g.StackPosition(5, 0, 15).z - g.StackPosition(5, 14, 15).z, -190 * U / 0.9848077f, Eps);
    // A negative count lays out as if the stack held max(size, index + 1).
    ExpectNear(g.CheckerPosition(7, 3, -1, 2), g.StackPosition(7, 3, 4));
    // Here the stack size wins: max(9, 1 + 1) = 9. In the next check the count of 2 is used as
    // given, although the size is 9.
    ExpectNear(g.CheckerPosition(7, 1, -1, 9), g.StackPosition(7, 1, 9));
    ExpectNear(g.CheckerPosition(7, 1, 2, 9), g.StackPosition(7, 1, 2));
}

TEST(BoardGeometryPlaces, TraysAndBorneOffSlotsPerViewerAndHomeSide) {
    struct TrayCase {
        int own;
        bool bottom;
        int player;
        glm::vec3 tray;
        float outerZ;  // z of slot 0
    };
    // The viewer's own tray is on the right in the home's row, the other player's on the left in
    // the opposite row. Changing bottom flips the sign of z for both.
    const std::vector<TrayCase> cases = {
        {0, false, 0, {6.83f, 0.348f, 2.28f}, 4.13f},  {0, false, 1, {-6.83f, 0.348f, -2.28f}, -4.13f},
        {0, true, 0, {6.83f, 0.348f, -2.28f}, -4.13f}, {0, true, 1, {-6.83f, 0.348f, 2.28f}, 4.13f},
        {1, false, 1, {6.83f, 0.348f, 2.28f}, 4.13f},  {1, false, 0, {-6.83f, 0.348f, -2.28f}, -4.13f},
        {1, true, 1, {6.83f, 0.348f, -2.28f}, -4.13f},
    };
    for (const auto& c : cases) {
        const BoardGeometry g(c.own, c.bottom);
        ExpectNear(g.TrayPosition(c.player), c.tray);
        const int sign = c.player == 0 ? 1 : -1;
        // Slot 0 is at the outer end and the slots run inwards: 14 steps of 0.254 lead from 4.13
        // to 0.574.
        ExpectNear(g.OffPosition(sign, 0), {c.tray.x, 0.61f, c.outerZ});
        // The fifteenth checker lies at 0.574 on the same side.
        EXPECT_NEAR(g.OffPosition(sign, 14).z, c.outerZ > 0 ? 0.574f : -0.574f, Eps);
        ExpectNear(g.TrayOuterEnd(c.player), {c.tray.x, 1.06f, c.outerZ});
    }
    // Sign 0 counts as Black.
    const BoardGeometry g;
    ExpectNear(g.OffPosition(0, 2), g.OffPosition(-1, 2));
}

TEST(BoardGeometryPlaces, DiceRestOnTheRightHalf) {
    ExpectNear(BoardGeometry::DiceRest(0, 2), {148 * U, 0.72f, 0});
    ExpectNear(BoardGeometry::DiceRest(1, 2), {230 * U, 0.72f, 0});
    // Four dice start further left and stand 1.2 apart, so the last is at 4.98, still inside the
    // 5.84 limit below.
    for (int i = 0; i < 4; ++i) ExpectNear(BoardGeometry::DiceRest(i, 4), {1.38f + 1.2f * i, 0.72f, 0});
    // Every rest lies on the right court (x 0.3..6.34) and clear of the bar.
    for (const int count : {1, 2, 4}) {
        for (int i = 0; i < count; ++i) {
            const float x = BoardGeometry::DiceRest(i, count).x;
            EXPECT_GT(x, 0.5f);
            EXPECT_LT(x, 6.34f - 0.5f);
        }
    }
}

TEST(BoardGeometryPlaces, RouteVerticesDropBadEntries) {
    const BoardGeometry g;
    // 99 and -7 name no point and are dropped, but -1 stands for the player's tray, so four of the
    // six entries remain.
    const std::vector<int> route = {0, 5, 99, -7, 11, -1};
    const auto v = g.RouteVertices(route, 1);
    ASSERT_EQ(v.size(), 4u);
    ExpectNear(v[0], g.StackPosition(0, 0, 1) + glm::vec3(0, 0.3f, 0));
    EXPECT_NEAR(v[1].y, 0.57f, Eps);
    ExpectNear(v[3], {-6.83f, 1.06f, -4.13f});  // Black's tray for a White viewer
    EXPECT_NEAR(g.RouteVertices(std::vector<int>{-1}, 0)[0].x, 6.83f, Eps);
}

}  // namespace
}  // namespace velmo
