#include "home/home_layout_geometry.h"

#include <algorithm>
#include <cmath>

#include "board/board_camera_framing.h"

namespace velmo {

namespace {

constexpr float DesignHeight = 720;
constexpr float SunCentreInset = 160;
constexpr float SunCentreY = 70;
constexpr float SunRadius = 300;
constexpr float ProductBaseline = 116;
constexpr float ProductSize = 19;

}  // namespace

HomeBox HomeLayoutGeometry::Baseline(float x, float baseline, float width, float fontSize) {
    return HomeBox{x, baseline - fontSize / 2, width, fontSize};
}

float HomeLayoutGeometry::SunEdge(float designWidth, float y) {
    const float dy = y - SunCentreY;
    return designWidth - SunCentreInset - std::sqrt(std::max(0.0f, SunRadius * SunRadius - dy * dy));
}

float HomeLayoutGeometry::PrimaryFontSize(float oneLineWidth, float available) {
    if (oneLineWidth <= available || oneLineWidth <= 0) return 27;
    return std::max(24.0f, available * 27 / oneLineWidth);
}

std::optional<HomeLayoutGeometry> HomeLayoutGeometry::Compute(const HomeLayoutInput& in) {
    if (in.CanvasHeight <= 0 || in.ScreenHeight <= 0) return std::nullopt;
    HomeLayoutGeometry g;

    // 1-2. Design space and the safe insets in design units. A window narrower than 4:3 composes
    // the design in a 4:3 band across the middle of its height, as the game's side column does, so
    // that the menu keeps the width its rows are made for.
    const float band =
        in.ScreenWidth > 0 ? board::SideColumnHeight(in.ScreenWidth, in.ScreenHeight) : in.ScreenHeight;
    const float bandShare = band / in.ScreenHeight;
    g.Scale = in.CanvasHeight * bandShare / DesignHeight;
    g.BandTop = in.CanvasHeight * (1 - bandShare) / 2;
    const float D = in.CanvasWidth / g.Scale;
    g.DesignWidth = D;
    g.Compact = D < 1279;
    const float f = band / DesignHeight;
    g.PixelsPerUnit = f;
    // The band's lower edge, in pixels from the screen's bottom.
    const float bandBottom = (in.ScreenHeight - band) / 2;
    g.BandBottomPixels = bandBottom;
    HomeBox safe = in.SafeArea;
    if (safe.Width <= 0 || safe.Height <= 0) safe = HomeBox{0, 0, in.ScreenWidth, in.ScreenHeight};
    g.InsetLeft = safe.X / f;
    g.InsetRight = (in.ScreenWidth - safe.X - safe.Width) / f;
    g.InsetTop = std::max(0.0f, in.ScreenHeight - safe.Y - safe.Height - bandBottom) / f;
    g.InsetBottom = std::max(0.0f, safe.Y - bandBottom) / f;

    // 3-4. The menu column narrows from 16:9 towards 4:3 and drifts right on wider screens.
    const float n = g.Compact ? std::clamp((1280 - D) / 320, 0.0f, 1.0f) : 0.0f;
    g.Narrowing = n;
    g.Extra = std::max(0.0f, D - 1280);
    g.MenuLeft = std::max(g.InsetLeft + 24, 72 - 40 * n);
    g.MenuRight = std::max(g.MenuLeft + 300, 596 + n * (0.47f * D - 596) + g.Extra / 4);
    const float W = g.MenuWidth();

    // 5-6. The primary action; its touch padding grows it to the minimum touch target.
    const float heroBase = 96 - 16 * n;
    g.TargetHeight = std::max(heroBase, in.MinimumTouchTarget);
    g.HeroHeight = g.Compact ? std::max(128.0f, g.TargetHeight) : g.TargetHeight;
    // A compact hero keeps clear of the product line under the wordmark.
    const float primaryTop =
        g.Compact ? std::max({180 - g.HeroHeight / 2, std::max(62.0f, g.InsetTop + g.TargetHeight / 2) + 53,
                              ProductBaseline + ProductSize / 2 + 7.5f})
                  : 180 - g.TargetHeight / 2;
    g.Primary = {g.MenuLeft, primaryTop, W, g.HeroHeight};
    g.PrimaryDisc = {0, g.HeroHeight / 2 - 38, 76, 76};
    g.PlayGlyph = {24, g.HeroHeight / 2 - 14, 28, 28};

    // 7. The divider under the primary action.
    const float y1 = primaryTop + g.HeroHeight;
    g.Divider = {g.MenuLeft, y1 - 0.75f, W, 1.5f};

    // 8-9. The mode list fills the space down to the bottom row and scrolls when it must.
    const float safeBottom = DesignHeight - g.InsetBottom;
    const float yb = std::min(664.0f, safeBottom - g.TargetHeight / 2 - 8);
    g.BottomRowCentre = yb;
    g.MenuViewport = {g.MenuLeft, y1, W, std::max(g.TargetHeight, yb - g.TargetHeight / 2 - 4 - y1)};
    g.MenuContentWidth = W;
    g.MenuContentHeight = 4 * g.TargetHeight;
    g.MenuScrolls = g.MenuContentHeight > g.MenuViewport.Height + 0.1f;
    for (int i = 0; i < 4; ++i) g.ModeRows[i] = {0, i * g.TargetHeight, W, g.TargetHeight};
    g.ModeRing = {3, g.TargetHeight / 2 - 7, 14, 14};

    // 10. The first run's quick start.
    g.QuickStart = {g.MenuLeft + 36, y1 + 36, W - 36, g.TargetHeight};

    // 11. The bottom row: lessons and collection.
    // A long lessons label ("Lessons and rules" at 22) widens its button rather than run into the
    // collection's; the collection keeps 22 units of air after it, and at least 160 units of width.
    const float wl = g.Compact
                         ? std::min(170.0f, in.LessonsLabelWidth + 46)
                         : std::clamp(in.LessonsLabelWidth + 46, 170.0f, std::max(170.0f, W - 22 - 160));
    float offset = std::max(192.0f, wl + 22);
    float width = std::min(244.0f, std::max(160.0f, W - offset));
    if (in.FirstRun) {
        offset = 0;
        width = g.Compact ? W : 244;
    } else if (g.Compact) {
        offset = wl + 16;
        width = W - offset;
    }
    const float rowTop = yb - g.TargetHeight / 2;
    g.Lessons = {g.MenuLeft, rowTop, wl, g.TargetHeight};
    g.Collection = {g.MenuLeft + offset, rowTop, width, g.TargetHeight};
    g.BottomGlyph = {0, g.TargetHeight / 2 - 14, 28, 28};

    // 12. The board, right of the menu; taller and further right on wide screens.
    const float bx =
        std::max(640 + n * (g.MenuRight + 28 - 640) + 0.35f * g.Extra, g.MenuRight + 44 - 16 * n);
    const float e = std::min(1.0f, g.Extra / 320);
    const float bh = 408 + 136 * e;
    const float bw = std::max(1.0f, D - g.InsetRight - 30 - bx);
    const float boardTop = 226 - 94 * e;
    g.BoardDesign = {bx, boardTop, bw, bh};
    g.BoardScreen = {f * bx, bandBottom + f * (DesignHeight - bh - boardTop), f * bw, f * bh};

    // 13. The corner controls.
    const float k = g.TargetHeight / 2;
    const float yc = std::max(62.0f, g.InsetTop + k);
    g.CornerCentreY = yc;
    const float settingsX = D - g.InsetRight - std::max(42.0f, k);
    g.Settings = {settingsX - k, yc - k, g.TargetHeight, g.TargetHeight};
    const float profileX = settingsX - g.TargetHeight;
    g.Profile = {profileX - k, yc - k, g.TargetHeight, g.TargetHeight};
    g.ProfileDisc = {k - 24, k - 24, 48, 48};
    g.ProfileInitial = {0, 0, g.TargetHeight, g.TargetHeight};

    // 14. The account text, right-aligned against the profile button, clear of the wordmark and of
    // the lit wall (compact) or the Sun (wide).
    float xr = profileX - k - 12;
    const float xm = g.MenuLeft + in.WordmarkWidth + 24;
    const float baseline = yc - 4;
    float xl = 0;
    float xs = 0;
    if (g.Compact) {
        if (in.HomeWallScreenX)
            if (auto wall = in.HomeWallScreenX(bandBottom + f * (DesignHeight - yc - 49)))
                xr = std::min(xr, *wall / f - 24);
        xl = std::max(xm, xr - 300);
        xs = std::max(xm, xr - 330);
    } else {
        xl = std::max(xr - 300, std::max(SunEdge(D, baseline - 22), SunEdge(D, baseline + 22)) + 16);
        xs = std::max(xr - 330, std::max(SunEdge(D, yc + 5), SunEdge(D, yc + 77)) + 16);
    }
    g.PlayerName = {xl, baseline - 22, std::max(1.0f, xr - xl), 44};
    g.PlayerStatus = {xs, yc + 5, std::max(1.0f, xr - xs), g.Compact ? 44.0f : 72.0f};
    if (g.Compact) {
        // The profile button grows over the account text; its initial stays on the old square.
        const float xp = std::min(xl, xs);
        const float right = profileX + k;
        g.Profile = {xp, yc - k, right - xp, std::max(g.TargetHeight, k + 49)};
        g.ProfileInitial = {profileX - k - xp, 0, g.TargetHeight, g.TargetHeight};
        g.ProfileDisc = {g.ProfileInitial.X + k - 24, k - 24, 48, 48};
    }

    // 16. The tap area over the board's framed viewport.
    if (in.BoardScreenRect) {
        const HomeBox& r = *in.BoardScreenRect;
        g.Showcase = {r.X / f, DesignHeight - (r.Y - bandBottom + r.Height) / f, r.Width / f, r.Height / f};
    }

    // 17. Wordmark, product line and the look's name.
    g.Wordmark = Baseline(g.MenuLeft, 86, 420, 34);
    g.Product = Baseline(g.MenuLeft + 2, ProductBaseline, 380, ProductSize);
    g.SkinName = Baseline(D - g.InsetRight - 300, std::min(694.0f, safeBottom - 16), 264, 15);
    return g;
}

}  // namespace velmo
