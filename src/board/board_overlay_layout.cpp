/*
 * Computes positions and sizes for ghosts, captions and the lesson goal from plain rectangles with
 * y pointing up. A placer settles the size of its box, picks the position it would like, then
 * clamps it, so the outer limits win over the anchor and the dice. Captions fix their width first,
 * because the height measured through ICaptionMeasure depends on it. No state is kept between
 * calls.
 */
#include "board/board_overlay_layout.h"

#include <algorithm>
#include <glm/common.hpp>

namespace velmo::board {
namespace {

// x clamped into [low, high]; when the range is empty the low end wins.
float ClampLowWins(float x, float low, float high) {
    // The upper limit goes first so that the lower one can override it: x = 5 in [10, 4] gives 4,
    // then 10. std::clamp is undefined for such a reversed range.
    return std::max(low, std::min(x, high));
}

}  // namespace

GhostPlacement PlaceGhost(glm::vec2 center, float size, int diceCount, const OverlayRect& limits,
                          bool trayGhost) {
    (void)trayGhost;
    GhostPlacement p;
    // The tags stay in the ghost's own column (two abreast, at most TagColumnHalfWidth either side of
    // its centre), so the tags of neighbouring points, 67 units apart, never meet. They stand on the
    // side towards the board's middle, where the point is free.
    p.TagsBelow = center.y > limits.Center().y;
    // Tags has four slots, so the count is limited before it serves as an index.
    p.TagCount = std::clamp(diceCount, 0, 4);
    const float along = p.TagsBelow ? -1.0f : 1.0f;
    glm::vec2 low{-size / 2, -size / 2};
    glm::vec2 high{size / 2, size / 2};
    for (int k = 0; k < p.TagCount; ++k) {
        // The last tag of an odd count is centred in its row. With size 40 and three dice above,
        // the tags stand at (-15, 38), (15, 38) and (0, 69).
        const bool alone = k == p.TagCount - 1 && k % 2 == 0;
        const float x = alone ? 0.0f : (k % 2 == 0 ? -15.0f : 15.0f);
        const float y = along * (size / 2 + 18 + 31 * static_cast<float>(k / 2));
        p.Tags[static_cast<std::size_t>(k)] = {x, y};
        low = glm::min(low, p.Tags[static_cast<std::size_t>(k)] - glm::vec2(15));
        high = glm::max(high, p.Tags[static_cast<std::size_t>(k)] + glm::vec2(15));
    }
    // low and high now span ghost and tags together, so clamping by them keeps the tags inside as
    // well. In the example high.y is 84, which holds the centre 84 below the top.
    p.Center.x = ClampLowWins(center.x, limits.Left() - low.x, limits.Right() - high.x);
    p.Center.y = ClampLowWins(center.y, limits.Bottom() - low.y, limits.Top() - high.y);
    return p;
}

CaptionBox PlaceCaption(const ICaptionMeasure& text, const OverlayRect& v, float a,
                        const std::optional<OverlayRect>& anchor, const std::optional<OverlayRect>& dice) {
    CaptionBox box;
    const float widest = std::min(690.0f, v.Width - 2 * a);
    // The viewport's limit comes after the minimum of 180, so a narrow viewport still gets a box
    // that fits.
    const float width = std::min(std::max(text.PreferredWidth() + 32, 180.0f), widest);
    const float height = std::max(52.0f, text.PreferredHeight(width - 28) + 20);
    box.Size = {width, height};
    glm::vec2 c = v.Center();
    if (anchor) {
        c.x = anchor->Center().x;
        const float above = anchor->Top() + 12 + height / 2;
        // With v.Top() 400, an anchor top of 300 and height 52, the centre is 338 and the box ends
        // at 364, within 388, so it stays above.
        c.y = above + height / 2 <= v.Top() - 12 ? above : anchor->Bottom() - 12 - height / 2;
    }
    const auto clampY = [&](float y) {
        return ClampLowWins(y, v.Bottom() + 12 + height / 2, v.Top() - 12 - height / 2);
    };
    c.x = ClampLowWins(c.x, v.Left() + a + width / 2, v.Right() - a - width / 2);
    c.y = clampY(c.y);
    if (dice) {
        const OverlayRect d = dice->Grown(12);
        // Overlaps is strict: a box that only touches the grown dice rectangle counts as clear, so
        // edge to edge is enough below.
        if (d.Overlaps(OverlayRect::FromCenter(c, box.Size))) {
            const float above = d.Top() + height / 2;
            c.y = above + height / 2 <= v.Top() - 12 ? above : d.Bottom() - height / 2;
            c.y = clampY(c.y);
        }
    }
    box.Center = c;
    return box;
}

glm::vec2 LessonCaptionSize(const ICaptionMeasure& text, float maxWidth) {
    const float width = std::min(maxWidth, std::max(180.0f, text.PreferredWidth() + 32));
    const float height = std::max(44.0f, text.PreferredHeight(std::max(1.0f, width - 28)) + 20);
    return {width, height};
}

CaptionBox PlaceLessonGoal(const ICaptionMeasure& text, const OverlayRect& b, const OverlayRect& s,
                           float leftHeadEdge, float rightHeadEdge, const std::optional<OverlayRect>& dice) {
    CaptionBox box;
    float left = std::max(s.Left() + 8, b.Left() + 16);
    float right = std::min(b.Right() - 16, s.Right() - 8);
    box.Size = LessonCaptionSize(text, std::min(720.0f, std::max(1.0f, right - left)));
    // The band above the board.
    const float bandLow = std::max(s.Bottom() + 8, b.Top() + 8);
    const float bandHigh = s.Top() - 8;
    // With the safe top at 500 and the body top at 420 the band runs from 428 to 492, so a box up
    // to 64 high fits.
    if (bandHigh - bandLow >= box.Size.y) {
        box.Center.x = ClampLowWins(b.Center().x, left + box.Size.x / 2, right - box.Size.x / 2);
        box.Center.y = (bandLow + bandHigh) / 2;
        return box;
    }
    // Between the head stacks.
    left = std::max(left, leftHeadEdge + 12);
    right = std::min(right, rightHeadEdge - 12);
    // The gap between the stacks may be narrower, so the text is measured again and can become
    // taller.
    box.Size = LessonCaptionSize(text, std::min(720.0f, std::max(1.0f, right - left)));
    const float low = std::max(b.Bottom() + 16, s.Bottom() + 8);
    const float high = std::min(b.Top() - 16, s.Top() - 8);
    glm::vec2 c{(left + right) / 2, (low + high) / 2};
    const float h = box.Size.y;
    if (dice) {
        const OverlayRect d = dice->Grown(12);
        if (d.Overlaps(OverlayRect::FromCenter(c, box.Size))) {
            const float above = d.Top() + h / 2;
            c.y = above + h / 2 <= high ? above : d.Bottom() - h / 2;
        }
    }
    c.y = ClampLowWins(c.y, low + h / 2, high - h / 2);
    box.Center = c;
    return box;
}

std::string StackCountText(int count) {
    return "<mspace=0.72em>" + std::to_string(count) + "</mspace>";
}

std::string PassNoticeKey(const std::string& sessionId, long long revision, int blocked) {
    return sessionId + ":" + std::to_string(revision) + ":" + std::to_string(blocked);
}

}  // namespace velmo::board
