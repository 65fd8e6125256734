#pragma once
// VelmoApp: the root of the running game, one component on the app's host for the whole process.
// Its creation step (Awake) configures the screen and creates every long-lived component, in a fixed
// order; one frame after it the home screen shows. Every frame it watches the online turn clock and
// the back key; late in every frame it drives the game screen's triggers. It owns the one active
// match session, forwards the board's gestures to it and turns every session change into a board
// snapshot, a HUD refresh and feedback sounds.
//
// It keeps only what every screen shares: the life cycle, main loop and routing (velmo_app.cpp),
// screen changes (velmo_app_screens.cpp), the section frame and its ways back (Section()),
// the game panel (game_panel.cpp), the HUD and the shared state below. The screens are objects of
// their own, built by the app's composition root (VelmoAppPlatform::Screens) from a ScreenContext;
// the app reaches them only through the navigator and the screen events. Every screen change goes
// through NewScreen. Main thread only.
#include <climits>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/event.h"
#include "localisation/ui_text.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/core/weak_handle.h"
#include "platform/device/device.h"
#include "platform/ui2d/handle.h"
#include "rules/cosmetic_look.h"
#include "rules/game_state.h"
#include "services/api_error.h"
#include "sessions/board_snapshot.h"
#include "shell/navigator.h"
#include "shell/screen_id.h"
#include "ui/board_skin.h"
#include "ui/ui_role.h"

namespace velmo {

struct SeasonAwardReply;

namespace platform {
class ComponentHost;
class FramePacer;
class IClock;
class InputFrame;
class ISecureStringStorage;
namespace gfx {
class Scene;
}
namespace ui2d {
class Canvas;
class Node;
class ScrollView;
class TextLabel;
}  // namespace ui2d
}  // namespace platform

class AutoTurnFinish;
class BoardView;
class GameHud;
class GamePanelLayout;
class IMatchSession;
class InputBar;
class IPreferenceStore;
class ListRow;
class LocalMatchController;
class LocalizedTextLabel;
class OnlineMatchController;
class PlayDiagnostics;
class PrimaryCapsule;
class SectionFlow;
class SectionPage;
class SectionShell;
class TextAction;
class UiControl;
class UiFactory;
class KeyboardOcclusion;
class UiScreenRoot;
class VelmoApiClient;
class VelmoAudio;
struct VelmoAudioServices;

// What the app is made of on this platform. Everything but the optional fields is required.
struct VelmoAppPlatform {
    platform::ComponentHost* Host = nullptr;   // the app object: every long-lived component lives here
    platform::ui2d::Canvas* Canvas = nullptr;  // the interface layer's canvas
    platform::IDevice* Device = nullptr;
    platform::InputFrame* Input = nullptr;  // the app tells it which presses are not the board's
    platform::FramePacer* Pacer = nullptr;
    platform::gfx::Scene* Scene = nullptr;  // the board's 3D scene
    IPreferenceStore* Preferences = nullptr;
    platform::IClock* Clock = nullptr;
    platform::ISecureStringStorage* SecureStorage = nullptr;
    std::filesystem::path DataFolder;           // saves ("training-v1.json")
    std::optional<std::string> AppConfig;       // the "AppConfig" resource; none when it is missing
    std::shared_ptr<VelmoAudioServices> Audio;  // none: the game runs without sound
    std::function<void()> Quit;                 // ends the application (the back key on Home)
    std::function<void(bool)> SetVerticalSync;  // optional
    // The soft keyboard is up, or the selected object is a text field with input focus. Empty: read
    // from the device and the canvas.
    std::function<bool()> TextEntryActive;
    // Ends the editing of the selected text field, when one is selected. Empty: deselect it.
    std::function<void()> EndTextEditing;
    // Builds the screens the app shows (the app's composition root); required.
    std::function<std::unique_ptr<ScreenSet>(VelmoApp&)> Screens;
};

class VelmoApp final : public platform::Component {
public:
    // Stored keys and fixed tables.
    static constexpr const char* BoardSkinKey = "board-skin";

    // Screen-sleep values (the platform's): never sleep and the system setting.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSleepSetting = -2;

    using Callback = std::function<void()>;
    using Rect = platform::ui2d::Handle<platform::ui2d::Node>;
    using Label = platform::ui2d::Handle<LocalizedTextLabel>;

