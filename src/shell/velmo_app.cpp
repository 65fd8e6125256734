// The app's life cycle: the creation step in its fixed order, the first frame, the per-frame clock
// warning and back key, the late per-frame triggers of the game screen, the board's preferences, the
// sleep policy, board input routed to the match host's active session, account and language
// changes, and destruction.
#include "shell/velmo_app.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "board/board_view.h"
#include "common/log.h"
#include "common/preference_store.h"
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
#include "sessions/online_match_controller.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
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
    match = std::make_unique<MatchHost>(
        MatchHostServices{.Host = this->platform.Host,
                          .Clock = this->platform.Clock,
                          .Preferences = this->platform.Preferences,
                          .Device = this->platform.Device,
                          .DataFolder = this->platform.DataFolder,
                          .Board = &Board,
                          .Audio = &audioFeedback,
                          .Api = &api,
                          .OnGame = [this] { return CurrentScreen == ScreenId::Game; },
                          .Paused = [this] { return applicationPaused; },
                          .RefreshSleepPolicy = [this] { RefreshSleepPolicy(false); },
                          .ApplyGamePreferences = [this] { ApplyGamePreferences(); }});
    // The look before the screens, which follow what it shows.
    looks = std::make_unique<LookKeeper>(LookKeeperServices{
        .Preferences = this->platform.Preferences,
        .Board = [this] { return Board.Get(); },
        .Api = [this] { return api.Get(); },
        .ThemeControls =
            [this](BoardSkin skin) {
                if (ui) ui->SetTheme(ThemeCatalog::Get(skin));
            },
        .RefreshHud =
            [this] {
                if (CurrentScreen == ScreenId::Game && match->Hud()) match->UpdateHud();
            },
    });
    screens = this->platform.Screens(*this);
    match->UseEvents(screens.get());
    // As panels open and close, the board's gesture and route preview, the turn finisher and the HUD
    // follow; which screens count as sections and the skin decide how a panel looks.
    GamePanel::Hooks hooks;
    hooks.Opening = [this] {
        if (Board) Board->CancelPointerGesture();
        match->CancelTurnFinisher();
        if (match->Hud()) match->SetHudPanelOpen(true);
    };
    hooks.SectionScreen = [this] {
        return CurrentScreen != ScreenId::Home && CurrentScreen != ScreenId::Game &&
               CurrentScreen != ScreenId::Replay;
    };
    hooks.HighContrast = [this] { return looks->Skin() == BoardSkin::HighContrast; };
    hooks.ClearRoutePreview = [this] {
        if (Board) Board->SetRoutePreview(nullptr);
    };
    hooks.Closing = [this](bool expandedClosed) {
        if (CurrentScreen == ScreenId::Game && expandedClosed && match->Hud()) match->CollapseHudSun();
        if (match->Hud()) match->SetHudPanelOpen(false);
    };
    panel = std::make_unique<GamePanel>(*screens, canvasRoot, safeRoot, currentScreenRoot,
                                        this->platform.Device, this->platform.Canvas, std::move(hooks));
}

VelmoApp::~VelmoApp() = default;

void VelmoApp::RequestFullRate(float seconds) {
    DemandRendering::RequestFullRate(seconds);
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
    looks->UseStoredSkin();

    // 5. The board.
    Board = host.AddComponent<BoardView>(BoardViewPlatform{.Scene = platform.Scene,
                                                           .Device = platform.Device,
                                                           .Input = platform.Input,
                                                           .Canvas = platform.Canvas,
                                                           .Preferences = platform.Preferences,
                                                           .Clock = platform.Clock});
    Board->Initialize();
    Board->SetTheme(ThemeCatalog::Get(looks->Skin()));

    // 6. The two sessions.
    match->CreateSessions();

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
    api->AccountChanged.Subscribe([this] { match->ResumeAccountMatch(); });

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
    match->SubscribeBoardSounds();

    // 14-19. The turn finisher, the saved look, settings sync, reactions and rematches, the stored
    // online match and the first-run state.
    match->InitializeTurnFinisher();
    Events().Initialize();
    match->ResumeAccountMatch();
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
    ui = std::make_unique<UiFactory>(ThemeCatalog::Get(looks->Skin()));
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
    if (platform.Input && platform.Input->BackPressedThisFrame()) HandleBackKey();
}

