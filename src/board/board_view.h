#pragma once
// The 3D board view: one lit board with thirty checkers, up to four dice and the input markers, seen by
// one camera. The class is shared by several files, each defining the members of one concern:
//   board_view.cpp            construction, Initialize, the scene's building blocks, tear-down
//   board_geometry.cpp        point mapping, places, projections, position display, markers, guides
//   board_view_playback.cpp   snapshot intake, presentation playback, dice placement, rejection shake
//   board_view_input.cpp      the per-frame step, pointer gestures and hit testing
//   board_view_framing.cpp    view modes, camera framing, orbit and the home backdrop
//   board_view_overlay.cpp    the attached 2D overlay
//   board_view_looks.cpp      looks, themes and materials
// A private helper that only one file needs is declared in that file's section below.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "board/board_playback_phase.h"
#include "common/event.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/gfx/gfx_math.h"
#include "platform/ui2d/handle.h"
#include "sessions/board_snapshot.h"
#include "ui/board_render_state.h"

namespace velmo::platform {
class IClock;
class IDevice;
class InputFrame;
namespace gfx {
class Camera;
class LineStrip;
class Material;
class Mesh;
class MeshRenderer;
class Node;
class Scene;
}  // namespace gfx
namespace ui2d {
class Canvas;
class Node;
}  // namespace ui2d
}  // namespace velmo::platform

namespace velmo {

class BoardDieVisual;
class BoardOverlay;
class BoardPlayback;
class BoardPointerInput;
class BoardViewStage;
struct BoardPointerFrame;
class CosmeticLook;
class IPreferenceStore;
class RenderedCosmeticLook;
class StudioLighting;
class UiText;
struct BoardTheme;

// What the view reads of the platform. Zero values mean "none"; only the scene is required.
struct BoardViewPlatform {
    platform::gfx::Scene* Scene = nullptr;
    const platform::IDevice* Device = nullptr;
    const platform::InputFrame* Input = nullptr;
    platform::ui2d::Canvas* Canvas = nullptr;
    IPreferenceStore* Preferences = nullptr;
    // Real time for the animations; the host's clock when absent.
    const platform::IClock* Clock = nullptr;
};

class BoardView final : public platform::Component, public IBoardRenderState {
public:
    using Vec2 = platform::gfx::Vec2;
    using Vec3 = platform::gfx::Vec3;
    using Vec4 = platform::gfx::Vec4;
    using Quat = platform::gfx::Quat;
    using Color = platform::gfx::Color;
    using PixelRect = platform::gfx::PixelRect;
    using Renderer = platform::gfx::MeshRenderer;
    using MeshPtr = std::shared_ptr<platform::gfx::Mesh>;
    using MaterialPtr = std::shared_ptr<platform::gfx::Material>;

    // The slab on the stage that carries the glass frame's caustic: width, depth, height, corner
    // radius and bevel.
    static constexpr float CausticWidth = 20, CausticDepth = 15, CausticHeight = 0.001f, CausticRadius = 0.4f,
                           CausticBevel = 0.0002f;
    static constexpr float BearOffDoubleTapSeconds = 0.35f;
    static constexpr float BoardUnitsPerPixel = 0.014939024f;
    static constexpr float CheckerScale = 1.0595052f;
    // The checker's far twin stands in for it (at the renderer's Economy level) while a checker's box
    // spans at most this many pixels on screen: its radius is then at most half of that, where the
    // twin's outline stays within half a pixel of the checker's (a checker spans about 50 pixels at
    // 1280x720 and 75 at 1920x1080).
    static constexpr float FarCheckerPixels = 104;
    static constexpr float DieScale = 1.4249532f;
    static constexpr float GameControlWidth = 176;
    static constexpr float GroundY = -0.5f;

    // One checker object.
    class CheckerVisual {
    public:
        int Sign = 1;  // +1 light (White), -1 dark (Black)
        platform::gfx::MeshRenderer* Renderer = nullptr;
        platform::gfx::Node& Transform() const;
    };

