#include "home/home_layout_geometry.h"

#include <gtest/gtest.h>

namespace velmo {
namespace {

// The interface layer is 540 units high; the screen is 1080 pixels high.
HomeLayoutInput Screen(float aspect, HomeBox safe = {}) {
    HomeLayoutInput in;
    in.CanvasHeight = 540;
    in.CanvasWidth = 540 * aspect;
    in.ScreenHeight = 1080;
    in.ScreenWidth = 1080 * aspect;
    in.SafeArea = safe;
    return in;
}

HomeLayoutGeometry Compute(const HomeLayoutInput& in) {
    auto g = HomeLayoutGeometry::Compute(in);
    EXPECT_TRUE(g.has_value());
    return g.value_or(HomeLayoutGeometry{});
}

void ExpectBox(const HomeBox& box, float x, float y, float w, float h) {
    EXPECT_NEAR(box.X, x, 0.01f);
    EXPECT_NEAR(box.Y, y, 0.01f);
    EXPECT_NEAR(box.Width, w, 0.01f);
    EXPECT_NEAR(box.Height, h, 0.01f);
}

TEST(HomeLayoutGeometry, WideScreenIsNotCompact) {
    const auto g = Compute(Screen(16.0f / 9));
    EXPECT_NEAR(g.DesignWidth, 1280, 0.01f);
    EXPECT_FALSE(g.Compact);
    EXPECT_EQ(g.MenuLeft, 72);
    EXPECT_EQ(g.MenuRight, 596);
    ExpectBox(g.Primary, 72, 132, 524, 96);
    ExpectBox(g.Divider, 72, 227.25f, 524, 1.5f);
    EXPECT_EQ(g.BottomRowCentre, 664);
    ExpectBox(g.MenuViewport, 72, 228, 524, 384);
    EXPECT_FALSE(g.MenuScrolls);  // four 96-unit rows fit exactly
    ExpectBox(g.ModeRows[3], 0, 288, 524, 96);
    ExpectBox(g.Lessons, 72, 616, 170, 96);
    ExpectBox(g.Collection, 72 + 192, 616, 244, 96);
    ExpectBox(g.BoardDesign, 640, 226, 610, 408);
    ExpectBox(g.BoardScreen, 960, 1.5f * 86, 915, 612);
    ExpectBox(g.Settings, 1184, 14, 96, 96);
    ExpectBox(g.Profile, 1088, 14, 96, 96);
    ExpectBox(g.ProfileDisc, 24, 24, 48, 48);
    ExpectBox(g.Wordmark, 72, 69, 420, 34);
    ExpectBox(g.SkinName, 980, 686.5f, 264, 15);
}

// The lessons button takes its label's one-line width; the collection starts after it with room
// to spare, so "Lessons and rules" never runs into "Collection".
TEST(HomeLayoutGeometry, ALongLessonsLabelWidensItsButtonAndMovesTheCollectionOn) {
    for (float label : {80.0f, 124.0f, 181.0f, 230.0f}) {
        SCOPED_TRACE(label);
        HomeLayoutInput in = Screen(16.0f / 9);
        in.LessonsLabelWidth = label;
        const auto g = Compute(in);
        ASSERT_FALSE(g.Compact);
        EXPECT_GE(g.Lessons.Width, label + 46);  // the glyph's 38 and some air
        EXPECT_GE(g.Collection.X, g.Lessons.Right() + 16);
        EXPECT_LE(g.Collection.Right(), g.MenuRight + 0.01f);
        if (label <= 124) {
            ExpectBox(g.Lessons, 72, 616, 170, 96);
            ExpectBox(g.Collection, 72 + 192, 616, 244, 96);
        }
    }
}

// The compact primary stands 7.5 units under the product line's box (baseline 116, 19 high), so
// that a title of two lines keeps clear of it.
TEST(HomeLayoutGeometry, FourByThreeNarrowsTheMenuAndKeepsThePrimaryUnderTheProductLine) {
    const auto g = Compute(Screen(4.0f / 3));
    EXPECT_NEAR(g.DesignWidth, 960, 0.01f);
    EXPECT_TRUE(g.Compact);
    EXPECT_NEAR(g.Narrowing, 1, 1e-6f);
    EXPECT_EQ(g.MenuLeft, 32);
    EXPECT_NEAR(g.MenuRight, 0.47f * 960, 0.01f);
    EXPECT_EQ(g.TargetHeight, 80);
    EXPECT_EQ(g.HeroHeight, 128);
    ExpectBox(g.Primary, 32, 116 + 19 / 2.0f + 7.5f, 0.47f * 960 - 32, 128);
    EXPECT_GE(g.Primary.Y, g.Product.Bottom() + 7.5f - 0.01f);
    ExpectBox(g.PrimaryDisc, 0, 26, 76, 76);
    EXPECT_EQ(g.MenuViewport.Y, 133 + 128);
    EXPECT_NEAR(g.MenuViewport.Height, 664 - 40 - 4 - 261, 0.01f);
    EXPECT_FALSE(g.MenuScrolls);
    // Compact bottom row: lessons as wide as their label, the collection after them.
    EXPECT_EQ(g.Lessons.Width, 170);
    EXPECT_EQ(g.Collection.X, 32 + 186);
    EXPECT_NEAR(g.Collection.Right(), g.MenuRight, 0.01f);
    // Board right of the menu; the account text clear of the wordmark.
    EXPECT_NEAR(g.BoardDesign.X, g.MenuRight + 28, 0.01f);
    EXPECT_GE(g.PlayerName.X, g.MenuLeft + 150 + 24);
    // The profile button covers the account text and keeps its initial on the old square.
    EXPECT_NEAR(g.Profile.X, std::min(g.PlayerName.X, g.PlayerStatus.X), 0.01f);
    EXPECT_NEAR(g.Profile.X + g.ProfileInitial.X + 40, 960 - 42 - 80, 0.01f);
    EXPECT_EQ(g.Profile.Height, 89);
}

TEST(HomeLayoutGeometry, TouchTargetTallerThanTheRowsGrowsThem) {
    auto in = Screen(4.0f / 3);
    in.MinimumTouchTarget = 88;
    const auto g = Compute(in);
    EXPECT_EQ(g.TargetHeight, 88);
    EXPECT_EQ(g.ModeRows[1].Y, 88);
    EXPECT_EQ(g.HeroHeight, 128);
    EXPECT_FALSE(g.MenuScrolls);

    // Rows of 100 no longer fit between the divider and the bottom row: the list scrolls.
    in.MinimumTouchTarget = 100;
    const auto tall = Compute(in);
    EXPECT_NEAR(tall.MenuViewport.Height, 662 - 50 - 4 - 261, 0.01f);
    EXPECT_EQ(tall.MenuContentHeight, 400);
    EXPECT_TRUE(tall.MenuScrolls);
}

TEST(HomeLayoutGeometry, UltraWideMovesTheMenuAndTheBoardAndGrowsTheBoard) {
    const auto wide = Compute(Screen(16.0f / 9));
    const auto g = Compute(Screen(21.0f / 9));
    EXPECT_NEAR(g.DesignWidth, 1680, 0.01f);
    EXPECT_NEAR(g.Extra, 400, 0.01f);
    EXPECT_NEAR(g.MenuRight - wide.MenuRight, 100, 0.01f);
    EXPECT_NEAR(g.BoardDesign.X - wide.BoardDesign.X, 140, 0.01f);
    EXPECT_NEAR(g.BoardDesign.Height, 544, 0.01f);
    EXPECT_NEAR(g.BoardDesign.Y, 132, 0.01f);
    // In pixels from the screen's bottom: 720 - 544 - 132 = 44 units up.
    EXPECT_NEAR(g.BoardScreen.Y, 44 * 1.5f, 0.01f);
}

TEST(HomeLayoutGeometry, SafeInsetsPushTheControlsInside) {
    // A notch of 90 px on the left, 60 on the right, 45 at the top and 30 at the bottom.
    const float w = 1920;
    const HomeBox safe{90, 30, w - 90 - 60, 1080 - 45 - 30};
    const auto g = Compute(Screen(16.0f / 9, safe));
    EXPECT_NEAR(g.InsetLeft, 60, 0.01f);
    EXPECT_NEAR(g.InsetRight, 40, 0.01f);
    EXPECT_NEAR(g.InsetTop, 30, 0.01f);
    EXPECT_NEAR(g.InsetBottom, 20, 0.01f);
    EXPECT_NEAR(g.MenuLeft, 84, 0.01f);
    EXPECT_NEAR(g.BottomRowCentre, 720 - 20 - 48 - 8, 0.01f);
    EXPECT_NEAR(g.Settings.Right(), 1280 - 40 - 48 + 48, 0.01f);
    EXPECT_NEAR(g.CornerCentreY, 78, 0.01f);
    EXPECT_NEAR(g.BoardDesign.Right(), 1280 - 40 - 30, 0.01f);
    EXPECT_NEAR(g.SkinName.CentreY(), 720 - 20 - 16, 0.01f);

    // At 4:3 a top inset lowers the compact primary under the corner row.
    const HomeBox notch{0, 0, 1440, 1080 - 60};
    const auto c = Compute(Screen(4.0f / 3, notch));
    EXPECT_NEAR(c.Primary.Y, 40 + 40 + 53, 0.01f);
}

// A window narrower than 4:3 composes Home as at 4:3 in a band of 3/4 of its width across the middle
// of its height: every box in design units is the 4:3 one, the band is centred, the board's pixels
// are moved into it, and a safe inset counts only where it reaches into the band.
TEST(HomeLayoutGeometry, NarrowerThanFourByThreeComposesA4By3BandInTheMiddle) {
    const HomeLayoutGeometry four = Compute(Screen(4.0f / 3));  // 1440 x 1080 pixels on a 720 x 540 canvas
    struct Case {
        const char* name;
        float width, height;  // pixels
        HomeBox safe;
        float insetTop, insetBottom, insetLeft;  // pixels of inset inside the band
    };
    const Case cases[] = {
        {"960 x 1080", 960, 1080, {}, 0, 0, 0},
        {"3:4", 810, 1080, {}, 0, 0, 0},
        {"a top cutout above the band", 960, 1080, {0, 0, 960, 1080 - 120}, 0, 0, 0},
        {"a top cutout into the band", 960, 1080, {0, 0, 960, 1080 - 250}, 70, 0, 0},
        {"a bottom inset into the band and a left cutout", 960, 1080, {40, 200, 920, 880}, 0, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HomeLayoutInput in;
        in.CanvasHeight = 540;
        in.CanvasWidth = 540 * c.width / c.height;
        in.ScreenWidth = c.width;
        in.ScreenHeight = c.height;
        in.SafeArea = c.safe;
        const HomeLayoutGeometry g = Compute(in);
        const float band = 0.75f * c.width;
        const float f = band / 720;
        EXPECT_NEAR(g.PixelsPerUnit, f, 1e-4f);
        EXPECT_NEAR(g.DesignWidth, 960, 0.01f);
        EXPECT_NEAR(g.Scale * 720, in.CanvasHeight * band / c.height, 1e-3f);
        EXPECT_NEAR(g.BandTop * 2 + g.Scale * 720, in.CanvasHeight, 1e-3f);
        EXPECT_NEAR(g.BandBottomPixels, (c.height - band) / 2, 1e-3f);
        EXPECT_NEAR(g.InsetTop, c.insetTop * 720 / band, 0.01f);
        EXPECT_NEAR(g.InsetBottom, c.insetBottom * 720 / band, 0.01f);
        EXPECT_NEAR(g.InsetLeft, c.insetLeft / f, 0.01f);
        if (c.insetTop == 0 && c.insetBottom == 0 && c.insetLeft == 0) {
            for (int i = 0; i < 4; ++i)
                ExpectBox(g.ModeRows[i], four.ModeRows[i].X, four.ModeRows[i].Y, four.ModeRows[i].Width,
                          four.ModeRows[i].Height);
            ExpectBox(g.Primary, four.Primary.X, four.Primary.Y, four.Primary.Width, four.Primary.Height);
            ExpectBox(g.Lessons, four.Lessons.X, four.Lessons.Y, four.Lessons.Width, four.Lessons.Height);
            ExpectBox(g.Collection, four.Collection.X, four.Collection.Y, four.Collection.Width,
                      four.Collection.Height);
            ExpectBox(g.BoardDesign, four.BoardDesign.X, four.BoardDesign.Y, four.BoardDesign.Width,
                      four.BoardDesign.Height);
        }
        // The board's pixels: the design box scaled into the band.
        EXPECT_NEAR(g.BoardScreen.X, g.BoardDesign.X * f, 0.01f);
        EXPECT_NEAR(g.BoardScreen.Y, g.BandBottomPixels + (720 - g.BoardDesign.Bottom()) * f, 0.01f);
        EXPECT_NEAR(g.BoardScreen.Height, g.BoardDesign.Height * f, 0.01f);
        // And back: a board framed where the layout asked shows its tap area on the design box.
        in.BoardScreenRect = g.BoardScreen;
        const HomeLayoutGeometry back = Compute(in);
        ExpectBox(back.Showcase, g.BoardDesign.X, g.BoardDesign.Y, g.BoardDesign.Width, g.BoardDesign.Height);
    }
    // At 4:3 and wider nothing moves: the band is the whole height.
    EXPECT_EQ(four.BandTop, 0);
    EXPECT_EQ(four.BandBottomPixels, 0);
    EXPECT_NEAR(four.PixelsPerUnit, 1.5f, 1e-6f);
}

TEST(HomeLayoutGeometry, FirstRunPutsTheCollectionAtTheMenuEdge) {
    for (float aspect : {16.0f / 9, 4.0f / 3}) {
        auto in = Screen(aspect);
        in.FirstRun = true;
        const auto g = Compute(in);
        EXPECT_EQ(g.Collection.X, g.MenuLeft);
        EXPECT_NEAR(g.Collection.Width, g.Compact ? g.MenuWidth() : 244, 0.01f);
        ExpectBox(g.QuickStart, g.MenuLeft + 36, g.Divider.CentreY() + 36, g.MenuWidth() - 36,
                  g.TargetHeight);
    }
}

TEST(HomeLayoutGeometry, WideAccountTextStaysLeftOfTheSun) {
    const auto g = Compute(Screen(16.0f / 9));
    const float baseline = g.CornerCentreY - 4;
    EXPECT_GE(g.PlayerName.X, HomeLayoutGeometry::SunEdge(1280, baseline + 22) + 16 - 0.01f);
    EXPECT_NEAR(g.PlayerName.Right(), g.Profile.X - 12, 0.01f);
    EXPECT_EQ(g.PlayerStatus.Height, 72);
}

TEST(HomeLayoutGeometry, CompactAccountTextStopsBeforeTheLitWall) {
    auto in = Screen(4.0f / 3);
    float askedAt = -1;
    in.HomeWallScreenX = [&](float y) -> std::optional<float> {
        askedAt = y;
        return 900.0f;  // pixels
    };
    const auto g = Compute(in);
    EXPECT_NEAR(askedAt, 1.5f * (720 - 62 - 49), 0.01f);
    EXPECT_NEAR(g.PlayerName.Right(), 900 / 1.5f - 24, 0.01f);
}

TEST(HomeLayoutGeometry, ShowcaseFollowsTheBoardViewport) {
    auto in = Screen(16.0f / 9);
    in.BoardScreenRect = HomeBox{960, 150, 900, 600};
    const auto g = Compute(in);
    ExpectBox(g.Showcase, 640, 720 - 500, 600, 400);
}

TEST(HomeLayoutGeometry, NothingWithoutHeight) {
    auto in = Screen(16.0f / 9);
    in.ScreenHeight = 0;
    EXPECT_FALSE(HomeLayoutGeometry::Compute(in));
    in = Screen(16.0f / 9);
    in.CanvasHeight = 0;
    EXPECT_FALSE(HomeLayoutGeometry::Compute(in));
}

TEST(HomeLayoutGeometry, PrimaryFontShrinksNoSmallerThan24) {
    EXPECT_EQ(HomeLayoutGeometry::PrimaryFontSize(300, 400), 27);
    EXPECT_NEAR(HomeLayoutGeometry::PrimaryFontSize(450, 400), 24, 1e-4f);
    EXPECT_NEAR(HomeLayoutGeometry::PrimaryFontSize(420, 400), 27 * 400.0f / 420, 1e-4f);
    EXPECT_EQ(HomeLayoutGeometry::PrimaryFontSize(900, 400), 24);
}

}  // namespace
}  // namespace velmo