    explicit VelmoApp(VelmoAppPlatform platform);
    ~VelmoApp() override;

    // Platform steps.
    void Awake() override;       // the creation step
    void Start() override;       // begins the first-frame routine
    void Update() override;      // clock warning, back key
    void LateUpdate() override;  // the game screen's triggers
    void OnPause() override { PauseChanged(true); }
    void OnResume() override { PauseChanged(false); }
    // The window's focus is not a pause: the game goes on; only what the player must see waits.
    void OnApplicationFocus(bool focused) override { applicationFocused = focused; }
    void OnDestroy() override;

    const VelmoAppPlatform& Platform() const { return platform; }
    // How screens open one another, and what the life cycle tells them.
    Navigator& Nav() { return *screens; }
    ScreenEvents& Events() { return *screens; }
    ScreenSet& Screens() { return *screens; }
    // The section frame, its back and reload.
    SectionPage& Section() { return *section; }

    // --- Life cycle, main loop and routing (velmo_app.cpp) ---
    void ApplyGamePreferences();
    void MatchChanged();
    void RefreshSleepPolicy(bool force);
    void ResumeAccountMatch();
    void SessionExpired();
    // The device forgets the signed-in account (a sign-out, a deletion): the queue stops, the
    // screens forget the account's state, the online session and the sign-in end; then Home.
    void ClearMetaAccount();
    // Confirms the drafted turn, finishing a landing that still plays first.
    void ConfirmTurn();
    void ShellLocaleChanged();
    void CheckClockWarning();
    void PauseChanged(bool paused);
    // The sleep value the current state asks for.
    int WantedSleepPolicy() const;

    // What the clock check looks at, and whether it warns now (it remembers the warned turn and the
    // time of the next check).
    struct ClockCheck {
        bool Paused = false;
        bool OnGame = false;
        bool OnlineActive = false;
        bool HasPosition = false;
        bool OwnTurn = false;
        bool Finished = false;
        std::optional<double> Remaining;
        std::string MatchId;
        int Ply = -1;
    };
    bool ClockWarningDue(const ClockCheck& check, double now);
    // A move made by the own side (or by either side on one device) is confirmed audibly.
    static bool ConfirmSoundDue(int audiblePly, int ply, bool hasPreviousView, bool finished,
                                int previousPlayer, int ownPlayer, bool hotseat);

    // --- Screens and the section frame (velmo_app_screens.cpp) ---
    void NewScreen(ScreenId id);
    // The first frame: one frame after the creation step, the safe area, then Home.
    platform::Routine FirstFrame();

    // --- The game panel (game_panel.cpp) ---
    platform::ui2d::Node& OpenGamePanel(const UiText& title, const UiText& subtitle, bool precision,
                                        bool section);
    void FinishGamePanel(float contentHeight);
    void CloseDialog();
    LocalizedTextLabel& GamePanelText(platform::ui2d::Node& parent, const std::string& name,
                                      const UiText& value, float y, float height, float size, bool heading);
    TextAction& GamePanelTextAction(platform::ui2d::Node& parent, const std::string& name,
                                    const UiText& value, Callback pressed, float x, float y, float width,
                                    float height);
    UiControl& GamePanelAction(const std::string& name, const UiText& value, Callback pressed, bool primary,
                               int row);
    void GamePanelToggle(const std::string& name, const UiText& label, bool initial,
                         std::function<void(bool)> changed, float y);
    void GamePanelDivider(platform::ui2d::Node& parent, float y);
    ListRow& GamePanelRow(const std::string& name, const UiText& label, Callback pressed, float y);
    InputBar& FormPanel(const std::string& name, const UiText& title, const UiText& description,
                        const std::string& fieldName, const UiText& placeholder,
                        const std::string& actionName, const UiText& action,
                        std::function<void(const std::string&)> submit, int contentType, int limit,
                        bool multiline);
    float GamePanelWidth() const;
    float GamePanelTarget() const;
    float PrecisionButtonHeight() const { return GamePanelTarget(); }
    static float LearningHeight(platform::ui2d::TextLabel& label, const UiText& value, float minimum,
                                float padding);
    void RestoreBackgroundActions();