    // A presentation waiting behind the one playing.
    struct PendingVisual {
        BoardSnapshotPtr After;
        BoardPresentationPtr Presentation;
    };

    // Throws ArgumentNullError("platform.Scene") without a scene.
    explicit BoardView(const BoardViewPlatform& platform);
    ~BoardView() override;

    // ---- Scene (board_view.cpp) ---------------------------------------------------------------
    // Builds the scene once and shows the starting position in the Prism look.
    void Initialize();
    platform::gfx::Camera* ViewCamera() const { return viewCamera; }
    // The view's own node (null before Initialize and after tear-down).
    platform::gfx::Node* ViewNode() const { return viewNode; }
    StudioLighting* Studio() const { return studio.get(); }
    // Every mesh the view generated.
    const std::vector<MeshPtr>& GeneratedMeshes() const { return meshes; }
    const std::vector<MaterialPtr>& LookMaterials() const { return materials; }
    const std::array<std::unique_ptr<CheckerVisual>, 30>& CheckerVisuals() const { return checkerVisuals; }
    const std::array<std::unique_ptr<BoardDieVisual>, 4>& DieVisuals() const { return dieVisuals; }
    void OnDestroy() override;

    // ---- Geometry, position display and markers (board_geometry.cpp) ---------------------------
    int CoreToDisplayPoint(int core) const;
    int DisplayToCorePoint(int display) const;
    int PointNumber(int corePoint) const;
    Vec3 StackPosition(int point, int index, int count) const;
    Vec3 CheckerPosition(int point, int countIndex, int count) const;
    Vec3 PointPosition(int index) const;
    static Vec3 DisplayPointPosition(int point);
    Vec3 OffPosition(int sign, int index) const;
    Vec3 TrayPosition(int player) const;
    Vec3 DiceRest(int index, int count) const;
    int DisplayedPointCount(int point) const;
    Vec3 ScreenPoint(int index) const;
    Vec3 StackTopScreenPoint(int point) const;
    Vec3 DestinationScreenPoint(int point) const;
    Vec3 BearOffScreenPoint(int player) const;
    Vec3 PointNumberScreenPoint(int corePoint) const;
    Vec3 DieScreenPoint(int index) const;
    bool TryGetDieScreenBounds(int index, PixelRect& rect) const;
    bool TryGetDiceScreenBounds(PixelRect& rect) const;
    Vec3 DiceScreenPoint() const;
    bool TryGetCheckerScreenBounds(int point, int stackIndex, PixelRect& rect) const;
    bool TryGetBoardScreenBounds(PixelRect& rect) const;
    PixelRect ProjectRendererBounds(const Renderer& renderer) const;
    float ProjectedPointPitch(int firstCorePoint, int secondCorePoint) const;
    float CheckerPixelDiameter() const;
    void SetPerspective(int player, bool bottom);
    void SetPanelOnLeft(bool value);
    void SetMoveHintsEnabled(bool value);
    void SetPointNumbersVisible(bool value);
    void SetPlayerLabels(const std::string& own, const std::string& opponent);
    void SetLessonGuide(int source, int destination, const std::vector<int>& dice);
    void ClearLessonGuide();
    int LessonSource() const { return lessonSource; }
    int LessonDestination() const { return lessonDestination; }
    const std::vector<int>& LessonDice() const { return lessonDice; }
    // Null or empty hides the line.
    void SetRoutePreview(const std::vector<int>* points);
    void PlacePosition(const BoardSnapshot& value);
    void RefreshMarkers();
    void LayoutStationaryStacks();
    // Moves both trays to the places of the current ownPlayer and homeBottom (board_view.cpp).
    void PositionBearOffTrays();

