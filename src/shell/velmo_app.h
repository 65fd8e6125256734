#pragma once
// VelmoApp: the root of the running game, one component on the app's host for the whole process.
// Its creation step (Awake) configures the screen and creates every long-lived component, in a fixed
// order; one frame after it the home screen shows. Every frame it watches the online turn clock and
// the back key; late in every frame it drives the game screen's triggers. It owns the match host
// (the sessions, the active one, the HUD and the match sounds) and forwards the board's gestures to
// the active session.
//
// It keeps only what every screen shares: the life cycle, main loop, back key and routing
// (velmo_app.cpp), screen changes, the return tables and the section frame (velmo_app_screens.cpp),
// the game panel (game_panel.cpp), the HUD and the shared state below; the player's look is kept by
// its look keeper (Looks()). The screens are objects of their own, built by the app's composition
// root (VelmoAppPlatform::Screens) from a ScreenContext; the app reaches them only through the
// navigator and the screen events. Every screen change goes through NewScreen. Main thread only.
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
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_id.h"
#include "ui/board_skin.h"
#include "ui/ui_role.h"

namespace velmo {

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
class GamePanel;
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
class SectionShell;
class TextAction;
class UiControl;
class UiFactory;
class KeyboardOcclusion;
class LookKeeper;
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
    // The one modal sheet over the screens.
    GamePanel& Panel() { return *panel; }
    // The player's look: saved, previewed and on show.
    LookKeeper& Looks() { return *looks; }

    // --- Life cycle, main loop and routing (velmo_app.cpp) ---
    void ApplyGamePreferences();
    void RefreshSleepPolicy(bool force);
    void SessionExpired();
    void ShellLocaleChanged();
    void CheckClockWarning();
    void HandleBackKey();
    void PauseChanged(bool paused);
    // The sleep value the current state asks for.
    int WantedSleepPolicy() const;

    // The match being played: the sessions, the active one, the HUD and the match sounds.
    MatchHost& Match() { return *match; }
    const MatchHost& Match() const { return *match; }

    // --- Screens and the section frame (velmo_app_screens.cpp) ---
    void NewScreen(ScreenId id);
    int BeginMeta(ScreenId id, const UiText& title, Callback back, bool tabs);
    int BeginLearningScreen(ScreenId id, const UiText& title, Callback back);
    bool MetaAlive(int generation) const;
    platform::Routine MetaSession(int generation, std::function<void(bool)> done);
    // GET `path` and read the body as a T; a bare JSON array (array = true) is read as the field
    // "items" of T. completed(value, none) or completed(none, error).
    template <typename T>
    platform::Routine MetaGet(std::string path, std::function<void(std::optional<T>, UiText)> completed,
                              bool array);
    // The parsing half of MetaGet, on a reply body.
    template <typename T>
    static std::pair<std::optional<T>, UiText> ReadMetaReply(const std::string& body, bool array);
    platform::ui2d::Node& MetaRow(const std::string& name, float height);
    LocalizedTextLabel& MetaText(const UiText& text, float height, bool heading);
    LocalizedTextLabel& MetaText(const std::string& text, float height, bool heading);
    UiControl& MetaButton(const UiText& title, Callback action, bool primary);
    UiControl& MetaActions(const UiText& first, Callback firstAction, const UiText& second,
                           Callback secondAction, bool primary);
    void MetaFailure(const UiText& error, Callback retry);
    void MetaNotice(const UiText& message);
    void MetaDivider(platform::ui2d::Node& row);
    void MetaClear();
    LocalizedTextLabel& SectionLabel(const UiText& text, platform::ui2d::Node& rect, float size, UiRole role,
                                     bool heading, int alignment);
    UiControl& SectionAction(const UiText& title, platform::ui2d::Node& rect, Callback action, bool primary,
                             UiRole role);
    platform::ui2d::Node& MakeSectionScroll(platform::ui2d::Node& parent, const std::string& name,
                                            platform::ui2d::ScrollView*& scroll);
    static UiText MetaPlayerName(const std::string& name);
    static UiText MetaDate(const std::string& text);
    static UiText LeagueName(const std::string& league);
    bool TryMetaBack();
    Callback CaptureMetaReturn();
    void ReloadMeta();
    void NavigateProfileSection(const std::string& key);
    // The first frame: one frame after the creation step, the safe area, then Home.
    platform::Routine FirstFrame();

    // --- Section frame helpers (velmo_app_screens.cpp) ---
    // The opening of a section that loads: the frame, then the loading text (a 64-high row).
    int OpenSection(ScreenId id, const UiText& title, Callback back, bool tabs, const char* loadingKey);
    // A child of a section row stretched over it less the insets (interface units).
    static platform::ui2d::Node& SectionInset(const std::string& name, platform::ui2d::Node& parent,
                                              float left, float right, float top, float bottom);

    // Whether a press at the pixel, as it happens, is taken from the board: by an interface element
    // under it, or because the current screen is not one the board plays on.
    bool PressTakenFromBoard(float x, float y) const;
    // A text field is being edited (the back key ends the editing first), and the end of it.
    bool TextEntryActive() const;
    void EndTextEditing();

    // Request full-rate drawing for `seconds` (nothing without a render pacer).
    static void RequestFullRate(float seconds);

    // ===== Shared state =====
    // The long-lived components the creation step makes (the sessions are the match host's).
    platform::WeakHandle<BoardView> Board;
    platform::WeakHandle<VelmoApiClient> api;
    platform::WeakHandle<VelmoAudio> audioFeedback;
    platform::WeakHandle<PlayDiagnostics> diagnostics;
    // The interface: the canvas's root and safe area, the current screen and its root, the factory
    // of controls and the keyboard's cover.
    ScreenId CurrentScreen = ScreenId::None;
    Rect canvasRoot;
    Rect safeRoot;
    Rect screenRoot;
    platform::ui2d::Handle<UiScreenRoot> currentScreenRoot;
    std::unique_ptr<UiFactory> ui;
    std::unique_ptr<KeyboardOcclusion> keyboardOcclusion;
    // The section frame.
    int metaGeneration = 0;
    Rect metaRoot;
    Rect metaContent;
    float metaY = 0;
    Callback metaBack;
    ScreenId metaNavigationScreen = ScreenId::None;
    platform::ui2d::Handle<SectionShell> sectionShell;
    platform::ui2d::Handle<SectionFlow> metaFlow;
    platform::ui2d::Handle<platform::ui2d::ScrollView> metaScroll;
    // What the return tables read: the season on show, and whether the collection returns to a game.
    long viewedSeason = 0;
    bool returnToGame = false;
    // The opponent of the offline game being set up (one device or the computer).
    bool chosenHotseat = false;
    // The ranked queue, which a panel's closing, an ended sign-in and a sign-out all stop.
    int queueGeneration = 0;
    bool queueActive = false;
    // The application's state and the sleep value applied.
    bool applicationPaused = false;
    bool applicationFocused = true;
    int appliedSleepPolicy = INT_MIN;

private:
    void BuildInterfaceLayer();
    void SubscribeBoardInput();

    VelmoAppPlatform platform;
    std::unique_ptr<MatchHost> match;
    std::unique_ptr<LookKeeper> looks;
    std::unique_ptr<ScreenSet> screens;
    std::unique_ptr<GamePanel> panel;
    std::shared_ptr<void> renderPacingPlatform;  // what the render pacer (on the host) reads
    SubscriptionId preferencesSubscription = 0;
    SubscriptionId localeSubscription = 0;
    bool subscribedPreferences = false;
    bool subscribedLocale = false;
};

}  // namespace velmo
