// Position display on the board scene: whole positions keep checker identity, the selected checker is
// lifted, trays hold checkers on edge, markers, the lesson guide, the route preview, perspective
// changes and the screen projections.
#include <gtest/gtest.h>

#include <random>

#include "board/board_die_visual.h"
#include "board/board_geometry.h"
#include "board/board_view.h"
#include "board_view_fixture.h"
#include "platform/gfx/camera.h"
#include "platform/gfx/line_strip.h"
#include "platform/gfx/mesh_renderer.h"

namespace velmo {
namespace {

using namespace platform::gfx;

// Checks how snapshots turn into node positions, active flags and screen coordinates by reading
// the scene nodes directly. Position makes random snapshots, and Slots works the other way,
// matching active checker nodes to the places the view computes for stacks and trays. That lets
// the identity test compare node pointers slot by slot between two successive positions. The other
// tests set hand-made snapshots, guides, routes or perspectives and compare the result with fixed
// numbers or the view's own position functions. Point counts are signed: positive is light,
// negative is dark.
BoardSnapshotPtr Position(std::mt19937& rng) {
    auto s = std::make_shared<BoardSnapshot>();
    std::uniform_int_distribution<int> point(0, 23), coin(0, 6);
    for (const int sign : {1, -1}) {
        // Each of the fifteen checkers of a colour ends up either off the board or on a point, so
        // both colours stay complete.
        for (int n = 0; n < 15; ++n) {
            // One draw in seven sends the checker off, about two per colour on average.
            if (coin(rng) == 0) {
                (sign > 0 ? s->WhiteOff : s->BlackOff)++;
                continue;
            }
            // Draws again while the point belongs to the other colour; a product of zero means an
            // empty point and is accepted. A free point always exists, because fifteen light
            // checkers can cover at most 15 of the 24 points.
            for (;;) {
                const int p = point(rng);
                if (s->Points[p] * sign >= 0) {
                    s->Points[p] += sign;
                    break;
                }
            }
        }
    }
    s->CurrentPlayerIndex = 0;
    return s;
}

class BoardViewGeometry : public BoardViewFixture {
protected:
    // Which checker node stands in each slot of each point and tray, read back from the scene.
    std::vector<std::vector<const Node*>> Slots(const BoardSnapshot& s) {
        // Entries 0 to 23 are the points, 24 is the light tray and 25 the dark one.
        std::vector<std::vector<const Node*>> slots(26);
        for (const auto& checker : view->CheckerVisuals()) {
            const Node& node = checker->Transform();
            if (!node.ActiveSelf()) continue;
            const Vec3 p = node.LocalPosition();
            bool found = false;
            for (int point = 0; point < 24 && !found; ++point) {
                const int size = std::abs(s.Points[point]);
                for (int i = 0; i < size && !found; ++i) {
                    if (glm::length(p - view->StackPosition(point, i, size)) < 1e-4f) {
                        // Nodes arrive in checker order, not slot order, so the list grows as
                        // needed and gaps stay null: a node in slot 3 met first makes a list of
                        // four with three nulls.
                        if (slots[point].size() <= static_cast<std::size_t>(i)) slots[point].resize(i + 1);
                        slots[point][i] = &node;
                        found = true;
                    }
                }
            }
            for (int side = 0; side < 2 && !found; ++side) {
                for (int i = 0; i < 15 && !found; ++i) {
                    if (glm::length(p - view->OffPosition(side == 0 ? 1 : -1, i)) < 1e-4f) {
                        if (slots[24 + side].size() <= static_cast<std::size_t>(i))
                            slots[24 + side].resize(i + 1);
                        slots[24 + side][i] = &node;
                        found = true;
                    }
                }
            }
            // This check is not fatal, so one misplaced checker does not hide the others.
            EXPECT_TRUE(found) << node.Name() << " stands nowhere";
        }
        return slots;
    }
};

TEST_F(BoardViewGeometry, PositionsKeepCheckerIdentityAndShowExactlyTheirCheckers) {
    // A fixed seed makes the run repeatable, so a failing round number can be reproduced.
    std::mt19937 rng(7);
    BoardSnapshotPtr previous = Position(rng);
    view->SetSnapshot(previous);
    for (int round = 0; round < 40; ++round) {
        // Slots reads the live nodes, so the old layout has to be collected before the next
        // snapshot moves them.
        const auto before = Slots(*previous);
        const BoardSnapshotPtr next = Position(rng);
        view->SetSnapshot(next);
        const auto after = Slots(*next);
        int shown = 0;
        for (int p = 0; p < 24; ++p) {
            ASSERT_EQ(after[p].size(), static_cast<std::size_t>(std::abs(next->Points[p]))) << p;
            EXPECT_EQ(view->DisplayedPointCount(p), std::abs(next->Points[p]));
            shown += std::abs(next->Points[p]);
            // The product is positive only when both positions have the same colour on the point.
            // Going from 5 to 3 keeps the three lowest nodes, while going from 5 to -2 keeps none.
            const bool sameColour = previous->Points[p] * next->Points[p] > 0;
            const std::size_t keep = sameColour ? std::min(before[p].size(), after[p].size()) : 0;
            for (std::size_t i = 0; i < keep; ++i) EXPECT_EQ(after[p][i], before[p][i]) << "round " << round;
        }
        EXPECT_EQ(after[24].size(), static_cast<std::size_t>(next->WhiteOff));
        EXPECT_EQ(after[25].size(), static_cast<std::size_t>(next->BlackOff));
        shown += next->WhiteOff + next->BlackOff;
        // Two nodes in one slot would overwrite each other in Slots and go unnoticed there, but
        // they make this count too high.
        int active = 0;
        for (const auto& c : view->CheckerVisuals()) active += c->Transform().ActiveSelf();
        EXPECT_EQ(active, shown);
        previous = next;
    }
}

// Counts are cut to the checkers that exist, with points served before trays. The 40 light
// checkers become 15, leaving none for the light tray; three dark ones stand on point 9, so 99 in
// the tray becomes 12.
TEST_F(BoardViewGeometry, TraysHoldCheckersOnEdgeAndBadCountsStayInBounds) {
    auto s = std::make_shared<BoardSnapshot>();
    s->Points[5] = 40;  // more light checkers than exist
    s->Points[9] = -3;
    s->WhiteOff = 4;
    s->BlackOff = 99;
    view->SetSnapshot(s);
    EXPECT_EQ(view->DisplayedPointCount(5), 15);
    EXPECT_EQ(view->DisplayedPointCount(9), 3);
    EXPECT_EQ(view->DisplayedPointCount(24), 0);
    int onEdge = 0;
    for (const auto& c : view->CheckerVisuals()) {
        const Node& node = c->Transform();
        // A checker on edge is recognised by its small x scale, so the flat ones on the points are
        // skipped.
        if (!node.ActiveSelf() || node.LocalScale().x > 0.7f) continue;
        ++onEdge;
        EXPECT_NEAR(node.LocalScale().y, BoardView::CheckerScale, 1e-6f);
        EXPECT_NEAR(node.LocalPosition().y, 0.61f, 1e-6f);
        // Light checkers are used up by point 5, so anything in a tray has to be dark.
        EXPECT_LT(c->Sign, 0);
    }
    EXPECT_EQ(onEdge, 12);  // the twelve dark checkers left for Black's tray
}

TEST_F(BoardViewGeometry, SelectedCheckerIsLiftedAndRingsFollowTheStacks) {
    auto s = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    // Twelve and three keep the light side at fifteen checkers after the stack on point 0 is
    // split.
    s->Points[0] = 12;
    s->Points[4] = 3;
    s->InputEnabled = true;
    s->CurrentPlayerIndex = 0;
    s->SelectedPoint = 4;
    s->Sources = {0, 4};
    view->SetSnapshot(s);
    const auto& checkers = view->CheckerVisuals();
    int lifted = 0;
    for (const auto& c : checkers) {
        const float y = c->Transform().LocalPosition().y;
        // Three checkers stand on the selected point, yet only one may be at the lifted height of
        // 0.41.
        if (std::abs(y - (0.27f + 0.14f)) < 1e-5f) ++lifted;
    }
    EXPECT_EQ(lifted, 1);
    // Slot 2 is the top of a stack of three. The ring shares its x and z but keeps its own height.
    const Vec3 top = view->CheckerPosition(4, 2, -1);
    Node& ring = Find("Point ring 4");
    EXPECT_TRUE(ring.ActiveSelf());
    EXPECT_NEAR(ring.LocalPosition().x, top.x, 1e-5f);
    EXPECT_NEAR(ring.LocalPosition().z, top.z, 1e-5f);
    EXPECT_NEAR(ring.LocalPosition().y, 0.267f, 1e-6f);
    EXPECT_TRUE(Find("Point ring 0").ActiveSelf());
    EXPECT_FALSE(Find("Point ring 12").ActiveSelf());

    // Hints off: the listed source loses its ring, the selected one keeps it.
    view->SetMoveHintsEnabled(false);
    EXPECT_FALSE(Find("Point ring 0").ActiveSelf());
    EXPECT_TRUE(Find("Point ring 4").ActiveSelf());
    // The lesson source shows a ring whatever the hints say; a guide off the board is dropped.
    view->SetLessonGuide(12, 14, {3, 0, 9, 5});
    EXPECT_TRUE(Find("Point ring 12").ActiveSelf());
    // Values outside 1 to 6 are dropped and the order of the rest is kept, so 3, 0, 9, 5 becomes
    // 3, 5.
    EXPECT_EQ(view->LessonDice(), (std::vector<int>{3, 5}));
    view->SetLessonGuide(30, 44, {});
    EXPECT_EQ(view->LessonSource(), -1);
    // The missing destination is -2 because -1 already stands for bearing off. A source has no
    // such meaning for -1, so there it means none.
    EXPECT_EQ(view->LessonDestination(), -2);
    view->ClearLessonGuide();
    EXPECT_FALSE(Find("Point ring 12").ActiveSelf());
}

TEST_F(BoardViewGeometry, BearOffTargetNeedsHintsOrALessonBearOff) {
    auto s = std::make_shared<BoardSnapshot>();
    s->Points[20] = 15;
    s->InputEnabled = true;
    s->CanBearOff = true;
    s->CurrentPlayerIndex = 0;
    view->SetSnapshot(s);
    Node& target = Find("Bear off target");
    EXPECT_TRUE(target.ActiveSelf());
    const Vec3 tray = view->TrayPosition(0);
    EXPECT_NEAR(target.LocalPosition().x, tray.x, 1e-5f);
    EXPECT_NEAR(target.LocalPosition().z, tray.z, 1e-5f);
    EXPECT_NEAR(target.LocalScale().z, 3.65f, 1e-6f);
    view->SetMoveHintsEnabled(false);
    EXPECT_FALSE(target.ActiveSelf());
    // The destination -1 brings the target back although hints are still off.
    view->SetLessonGuide(20, -1, {6});
    EXPECT_TRUE(target.ActiveSelf());
}

TEST_F(BoardViewGeometry, RoutePreviewDrawsOnlyRealRoutes) {
    view->SetSnapshot(std::make_shared<BoardSnapshot>(BoardSnapshot::Initial()));
    const std::vector<int> one = {3};
    view->SetRoutePreview(&one);
    // One point makes no route, and the line's node is not even created for it.
    EXPECT_EQ(scene.Root().FindDescendant("Route preview"), nullptr);
    const std::vector<int> route = {0, 5, 77, 11};
    view->SetRoutePreview(&route);
    Node& line = Find("Route preview");
    ASSERT_TRUE(line.ActiveSelf());
    const auto& strip = *line.GetComponent<LineStrip>();
    // The 77 is no point and is left out, so the line runs through 0, 5 and 11.
    ASSERT_EQ(strip.Points.size(), 3u);
    EXPECT_NEAR(strip.Points[0].y, 0.57f, 1e-6f);
    EXPECT_FLOAT_EQ(strip.StartWidth, 0.075f);
    EXPECT_EQ(strip.SharedMaterial->Name, "Move indication");
    const std::vector<int> off = {22, -1};
    view->SetRoutePreview(&off);
    // The strip reference from the first route is read again, so a new route has to refill the
    // same component. Here -1 leads to a raised end at the tray.
    EXPECT_NEAR(strip.Points[1].y, 1.06f, 1e-6f);
    EXPECT_NEAR(strip.Points[1].z, 4.13f, 1e-6f);
    view->SetRoutePreview(nullptr);
    // A null route hides the node and keeps it in the scene.
    EXPECT_FALSE(line.ActiveSelf());
}

TEST_F(BoardViewGeometry, PerspectiveMovesStacksAndTraysOnlyWhenItChanges) {
    view->SetSnapshot(std::make_shared<BoardSnapshot>(BoardSnapshot::Initial()));
    const Node& firstWhite = view->CheckerVisuals()[0]->Transform();
    const Vec3 before = firstWhite.LocalPosition();
    view->SetPerspective(0, false);
    // Setting the perspective already in use must leave the position exactly equal, so no
    // tolerance is given.
    EXPECT_EQ(firstWhite.LocalPosition(), before);
    view->SetPerspective(1, false);
    // White's head is now the far row's left end for a Black viewer.
    EXPECT_EQ(view->CoreToDisplayPoint(0), 12);
    EXPECT_LT(firstWhite.LocalPosition().x, 0);
    EXPECT_GT(firstWhite.LocalPosition().z, 0);
    // The trays change sides with the viewer, each at the same distance from the middle.
    EXPECT_NEAR(Find("Integrated bear-off tray 1").LocalPosition().x, 6.83f, 1e-5f);
    EXPECT_NEAR(Find("Integrated bear-off tray 0").LocalPosition().x, -6.83f, 1e-5f);
    // A viewer index out of range is brought to 1, and the second argument is read back through
    // HomeBottom.
    view->SetPerspective(7, true);
    EXPECT_TRUE(view->HomeBottom());
    EXPECT_EQ(view->OwnPlayerIndex(), 1);
}

TEST_F(BoardViewGeometry, ScreenProjectionsAndTheirRefusals) {
    auto s = std::make_shared<BoardSnapshot>(BoardSnapshot::Initial());
    s->FirstDie = 4;
    s->SecondDie = 2;
    s->CurrentPlayerIndex = 1;
    s->Points[12] = 0;  // all fifteen dark checkers borne off: the shown board counts the tray
    s->BlackOff = 15;
    view->SetSnapshot(s);
    Camera& camera = *view->ViewCamera();
    // With fifteen checkers off, the last one lies in slot 14. The destination point is expected
    // slightly above it, and -1 means the dark tray because player 1 is to move.
    const Vec3 slot = camera.WorldToScreenPoint(view->OffPosition(-1, 14) + Vec3{0, 0.22f, 0});
    const Vec3 destination = view->DestinationScreenPoint(-1);
    EXPECT_NEAR(destination.x, slot.x, 1e-3f);
    EXPECT_NEAR(destination.y, slot.y, 1e-3f);
    // An index that is no point gives the zero vector, which callers can tell from a projection.
    EXPECT_EQ(view->DestinationScreenPoint(30), Vec3{0});

    PixelRect rect;
    EXPECT_TRUE(view->TryGetDieScreenBounds(0, rect));
    EXPECT_GT(rect.Width, 10);
    EXPECT_FALSE(view->TryGetDieScreenBounds(2, rect));  // not a double: die 3 hidden
    EXPECT_FALSE(view->TryGetDieScreenBounds(4, rect));
    EXPECT_FALSE(view->TryGetDieScreenBounds(-1, rect));
    PixelRect both;
    ASSERT_TRUE(view->TryGetDiceScreenBounds(both));
    const Vec3 centre = view->DiceScreenPoint();
    EXPECT_NEAR(centre.x, both.X + both.Width / 2, 1e-3f);
    // The dice rest on the right half of the board.
    EXPECT_GT(view->DieScreenPoint(0).x, camera.WorldToScreenPoint({0, 0.72f, 0}).x);

    // Point 0 holds fifteen checkers, so slot 14 is the last valid one. Slot 15, an empty point,
    // the tray index 24 and a negative slot are refused.
    EXPECT_TRUE(view->TryGetCheckerScreenBounds(0, 14, rect));
    EXPECT_FALSE(view->TryGetCheckerScreenBounds(0, 15, rect));
    EXPECT_FALSE(view->TryGetCheckerScreenBounds(1, 0, rect));
    EXPECT_FALSE(view->TryGetCheckerScreenBounds(24, 0, rect));
    EXPECT_FALSE(view->TryGetCheckerScreenBounds(0, -1, rect));
    EXPECT_TRUE(view->TryGetBoardScreenBounds(rect));
    EXPECT_GT(rect.Width, camera.PixelWidth() / 2);

    EXPECT_EQ(view->ProjectedPointPitch(0, 24), 0);
    EXPECT_EQ(view->ProjectedPointPitch(-1, 3), 0);
    EXPECT_GT(view->ProjectedPointPitch(0, 1), 10);
    // An orthographic size is half the visible height, so a unit covers the pixel height divided
    // by twice that size. With 540 pixels and a size of 5 that is 54 pixels per unit, and a
    // checker would measure about 48.4.
    EXPECT_NEAR(view->CheckerPixelDiameter(),
                camera.PixelHeight() * 0.89634144f / (2 * camera.OrthographicSize), 1e-3f);
    // Screen y grows upwards here, so greater means higher in the picture.
    const Vec3 top = view->StackTopScreenPoint(0);
    EXPECT_GT(top.y, view->ScreenPoint(0).y);  // the top of a tall stack lies towards the middle
    const Vec3 number = view->PointNumberScreenPoint(0);
    EXPECT_LT(number.y, view->ScreenPoint(0).y);  // outside the near row's first checker
}

}  // namespace
}  // namespace velmo
