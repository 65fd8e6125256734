/*
 * Turns window sizes and safe areas into camera numbers. Each board framing reduces to a `Size`,
 * half the visible world height, so one world unit covers h / (2 * Size) pixels; the look-at point
 * then moves opposite to the way the board should move on the screen. Screen heights pass through
 * `ScreenHeightOrOne` before they divide anything, so a collapsed window still yields finite
 * results. Only the orbit keeps state between calls: `Move` shifts its target while fingers are
 * down, and `Advance` eases the offset towards it through `SmoothDamp`.
 */
#include "board/board_camera_framing.h"

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

namespace velmo::board {
namespace {

constexpr float Pi = 3.14159265358979f;
// World units per design unit: the 984-unit drawing spans about 14.7 world units.
constexpr float BoardUnitsPerPixel = 0.014939024f;
float Radians(float degrees) {
    return degrees * Pi / 180.0f;
}

}  // namespace

bool ApproximatelyEqual(float a, float b) {
    // The second term keeps the tolerance above zero when both values are 0, since the comparison
    // below is strict.
    const float tolerance =
        std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), std::numeric_limits<float>::denorm_min() * 8);
    return std::fabs(a - b) < tolerance;
}

float ScreenHeightOrOne(float height) {
    return height < 2 ? 1.0f : height;
}

