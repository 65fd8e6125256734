#pragma once
// Where the board overlay puts its elements, worked out from rectangles in the overlay's local space
// (y up) and a text measurer: destination ghosts with their route dice, the caption box beside a stack
// or in the middle of the board, and the lesson goal above the board or between the head stacks. Pure
// arithmetic: the overlay component feeds it the board's projections and moves its elements.

#include <array>
#include <glm/vec2.hpp>
#include <optional>
#include <string>

namespace velmo::board {

struct OverlayRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    static OverlayRect FromCenter(glm::vec2 c, glm::vec2 size) {
        return {c.x - size.x / 2, c.y - size.y / 2, size.x, size.y};
    }
    float Left() const { return X; }
    float Right() const { return X + Width; }
    float Bottom() const { return Y; }
    float Top() const { return Y + Height; }
    glm::vec2 Center() const { return {X + Width / 2, Y + Height / 2}; }
    OverlayRect Grown(float by) const { return {X - by, Y - by, Width + 2 * by, Height + 2 * by}; }
    bool Overlaps(const OverlayRect& o) const {
        return X < o.Right() && o.X < Right() && Y < o.Top() && o.Y < Top();
    }
};

// The caption label's preferred size for its text.
class ICaptionMeasure {
public:
    virtual ~ICaptionMeasure() = default;
    virtual float PreferredWidth() const = 0;
    virtual float PreferredHeight(float width) const = 0;
};

// One destination ghost: its centre and the centres of its route-dice tags (28 units square),
// relative to it. The tags never reach more than `TagColumnHalfWidth` to either side.
constexpr float TagColumnHalfWidth = 29;
struct GhostPlacement {
    glm::vec2 Center{0};
    bool TagsBelow = false;
    int TagCount = 0;
    std::array<glm::vec2, 4> Tags{};
};
// `trayGhost` is the bearing-off ghost; `size` is one checker across; all in board design units.
GhostPlacement PlaceGhost(glm::vec2 center, float size, int diceCount, const OverlayRect& limits,
                          bool trayGhost);

struct CaptionBox {
    glm::vec2 Center{0};
    glm::vec2 Size{0};
};
// The caption over the framed viewport V with frame margin a: anchored to a stack's top checker box,
// or centred; moved off the dice.
CaptionBox PlaceCaption(const ICaptionMeasure& text, const OverlayRect& viewport, float frameMargin,
                        const std::optional<OverlayRect>& anchor, const std::optional<OverlayRect>& dice);

// The lesson caption's size for a width limit.
glm::vec2 LessonCaptionSize(const ICaptionMeasure& text, float maxWidth);
// The lesson goal: above the board body B when it fits inside the safe area S, else between the head
// stacks' inner edges (`leftHeadEdge`, `rightHeadEdge`), off the dice.
CaptionBox PlaceLessonGoal(const ICaptionMeasure& text, const OverlayRect& body, const OverlayRect& safe,
                           float leftHeadEdge, float rightHeadEdge, const std::optional<OverlayRect>& dice);

// The stack count's text: monospaced digits of 0.72 em.
std::string StackCountText(int count);
// The pass notice's key: session, revision and the number of blocked dice.
std::string PassNoticeKey(const std::string& sessionId, long long revision, int blocked);

}  // namespace velmo::board
