#pragma once
// IBoardStage: what presentation playback and pointer input need of the board scene. The board view
// implements it over its scene graph, its geometry and its overlay; tests use a small fake. Places are
// in the board's own frame (the parent frame of the checkers and dice) unless a name says "world".
//
// Stacks 0..23 are core points, 24 holds White's borne-off checkers and 25 Black's. Checkers are
// named by their index 0..29, dice by 0..3.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
#include <string>
#include <vector>

namespace velmo {

class UiText;
struct BoardSnapshot;

namespace board {

inline constexpr int WhiteTrayStack = 24;
inline constexpr int BlackTrayStack = 25;
inline constexpr int StackCount = 26;
inline constexpr int DieCount = 4;

struct CheckerPose {
    glm::vec3 Position{0.0f};
    glm::quat Rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 Scale{1.0f};
};

// A ray from the camera through a screen position, in world space; Direction has unit length.
struct ScreenRay {
    glm::vec3 Origin{0.0f};
    glm::vec3 Direction{0.0f, 0.0f, 1.0f};
};

enum class BoardHitKind { Point, Die, Tray };

// One pick box met by a ray: a point's box (Value = display point), a die (Value = face) or a
// bear-off tray (Value = player).
struct BoardHit {
    BoardHitKind Kind = BoardHitKind::Point;
    int Value = 0;
    float Distance = 0;
};

// The board body's mesh bounds in its own frame, and that frame in the world.
struct BoardBodyFrame {
    glm::mat4 LocalToWorld{1.0f};
    glm::vec3 Center{0.0f};
    glm::vec3 Extents{0.0f};
};

class IBoardStage {
public:
    virtual ~IBoardStage() = default;

    // Scene state.
    virtual bool HasRig() const = 0;
    virtual bool InGameView() const = 0;
    virtual bool InArtView() const = 0;
    virtual bool CameraGliding() const = 0;
    // Ends a glide at once with the camera where the glide would have left it.
    virtual void FinishCameraGlide() = 0;
    virtual int OwnPlayer() const = 0;
    virtual const std::string& OwnLabel() const = 0;
    virtual const std::string& OpponentLabel() const = 0;

    // Stacks and checkers.
    virtual int StackSize(int stack) const = 0;
    virtual int StackChecker(int stack, int index) const = 0;
    virtual int CheckerSign(int checker) const = 0;
    // Removes the top checker of the stack and answers it; -1 for an empty stack.
    virtual int TakeTopChecker(int stack) = 0;
    virtual void AppendChecker(int stack, int checker) = 0;
    virtual CheckerPose GetCheckerPose(int checker) const = 0;
    virtual void SetCheckerPose(int checker, const CheckerPose& pose) = 0;
    virtual void ShowChecker(int checker) = 0;

    // Geometry.
    virtual glm::vec3 CheckerPosition(int point, int countIndex, int count) const = 0;
    virtual glm::vec3 OffPosition(int sign, int index) const = 0;
    virtual glm::vec3 DiceRest(int index, int count) const = 0;
    virtual float CheckerScale() const = 0;
    virtual glm::vec3 TrayCheckerScale() const = 0;
    virtual float DieScale() const = 0;
    // The rotation that turns `face` up and then turns by `yaw` degrees about the vertical.
    virtual glm::quat DieRotation(int face, float yaw) const = 0;

    // Dice: Place sets the face (0 hides), the place, the stage's die scale and the rest rotation.
    virtual void PlaceDie(int die, int face, glm::vec3 center, float yaw) = 0;
    // Shows `face` (0 hides) without moving the die.
    virtual void SetDieFace(int die, int face) = 0;
    virtual void SetDiePose(int die, glm::vec3 position, glm::quat rotation, float scale) = 0;

    // Board-wide operations of the scene.
    virtual void PlacePosition(const BoardSnapshot& value) = 0;
    virtual void LayoutStationaryStacks() = 0;
    virtual void RefreshMarkers() = 0;
    virtual void RebindAnimatedMaterials(bool openingColors) = 0;
    virtual void InvalidateOverlay() = 0;
    // The overlay caption; `point` anchors it at a stack (-1 the tray), none anchors it nowhere.
    virtual void ShowCaption(const UiText& text, float seconds, std::optional<int> point) = 0;
    virtual void HideCaption() = 0;
    virtual void RequestFullRate(float seconds) = 0;

    // Picking. Screen positions are pixels from the bottom-left corner.
    virtual float ScreenHeight() const = 0;
    virtual std::optional<ScreenRay> CameraRay(glm::vec2 screen) const = 0;
    // Every pick box the ray meets within `length`, nearest first.
    virtual void RayHits(glm::vec2 screen, float length, std::vector<BoardHit>& hits) const = 0;
    virtual std::optional<BoardBodyFrame> BoardBody() const = 0;
    // The board frame (where checker places live) in the world.
    virtual glm::mat4 BoardToWorld() const = 0;
    // An interface element that takes pointer hits lies under the position.
    virtual bool InterfaceHitAt(glm::vec2 screen) const = 0;
    // The framed viewport holds the position (left and bottom edges inclusive).
    virtual bool InFramedViewport(glm::vec2 screen) const = 0;
    // The checker's projected bounds hold the position.
    virtual bool CheckerCovers(int checker, glm::vec2 screen) const = 0;
    virtual float CheckerPixelDiameter() const = 0;
    virtual int DisplayToCorePoint(int display) const = 0;
};

}  // namespace board
}  // namespace velmo