    // ---- Playback (board_view_playback.cpp) -----------------------------------------------------
    void SetSnapshot(const BoardSnapshotPtr& value);
    void CancelPresentation(bool applyLatest);
    void ShowRejection(int point, const UiText& reason, float seconds);
    void PlaceDice(int first, int second);
    bool IsAnimating() const { return isAnimating; }
    BoardPlaybackPhase PlaybackPhase() const { return playbackPhase; }
    int PresentedPlayer() const { return presentedPlayer; }
    bool OpeningResultVisible() const { return openingResultVisible; }
    bool PassDiceVisible() const { return playbackPhase == BoardPlaybackPhase::Pass; }
    const BoardSnapshotPtr& CurrentSnapshot() const { return snapshot; }
    const BoardSnapshotPtr& PipCountSnapshot() const {
        return inFlightPipSnapshot ? inFlightPipSnapshot : snapshot;
    }
    std::int64_t LastCompletedRevision() const { return lastCompletedRevision; }
    const std::string& PresentationSessionId() const { return presentationSessionId; }
    bool ReducedBoardMotion() const;
    // Cancels a playing presentation and shows the latest snapshot.
    void OnPause() override;
    // Losing the focus lets go of the pointer (a held checker goes back); the board plays on.
    void OnApplicationFocus(bool focused) override;
    Event<> CheckerLanded;
    Event<> DiceLanded;
    Event<> PlaybackChanged;
    Event<std::int64_t> PresentationCompleted;

    // ---- Pointer input (board_view_input.cpp) ----------------------------------------------------
    void Update() override;
    void RequestConfirm();
    void CancelPointerGesture();
    bool IsDragging() const;
    bool CanPointInput() const;
    // The core point under a screen position (pixels from the bottom left), -1 for none; `die` gets the
    // face of a die under it (0 for none).
    int HitPoint(Vec2 screen, int& die) const;
    bool IsBeyondBoard(Vec2 screen) const;
    bool IsOffTray(Vec2 screen) const;
    bool IsOverInterface(Vec2 screen) const;
    bool PressScreenPoint(Vec2 screen);
    // This frame's touches and mouse button for the pointer step, given by whoever owns the input
    // events; without it the step reads the mouse from the platform's input frame.
    void FeedPointerFrame(const BoardPointerFrame& frame);
    Event<int> PointPressed;
    Event<int> DiePressed;
    Event<> ConfirmPressed;
    Event<int> SourceFocused;
    Event<> SelectionCancelled;
    Event<int, int> CheckerDropped;
    Event<> BearOffPressed;
    Event<> BackgroundPressed;

    // ---- Framing, view modes, orbit and home backdrop (board_view_framing.cpp) -------------------
    void SetGameView(bool playing, bool useSideControls, float minimumControlHeight, float bottomPadding);
    void SetArtView(bool enabled);
    void SetShowcaseView(float left, float right, float top, float bottom, float canvasScale);
    void SetGameplayInset(float logicalWidth, float canvasScale);
    void SetHomeShowcaseView(PixelRect screenRect, bool playStartup);
    void SetHomePanelView(bool expanded);
    float HomeWallScreenX(float screenY) const;
    bool IsHomeShowcaseView() const { return homeShowcaseView; }
    bool IsCameraMoving() const;
    // Stops a glide with the camera at the glide's end.
    void FinishCameraTransition();
    int OwnPlayerIndex() const { return ownPlayer; }
    bool HomeBottom() const { return homeBottom; }
    bool PanelOnLeft() const { return panelOnLeft; }
    bool MoveHintsEnabled() const { return moveHints; }
    bool PointNumbersVisible() const { return pointNumbers; }
    PixelRect BoardScreenRect() const { return framedViewport; }
    float LeftSafeInsetPixels() const;
    float RightSafeInsetPixels() const;
    Vec2 OrbitOffsetDegrees() const { return orbitOffset; }
    bool IsOrbitGestureActive() const { return orbitGesture; }
    bool RequiresContinuousRendering() const override;
    bool TickOrbit();
    void AdvanceOrbit(float deltaTime);
    bool BeginOrbitGesture(Vec2 first, Vec2 second);
    void MoveOrbitGesture(Vec2 first, Vec2 second);
    void EndOrbitGesture();
    void ResetOrbit();
    // The display cutouts (notches) in screen pixels from the bottom left; the side-panel framing
    // moves away from one that would cover a tray or a checker.
    void SetDisplayCutouts(std::vector<PixelRect> cutouts);

