#pragma once
// Where the board camera looks in each view mode, worked out from the screen alone: the idle framing
// behind the menus, the perspective framings (art preview, showcase, game with the controls below),
// the side-panel game framing with its cutout push, the home rectangle and its slanted wall, and the
// two-finger orbit's smoothing. Pure arithmetic on pixels (origin bottom left) and world units: no
// scene, no GPU. The board view applies the results to its camera.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <span>

namespace velmo::board {

struct FramingRect {
    float X = 0, Y = 0, Width = 0, Height = 0;
    glm::vec2 Center() const { return {X + Width / 2, Y + Height / 2}; }
    float Right() const { return X + Width; }
    float Top() const { return Y + Height; }
    // Left and bottom edges inside, right and top outside.
    bool Contains(glm::vec2 p) const { return p.x >= X && p.x < X + Width && p.y >= Y && p.y < Y + Height; }
    // Strict overlap: rectangles that only touch do not overlap.
    bool Overlaps(const FramingRect& other) const {
        return X < other.Right() && other.X < Right() && Y < other.Top() && other.Y < Top();
    }
    bool operator==(const FramingRect&) const = default;
};

// |a - b| below a relative millionth, or below a few of the smallest positive floats.
bool ApproximatelyEqual(float a, float b);
// Screen heights under 2 pixels count as 1.
float ScreenHeightOrOne(float height);
float Smoothstep01(float t);

// What differs between the Prism board (taller glass frame, sitting lower) and the others.
struct BoardFamilyFraming {
    float FitWidth;     // world width fitted in the perspective and idle framings
    float FitDepth;     // world depth fitted there
    float SideTargetY;  // y of the look-at point in the side-panel game view
    float GroundY;      // height of the home backdrop's ground plane
    static BoardFamilyFraming For(bool prism);
};

// Interface pixels per interface unit: the configured scale followed to the current height, else the
// 540-unit reference height.
float PresentationScale(float configuredScale, float configuredHeight, float screenHeight);

// Idle (menus and sections): orthographic size and the camera's x, moved right until the board's left
// end clears the left panel.
struct IdleFraming {
    float Size = 0;
    float TargetX = 0;
};
IdleFraming FrameIdle(float width, float height, const FramingRect& safeArea);

enum class PerspectiveMode { Art, Showcase, GameBelow };
struct PerspectiveInputs {
    float Width = 0, Height = 0;
    FramingRect SafeArea;
    float Scale = 1;  // interface pixels per interface unit
    PerspectiveMode Mode = PerspectiveMode::Art;
    glm::vec4 ShowcaseInsets{0};  // left, right, top, bottom (interface units)
    float GameplayInset = 0;
    float ControlHeight = 72;
    float ControlPadding = 32;
    BoardFamilyFraming Family = BoardFamilyFraming::For(false);
};
struct PerspectiveFraming {
    FramingRect Viewport;
    float Size = 0;  // kept as the orthographic size for glides
    glm::vec3 Target{0};
    float Elevation = 0;
    float Distance = 36;
    float FieldOfView = 0;  // degrees, 6 % around the fitted board
};
PerspectiveFraming FramePerspective(const PerspectiveInputs& in);

// The height the game's side column (HUD, its sun and the board's margin) is scaled for: the
// screen height, but no more than that of a 4:3 screen of the same width, so that a tall window
// keeps a panel that leaves the board most of its width.
float SideColumnHeight(float width, float height);
// The side-panel game view: the board's 984 x 660 design units centred in the band beside the
// panel (a third of `SideColumnHeight` wide) and away from any cutout inset on the far side.
struct SidePanelFraming {
    FramingRect Viewport;
    float PixelsPerUnit = 1;  // k
    float TargetX = 0;
    float Size = 0;
};
SidePanelFraming FrameSidePanel(float width, float height, bool panelOnLeft, float leftSafeInset,
                                float rightSafeInset, float outsideInset);
// The largest push that the cutouts on the side away from the panel ask for: each one whose centre
// lies in that half and that overlaps an occupied rectangle (trays and checkers on screen) pushes by
// its right edge (panel on the right) or by the width beyond its left edge (panel on the left).
float CutoutInset(float width, bool panelOnLeft, std::span<const FramingRect> cutouts,
                  std::span<const FramingRect> occupied);

// The home rectangle kept against the right edge in screen heights: (right gap, bottom, width,
// height) / H, and back to pixels.
glm::vec4 HomeRectFromRight(const FramingRect& screenRect, float width, float height);
FramingRect HomeShowcaseRect(glm::vec4 fromRight, float width, float height);
// The board's place beside the expanded home panel (500 units of a 720-unit height).
FramingRect ExpandedHomeRect(float width, float height, const FramingRect& safeArea, bool panelOnLeft);
// 1 on screens at least 1280 units of a 720-unit height wide, 0 at 960 or narrower.
float HomeWallWideness(float width, float height);
// The slanted wall's x at a screen height: from its bottom end to its top end.
float HomeWallScreenX(const FramingRect& homeRect, float width, float height, float screenY);
// "_ScreenGeometry" and "_SunGeometry" of the home backdrop shader.
glm::vec4 HomeScreenGeometry(const FramingRect& homeRect, float width, float height, bool panelExpanded);
glm::vec4 HomeSunGeometry(float width, float height, bool panelExpanded);

// The direction from the look-at point to the camera for an elevation and an orbit tilt (degrees:
// x about the vertical axis, y added to the elevation).
glm::vec3 OrbitDirection(float elevation, glm::vec2 orbitDegrees);

// The two-finger tilt.
struct OrbitMotion {
    static constexpr float MaxYaw = 3;
    static constexpr float MaxPitch = 2;
    static constexpr float HeldSmoothTime = 0.24f;
    static constexpr float ReleasedSmoothTime = 0.68f;
    static constexpr float MaxSpeed = 12;
    static constexpr float MaxStep = 0.05f;
    static constexpr float SnapSquared = 4e-6f;

    glm::vec2 Offset{0};
    glm::vec2 Target{0};
    glm::vec2 Velocity{0};
    glm::vec2 Centroid{0};
    bool Gesture = false;

    bool AtRest() const;
    // The target follows the fingers' midpoint across the viewport: 11 degrees sideways and 8 up or
    // down for a full sweep, clamped to the limits.
    void Move(glm::vec2 midpoint, const FramingRect& viewport);
    // One smoothing step; answers whether the offset changed.
    bool Advance(float deltaTime);
};

// A critically damped step of a 2D value towards a target (the speed limit applies to the whole
// vector); a step of zero or less changes nothing.
glm::vec2 SmoothDamp(glm::vec2 current, glm::vec2 target, glm::vec2& velocity, float smoothTime,
                     float maxSpeed, float deltaTime);

}  // namespace velmo::board