float Smoothstep01(float t) {
    // Clamping first matters because the cubic turns back outside 0..1. Inside, 0.25 gives 0.0625
    // * 2.5 = 0.156, with zero slope at both ends.
    t = std::clamp(t, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

BoardFamilyFraming BoardFamilyFraming::For(bool prism) {
    if (prism) return {15.2f, 10.0f, -0.285f, -0.9496f};
    return {14.8f, 9.45f, -0.06f, -0.4996f};
}

float PresentationScale(float configuredScale, float configuredHeight, float screenHeight) {
    const float h = ScreenHeightOrOne(screenHeight);
    // A scale of 1.5 configured for 1080 becomes 1.0 on a 720-pixel screen. Zero or less means no
    // configured scale, and 1080 pixels then give 2.
    if (configuredScale > 0) return configuredScale * h / std::max(1.0f, configuredHeight);
    return h / 540.0f;
}

IdleFraming FrameIdle(float width, float height, const FramingRect& safeArea) {
    const float h = ScreenHeightOrOne(height);
    const float aspect = std::max(1.0f, width / h);
    IdleFraming f;
    // Size * aspect is half the visible width, so 11.5 / aspect keeps 23 world units across until
    // an aspect of about 2.17, where the 5.3 floor takes over.
    f.Size = std::max(5.3f, 11.5f / aspect);
    f.TargetX = -7.5f;
    // The left panel's right edge and the board's left end (world x -7.15) on the screen.
    const float panelEdge = safeArea.X + h * 430.0f / 540.0f;
    const float boardLeft = width / 2 + (-7.15f - f.TargetX) * h / (2 * f.Size);
    // Lowering the camera's x moves the board right. At 1440 x 1080 with no safe inset, Size is
    // 8.625, the board starts at pixel 742 and the panel ends at 860, so the 118 missing pixels
    // become 1.89 units and TargetX ends near -9.39.
    if (boardLeft < panelEdge) f.TargetX -= (panelEdge - boardLeft) * 2 * f.Size / h;
    return f;
}

PerspectiveFraming FramePerspective(const PerspectiveInputs& in) {
    const float w = in.Width;
    const float h = ScreenHeightOrOne(in.Height);
    const float s = in.Scale;
    const FramingRect& safe = in.SafeArea;
    FramingRect r;
    switch (in.Mode) {
        case PerspectiveMode::Art:
            r = {0.04f * w, 0.05f * h, 0.92f * w, 0.86f * h};
            break;
        case PerspectiveMode::Showcase: {
            const glm::vec4 i = in.ShowcaseInsets;
            // The origin is at the bottom, so the bottom inset (w) belongs to the minimum corner
            // and the top inset (z) to the maximum.
            const glm::vec2 min{safe.X + (i.x + 12) * s, safe.Y + (i.w + 12) * s};
            const glm::vec2 max{safe.Right() - (i.y + 12) * s, safe.Top() - (i.z + 12) * s};
            r = {min.x, min.y, max.x - min.x, max.y - min.y};
            break;
        }
        case PerspectiveMode::GameBelow:
            // Only the sign of `GameplayInset` counts: it selects between an even 12-unit margin
            // and room for the controls, whose own height and padding set the amount.
            if (in.GameplayInset <= 0) {
                r = {safe.X + 12 * s, safe.Y + 12 * s, safe.Width - 24 * s, safe.Height - 24 * s};
            } else {
                const glm::vec2 min{safe.X + 8 * s, safe.Y + (in.ControlHeight + in.ControlPadding) * s};
                const glm::vec2 max{safe.Right() - 8 * s,
                                    safe.Top() - std::max(72.0f, in.ControlHeight + 14) * s};
                r = {min.x, min.y, max.x - min.x, max.y - min.y};
            }
            break;
    }
    PerspectiveFraming f;
    f.Viewport = r;
    // Each term is the half-height at which one board dimension exactly fills the rectangle; the
    // larger one makes both fit. For Art at 1920 x 1080 with the default family, width asks for
    // 4.52 and depth for 5.49, so depth decides.
    f.Size = std::max(in.Family.FitWidth * h / (2 * std::max(1.0f, r.Width)),
                      in.Family.FitDepth * h / (2 * std::max(1.0f, r.Height)));
    const bool game = in.Mode == PerspectiveMode::GameBelow;
    f.Elevation = game ? 61.0f : 57.1f;
    // The sine of the elevation above, rounded; the two must change together. Ground depth looks
    // shorter by this factor, so a vertical pixel shift needs a longer move in z.
    const float sine = game ? 0.875f : 0.839f;
    const glm::vec2 c = r.Center();
    // Moves the look-at point against the rectangle's offset from the screen centre. Art's
    // rectangle is centred at 0.48 h, 21.6 pixels low at a height of 1080, which gives z = +0.26.
    f.Target = {-(2 * f.Size / h) * (c.x - w / 2), 0, -(2 * f.Size / h) * (c.y - h / 2) / sine};
    f.Distance = 36;
    // The 36 here must equal `Distance`: the angle is chosen so that the half-height seen at that
    // distance is 1.06 * Size.
    f.FieldOfView = 2 * std::atan(1.06f * f.Size / 36) * 180.0f / Pi;
    return f;
}

float SideColumnHeight(float width, float height) {
    // 1280 x 720 keeps 720, while 720 x 1280 gives 540.
    return std::max(1.0f, std::min(ScreenHeightOrOne(height), 0.75f * width));
}

SidePanelFraming FrameSidePanel(float width, float height, bool panelOnLeft, float leftSafeInset,
                                float rightSafeInset, float outsideInset) {
    const float h = ScreenHeightOrOne(height);
    const float k0 = h / 720;
    // The side column and the board's margin scale with the column's height, which stops growing
    // once the window is narrower than 4:3.
    const float column = SideColumnHeight(width, height);
    const float panel = column / 3;
    const float margin = 56 * column / 720;
    float left, right;
    if (panelOnLeft) {
        left = leftSafeInset + panel;
        // `outsideInset` applies to the edge opposite the panel; the panel's own edge uses its
        // safe inset.
        right = width - outsideInset;
    } else {
        left = outsideInset;
        right = width - rightSafeInset - panel;
    }
    const float a = std::max(1.0f, right - left);
    SidePanelFraming f;
    // The height sets the scale unless the band is too narrow. At 1280 x 720 without insets the
    // band is 1280 - 240 = 1040, and (1040 - 56) / 984 = 1 equals k0, so both limits meet there.
    f.PixelsPerUnit = std::min(k0, std::max(1.0f, a - margin) / 984);
    const float k = f.PixelsPerUnit;
    f.Viewport = {left + (a - 984 * k) / 2, (h - 660 * k) / 2, 984 * k, 660 * k};
    // In that example, with the panel on the left, the viewport's centre is pixel 760, 120 right
    // of the middle, so the camera moves to x = -1.79.
    f.TargetX = (f.Viewport.Center().x - width / 2) * -BoardUnitsPerPixel / k;
    f.Size = h * BoardUnitsPerPixel / (2 * k);
    return f;
}

float CutoutInset(float width, bool panelOnLeft, std::span<const FramingRect> cutouts,
                  std::span<const FramingRect> occupied) {
    float inset = 0;
    for (const FramingRect& cutout : cutouts) {
        // Written as a negated test so that NaN sizes are skipped along with empty ones.
        if (!(cutout.Width > 0 && cutout.Height > 0)) continue;
        const float cx = cutout.Center().x;
        // A cutout centred exactly on the middle counts when the panel is on the left and is
        // skipped when it is on the right.
        if (panelOnLeft ? cx < width / 2 : cx >= width / 2) continue;
        const bool hits = std::any_of(occupied.begin(), occupied.end(),
                                      [&](const FramingRect& r) { return cutout.Overlaps(r); });
        if (!hits) continue;
        // The largest push is kept rather than the sum, because clearing the deepest cutout clears
        // the others on that side.
        inset = std::max(inset, panelOnLeft ? width - cutout.X : cutout.Right());
    }
    return inset;
}

glm::vec4 HomeRectFromRight(const FramingRect& r, float width, float height) {
    const float h = ScreenHeightOrOne(height);
    return {(width - r.Right()) / h, r.Y / h, r.Width / h, r.Height / h};
}

FramingRect HomeShowcaseRect(glm::vec4 v, float width, float height) {
    const float h = ScreenHeightOrOne(height);
    // Undoes `HomeRectFromRight`: the right gap plus the width, in pixels, is taken off the right
    // edge. After a resize the rectangle therefore keeps its gap and its proportions.
    return {width - (v.x + v.z) * h, v.y * h, v.z * h, v.w * h};
}

FramingRect ExpandedHomeRect(float width, float height, const FramingRect& safe, bool panelOnLeft) {
    const float h = ScreenHeightOrOne(height);
    const float k = h / 720;
    // The panel keeps its 4:3 size in a window narrower than that, and so does the room it takes.
    const float p = SideColumnHeight(width, height) / 720;
    // Horizontal room follows the panel's scale p, vertical margins the full height's k. The 548
    // is the 500-unit panel plus 24 on each side: a 1280 x 720 safe area with the panel on the
    // left gives x 524, y 48, 732 x 624.
    return {safe.X + 24 * p + (panelOnLeft ? 500 * p : 0), 48 * k, std::max(1.0f, safe.Width - 548 * p),
            std::max(1.0f, h - 96 * k)};
}

float HomeWallWideness(float width, float height) {
    const float k = ScreenHeightOrOne(height) / 720;
    // A window 1120 units wide gives e = 0.5 and so a wideness of 0.5.
    const float e = (1280 - width / k) / 320;
    return 1 - std::clamp(e, 0.0f, 1.0f);
}

float HomeWallScreenX(const FramingRect& homeRect, float width, float height, float screenY) {
    const float h = ScreenHeightOrOne(height);
    const float k = h / 720;
    const float q = HomeWallWideness(width, height);
    // Wideness pulls only the bottom end left, so the wall is more slanted on wide screens.
    // `HomeScreenGeometry` repeats both ends and must stay in step.
    const float bottom = homeRect.X - 92 * k * q;
    const float top = homeRect.X + 160 * k;
    return bottom + std::clamp(screenY / h, 0.0f, 1.0f) * (top - bottom);
}

glm::vec4 HomeScreenGeometry(const FramingRect& homeRect, float width, float height, bool panelExpanded) {
    const float h = ScreenHeightOrOne(height);
    const float k = h / 720;
    const float q = HomeWallWideness(width, height);
    // Both wall ends go far beyond the left edge, which takes the wall off the screen.
    if (panelExpanded) return {width, h, -1000 * k, -1000 * k};
    return {width, h, homeRect.X + 160 * k, homeRect.X - 92 * k * q};
}

glm::vec4 HomeSunGeometry(float width, float height, bool panelExpanded) {
    const float h = ScreenHeightOrOne(height);
    const float k = h / 720;
    return {panelExpanded ? -10000 * k : width - 160 * k, h - 70 * k, 300 * k, k};
}

glm::vec3 OrbitDirection(float elevation, glm::vec2 orbit) {
    const float phi = Radians(elevation + orbit.y);
    // A unit vector on the -z side, rising with elevation: 90 degrees points straight up.
    const glm::vec3 d{0, std::sin(phi), -std::cos(phi)};
    const float yaw = Radians(orbit.x);
    // A turn about +y: x' = x cos + z sin, z' = -x sin + z cos.
    return {d.x * std::cos(yaw) + d.z * std::sin(yaw), d.y, -d.x * std::sin(yaw) + d.z * std::cos(yaw)};
}

bool OrbitMotion::AtRest() const {
    // Exact comparison works because `Advance` snaps the last remainder to zero.
    return Offset == glm::vec2(0) && Target == glm::vec2(0) && Velocity == glm::vec2(0);
}

void OrbitMotion::Move(glm::vec2 midpoint, const FramingRect& viewport) {
    // Movement is measured from the stored `Centroid`, so it must hold the first midpoint when a
    // gesture starts, or the first call jumps. Moving 100 pixels across a viewport 1100 wide adds
    // 1 degree.
    const glm::vec2 delta = (midpoint - Centroid) /
                            glm::vec2(std::max(1.0f, viewport.Width), std::max(1.0f, viewport.Height)) *
                            glm::vec2(11, 8);
    Centroid = midpoint;
    Target.x = std::clamp(Target.x + delta.x, -MaxYaw, MaxYaw);
    // Subtracted, so moving the fingers up lowers the camera. Clamping the stored target lets a
    // reversed drag respond at once.
    Target.y = std::clamp(Target.y - delta.y, -MaxPitch, MaxPitch);
}

bool OrbitMotion::Advance(float deltaTime) {
    if (!Gesture) Target = glm::vec2(0);
    if (AtRest()) return false;
    const glm::vec2 before = Offset;
    // Limits a long frame to 0.05 seconds of motion.
    const float dt = std::clamp(deltaTime, 0.0f, MaxStep);
    Offset =
        SmoothDamp(Offset, Target, Velocity, Gesture ? HeldSmoothTime : ReleasedSmoothTime, MaxSpeed, dt);
    // Easing only approaches zero, so once released the tilt is stopped when offset and velocity
    // are both shorter than 0.002; otherwise `AtRest` could stay false for a long time.
    if (!Gesture && glm::dot(Offset, Offset) < SnapSquared && glm::dot(Velocity, Velocity) < SnapSquared) {
        Offset = glm::vec2(0);
        Velocity = glm::vec2(0);
    }
    return Offset != before;
}

glm::vec2 SmoothDamp(glm::vec2 current, glm::vec2 target, glm::vec2& velocity, float smoothTime,
                     float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0)) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2 / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    glm::vec2 change = current - target;
    const glm::vec2 goal = target;
    const float maxChange = maxSpeed * smoothTime;
    const float length = glm::length(change);
    // Limiting the distance limits the speed: a held tilt with 12 and 0.24 reacts to at most 2.88
    // degrees. The target is then rebuilt nearer, while `goal` keeps the real one for the
    // overshoot test.
    if (length > maxChange && length > 0) change *= maxChange / length;
    target = current - change;
    const glm::vec2 temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    glm::vec2 output = target + (change + temp) * decay;
    // Never past the goal.
    if (glm::dot(goal - current, output - goal) > 0) {
        output = goal;
        velocity = glm::vec2(0);
    }
    return output;
}

}  // namespace velmo::board
