#pragma once
// VelmoApp: the root of the running game, one component on the app's host for the whole process.
// Its creation step (Awake) configures the screen and creates every long-lived component, in a fixed
// order; one frame after it the home screen shows. Every frame it watches the online turn clock and
// the back key; late in every frame it drives the game screen's triggers. It owns the match host
// (the sessions, the active one, the HUD and the match sounds) and forwards the board's gestures to
// the active session.
//
// It keeps only what every screen shares: the life cycle, main loop, back key and routing, and the
// first frame (velmo_app.cpp). What the screens share has owners that the app owns: the services
// (Services()), the interface frame (Frame()), Home's choices (Home()), the match host (Match()), the look
// keeper (Looks()), the game panel (Panel()) and the section page with its ways back (Section()). The screens
// are objects of their own, built by the app's composition root (VelmoAppPlatform::Screens) from a
// ScreenContext; the app reaches them only through the navigator and the screen events. Every screen change
// goes through the frame's NewScreen. Main thread only.
#include <climits>
#include <memory>

#include "common/event.h"
#include "platform/core/component.h"
#include "platform/core/routine.h"
#include "platform/ui2d/handle.h"
#include "shell/home_state.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/screen_context.h"
#include "shell/screen_frame.h"
#include "shell/shell_operations.h"
#include "shell/shell_services.h"
#include "shell/velmo_app_platform.h"

namespace velmo {

class GamePanel;
class LocalizedTextLabel;
class LookKeeper;
class SectionPage;

class VelmoApp final : public platform::Component, public ShellOperations {
public:
    // Screen-sleep values (the platform's): never sleep and the system setting.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSleepSetting = -2;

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
    bool ApplicationPaused() const override { return applicationPaused; }
    bool ApplicationFocused() const override { return applicationFocused; }
    // The sleep value last applied to the device.
    int AppliedSleepPolicy() const { return appliedSleepPolicy; }
    void OnDestroy() override;

    const VelmoAppPlatform& Platform() const { return platform; }
    // How screens open one another, and what the life cycle tells them.
    Navigator& Nav() { return *screens; }
    ScreenEvents& Events() { return *screens; }
    ScreenSet& Screens() { return *screens; }
    // What a screen is built from, with the navigator it opens the others by (the composition root
    // calls it while it builds the screens, which serve the navigator).
    ScreenContext Context(Navigator& nav);
    // The one modal sheet over the screens.
    GamePanel& Panel() { return *panel; }
    // The player's look: saved, previewed and on show.
    LookKeeper& Looks() { return *looks; }
    // What every screen uses, which only the creation step sets.
    ShellServices& Services() { return *services; }
    const ShellServices& Services() const { return *services; }
    // The interface frame: the current screen, its roots, the factory of controls.
    ScreenFrame& Frame() { return *frame; }
    const ScreenFrame& Frame() const { return *frame; }
    // What Home passes on: the ranked queue's run and the offline setup's choice.
    HomeState& Home() { return *home; }
    const HomeState& Home() const { return *home; }
    // The section frame, its back and reload.
    SectionPage& Section() { return *section; }

    // --- Life cycle, main loop and routing (velmo_app.cpp) ---
    void ApplyGamePreferences() override;
    void RefreshSleepPolicy(bool force);
    void SessionExpired();
    // The device forgets the signed-in account (a sign-out, a deletion): the queue stops, the
    // screens forget the account's state, the online session and the sign-in end; then Home.
    void ClearMetaAccount() override;
    void ShellLocaleChanged();
    void CheckClockWarning();
    void PauseChanged(bool paused);
    // The sleep value the current state asks for.
    int WantedSleepPolicy() const;

    // The match being played: the sessions, the active one, the HUD and the match sounds.
    MatchHost& Match() { return *match; }
    const MatchHost& Match() const { return *match; }

    // --- Screens and the section frame (velmo_app_screens.cpp) ---
    // The first frame: one frame after the creation step, the safe area, then Home.
    platform::Routine FirstFrame();
    // Whether a press at the pixel, as it happens, is taken from the board: by an interface element
    // under it, or because the current screen is not one the board plays on.
    bool PressTakenFromBoard(float x, float y) const;
    // A text field is being edited (the back key ends the editing first), and the end of it.
    bool TextEntryActive() const override;
    void EndTextEditing();

    // Request full-rate drawing for `seconds` (nothing without a render pacer).
    static void RequestFullRate(float seconds);

private:
    ScreenFrame::ChangeSteps ScreenChangeSteps();
    void SubscribeBoardInput();

    VelmoAppPlatform platform;
    // The owners, made in this order and gone in the reverse one: the panel and the screens before
    // what they read.
    std::unique_ptr<ShellServices> services;
    std::unique_ptr<ScreenFrame> frame;
    std::unique_ptr<HomeState> home;
    std::unique_ptr<MatchHost> match;
    std::unique_ptr<LookKeeper> looks;
    std::unique_ptr<ScreenSet> screens;
    std::unique_ptr<GamePanel> panel;
    std::unique_ptr<SectionPage> section;
    // The application's state and the sleep value applied.
    bool applicationPaused = false;
    bool applicationFocused = true;
    int appliedSleepPolicy = INT_MIN;
    std::shared_ptr<void> renderPacingPlatform;  // what the render pacer (on the host) reads
    SubscriptionId preferencesSubscription = 0;
    SubscriptionId localeSubscription = 0;
    bool subscribedPreferences = false;
    bool subscribedLocale = false;
};

}  // namespace velmo
