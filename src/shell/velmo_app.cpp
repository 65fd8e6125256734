// The app's life cycle: the creation step in its fixed order, the first frame, the per-frame clock
// warning and back key (back_navigation.cpp), the late per-frame triggers of the game screen, match changes,
// the sleep policy, board input routed to the active session, account and language changes, and destruction.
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
#include "shell/section_page.h"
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
    section = std::make_unique<SectionPage>(*this);
    screens = this->platform.Screens(*this);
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
    return Board && Board->IsAnimating();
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
    if (platform.Device && platform.Clock) {
        keyboardOcclusion = std::make_unique<KeyboardOcclusion>(*platform.Clock, *platform.Device,
                                                                SoftKeyboardBridge::Current());
        KeyboardOcclusion::Use(keyboardOcclusion.get());
    }
    if (platform.SetVerticalSync) platform.SetVerticalSync(false);

    // 4. The board skin the collection stored.
    const int storedSkin = platform.Preferences ? platform.Preferences->GetInt(BoardSkinKey, 1) : 1;
    skin = static_cast<BoardSkin>(std::clamp(storedSkin, 0, BoardSkinCount - 1));
    UiTheme::Set(skin);

    // 5. The board.
    Board = host.AddComponent<BoardView>(BoardViewPlatform{.Scene = platform.Scene,
                                                           .Device = platform.Device,
                                                           .Input = platform.Input,
                                                           .Canvas = platform.Canvas,
                                                           .Preferences = platform.Preferences,
                                                           .Clock = platform.Clock});
    Board->Initialize();
    Board->SetTheme(ThemeCatalog::Get(skin));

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
    api = host.AddComponent<VelmoApiClient>(VelmoApiClientSetup{
        .appConfig = platform.AppConfig, .clock = platform.Clock, .secureStorage = platform.SecureStorage});
    PlayDiagnosticsSetup diagnosticsSetup;
    if (platform.Device)
        diagnosticsSetup.screen = [device = platform.Device] {
            return ScreenMetrics{device->ScreenWidth(), device->ScreenHeight(), device->Dpi()};
        };
    diagnostics = host.AddComponent<PlayDiagnostics>(*platform.Preferences, std::move(diagnosticsSetup));
    diagnostics->Initialize(api.Get());

    // 8. Account events.
    api->SessionExpired.Subscribe([this] { SessionExpired(); });
    api->AccountChanged.Subscribe([this] { ResumeAccountMatch(); });

    // 9. The board's gestures go to the active session; presses that the interface or a screen
    // without play takes never reach the board.
    SubscribeBoardInput();

    // 10. The interface layer.
    BuildInterfaceLayer();

    // 11. The render pacer.
    if (platform.Pacer && platform.Device && platform.Input) {
        auto pacing = std::make_shared<RenderPacingPlatform>(*platform.Pacer, *platform.Device,
                                                             *platform.Input, platform.Canvas);
        renderPacingPlatform = pacing;
        auto pacer = host.AddComponent<DemandRendering>(*pacing);
        pacer->Initialize(platform::WeakHandle<IBoardRenderState>(Board));
    }

    // 12. Sound and haptics.
    if (platform.Audio) audioFeedback = host.AddComponent<VelmoAudio>(*platform.Audio);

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

void VelmoApp::BuildInterfaceLayer() {
    if (!platform.Canvas) return;
    auto& canvas = *platform.Canvas;
    // The canvas is the root "Interface": a screen overlay scaled from 960 by 540, matching the height.
    Node& root = canvas.Root();
    root.SetName("Interface");
    canvasRoot = Rect(&root);
    canvas.ForceLayout();
    UiFactory::UseDevice(platform.Device);
    ui = std::make_unique<UiFactory>(ThemeCatalog::Get(skin));
    Node& safe = root.CreateChild("Safe area");
    safe.SetAnchors({0, 0}, {1, 1});
    safe.SetOffsetMin({0, 0});
    safe.SetOffsetMax({0, 0});
    if (platform.Device) safe.AddComponent<SafeArea>(*platform.Device).Refresh();
    safeRoot = Rect(&safe);
    canvas.ForceLayout();
}

platform::Routine VelmoApp::FirstFrame() {
    co_await platform::NextFrame{};
    if (Node* safe = safeRoot.Get())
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
    if (platform.Input && platform.Input->BackPressedThisFrame()) Section().Back().HandleBackKey();
}