    // ---- Overlay (board_view_overlay.cpp) --------------------------------------------------------
    void AttachOverlay(platform::ui2d::Node& root, bool countsOnly);
    void ShowBoardCaption(const UiText& text, float seconds);
    void ShowLessonGoal(const UiText& text, float seconds);
    void HideLessonGoal();
    void ConfigureLessonOverlay();
    BoardOverlay* Overlay() const { return overlay.Get(); }
    const platform::IDevice* Device() const { return platform.Device; }

    // ---- Looks and materials (board_view_looks.cpp) ----------------------------------------------
    // The look Initialize starts with: SetTheme of the Prism theme.
    void ApplyStartingLook();
    void SetTheme(const BoardTheme& theme);
    // Null applies the default look.
    void SetLook(const std::shared_ptr<const CosmeticLook>& look);
    Color CheckerColor(int player) const;
    Color CheckerCountColor(int player) const;
    const BoardTheme* Theme() const { return theme; }
    const std::shared_ptr<const CosmeticLook>& CurrentLook() const { return currentLook; }

private:
    // ---- Scene (board_view.cpp) ----
    platform::gfx::Node& Child(const std::string& name);
    static Renderer* MeshObject(const std::string& name, const MeshPtr& mesh, Vec3 pos,
                                platform::gfx::Node& parent);
    Renderer* Slab(const std::string& name, Vec3 pos, float w, float d, float h, float r, float b);
    MeshPtr Track(MeshPtr mesh);
    void BuildArchitecture();
    void BuildBearOffTrays();
    void CreateAnimationRig();
    void TearDown();
    bool RigExists() const { return checkerVisuals[0] != nullptr; }

    // ---- Geometry (board_geometry.cpp) ----
    void ReleasePointer();

    // ---- Playback (board_view_playback.cpp) ----
    static BoardSnapshotPtr CopySnapshot(const BoardSnapshot& value);
    void RefreshVisualSnapshot();
    void SetPlayback(BoardPlaybackPhase phase, int player);
    bool ValidMotion(const BoardPresentation& presentation, const BoardSnapshot& after) const;
    bool MatchesBefore(const BoardSnapshot& value, const BoardPresentation& presentation) const;
    bool VisualMatches(const BoardSnapshot& value) const;
    platform::Routine PlayQueue();
    static float Smooth(float t) { return t * t * (3 - 2 * t); }

    // The plain playback and input engines and the scene they drive (board_view_playback.cpp). The
    // engines keep the playback and gesture state; SyncPlaybackFields copies what the other files read.
    friend class BoardViewStage;
    bool EnsureEngines();
    void SyncPlaybackFields();
    std::shared_ptr<BoardViewStage> boardStage;
    std::shared_ptr<BoardPlayback> playbackEngine;
    std::shared_ptr<BoardPointerInput> pointerInput;
    std::shared_ptr<BoardPointerFrame> fedPointerFrame;
    bool mouseWasHeld = false;

    // ---- Overlay (board_view_overlay.cpp) ----
    void MarkOverlayDirty();
    // The caption anchored at a point's stack (-1 the tray) or, without a point, at no stack.
    void ShowAnchoredCaption(const UiText& text, float seconds, int point, bool anchored);
    void HideBoardCaption();

    // ---- Input (board_view_input.cpp) ----
    void TickPointerInput();
    void BeginPointer(Vec2 screen, int finger);
    void MovePointer(Vec2 screen);
    void EndPointer(Vec2 screen);
    void ForgetCheckerTap();

