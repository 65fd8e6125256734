// Overlay placement with a fixed text measurer: ghost tags, the caption beside a stack and off the
// dice, the lesson goal, and the texts of counts and pass-notice keys.
#include "board/board_overlay_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velmo::board {
namespace {

// Text of a fixed width that wraps into lines of 26 units.
class FixedMeasure final : public ICaptionMeasure {
public:
    explicit FixedMeasure(float width) : width(width) {}
    float PreferredWidth() const override { return width; }
    float PreferredHeight(float box) const override {
        const int lines = static_cast<int>((width + box - 1) / box);
        return 26.0f * static_cast<float>(std::max(1, lines));
    }

private:
    float width;
};

const OverlayRect Limits{-488, -326, 976, 652};  // a 984 x 660 viewport less 4 on every side

TEST(GhostPlacementTest, TagsStandInTheGhostsColumnTowardsTheMiddleTwoAbreast) {
    // Below the middle the tags stand above the ghost, two abreast, the last one alone centred.
    const GhostPlacement three = PlaceGhost({0, -200}, 60, 3, Limits, false);
    EXPECT_EQ(three.TagCount, 3);
    EXPECT_FALSE(three.TagsBelow);
    EXPECT_EQ(three.Tags[0], glm::vec2(-15, 48));
    EXPECT_EQ(three.Tags[1], glm::vec2(15, 48));
    EXPECT_EQ(three.Tags[2], glm::vec2(0, 79));
    EXPECT_EQ(three.Center, glm::vec2(0, -200));
    EXPECT_EQ(PlaceGhost({0, 0}, 60, 5, Limits, false).TagCount, 4);
    // Above the middle they hang below it.
    const GhostPlacement upper = PlaceGhost({100, 200}, 60, 1, Limits, false);
    EXPECT_TRUE(upper.TagsBelow);
    EXPECT_EQ(upper.Tags[0], glm::vec2(0, -48));
    // However many dice, every tag (28 across) stays within its column beside a 60-unit checker.
    for (int dice = 1; dice <= 4; ++dice)
        for (const glm::vec2 at : {glm::vec2(0, -200), glm::vec2(-300, 250), glm::vec2(460, 0)}) {
            const GhostPlacement p = PlaceGhost(at, 60, dice, Limits, false);
            for (int k = 0; k < p.TagCount; ++k)
                EXPECT_LE(std::abs(p.Tags[static_cast<std::size_t>(k)].x) + 14, TagColumnHalfWidth)
                    << dice << " dice";
        }
}

TEST(GhostPlacementTest, GhostAndTagsAreClampedInsideTheLimits) {
    // At the top the ghost's top edge (30 above its centre) stays under the limit.
    const GhostPlacement top = PlaceGhost({0, 320}, 60, 2, Limits, false);
    EXPECT_FLOAT_EQ(top.Center.y, 326 - 30);
    // Against the right edge and the bottom: the tags above, the ghost inside.
    const GhostPlacement right = PlaceGhost({480, -320}, 60, 1, Limits, false);
    EXPECT_FLOAT_EQ(right.Center.x, 488 - 30);
    EXPECT_FLOAT_EQ(right.Center.y, -326 + 30);
    // A tray ghost is laid out the same way.
    EXPECT_EQ(PlaceGhost({400, -100}, 60, 2, Limits, true).Tags[1], glm::vec2(15, 48));
    // Limits too small for ghost and tags: the lower-left limit wins.
    const GhostPlacement cramped = PlaceGhost({0, -1}, 60, 2, {-20, -20, 40, 40}, false);
    EXPECT_FALSE(cramped.TagsBelow);
    EXPECT_FLOAT_EQ(cramped.Center.x, -20 + 30);
    EXPECT_FLOAT_EQ(cramped.Center.y, -20 + 30);
}

const OverlayRect Viewport{-492, -330, 984, 660};

TEST(CaptionPlacementTest, WidthAndHeightFollowTheTextWithinTheirLimits) {
    const CaptionBox narrow = PlaceCaption(FixedMeasure(40), Viewport, 68, std::nullopt, std::nullopt);
    EXPECT_EQ(narrow.Size, glm::vec2(180, 52));  // at least 180 wide and 52 high
    EXPECT_EQ(narrow.Center, glm::vec2(0, 0));   // not anchored: the viewport's centre
    const CaptionBox wide = PlaceCaption(FixedMeasure(1400), Viewport, 68, std::nullopt, std::nullopt);
    EXPECT_FLOAT_EQ(wide.Size.x, 690);
    // 1400 units in lines of 662: three lines of 26, plus 20.
    EXPECT_FLOAT_EQ(wide.Size.y, 98);
    // A small viewport: its width less the frame margins wins over the 180 minimum.
    const CaptionBox cramped =
        PlaceCaption(FixedMeasure(40), {0, 0, 300, 300}, 68, std::nullopt, std::nullopt);
    EXPECT_FLOAT_EQ(cramped.Size.x, 164);
}

TEST(CaptionPlacementTest, AnchoredAboveTheStackOrBelowItNearTheTop) {
    const OverlayRect low{-100, -300, 40, 40};
    const CaptionBox above = PlaceCaption(FixedMeasure(200), Viewport, 68, low, std::nullopt);
    EXPECT_FLOAT_EQ(above.Center.x, -80);
    EXPECT_FLOAT_EQ(above.Center.y, -260 + 12 + 26);
    // A stack near the top edge: the caption goes below it.
    const OverlayRect high{-100, 260, 40, 40};
    const CaptionBox below = PlaceCaption(FixedMeasure(200), Viewport, 68, high, std::nullopt);
    EXPECT_FLOAT_EQ(below.Center.y, 260 - 12 - 26);
    // Near a side the caption stays inside the frame margin.
    const CaptionBox side =
        PlaceCaption(FixedMeasure(200), Viewport, 68, OverlayRect{460, 0, 20, 20}, std::nullopt);
    EXPECT_FLOAT_EQ(side.Center.x, 492 - 68 - 116);
}

TEST(CaptionPlacementTest, ACaptionOverTheDiceMovesAboveThemOrBelow) {
    const OverlayRect dice{150, -30, 140, 60};
    const CaptionBox moved =
        PlaceCaption(FixedMeasure(200), Viewport, 68, OverlayRect{200, -20, 20, 20}, dice);
    EXPECT_FLOAT_EQ(moved.Center.y, 30 + 12 + 26);
    const OverlayRect highDice{150, 240, 140, 60};
    const CaptionBox under =
        PlaceCaption(FixedMeasure(200), Viewport, 68, std::optional<OverlayRect>{}, highDice);
    // Centred at 0 does not touch dice at 228..312: it stays.
    EXPECT_FLOAT_EQ(under.Center.y, 0);
    const CaptionBox pushed =
        PlaceCaption(FixedMeasure(200), Viewport, 68, OverlayRect{200, 250, 20, 20}, highDice);
    EXPECT_FLOAT_EQ(pushed.Center.y, 228 - 26);
}

TEST(LessonGoalPlacementTest, AboveTheBoardWhenItFitsElseBetweenTheHeads) {
    const OverlayRect safe{-640, -360, 1280, 720};
    const OverlayRect body{-400, -300, 800, 500};
    const CaptionBox above = PlaceLessonGoal(FixedMeasure(300), body, safe, -200, 200, std::nullopt);
    EXPECT_FLOAT_EQ(above.Center.y, (208 + 352) / 2.0f);
    EXPECT_FLOAT_EQ(above.Size.x, 332);
    const OverlayRect tall{-400, -340, 800, 680};
    const CaptionBox between = PlaceLessonGoal(FixedMeasure(600), tall, safe, -200, 100, std::nullopt);
    EXPECT_FLOAT_EQ(between.Center.x, (-188 + 88) / 2.0f);
    EXPECT_FLOAT_EQ(between.Size.x, 276);
    EXPECT_FLOAT_EQ(LessonCaptionSize(FixedMeasure(10), 720).y, 46);
}

TEST(OverlayTextTest, CountsUseMonospacedDigitsAndNoticeKeysNameSessionRevisionAndCount) {
    EXPECT_EQ(StackCountText(6), "<mspace=0.72em>6</mspace>");
    EXPECT_EQ(PassNoticeKey("s1", 7, 2), "s1:7:2");
    EXPECT_EQ(PassNoticeKey("", 0, 1), ":0:1");
}

}  // namespace
}  // namespace velmo::board