void VelmoApp::CheckClockWarning() {
    ClockCheck check;
    check.Paused = applicationPaused;
    check.OnGame = CurrentScreen == ScreenId::Game;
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
    if (ClockWarningDue(check, now) && audioFeedback) audioFeedback->ClockWarning();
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
    if (CurrentScreen != ScreenId::Game || !activeMatch) return;
    ApplyGamePreferences();
    const GameStatePtr state = activeMatch->State();
    const int ply = state ? state->Ply() : -1;
    const bool finished = activeMatch->IsFinished();
    const int own = OnlineIsActive() ? online->OwnPlayerIndex() : 0;
    const bool hotseat = TrainingIsActive() && Training->Hotseat();
    if (ConfirmSoundDue(audiblePly, ply, previousView != nullptr, finished,
                        previousView ? previousView->CurrentPlayerIndex : -1, own, hotseat) &&
        audioFeedback)
        audioFeedback->Confirm();
    audiblePly = ply;
    const BoardSnapshotPtr snapshot = activeMatch->Snapshot();
    if (snapshot && previousView && finished && !previousFinished) pendingWinSound = true;
    previousView = snapshot;
    previousFinished = finished;
    if (snapshot && Board) Board->SetSnapshot(snapshot);
    if (hud) UpdateHud();
}

void VelmoApp::ApplyGamePreferences() {
    if (!Board) return;
    const int player = OnlineIsActive() ? std::max(0, online->OwnPlayerIndex()) : 0;
    Board->SetPanelOnLeft(GamePreferences::PanelLeft());
    Board->SetPerspective(player, GamePreferences::HomeBottom());
    Board->SetMoveHintsEnabled(GamePreferences::MoveHints());
    Board->SetPointNumbersVisible(GamePreferences::PrecisionInput());
    if (activeMatch) Board->SetPlayerLabels(activeMatch->OwnLabel(), activeMatch->OpponentLabel());
    if (CurrentScreen == ScreenId::Game && hud) UpdateHud();
}

int VelmoApp::WantedSleepPolicy() const {
    const bool playing =
        !applicationPaused && CurrentScreen == ScreenId::Game && activeMatch && !activeMatch->IsFinished();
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
    if (api && api->Account() && online->TryResume(*api) && !TrainingIsActive()) activeMatch = online.Get();
    if (expiredMatch && api && api->Account()) {
        const std::string id = *std::exchange(expiredMatch, std::nullopt);
        Events().RestoreExpiredMatch(id, *api->Account()->id);
    }
    Events().RefreshHomeActions();
}

void VelmoApp::SessionExpired() {
    queueActive = false;
    ++queueGeneration;
    // The match stays known: after the next sign-in it is opened again if the backend still has
    // it for that account, or the player is told that it could not be restored.
    if (matchBeforeAccountChange) expiredMatch = std::exchange(matchBeforeAccountChange, std::nullopt);
    if (online) online->ClearSession();
    if (TrainingIsActive()) return;
    // Only what happened, and a way to sign in: no form the player did not ask for.
    Nav().ShowHomeScreen();
    Nav().ShowSessionEnded();
}

void VelmoApp::ClearMetaAccount() {
    ++queueGeneration;
    // Nothing the account's pages still load is drawn.
    Section().DropPage();
    Events().AccountCleared();
    if (online) online->ClearSession();
    activeMatch = nullptr;
    if (api) api->ClearSession();
    Nav().ShowHomeScreen();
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
    if (keyboardOcclusion && KeyboardOcclusion::Current() == keyboardOcclusion.get())
        KeyboardOcclusion::Use(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Board input and sounds

bool VelmoApp::PressTakenFromBoard(float x, float y) const {
    // The board plays on the screens that carry its overlay; on any other a press is the screen's.
    if (CurrentScreen != ScreenId::Game && CurrentScreen != ScreenId::Replay) return true;
    return platform.Canvas && platform.Canvas->HitTest({x, y}) != nullptr;
}

void VelmoApp::SubscribeBoardInput() {
    // Each press is judged as it happens, before the interface handles it: a button that opens the
    // game takes its press away from the board even though the board reads the press only later in
    // the frame, on the game screen, with the button gone.
    if (platform.Input)
        platform.Input->SetPressClaim([this](float x, float y) { return PressTakenFromBoard(x, y); });
    BoardView& board = *Board;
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
    if (BoardAnimating()) Board->CancelPresentation(true);
    if (activeMatch && activeMatch->CanConfirm()) activeMatch->Confirm();
}

void VelmoApp::SubscribeBoardSounds() {
    BoardView& board = *Board;
    board.CheckerLanded.Subscribe([this] {
        if (audioFeedback) audioFeedback->Checker();
    });
    board.DiceLanded.Subscribe([this] {
        if (audioFeedback) audioFeedback->Dice();
    });
    board.PlaybackChanged.Subscribe([this] { OnPlaybackChanged(); });
}

void VelmoApp::OnPlaybackChanged() {
    RequestFullRate(0.35f);
    if (!audioFeedback || !Board) return;
    const BoardPlaybackPhase phase = Board->PlaybackPhase();
    const bool rolling =
        Board->IsAnimating() && (phase == BoardPlaybackPhase::Dice ||
                                 (phase == BoardPlaybackPhase::Opening && !Board->OpeningResultVisible()));
    if (rolling)
        audioFeedback->DiceRoll();
    else
        audioFeedback->StopDiceRoll();
}

}  // namespace velmo