    // --- The turn finisher and the HUD, which every screen change lets go of (velmo_app.cpp) ---
    void InitializeTurnFinisher();
    void CancelTurnFinisher();
    void DisposeHud();
    void UpdateHudClocks();
    void UpdateHud();
    void SetHudPanelOpen(bool open);
    void CollapseHudSun();

    // Which session is the active one, and whether the board still plays something.
    bool OnlineIsActive() const;
    bool TrainingIsActive() const;
    bool BoardAnimating() const;
    // Whether a press at the pixel, as it happens, is taken from the board: by an interface element
    // under it, or because the current screen is not one the board plays on.
    bool PressTakenFromBoard(float x, float y) const;
    // A text field is being edited (the back key ends the editing first), and the end of it.
    bool TextEntryActive() const;
    void EndTextEditing();

    // Request full-rate drawing for `seconds` (nothing without a render pacer).
    static void RequestFullRate(float seconds);

    // ===== Shared state =====
    // The long-lived components the creation step makes, and the active session.
    platform::WeakHandle<BoardView> Board;
    platform::WeakHandle<LocalMatchController> Training;
    platform::WeakHandle<OnlineMatchController> online;
    platform::WeakHandle<VelmoApiClient> api;
    platform::WeakHandle<AutoTurnFinish> autoFinish;
    platform::WeakHandle<VelmoAudio> audioFeedback;
    platform::WeakHandle<PlayDiagnostics> diagnostics;
    IMatchSession* activeMatch = nullptr;
    // The interface: the canvas's root and safe area, the current screen and its root, the open
    // panel, the factory of controls and the keyboard's cover.
    ScreenId CurrentScreen = ScreenId::None;
    Rect canvasRoot;
    Rect safeRoot;
    Rect screenRoot;
    Rect dialog;
    platform::ui2d::Handle<UiScreenRoot> currentScreenRoot;
    std::unique_ptr<UiFactory> ui;
    std::unique_ptr<KeyboardOcclusion> keyboardOcclusion;
    std::shared_ptr<GameHud> hud;
    // The game panel.
    Rect gamePanelContent;
    Rect gamePanelFooter;
    platform::ui2d::Handle<GamePanelLayout> gamePanelLayout;
    std::vector<platform::ui2d::Handle<PrimaryCapsule>> backgroundActions;
    // The look on the board: the saved one, the previewed one and the skin; the season awards the
    // season screens loaded, which the collection shows.
    std::shared_ptr<const CosmeticLook> savedLook;
    std::shared_ptr<const CosmeticLook> previewLook;
    BoardSkin skin = BoardSkin::Solstice;
    std::optional<BoardSkin> previewSkin;
    std::vector<std::shared_ptr<const SeasonAwardReply>> collectionAwards;
    // The opponent of the offline game being set up (one device or the computer).
    bool chosenHotseat = false;
    // The ranked queue, which a panel's closing, an ended sign-in and a sign-out all stop.
    int queueGeneration = 0;
    bool queueActive = false;
    // The match bound before the account changed, and the one an ended sign-in left open.
    std::optional<std::string> matchBeforeAccountChange;
    std::optional<std::string> expiredMatch;
    // Match sounds: the ply heard last, the view before the change, the win sound to come.
    bool pendingWinSound = false;
    BoardSnapshotPtr previousView;
    bool previousFinished = false;
    int audiblePly = -1;
    // The application's state, the sleep value applied and the turn clock's warning.
    bool applicationPaused = false;
    bool applicationFocused = true;
    int appliedSleepPolicy = INT_MIN;
    float nextClockCheck = 0;
    std::string warnedMatch;
    int warnedPly = -1;

private:
    void BuildInterfaceLayer();
    void SubscribeBoardInput();
    void SubscribeBoardSounds();
    void OnPlaybackChanged();

    VelmoAppPlatform platform;
    std::unique_ptr<ScreenSet> screens;
    std::unique_ptr<SectionPage> section;
    std::shared_ptr<void> renderPacingPlatform;  // what the render pacer (on the host) reads
    SubscriptionId preferencesSubscription = 0;
    SubscriptionId localeSubscription = 0;
    bool subscribedPreferences = false;
    bool subscribedLocale = false;
};

}  // namespace velmo