    // ---- Framing (board_view_framing.cpp) ----
    void Reframe();
    void FrameGameplay();
    void FrameGameplayWithin(float outsideInset);
    void FrameHomeShowcase();
    PixelRect HomeShowcaseRect() const;
    void ApplyOrbitPose();
    void BeginCameraTransition(Vec3 from, Quat rotation, float size, float duration);
    platform::Routine TransitionCamera(Vec3 from, Quat rotation, float size, Vec3 to, Quat final,
                                       float finalSize, float duration);
    void StopCameraTransition();
    void UpdateHomeBackdropGeometry();
    void UpdateHomeBackdropVisibility();
    bool OrbitTouchesUi(Vec2 point);
    bool OrbitEnabled() const;
    float PresentationScale() const;
    bool ConfigureCanvasScale(float scale);
    // The framing half of the per-frame step; true when the orbit keeps this frame's touches.
    bool TickFraming();
    std::vector<PixelRect> displayCutouts;

    // ---- Looks (board_view_looks.cpp) ----
    MaterialPtr Ceramic(const std::string& name, Color color, float smoothness, float reflectance,
                        float grain);
    MaterialPtr Lit(const std::string& name, Color color, float metallic, float smoothness, float emission);
    MaterialPtr Optical(const std::string& name, Color color, Color edge, bool checker);
    MaterialPtr UnlitPlayedMaterial(const std::string& name, Color color);
    static void Apply(const std::vector<Renderer*>& list, const MaterialPtr& material);
    void BindAnimationMaterials();
    void BindBoardDetailMaterials();
    void UpdateBackdropVisibility();
    // The caustic's light plane: the stage's slab without the part inside the band, where the
    // caustic gives no light, for the key light as it stands (the whole slab when the hole cannot be
    // placed). Builds a ring only when the light or the frame's outline changed.
    void FitCausticToLight();
    // The shadow map covers the board and its stage up to where a thrown die or a lifted checker
    // reaches, so its placement (and every shadow drawn with it) stays put while they move.
    void UpdateShadowVolume();

    BoardViewPlatform platform;
    platform::gfx::Node* viewNode = nullptr;
    platform::gfx::Camera* viewCamera = nullptr;

