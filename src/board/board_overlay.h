#pragma once
// The board overlay: a flat layer of interface elements kept in register with the 3D board: stack
// counts on tall stacks, point numbers, destination ghosts with the dice of their route, the lesson
// arrow, crossed-out unplayable dice, the confirm capsule around the dice and one caption box. Every
// element is pre-built and only shown, moved or re-texted; the layout runs late in the frame and only
// when one of its inputs changed (or while the board animates or drags, and once after). The
// counts-only variant (replays, home) shows the stack counts alone, sized with the checkers.

#include <array>
#include <string>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/weak_handle.h"
#include "platform/gfx/gfx_math.h"
#include "platform/ui2d/component.h"
#include "platform/ui2d/handle.h"
#include "platform/ui2d/node.h"
#include "sessions/board_snapshot.h"

namespace velmo {

class BoardCaption;
class BoardView;
class Capsule;
class CosmeticLook;
class DieFace;
class Disc;
class LocalizedTextLabel;
class Ring;
class Triangle;
class TouchSurface;

// The tap area inside the confirm capsule: the primary button confirms the dice.
class BoardConfirmTarget final : public platform::ui2d::Component {
public:
    void Initialize(BoardView& view);
    std::uint32_t HandledEvents() const override { return platform::ui2d::PointerClickEvents; }
    void OnPointerClick(platform::ui2d::PointerEvent& event) override;

private:
    platform::WeakHandle<BoardView> board;
};

// A straight stroke across the middle of its rectangle, turned by 45 degrees (the crossing of a die).
class CrossingStroke;

class BoardOverlay final : public platform::ui2d::Component {
public:
    using Node = platform::ui2d::Node;
    using Vec2 = platform::ui2d::Vec2;

    // A rectangle "Board attached information" stretched over `parent`, holding the overlay.
    static BoardOverlay& Create(Node& parent, BoardView& view, bool countsOnly);

    void Build();
    void Invalidate() { dirty = true; }
    bool IsDirty() const { return dirty; }
    // Lays out when an input changed; answers whether it did.
    bool Layout();

    void ShowCaption(const UiText& text, float seconds, int source, bool lessonGoal = false);
    void ShowLessonGoal(const UiText& text, float seconds) { ShowCaption(text, seconds, -1, true); }
    void HideCaption();
    void HideLessonGoal();
    // Screen pixels (from the bottom left) to the root's local units.
    Vec2 Local(Vec2 screen) const;
    void ShowGhost(int point, const std::vector<int>& dice, float pixelScale = 1);
    void ShowPassNotice(const BoardSnapshot& value);

    bool CountsOnly = false;
    bool IsLessonOverlay = false;

    // Read by tests and the benchmark.
    // The board it follows; null once the board view is gone.
    BoardView* Board() const { return boardHandle.Get(); }
    Node& Root() const { return GetNode(); }
    LocalizedTextLabel& Count(int point) const { return *counts[static_cast<std::size_t>(point)]; }
    LocalizedTextLabel* Number(int point) const { return numbers[static_cast<std::size_t>(point)]; }
    Node* Ghost(int index) const { return ghosts[static_cast<std::size_t>(index)]; }
    DieFace* Tag(int ghost, int k) const {
        return tags[static_cast<std::size_t>(ghost)][static_cast<std::size_t>(k)];
    }
    Node* Blocked(int die) const { return blocked[static_cast<std::size_t>(die)]; }
    Node* ConfirmCapsule() const { return confirmNode; }
    Node* ConfirmKeyline() const { return confirmKeylineNode; }
    Node* LessonArrow() const { return lessonArrowNode; }
    BoardCaption* Caption() const { return caption; }
    const UiText* CaptionText() const { return hasCaption ? &captionText : nullptr; }
    int CaptionSource() const { return captionSource; }
    const std::string& NoticeKey() const { return noticeKey; }
    int LayoutCount() const { return layouts; }
    // The overlay's size unit: one pixel of the framed board's 984-pixel design width, in local units.
    float Unit() const { return unit; }

    void OnLateUpdate(float) override { Layout(); }
    int LateUpdateOrder() const override { return 1000; }
    void OnRectSizeChanged() override { Invalidate(); }
    void OnDestroy() override;

private:
    void Place(Node& node, Vec2 center, Vec2 size) const;
    void LayoutCaption();
    void LayoutLessonGoal();
    float HeadCaptionEdge(int point, bool rightEdge) const;
    float CanvasScale() const;
    float ScreenHeight() const;
    bool Moving() const;

    platform::WeakHandle<BoardView> boardHandle;
    // Inputs of the last layout.
    BoardSnapshotPtr previous;
    std::shared_ptr<const CosmeticLook> previousLook;
    platform::gfx::Mat4 previousView{0};
    platform::gfx::Mat4 previousProjection{0};
    platform::ui2d::Transform previousRootTransform;
    platform::ui2d::Rect previousRootRect;
    platform::gfx::PixelRect previousCameraPixels;
    platform::gfx::PixelRect previousSafeArea;
    Vec2 previousScreenSize{0};
    float previousCanvasScale = 0;
    bool previousMotion = false;
    bool dirty = true;
    bool laidOut = false;
    int layouts = 0;

    std::array<LocalizedTextLabel*, 24> counts{};
    std::array<LocalizedTextLabel*, 24> numbers{};
    std::array<Node*, 25> ghosts{};
    std::array<Disc*, 25> ghostBodies{};
    std::array<Ring*, 25> ghostKeylines{};
    std::array<Ring*, 25> ghostRings{};
    std::array<std::array<DieFace*, 4>, 25> tags{};
    std::array<Node*, 4> blocked{};
    Node* confirmNode = nullptr;
    Node* confirmKeylineNode = nullptr;
    TouchSurface* confirmHit = nullptr;
    BoardCaption* caption = nullptr;
    Node* lessonArrowNode = nullptr;
    std::string noticeKey;
    float unit = 1;
    UiText captionText;
    bool hasCaption = false;
    int captionSource = -1;
    bool lessonGoalCaption = false;
    SubscriptionId themeSubscription = 0;
    SubscriptionId localeSubscription = 0;
};

}  // namespace velmo
