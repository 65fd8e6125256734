/*
 * Maps points, stacks, trays and dice to positions on the board. Point arguments go through two
 * numberings: core points, shared by both players, and display points, which depend on who is
 * viewing and where their home lies. Stack and point positions first convert core to display, then
 * take x from the column and the sign of z from the row. Trays follow the same two settings
 * through `SideFactor`, so both must be set before positions are asked for.
 */
#include "board/board_geometry.h"

#include <algorithm>

namespace velmo {
namespace {

// The remainder keeps the sign of its operand in C++, so -1 gives -1 and needs the extra 24 to
// become 23.
constexpr int Wrap24(int value) noexcept {
    const int r = value % 24;
    return r < 0 ? r + 24 : r;
}

// Design-unit layout of the drawing: two halves of six 67.333336-wide columns (68-472 and 512-916 of
// 984) with a 40-unit bar between them.
constexpr float ColumnWidth = 67.333336f;
constexpr float LeftHalfStart = 68.0f;
constexpr float RightHalfStart = 512.0f;
constexpr float DrawingCentre = 492.0f;
// A stack's outermost checker stands 268 design units from the centre line; the rows are tilted 10
// degrees, so depths are divided by cos 10 degrees.
constexpr float StackOuterDepth = 268.0f;
// Must match the tilt of the rows: dividing by it lengthens the depth so that the tilted drawing
// shows the intended distance.
constexpr float CosTenDegrees = 0.9848077f;
constexpr float PointRowZ = 4.55f;
constexpr float PointY = 0.27f;
constexpr float TrayY = 0.348f;
constexpr float TrayCentreZ = 2.28f;
constexpr float OffY = 0.61f;
constexpr float OffOuterZ = 4.13f;
constexpr float OffSlotPitch = 0.254f;
constexpr float RouteLift = 0.3f;
constexpr float RouteTrayY = 1.06f;

}  // namespace

int BoardGeometry::CoreToDisplayPoint(int core) const noexcept {
    // The second player's points are shifted half a turn, then mirrored when home is at the
    // bottom. With `ownPlayer` 1, core 3 becomes 15, or 8 with `homeBottom`.
    const int d = Wrap24(Wrap24(core) - 12 * ownPlayer + 24);
    return homeBottom ? 23 - d : d;
}

int BoardGeometry::DisplayToCorePoint(int display) const noexcept {
    const int d = Wrap24(display);
    // Reverses the steps above in opposite order: 8 mirrors to 15, plus 12 is 27, which wraps to
    // 3.
    return Wrap24((homeBottom ? 23 - d : d) + 12 * ownPlayer);
}

int BoardGeometry::PointNumber(int core) const noexcept {
    // Runs from 1 to 24 from the own player's side, and is unaffected by `homeBottom`.
    return Wrap24(Wrap24(core) - 12 * ownPlayer + 24) + 1;
}

int BoardGeometry::Column(int display) noexcept {
    const int d = Wrap24(display);
    // Columns count from the left, and the two rows meet there: display 11 and 12 both give column
    // 0, while 0 and 23 give column 11.
    return d < 12 ? 11 - d : d - 12;
}

bool BoardGeometry::IsNearRow(int display) noexcept {
    return Wrap24(display) < 12;
}

float BoardGeometry::DisplayPointX(int display) noexcept {
    const int c = Column(display);
    const float design =
        (c < 6 ? LeftHalfStart : RightHalfStart) + (static_cast<float>(c % 6) + 0.5f) * ColumnWidth;
    return (design - DrawingCentre) * BoardUnitsPerPixel;
}

float BoardGeometry::StackSpacing(int count) noexcept {
    // Up to four checkers sit 60 apart; from five on they are squeezed so that first and last stay
    // 190 apart, for example 47.5 for five. The inner maximum avoids dividing by zero for a single
    // checker or none.
    return std::min(60.0f, 190.0f / static_cast<float>(std::max(count - 1, 1)));
}

glm::vec3 BoardGeometry::StackPosition(int point, int index, int count) const noexcept {
    const int d = CoreToDisplayPoint(point);
    const float s = StackSpacing(count);
    // Index 0 is the outermost checker, and higher indices move towards the centre line.
    float z = (StackOuterDepth - s * static_cast<float>(index)) * BoardUnitsPerPixel / CosTenDegrees;
    if (IsNearRow(d)) z = -z;
    return {DisplayPointX(d), CheckerRestY, z};
}

glm::vec3 BoardGeometry::CheckerPosition(int point, int countIndex, int count,
                                         int currentSize) const noexcept {
    // A negative count means the stack's present size, raised if needed to include this checker. A
    // fifth one arriving on four (index 4, size 4) is spaced for five.
    if (count < 0) count = std::max(currentSize, countIndex + 1);
    return StackPosition(point, countIndex, count);
}

glm::vec3 BoardGeometry::PointPosition(int core) const noexcept {
    return DisplayPointPosition(CoreToDisplayPoint(core));
}

glm::vec3 BoardGeometry::DisplayPointPosition(int display) noexcept {
    return {DisplayPointX(display), PointY, IsNearRow(display) ? -PointRowZ : PointRowZ};
}

float BoardGeometry::SideFactor(int player) const noexcept {
    const int side = player > 0 ? 1 : 0;
    // The sign of z for a player's side: negative, the near side, for the own player with
    // `homeBottom`. Either setting flips it, and the two players always get opposite signs.
    return (side == ownPlayer ? 1.0f : -1.0f) * (homeBottom ? -1.0f : 1.0f);
}

float BoardGeometry::TrayXOf(int player) const noexcept {
    return (player > 0 ? 1 : 0) == ownPlayer ? TrayX : -TrayX;
}

glm::vec3 BoardGeometry::TrayPosition(int player) const noexcept {
    return {TrayXOf(player), TrayY, TrayCentreZ * SideFactor(player)};
}

glm::vec3 BoardGeometry::OffPosition(int sign, int index) const noexcept {
    // Takes a checker's sign, not a player index: positive means player 0, zero or negative player
    // 1.
    const int player = sign <= 0 ? 1 : 0;
    return {TrayXOf(player), OffY,
            (OffOuterZ - OffSlotPitch * static_cast<float>(index)) * SideFactor(player)};
}

glm::vec3 BoardGeometry::TrayOuterEnd(int player) const noexcept {
    // The same x and z as the first borne-off slot, but higher up.
    return {TrayXOf(player), RouteTrayY, OffOuterZ * SideFactor(player)};
}

glm::vec3 BoardGeometry::DiceRest(int index, int count) noexcept {
    // Both forms are measured from the board centre so the dice rest on the right court.
    const float x = count == 4 ? 1.38f + 1.2f * static_cast<float>(index)
                               : (148.0f + 82.0f * static_cast<float>(index)) * BoardUnitsPerPixel;
    return {x, 0.72f, 0.0f};
}

std::vector<glm::vec3> BoardGeometry::RouteVertices(std::span<const int> points, int currentPlayer) const {
    std::vector<glm::vec3> vertices;
    vertices.reserve(points.size());
    for (const int p : points) {
        if (p >= 0 && p < 24) {
            // Routes pass over the outermost checker's place, whatever the stack's height; for
            // index 0 the count makes no difference.
            glm::vec3 v = StackPosition(p, 0, 1);
            v.y += RouteLift;
            vertices.push_back(v);
        } else if (p == -1) {
            vertices.push_back(TrayOuterEnd(currentPlayer == 1 ? 1 : 0));
        }
    }
    return vertices;
}

}  // namespace velmo
