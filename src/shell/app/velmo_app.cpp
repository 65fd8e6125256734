// The app's life cycle: the creation step in its fixed order, the first frame, the per-frame clock
// warning and back key (back_navigation.cpp), the late per-frame triggers of the game screen, match changes,
// the sleep policy, board input routed to the active session, account and language changes, and destruction.
#include "shell/app/velmo_app.h"

#include <algorithm>
#include <stdexcept>

#include "board/board_view.h"
#include "localisation/game_locale.h"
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
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/section_page.h"
#include "sound/velmo_audio.h"
#include "ui/demand_rendering.h"
#include "ui/game_preferences.h"
#include "ui/safe_area.h"
#include "ui/soft_keyboard_bridge.h"
#include "ui/theme_catalog.h"
#include "ui/ui_factory.h"

namespace velmo {

using platform::ui2d::Node;

VelmoApp::VelmoApp(VelmoAppPlatform platform) : platform(std::move(platform)) {
    if (!this->platform.Screens) throw std::invalid_argument("VelmoApp needs the screens it shows");
    const VelmoAppPlatform& own = this->platform;
    services = std::make_unique<ShellServices>(
        ShellServices::Pieces{.Host = own.Host,
                              .Preferences = own.Preferences,
                              .Clock = own.Clock,
                              .Device = own.Device,
                              .Canvas = own.Canvas,
                              .SecureStorage = own.SecureStorage,
                              .DataFolder = own.DataFolder,
                              .AppConfig = own.AppConfig},
        [this](platform::Routine routine) { return StartRoutine(std::move(routine)); });
    frame = std::make_unique<ScreenFrame>(own.Canvas, own.Device, ScreenChangeSteps());
    home = std::make_unique<HomeState>();
    match = std::make_unique<MatchHost>(
        MatchHostServices{.Host = this->platform.Host,
                          .Clock = this->platform.Clock,
                          .Preferences = this->platform.Preferences,
                          .Device = this->platform.Device,
                          .DataFolder = this->platform.DataFolder,
                          .Board = &services->board,
                          .Audio = &services->audioFeedback,
                          .Api = &services->api,
                          .OnGame = [this] { return frame->CurrentScreen() == ScreenId::Game; },
                          .Paused = [this] { return applicationPaused; },
                          .RefreshSleepPolicy = [this] { RefreshSleepPolicy(false); },
                          .ApplyGamePreferences = [this] { ApplyGamePreferences(); }});
    // The look before the screens, which follow what it shows.
    looks = std::make_unique<LookKeeper>(LookKeeperServices{
        .Preferences = this->platform.Preferences,
        .Board = [this] { return services->Board().Get(); },
        .Api = [this] { return services->Api().Get(); },
        .ThemeControls =
            [this](BoardSkin skin) {
                if (UiFactory* ui = frame->Ui()) ui->SetTheme(ThemeCatalog::Get(skin));
            },
        .RefreshHud =
            [this] {
                if (frame->CurrentScreen() == ScreenId::Game && match->Hud()) match->UpdateHud();
            },
    });
    // As panels open and close, the board's gesture and route preview, the turn finisher and the HUD
    // follow; which screens count as sections and the skin decide how a panel looks.
    GamePanel::Hooks hooks;
    hooks.Opening = [this] {
        if (auto& board = services->Board()) board->CancelPointerGesture();
        match->CancelTurnFinisher();
        if (match->Hud()) match->SetHudPanelOpen(true);
    };
    hooks.SectionScreen = [this] {
        return frame->CurrentScreen() != ScreenId::Home && frame->CurrentScreen() != ScreenId::Game &&
               frame->CurrentScreen() != ScreenId::Replay;
    };
    hooks.HighContrast = [this] { return looks->Skin() == BoardSkin::HighContrast; };
    hooks.ClearRoutePreview = [this] {
        if (auto& board = services->Board()) board->SetRoutePreview(nullptr);
    };
    hooks.Closing = [this](bool expandedClosed) {
        if (frame->CurrentScreen() == ScreenId::Game && expandedClosed && match->Hud())
            match->CollapseHudSun();
        if (match->Hud()) match->SetHudPanelOpen(false);
    };
    panel = std::make_unique<GamePanel>(nullptr, frame->CanvasRoot(), frame->SafeRoot(),
                                        frame->CurrentScreenRoot(), this->platform.Device,
                                        this->platform.Canvas, std::move(hooks));
    section = std::make_unique<SectionPage>(
        BackNavigationParts{.Frame = *frame,
                            .Services = *services,
                            .Panel = *panel,
                            .Match = *match,
                            .Steps = {.TextEntryActive = [this] { return TextEntryActive(); },
                                      .EndTextEditing = [this] { EndTextEditing(); },
                                      .Quit =
                                          [this] {
                                              if (this->platform.Quit) this->platform.Quit();
                                          }}});
    // The screens last: they are built from the owners above.
    screens = this->platform.Screens(*this);
    section->UseScreens(*screens, *screens);
    match->UseEvents(screens.get());
    panel->UseEvents(*screens);
}

ScreenFrame::ChangeSteps VelmoApp::ScreenChangeSteps() {
    ScreenFrame::ChangeSteps steps;
    steps.Leaving = [this](ScreenId id) {
        auto& diagnostics = Services().Diagnostics();
        // Diagnostics of the player's first steps.
        if (diagnostics) {
            if (id == ScreenId::Collection) diagnostics->Observe("appearance");
            if (id == ScreenId::Game && !(match->TrainingIsActive() && match->Training()->IsLesson()))
                diagnostics->Observe("first_action");
        }
        // Whatever the old screen was about to do stops.
        RequestFullRate(0.35f);
        match->CancelTurnFinisher();
        match->DropWinSound();
        if (auto& audio = Services().AudioFeedback()) audio->StopResult();
        // The board lets go of gestures, previews and presentations.
        if (auto& board = Services().Board()) {
            board->CancelPointerGesture();
            board->SetRoutePreview(nullptr);
            board->CancelPresentation(true);
        }
        // The panel and the focus.
        panel->CloseDialog();
        if (platform.Canvas) platform.Canvas->SetSelected(nullptr);
    };
    // The HUD goes with the old screen.
    steps.Retired = [this] { match->ReleaseHud(); };
    // The previewed skin first.
    steps.ThemeSkin = [this] { return looks->ThemeSkin(); };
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

ScreenContext VelmoApp::Context(Navigator& nav) {
    return ScreenContext{.Nav = nav,
                         .Services = *services,
                         .Frame = *frame,
                         .Home = *home,
                         .Match = *match,
                         .Looks = *looks,
                         .Panel = *panel,
                         .Section = *section,
                         .Shell = *this};
}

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
    if (platform.Device && platform.Clock) Frame().WatchKeyboard(*platform.Clock, *platform.Device);
    if (platform.SetVerticalSync) platform.SetVerticalSync(false);

    // 4. The board skin the collection stored.
    looks->UseStoredSkin();

    // 5. The board.
    services->board = host.AddComponent<BoardView>(BoardViewPlatform{.Scene = platform.Scene,
                                                                     .Device = platform.Device,
                                                                     .Input = platform.Input,
                                                                     .Canvas = platform.Canvas,
                                                                     .Preferences = platform.Preferences,
                                                                     .Clock = platform.Clock});
    Services().Board()->Initialize();
    Services().Board()->SetTheme(ThemeCatalog::Get(looks->Skin()));

    // 6. The two sessions.
    match->CreateSessions();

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
    Services().Api()->AccountChanged.Subscribe([this] { match->ResumeAccountMatch(); });

    // 9. The board's gestures go to the active session; presses that the interface or a screen
    // without play takes never reach the board.
    SubscribeBoardInput();

    // 10. The interface layer.
    Frame().BuildInterfaceLayer(looks->Skin());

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
    if (platform.Input && platform.Input->BackPressedThisFrame()) Section().Back().HandleBackKey();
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

void VelmoApp::LateUpdate() {
    Events().LateUpdate();
}

// ---------------------------------------------------------------------------------------------------
// The board's preferences, the sleep policy, account and language changes

void VelmoApp::ApplyGamePreferences() {
    if (!Services().Board()) return;
    const MatchHost& host = *match;
    const int player = host.OnlineIsActive() ? std::max(0, host.Online()->OwnPlayerIndex()) : 0;
    Services().Board()->SetPanelOnLeft(GamePreferences::PanelLeft());
    Services().Board()->SetPerspective(player, GamePreferences::HomeBottom());
    Services().Board()->SetMoveHintsEnabled(GamePreferences::MoveHints());
    Services().Board()->SetPointNumbersVisible(GamePreferences::PrecisionInput());
    if (IMatchSession* activeMatch = host.ActiveMatch())
        Services().Board()->SetPlayerLabels(activeMatch->OwnLabel(), activeMatch->OpponentLabel());
    if (Frame().CurrentScreen() == ScreenId::Game && host.Hud()) match->UpdateHud();
}

int VelmoApp::WantedSleepPolicy() const {
    const IMatchSession* activeMatch = match->ActiveMatch();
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

void VelmoApp::SessionExpired() {
    Home().Queue().Stop();
    // The match stays known: after the next sign-in it is opened again if the backend still has
    // it for that account, or the player is told that it could not be restored.
    match->KeepMatchForNextSignIn();
    if (const auto& online = match->Online()) online->ClearSession();
    if (match->TrainingIsActive()) return;
    // Only what happened, and a way to sign in: no form the player did not ask for.
    Nav().ShowHomeScreen();
    Nav().ShowSessionEnded();
}

void VelmoApp::ClearMetaAccount() {
    home->Queue().Stop();
    // Nothing the account's pages still load is drawn.
    Section().DropPage();
    Events().AccountCleared();
    if (const auto& online = match->Online()) online->ClearSession();
    match->Clear();
    if (const auto& api = Services().Api()) api->ClearSession();
    Nav().ShowHomeScreen();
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
    Frame().ReleaseKeyboard();
}

// ---------------------------------------------------------------------------------------------------
// Board input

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