    // The fields in their usual order.
    bool homeShowcaseView = false;
    bool homeStartupPlayed = false;
    bool homePanelExpanded = false;
    Vec4 homeRectFromRight{0};
    Renderer* homeBackdrop = nullptr;
    MaterialPtr homeBackdropMaterial;
    MeshPtr homeBackdropMesh;
    std::array<Vec3, 4> homeBackdropVertices{};
    bool pointerHeld = false;
    bool pointerMoved = false;
    Vec2 pointerStart{0};
    int pointerSource = -1;
    int pointerFinger = -1;
    CheckerVisual* draggedChecker = nullptr;
    Vec3 draggedOrigin{0};
    std::int64_t pointerRevision = 0;
    int lastCheckerTap = -1;
    float lastCheckerTapTime = 0;
    Vec2 lastCheckerTapPosition{0};
    platform::gfx::LineStrip* routePreview = nullptr;
    int ownPlayer = 0;
    bool homeBottom = false;
    bool moveHints = true;
    bool pointNumbers = false;
    bool panelOnLeft = false;
    std::string ownLabel;
    std::string opponentLabel;
    platform::RoutineHandle cameraTransition;
    // Where the running glide ends.
    Vec3 glideEndPosition{0};
    Quat glideEndRotation{1, 0, 0, 0};
    float glideEndSize = 0;
    platform::RoutineHandle rejectionMotion;
    platform::ui2d::Handle<BoardOverlay> overlay;
    std::array<Renderer*, 2> trays{};
    MaterialPtr usedDiceMaterial;
    MaterialPtr usedPipMaterial;
    MaterialPtr contrastMarkMaterial;
    MeshPtr selectedMarkerMesh;
    MeshPtr contrastMarkerMesh;
    MeshPtr selectedContrastMarkerMesh;
    int lessonSource = -1;
    int lessonDestination = -2;
    std::vector<int> lessonDice;
    Vec2 orbitOffset{0};
    Vec2 orbitTarget{0};
    Vec2 orbitVelocity{0};
    Vec2 orbitCentroid{0};
    bool orbitGesture = false;
    bool orbitConsumesTouches = false;
    int orbitFirstFinger = -1;
    int orbitSecondFinger = -1;
    std::vector<platform::ui2d::Node*> orbitUiHits;
    bool isAnimating = false;
    BoardPlaybackPhase playbackPhase = BoardPlaybackPhase::None;
    int presentedPlayer = -1;
    bool openingResultVisible = false;
    std::int64_t lastCompletedRevision = 0;
    std::string presentationSessionId;
    std::array<std::vector<CheckerVisual*>, 26> stacks;
    std::array<std::unique_ptr<CheckerVisual>, 30> checkerVisuals;
    std::array<Renderer*, 24> pointRings{};
    std::array<Renderer*, 24> pointDots{};
    std::array<std::unique_ptr<BoardDieVisual>, 4> dieVisuals;
    Renderer* offTarget = nullptr;
    std::deque<PendingVisual> visualQueue;
    BoardSnapshotPtr latestSnapshot;
    BoardSnapshotPtr scheduledSnapshot;
    BoardSnapshotPtr inFlightPipSnapshot;
    MaterialPtr openingDarkDieMaterial;
    MaterialPtr openingLightPipMaterial;
    platform::RoutineHandle playback;
    std::int64_t acceptedRevision = 0;
    int visibleFirstDie = 0;
    int visibleSecondDie = 0;
    bool openingColors = false;
    const BoardTheme* theme = nullptr;
    std::shared_ptr<const CosmeticLook> currentLook;
    std::shared_ptr<const RenderedCosmeticLook> appearance;
    platform::gfx::Node* world = nullptr;
    platform::gfx::Node* piecesRoot = nullptr;
    platform::gfx::Node* marksRoot = nullptr;
    platform::gfx::Node* diceRoot = nullptr;
    std::vector<MaterialPtr> materials;
    std::vector<MeshPtr> meshes;
    std::vector<Renderer*> bodies;
    std::vector<Renderer*> fields;
    std::vector<Renderer*> pointEven;
    std::vector<Renderer*> pointOdd;
    Renderer* floor = nullptr;
    // The stage's bevelled rim, under the stage's node: the stage itself draws only its flat top.
    Renderer* stageRim = nullptr;
    Renderer* aperture = nullptr;
    Renderer* caustic = nullptr;
    Renderer* cobaltBackdrop = nullptr;
    Renderer* substrate = nullptr;
    Renderer* spine = nullptr;
    MaterialPtr whiteMaterial;
    MaterialPtr blackMaterial;
    MaterialPtr markMaterial;
    MaterialPtr diceMaterial;
    MaterialPtr pipMaterial;
    MeshPtr checkerMesh;
    MeshPtr farCheckerMesh;
    MeshPtr dieMesh;
    MeshPtr markerMesh;
    MeshPtr pipMesh;
    MeshPtr ceramicFrame;
    MeshPtr glassFrame;
    MeshPtr causticSlab;
    MeshPtr causticRing;
    Vec3 causticRingLight{0, 0, 0};
    Vec4 causticRingFrame{0, 0, 0, 0};
    platform::gfx::Mat4 causticRingPlace{1};
    BoardSnapshotPtr snapshot;
    bool gameView = false;
    bool sideControls = false;
    bool artView = false;
    bool showcaseView = false;
    float controlHeight = 72;
    float controlPadding = 32;
    float gameplayInset = GameControlWidth;
    float configuredCanvasScale = 0;
    float canvasScaleHeight = 0;
    Vec4 showcaseInsets{0};
    PixelRect framedViewport;
    Vec3 framedTarget{0};
    float framedElevation = 57.1f;
    float framedDistance = 36;
    int lastWidth = 0;
    int lastHeight = 0;
    PixelRect lastSafeArea;
    std::unique_ptr<StudioLighting> studio;
};

}  // namespace velmo
