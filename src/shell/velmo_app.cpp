// The app's life cycle: the creation step in its fixed order, the first frame, the per-frame clock
// warning and back key, the late per-frame triggers of the game screen, match changes, the sleep
// policy, board input routed to the active session, account and language changes, and destruction.
#include "shell/velmo_app.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "board/board_view.h"
#include "common/log.h"
#include "common/preference_store.h"
#include "game/auto_turn_finish.h"
#include "game/game_hud.h"
#include "localisation/game_locale.h"
#include "platform/core/clock.h"
#include "platform/core/component_host.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_frame.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/input_field.h"
#include "platform/ui2d/node.h"
#include "services/play_diagnostics.h"
#include "services/velmo_api_client.h"
#include "sessions/local_match_controller.h"
#include "sessions/online_match_controller.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"
#include "ui/keyboard_occlusion.h"
#include "ui/safe_area.h"
#include "ui/soft_keyboard_bridge.h"
#include "ui/sun_panel.h"
#include "ui/theme_catalog.h"
#include "ui/touch_surface.h"
#include "ui/ui_factory.h"
#include "ui/ui_screen_root.h"
#include "ui/ui_theme.h"

namespace velmo {

using platform::ui2d::Node;

VelmoApp::VelmoApp(VelmoAppPlatform platform) : platform(std::move(platform)) {
    if (!this->platform.Screens) throw std::invalid_argument("VelmoApp needs the screens it shows");
    const VelmoAppPlatform& own = this->platform;
    services = std::make_unique<ShellServices>(
        ShellServices::Pieces{.Preferences = own.Preferences,
                              .Clock = own.Clock,
                              .Device = own.Device,
                              .Canvas = own.Canvas,
                              .SecureStorage = own.SecureStorage,
                              .DataFolder = own.DataFolder,
                              .AppConfig = own.AppConfig},
        [this](platform::Routine routine) { return StartRoutine(std::move(routine)); });
    frame = std::make_unique<ScreenFrame>(own.Canvas, own.Device, ScreenChangeSteps());
    home = std::make_unique<HomeState>();
    screens = own.Screens(*this);
}

ScreenFrame::ChangeSteps VelmoApp::ScreenChangeSteps() {
    ScreenFrame::ChangeSteps steps;
    steps.Leaving = [this](ScreenId id) {
        auto& diagnostics = Services().Diagnostics();
        // Diagnostics of the player's first steps.
        if (diagnostics) {
            if (id == ScreenId::Collection) diagnostics->Observe("appearance");
            if (id == ScreenId::Game && !(TrainingIsActive() && Training->IsLesson()))
                diagnostics->Observe("first_action");
        }
        // Whatever the old screen was about to do stops.
        RequestFullRate(0.35f);
        CancelTurnFinisher();
        pendingWinSound = false;
        if (auto& audio = Services().AudioFeedback()) audio->StopResult();
        // The board lets go of gestures, previews and presentations.
        if (auto& board = Services().Board()) {
            board->CancelPointerGesture();
            board->SetRoutePreview(nullptr);
            board->CancelPresentation(true);
        }
        // The panel and the focus.
        CloseDialog();
        if (platform.Canvas) platform.Canvas->SetSelected(nullptr);
    };
    // The HUD goes with the old screen.
    steps.Retired = [this] {
        if (hud) DisposeHud();
        hud.reset();
    };
    // The previewed skin first.
    steps.ThemeSkin = [this] { return previewSkin.value_or(skin); };
    // Sleep follows the screen.
    steps.Entered = [this](ScreenId) { RefreshSleepPolicy(false); };
    // Board screens carry the board's overlay.
    steps.Built = [this](ScreenId id, Node& outer) {
        if ((id == ScreenId::Game || id == ScreenId::Replay) && Services().Board())
            Services().Board()->AttachOverlay(outer, false);
    };
    return steps;
}

VelmoApp::~VelmoApp() = default;

void VelmoApp::RequestFullRate(float seconds) {
    DemandRendering::RequestFullRate(seconds);
}

bool VelmoApp::OnlineIsActive() const {
    return activeMatch && activeMatch == online.Get();
}
bool VelmoApp::TrainingIsActive() const {
    return activeMatch && activeMatch == Training.Get();
}
bool VelmoApp::BoardAnimating() const {
    return Services().Board() && Services().Board()->IsAnimating();
}

// ---------------------------------------------------------------------------------------------------
// Creation step

void VelmoApp::Awake() {
    auto& host = *platform.Host;

    // 1. Display preferences, kept on the board whenever they change.
    if (!GamePreferences::Store()) GamePreferences::UseStore(platform.Preferences);
    GamePreferences::Migrate();
    preferencesSubscription = GamePreferences::Changed().Subscribe([this] { ApplyGamePreferences(); });
    subscribedPreferences = true;

    // 2. 60 frames a second; the screen sleeps as the state says.
    if (platform.Pacer) platform.Pacer->SetFrameRate(60);
    RefreshSleepPolicy(false);

    // 3. The two landscape orientations only; no vertical sync. The soft keyboard's cover is read
    // from the device for the forms.
    if (platform.Device) platform.Device->AllowLandscapeOnly();
    if (platform.Device && platform.Clock) Frame().WatchKeyboard(*platform.Clock, *platform.Device);
    if (platform.SetVerticalSync) platform.SetVerticalSync(false);

    // 4. The board skin the collection stored.
    const int storedSkin = platform.Preferences ? platform.Preferences->GetInt(BoardSkinKey, 1) : 1;
    skin = static_cast<BoardSkin>(std::clamp(storedSkin, 0, BoardSkinCount - 1));
    UiTheme::Set(skin);

    // 5. The board.
    services->board = host.AddComponent<BoardView>(BoardViewPlatform{.Scene = platform.Scene,
                                                                     .Device = platform.Device,
                                                                     .Input = platform.Input,
                                                                     .Canvas = platform.Canvas,
                                                                     .Preferences = platform.Preferences,
                                                                     .Clock = platform.Clock});
    Services().Board()->Initialize();
    Services().Board()->SetTheme(ThemeCatalog::Get(skin));

    // 6. The two sessions.
    LocalMatchController::Services localServices;
    localServices.Clock = platform.Clock;
    localServices.Preferences = platform.Preferences;
    localServices.DataFolder = platform.DataFolder;
    Training = host.AddComponent<LocalMatchController>(std::move(localServices));
    Training->Changed().Subscribe([this] { MatchChanged(); });
    OnlineMatchController::Services onlineServices{.Clock = platform.Clock,
                                                   .Preferences = platform.Preferences};
    if (platform.Device)
        onlineServices.Reachability = [device = platform.Device] { return device->Reachability(); };
    online = host.AddComponent<OnlineMatchController>(std::move(onlineServices));
    online->Changed().Subscribe([this] { MatchChanged(); });

    // 7. The backend client (it reads the configuration and the stored sign-in) and the diagnostics.
    services->api = host.AddComponent<VelmoApiClient>(VelmoApiClientSetup{
        .appConfig = platform.AppConfig, .clock = platform.Clock, .secureStorage = platform.SecureStorage});
    PlayDiagnosticsSetup diagnosticsSetup;
    if (platform.Device)
        diagnosticsSetup.screen = [device = platform.Device] {
            return ScreenMetrics{device->ScreenWidth(), device->ScreenHeight(), device->Dpi()};
        };
    services->diagnostics =
        host.AddComponent<PlayDiagnostics>(*platform.Preferences, std::move(diagnosticsSetup));
    Services().Diagnostics()->Initialize(Services().Api().Get());

    // 8. Account events.
    Services().Api()->SessionExpired.Subscribe([this] { SessionExpired(); });
    Services().Api()->AccountChanged.Subscribe([this] { ResumeAccountMatch(); });

    // 9. The board's gestures go to the active session; presses that the interface or a screen
    // without play takes never reach the board.
    SubscribeBoardInput();

    // 10. The interface layer.
    Frame().BuildInterfaceLayer(skin);

    // 11. The render pacer.
    if (platform.Pacer && platform.Device && platform.Input) {
        auto pacing = std::make_shared<RenderPacingPlatform>(*platform.Pacer, *platform.Device,
                                                             *platform.Input, platform.Canvas);
        renderPacingPlatform = pacing;
        auto pacer = host.AddComponent<DemandRendering>(*pacing);
        pacer->Initialize(platform::WeakHandle<IBoardRenderState>(Services().Board()));
    }

    // 12. Sound and haptics.
    if (platform.Audio) services->audioFeedback = host.AddComponent<VelmoAudio>(*platform.Audio);

    // 13. The board's sound events.
    SubscribeBoardSounds();

    // 14-19. The turn finisher, the saved look, settings sync, reactions and rematches, the stored
    // online match and the first-run state.
    InitializeTurnFinisher();
    Events().Initialize();
    ResumeAccountMatch();
    Events().InitializeFirstRun();

    // 20. Language changes.
    localeSubscription = GameLocale::Changed().Subscribe([this] { ShellLocaleChanged(); });
    subscribedLocale = true;
}

platform::Routine VelmoApp::FirstFrame() {
    co_await platform::NextFrame{};
    if (Node* safe = Frame().SafeRoot().Get())
        if (auto* area = safe->GetComponent<SafeArea>()) area->Refresh();
    if (platform.Canvas) platform.Canvas->ForceLayout();
    Nav().ShowHomeScreen();
}

void VelmoApp::Start() {
    StartRoutine(FirstFrame());
}

// ---------------------------------------------------------------------------------------------------
// Every frame

void VelmoApp::Update() {
    CheckClockWarning();
    if (platform.Input && platform.Input->BackPressedThisFrame()) HandleBackKey();
}

void VelmoApp::CheckClockWarning() {
    ClockCheck check;
    check.Paused = applicationPaused;
    check.OnGame = Frame().CurrentScreen() == ScreenId::Game;
    check.OnlineActive = OnlineIsActive();
    if (check.OnlineActive) {
        OnlineMatchController& match = *online;
        const GameStatePtr state = match.State();
        check.HasPosition = state != nullptr;
        if (state) {
            check.OwnTurn = match.CurrentPlayerIndex() == match.OwnPlayerIndex();
            check.Finished = match.IsFinished();
            check.Remaining = match.ActiveTurnSecondsRemaining();
            check.MatchId = match.HasMatch() ? match.MatchId() : std::string();
            check.Ply = state->Ply();
        }
    }
    const double now = platform.Clock ? platform.Clock->RealtimeSinceStartup() : 0;
    if (ClockWarningDue(check, now) && Services().AudioFeedback()) Services().AudioFeedback()->ClockWarning();
}

bool VelmoApp::ClockWarningDue(const ClockCheck& check, double now) {
    if (check.Paused || !check.OnGame || !check.OnlineActive || !check.HasPosition) return false;
    if (now < nextClockCheck) return false;
    nextClockCheck = static_cast<float>(now + 0.5);
    if (!check.OwnTurn || check.Finished) return false;
    if (!check.Remaining || !(*check.Remaining > 0) || *check.Remaining > 10) return false;
    if (warnedMatch == check.MatchId && warnedPly == check.Ply) return false;
    warnedMatch = check.MatchId;
    warnedPly = check.Ply;
    return true;
}

bool VelmoApp::ConfirmSoundDue(int audible, int ply, bool hasPreviousView, bool finished, int previousPlayer,
                               int ownPlayer, bool hotseat) {
    if (audible < 0 || audible >= ply || !hasPreviousView || finished) return false;
    return previousPlayer == ownPlayer || hotseat;
}

bool VelmoApp::TextEntryActive() const {
    if (platform.TextEntryActive) return platform.TextEntryActive();
    if (platform.Device && platform.Device->SoftKeyboardVisible()) return true;
    if (!platform.Canvas) return false;
    const Node* selected = platform.Canvas->Selected();
    const auto* field = selected ? selected->GetComponent<platform::ui2d::InputField>() : nullptr;
    return field && field->AllowInput();
}

void VelmoApp::EndTextEditing() {
    if (platform.EndTextEditing) {
        platform.EndTextEditing();
        return;
    }
    if (!platform.Canvas) return;
    Node* selected = platform.Canvas->Selected();
    if (auto* field = selected ? selected->GetComponent<platform::ui2d::InputField>() : nullptr)
        field->DeactivateInputField();
}

void VelmoApp::HandleBackKey() {
    if (TextEntryActive()) {
        EndTextEditing();
        return;
    }
    if (dialog) {
        CloseDialog();
        return;
    }
    const ScreenId screen = Frame().CurrentScreen();
    if (screen == ScreenId::Components) return Nav().ShowComponentControls();
    if (screen == ScreenId::ComponentControls) return Nav().ShowHomeScreen();
    if (screen == ScreenId::BoardPreview) return Nav().ShowCollectionScreen(returnToGame, false);
    if (screen == ScreenId::Collection) return Nav().ReturnFromCollection();
    if (screen == ScreenId::Replay) return Nav().ShowHistory();
    if (TryMetaBack()) return;
    if (screen == ScreenId::Game) {
        const BoardSnapshotPtr snapshot = activeMatch ? activeMatch->Snapshot() : nullptr;
        if (activeMatch && snapshot && snapshot->SelectedPoint >= 0) {
            if (Services().Board()) Services().Board()->CancelPointerGesture();
            activeMatch->CancelSelection();
            return;
        }
        return Nav().ShowGameMenu();
    }
    if (screen == ScreenId::Home) {
        if (platform.Quit) platform.Quit();
        return;
    }
    Nav().ShowHomeScreen();
}

void VelmoApp::LateUpdate() {
    Events().LateUpdate();
}

// ---------------------------------------------------------------------------------------------------
// The turn finisher and the HUD, which every screen change lets go of

void VelmoApp::InitializeTurnFinisher() {
    if (autoFinish || !platform.Host) return;
    autoFinish = platform.Host->AddComponent<AutoTurnFinish>(platform.Preferences, platform.Clock);
}

void VelmoApp::CancelTurnFinisher() {
    if (autoFinish) autoFinish->Cancel();
}

void VelmoApp::DisposeHud() {
    if (hud) hud->Dispose();
}

void VelmoApp::UpdateHudClocks() {
    if (hud) hud->UpdateClocks(activeMatch);
}

void VelmoApp::UpdateHud() {
    if (hud) hud->Update(activeMatch);
}

void VelmoApp::SetHudPanelOpen(bool open) {
    if (hud) hud->SetPanelOpen(open);
}

void VelmoApp::CollapseHudSun() {
    if (hud) hud->CollapseSun();
}

// ---------------------------------------------------------------------------------------------------
// Session changes

void VelmoApp::MatchChanged() {
    RequestFullRate(0.35f);
    RefreshSleepPolicy(false);
    Events().RefreshHomeActions();
    if (Frame().CurrentScreen() != ScreenId::Game || !activeMatch) return;
    ApplyGamePreferences();
    const GameStatePtr state = activeMatch->State();
    const int ply = state ? state->Ply() : -1;
    const bool finished = activeMatch->IsFinished();
    const int own = OnlineIsActive() ? online->OwnPlayerIndex() : 0;
    const bool hotseat = TrainingIsActive() && Training->Hotseat();
    if (ConfirmSoundDue(audiblePly, ply, previousView != nullptr, finished,
                        previousView ? previousView->CurrentPlayerIndex : -1, own, hotseat) &&
        Services().AudioFeedback())
        Services().AudioFeedback()->Confirm();
    audiblePly = ply;
    const BoardSnapshotPtr snapshot = activeMatch->Snapshot();
    if (snapshot && previousView && finished && !previousFinished) pendingWinSound = true;
    previousView = snapshot;
    previousFinished = finished;
    if (snapshot && Services().Board()) Services().Board()->SetSnapshot(snapshot);
    if (hud) UpdateHud();
}

void VelmoApp::ApplyGamePreferences() {
    if (!Services().Board()) return;
    const int player = OnlineIsActive() ? std::max(0, online->OwnPlayerIndex()) : 0;
    Services().Board()->SetPanelOnLeft(GamePreferences::PanelLeft());
    Services().Board()->SetPerspective(player, GamePreferences::HomeBottom());
    Services().Board()->SetMoveHintsEnabled(GamePreferences::MoveHints());
    Services().Board()->SetPointNumbersVisible(GamePreferences::PrecisionInput());
    if (activeMatch)
        Services().Board()->SetPlayerLabels(activeMatch->OwnLabel(), activeMatch->OpponentLabel());
    if (Frame().CurrentScreen() == ScreenId::Game && hud) UpdateHud();
}

int VelmoApp::WantedSleepPolicy() const {
    const bool playing = !applicationPaused && Frame().CurrentScreen() == ScreenId::Game && activeMatch &&
                         !activeMatch->IsFinished();
    return playing ? NeverSleep : SystemSleepSetting;
}

void VelmoApp::RefreshSleepPolicy(bool force) {
    const int wanted = WantedSleepPolicy();
    if (!force && wanted == appliedSleepPolicy) return;
    if (platform.Device)
        platform.Device->SetSleepPolicy(wanted == NeverSleep ? platform::SleepPolicy::NeverSleep
                                                             : platform::SleepPolicy::SystemSetting);
    appliedSleepPolicy = wanted;
}

void VelmoApp::ResumeAccountMatch() {
    if (!online) return;
    // The match bound until now, for a sign-in that the backend has just ended (SessionExpired
    // follows this change at once).
    if (online->HasMatch() && !online->IsFinished())
        matchBeforeAccountChange = online->MatchId();
    else
        matchBeforeAccountChange.reset();
    online->ClearSession();
    if (Services().Api() && Services().Api()->Account() && online->TryResume(*Services().Api()) &&
        !TrainingIsActive())
        activeMatch = online.Get();
    if (expiredMatch && Services().Api() && Services().Api()->Account()) {
        const std::string id = *std::exchange(expiredMatch, std::nullopt);
        Events().RestoreExpiredMatch(id, *Services().Api()->Account()->id);
    }
    Events().RefreshHomeActions();
}

void VelmoApp::SessionExpired() {
    Home().Queue().Stop();
    // The match stays known: after the next sign-in it is opened again if the backend still has
    // it for that account, or the player is told that it could not be restored.
    if (matchBeforeAccountChange) expiredMatch = std::exchange(matchBeforeAccountChange, std::nullopt);
    if (online) online->ClearSession();
    if (TrainingIsActive()) return;
    // Only what happened, and a way to sign in: no form the player did not ask for.
    Nav().ShowHomeScreen();
    Nav().ShowSessionEnded();
}

void VelmoApp::ShellLocaleChanged() {
    Events().RefreshHomeActions();
    MatchChanged();
}

void VelmoApp::PauseChanged(bool paused) {
    applicationPaused = paused;
    RefreshSleepPolicy(true);
    if (!paused && online) online->ResumeConnection();
}

void VelmoApp::OnDestroy() {
    if (platform.Input) platform.Input->SetPressClaim({});
    if (subscribedLocale) GameLocale::Changed().Unsubscribe(localeSubscription);
    if (subscribedPreferences) GamePreferences::Changed().Unsubscribe(preferencesSubscription);
    subscribedLocale = subscribedPreferences = false;
    if (hud) DisposeHud();
    hud.reset();
    if (platform.Device) platform.Device->SetSleepPolicy(platform::SleepPolicy::SystemSetting);
    appliedSleepPolicy = SystemSleepSetting;
    Frame().ReleaseKeyboard();
}

// ---------------------------------------------------------------------------------------------------
// Board input and sounds

bool VelmoApp::PressTakenFromBoard(float x, float y) const {
    // The board plays on the screens that carry its overlay; on any other a press is the screen's.
    if (Frame().CurrentScreen() != ScreenId::Game && Frame().CurrentScreen() != ScreenId::Replay) return true;
    return platform.Canvas && platform.Canvas->HitTest({x, y}) != nullptr;
}

void VelmoApp::SubscribeBoardInput() {
    // Each press is judged as it happens, before the interface handles it: a button that opens the
    // game takes its press away from the board even though the board reads the press only later in
    // the frame, on the game screen, with the button gone.
    if (platform.Input)
        platform.Input->SetPressClaim([this](float x, float y) { return PressTakenFromBoard(x, y); });
    BoardView& board = *Services().Board();
    board.PointPressed.Subscribe([this](int point) {
        if (activeMatch) activeMatch->PressPoint(point);
    });
    board.DiePressed.Subscribe([this](int die) {
        if (!activeMatch) return;
        if (activeMatch->CanConfirm())
            ConfirmTurn();
        else
            activeMatch->SelectDie(die);
    });
    board.ConfirmPressed.Subscribe([this] {
        if (activeMatch && activeMatch->CanConfirm()) ConfirmTurn();
    });
    board.SourceFocused.Subscribe([this](int point) {
        if (activeMatch) activeMatch->SelectSource(point);
    });
    board.SelectionCancelled.Subscribe([this] {
        if (activeMatch) activeMatch->CancelSelection();
    });
    board.CheckerDropped.Subscribe([this](int from, int to) {
        if (activeMatch) activeMatch->MoveFromTo(from, to);
    });
    board.BearOffPressed.Subscribe([this] {
        if (activeMatch) activeMatch->BearOff();
    });
}

void VelmoApp::ConfirmTurn() {
    // A confirm while the last checker is still landing lands it at once: the turn is already
    // drafted, and dropping the tap left "Turn ready" on the screen with nothing happening.
    if (BoardAnimating()) Services().Board()->CancelPresentation(true);
    if (activeMatch && activeMatch->CanConfirm()) activeMatch->Confirm();
}

void VelmoApp::SubscribeBoardSounds() {
    BoardView& board = *Services().Board();
    board.CheckerLanded.Subscribe([this] {
        if (Services().AudioFeedback()) Services().AudioFeedback()->Checker();
    });
    board.DiceLanded.Subscribe([this] {
        if (Services().AudioFeedback()) Services().AudioFeedback()->Dice();
    });
    board.PlaybackChanged.Subscribe([this] { OnPlaybackChanged(); });
}

void VelmoApp::OnPlaybackChanged() {
    RequestFullRate(0.35f);
    if (!Services().AudioFeedback() || !Services().Board()) return;
    const BoardPlaybackPhase phase = Services().Board()->PlaybackPhase();
    const bool rolling = Services().Board()->IsAnimating() &&
                         (phase == BoardPlaybackPhase::Dice || (phase == BoardPlaybackPhase::Opening &&
                                                                !Services().Board()->OpeningResultVisible()));
    if (rolling)
        Services().AudioFeedback()->DiceRoll();
    else
        Services().AudioFeedback()->StopDiceRoll();
}

}  // namespace velmo