void VelmoApp::CheckClockWarning() {
    match->CheckClockWarning();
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
    if (Panel().IsOpen()) {
        Panel().CloseDialog();
        return;
    }
    const ScreenId screen = CurrentScreen;
    if (screen == ScreenId::Components) return Nav().ShowComponentControls();
    if (screen == ScreenId::ComponentControls) return Nav().ShowHomeScreen();
    if (screen == ScreenId::BoardPreview) return Nav().ShowCollectionScreen(returnToGame, false);
    if (screen == ScreenId::Collection) return Nav().ReturnFromCollection();
    if (screen == ScreenId::Replay) return Nav().ShowHistory();
    if (TryMetaBack()) return;
    if (screen == ScreenId::Game) {
        IMatchSession* activeMatch = match->ActiveMatch();
        const BoardSnapshotPtr snapshot = activeMatch ? activeMatch->Snapshot() : nullptr;
        if (activeMatch && snapshot && snapshot->SelectedPoint >= 0) {
            if (Board) Board->CancelPointerGesture();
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
// The board's preferences, the sleep policy, account and language changes

void VelmoApp::ApplyGamePreferences() {
    if (!Board) return;
    const MatchHost& host = *match;
    const int player = host.OnlineIsActive() ? std::max(0, host.Online()->OwnPlayerIndex()) : 0;
    Board->SetPanelOnLeft(GamePreferences::PanelLeft());
    Board->SetPerspective(player, GamePreferences::HomeBottom());
    Board->SetMoveHintsEnabled(GamePreferences::MoveHints());
    Board->SetPointNumbersVisible(GamePreferences::PrecisionInput());
    if (IMatchSession* activeMatch = host.ActiveMatch())
        Board->SetPlayerLabels(activeMatch->OwnLabel(), activeMatch->OpponentLabel());
    if (CurrentScreen == ScreenId::Game && host.Hud()) match->UpdateHud();
}

int VelmoApp::WantedSleepPolicy() const {
    const IMatchSession* activeMatch = match->ActiveMatch();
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

void VelmoApp::SessionExpired() {
    queueActive = false;
    ++queueGeneration;
    // The match stays known: after the next sign-in it is opened again if the backend still has
    // it for that account, or the player is told that it could not be restored.
    match->KeepMatchForNextSignIn();
    if (const auto& online = match->Online()) online->ClearSession();
    if (match->TrainingIsActive()) return;
    // Only what happened, and a way to sign in: no form the player did not ask for.
    Nav().ShowHomeScreen();
    Nav().ShowSessionEnded();
}

void VelmoApp::ShellLocaleChanged() {
    Events().RefreshHomeActions();
    match->MatchChanged();
}

void VelmoApp::PauseChanged(bool paused) {
    applicationPaused = paused;
    RefreshSleepPolicy(true);
    if (const auto& online = match->Online(); !paused && online) online->ResumeConnection();
}

void VelmoApp::OnDestroy() {
    if (platform.Input) platform.Input->SetPressClaim({});
    if (subscribedLocale) GameLocale::Changed().Unsubscribe(localeSubscription);
    if (subscribedPreferences) GamePreferences::Changed().Unsubscribe(preferencesSubscription);
    subscribedLocale = subscribedPreferences = false;
    match->ReleaseHud();
    if (platform.Device) platform.Device->SetSleepPolicy(platform::SleepPolicy::SystemSetting);
    appliedSleepPolicy = SystemSleepSetting;
    if (keyboardOcclusion && KeyboardOcclusion::Current() == keyboardOcclusion.get())
        KeyboardOcclusion::Use(nullptr);
}

// ---------------------------------------------------------------------------------------------------
// Board input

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
    MatchHost& host = *match;
    board.PointPressed.Subscribe([&host](int point) {
        if (IMatchSession* session = host.ActiveMatch()) session->PressPoint(point);
    });
    board.DiePressed.Subscribe([&host](int die) {
        IMatchSession* session = host.ActiveMatch();
        if (!session) return;
        if (session->CanConfirm())
            host.ConfirmTurn();
        else
            session->SelectDie(die);
    });
    board.ConfirmPressed.Subscribe([&host] {
        if (IMatchSession* session = host.ActiveMatch(); session && session->CanConfirm()) host.ConfirmTurn();
    });
    board.SourceFocused.Subscribe([&host](int point) {
        if (IMatchSession* session = host.ActiveMatch()) session->SelectSource(point);
    });
    board.SelectionCancelled.Subscribe([&host] {
        if (IMatchSession* session = host.ActiveMatch()) session->CancelSelection();
    });
    board.CheckerDropped.Subscribe([&host](int from, int to) {
        if (IMatchSession* session = host.ActiveMatch()) session->MoveFromTo(from, to);
    });
    board.BearOffPressed.Subscribe([&host] {
        if (IMatchSession* session = host.ActiveMatch()) session->BearOff();
    });
}

}  // namespace velmo
