#pragma once
// The numbers of the home screen's composition, as plain arithmetic over the canvas, the screen and
// its safe area. The home layout component places its elements from these boxes; nothing here
// touches the interface layer, so every aspect ratio can be checked without a screen.
//
// Units: the design is 720 units high (the band's height) and D = canvas width / Scale wide. Boxes are
// (x, y, width, height) from the design's top-left corner, y downward. Screen rectangles are in
// pixels with y measured from the screen's bottom, as the safe area and the board report them.

#include <array>
#include <functional>
#include <optional>

namespace velmo {

struct HomeBox {
    float X = 0;
    float Y = 0;
    float Width = 0;
    float Height = 0;

    float Right() const { return X + Width; }
    float Bottom() const { return Y + Height; }
    float CentreX() const { return X + Width / 2; }
    float CentreY() const { return Y + Height / 2; }
};

struct HomeLayoutInput {
    float CanvasWidth = 0;
    float CanvasHeight = 0;
    float ScreenWidth = 0;   // pixels
    float ScreenHeight = 0;  // pixels
    HomeBox SafeArea{};      // pixels, y from the bottom; empty: the whole screen
    bool FirstRun = false;
    float MinimumTouchTarget = 72;  // the canvas's minimum touch-target height, design units
    float LessonsLabelWidth = 124;  // one-line width of the lessons label at its font
    float WordmarkWidth = 150;      // one-line width of the wordmark
    // The left edge of the home wall's lit part at a height in screen pixels (from the bottom), in
    // screen pixels; empty when the board cannot say.
    std::function<std::optional<float>(float)> HomeWallScreenX;
    // The board's framed viewport in pixels (y from the bottom), once the board has framed it.
    std::optional<HomeBox> BoardScreenRect;
};

struct HomeLayoutGeometry {
    float Scale = 1;  // canvas units per design unit
    // The design's 720 units stand in a band across the screen: the whole height, or in a window
    // narrower than 4:3 a band of 3/4 of the width in the middle of the height. Its top edge in
    // canvas units from the canvas's top, and its lower edge in pixels from the screen's bottom.
    float BandTop = 0;
    float BandBottomPixels = 0;
    float DesignWidth = 0;  // D
    bool Compact = false;
    float PixelsPerUnit = 1;  // f
    float InsetLeft = 0, InsetRight = 0, InsetTop = 0, InsetBottom = 0;
    float Narrowing = 0;  // g: 0 at 16:9 and wider, 1 at 4:3 and narrower
    float Extra = 0;      // design width beyond 1280
    float MenuLeft = 0, MenuRight = 0;
    float TargetHeight = 0;
    float HeroHeight = 0;

    HomeBox Primary, PrimaryDisc, PlayGlyph;
    HomeBox Divider;
    HomeBox MenuViewport;
    float MenuContentWidth = 0, MenuContentHeight = 0;
    bool MenuScrolls = false;
    std::array<HomeBox, 4> ModeRows{};
    HomeBox ModeRing;  // inside each row
    HomeBox QuickStart;
    HomeBox Lessons, Collection, BottomGlyph;
    float BottomRowCentre = 0;

    HomeBox BoardDesign;  // the board's place in design units
    HomeBox BoardScreen;  // the same in pixels, y from the bottom (for the home showcase view)

    float CornerCentreY = 0;
    HomeBox Settings, Profile, ProfileDisc;
    HomeBox ProfileInitial;  // inside the profile button
    HomeBox PlayerName, PlayerStatus;
    HomeBox Showcase;  // the tap area over the board; empty until the board reports its viewport

    HomeBox Wordmark, Product, SkinName;

    float MenuWidth() const { return MenuRight - MenuLeft; }

    // Everything above; none while the canvas or the screen has no height.
    static std::optional<HomeLayoutGeometry> Compute(const HomeLayoutInput& input);
    // The box of a label placed by its baseline at (x, baseline) with this font size.
    static HomeBox Baseline(float x, float baseline, float width, float fontSize);
    // The left edge at height y of the Sun in the top-right corner (non-compact designs).
    static float SunEdge(float designWidth, float y);
    // The primary label's font: 27, shrunk to fit `available` no smaller than 24.
    static float PrimaryFontSize(float oneLineWidth, float available);
};

}  // namespace velmo
