#pragma once
// Where the points, checker slots, trays and dice lie in the board's own frame (x to the viewer's
// right, y up, z away from the viewer, world units), and how absolute (core) points map onto the
// drawn (display) points for one viewer. Pure arithmetic: no scene, no GPU.
//
// Display points 0-11 are the near row from right to left, 12-23 the far row from left to right. The
// viewer's head is drawn at the right end of the near row (home at the right of the far row); with
// the home at the bottom the rows swap.

#include <glm/vec3.hpp>
#include <span>
#include <vector>

namespace velmo {

class BoardGeometry {
public:
    // World units per design unit: the 984 design units of the drawing span the 14.7-unit board.
    static constexpr float BoardUnitsPerPixel = 0.014939024f;
    // Uniform scale of a checker on a point: 60 design units across.
    static constexpr float CheckerScale = 1.0595052f;
    // Uniform scale of each board die: 62 design units across.
    static constexpr float DieScale = 1.4249532f;
    // Height at which checkers rest on the courts.
    static constexpr float CheckerRestY = 0.27f;
    // Rise of the selected point's top checker.
    static constexpr float SelectedLift = 0.14f;
    // Height of the point rings; keylines lie KeylineDrop below them.
    static constexpr float RingY = 0.267f;
    static constexpr float KeylineDrop = 0.002f;
    // x of the viewer's tray (the opponent's is mirrored).
    static constexpr float TrayX = 6.83f;
    // Scale of a checker standing on its edge in a tray: 60% across, full thickness.
    static constexpr glm::vec3 BorneOffScale{0.63570315f, 1.0595052f, 0.63570315f};
    // Scale of the bear-off target ring when shown over a tray.
    static constexpr glm::vec3 BearOffTargetScale{0.55f, 1.0f, 3.65f};
    // Slot index of the last (fifteenth) checker in a tray.
    static constexpr int LastTraySlot = 14;

    BoardGeometry() = default;
    // `ownPlayer` above 0 means Black, anything else White.
    BoardGeometry(int ownPlayer, bool homeBottom) noexcept
        : ownPlayer(ownPlayer > 0 ? 1 : 0), homeBottom(homeBottom) {}

    int OwnPlayer() const noexcept { return ownPlayer; }
    bool HomeBottom() const noexcept { return homeBottom; }

    // Display point of a core point. Any integer is taken modulo 24, so the result is always 0..23.
    int CoreToDisplayPoint(int core) const noexcept;
    // Core point of a display point (taken modulo 24).
    int DisplayToCorePoint(int display) const noexcept;
    // The number 1..24 the viewer reads on a core point; the home side does not change it.
    int PointNumber(int core) const noexcept;

    // Column 0..11 from the left of a display point (taken modulo 24).
    static int Column(int display) noexcept;
    // Whether a display point lies on the near row (0..11).
    static bool IsNearRow(int display) noexcept;
    // x of the centre of a display point's column.
    static float DisplayPointX(int display) noexcept;
    // Distance between neighbouring checker centres in a stack of `count`, in design units: 60 for
    // stacks of up to four, compressed so a longer stack's ends lie 190 apart.
    static float StackSpacing(int count) noexcept;

    // Slot `index` (0 = outermost) of a stack of `count` on a core point.
    glm::vec3 StackPosition(int point, int index, int count) const noexcept;
    // As StackPosition; a negative `count` means max(currentSize, countIndex + 1).
    glm::vec3 CheckerPosition(int point, int countIndex, int count, int currentSize) const noexcept;
    // (point x, 0.27, +4.55 on the far row or -4.55 on the near row) for a core point.
    glm::vec3 PointPosition(int core) const noexcept;
    // The same for a display point.
    static glm::vec3 DisplayPointPosition(int display) noexcept;

    // +1 or -1: the z side of a player's tray (the viewer's tray is near unless the home is at the
    // bottom).
    float SideFactor(int player) const noexcept;
    // x of a player's tray: +6.83 for the viewer, -6.83 for the opponent.
    float TrayXOf(int player) const noexcept;
    // Centre of a player's tray.
    glm::vec3 TrayPosition(int player) const noexcept;
    // Slot `index` (0 = the tray's outer end) of a borne-off checker; sign <= 0 is Black.
    glm::vec3 OffPosition(int sign, int index) const noexcept;
    // The outer end of a player's tray, where the route preview ends for a bear-off.
    glm::vec3 TrayOuterEnd(int player) const noexcept;

    // Rest place of die `index` when `count` dice show; on the centre line in the right half.
    static glm::vec3 DiceRest(int index, int count) noexcept;

    // The route preview's vertices for a route of core points (-1 for bearing off by
    // `currentPlayer`). Entries that are neither -1 nor 0..23 are dropped.
    std::vector<glm::vec3> RouteVertices(std::span<const int> points, int currentPlayer) const;

private:
    int ownPlayer = 0;
    bool homeBottom = false;
};

}  // namespace velmo
