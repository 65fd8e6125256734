#pragma once
// A small context for the section pages: the owners a page is built from (services, frame, Home's
// choices, match host, looks, panel, section page and the shell's operations) on a bare canvas, with
// no board view and no app object, and a navigator that records what was opened. A test builds the
// one screen it looks at from Context() and runs frames with Frame() or RunUntil().
//
// The backend client is made when an app configuration is given (a test backend on loopback);
// without one the pages load as offline. Text renders where the test opens an offscreen GL context.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/preference_store.h"
#include "platform/core/component.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "platform/device/device.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "shell/game_panel.h"
#include "shell/home_state.h"
#include "shell/look_keeper.h"
#include "shell/match_host.h"
#include "shell/navigator.h"
#include "shell/recorded_sections.h"
#include "shell/screen_context.h"
#include "shell/screen_frame.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/shell_operations.h"
#include "shell/shell_services.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"
#include "ui/safe_area.h"

namespace velmo::testing {

// A navigator (and the screens only the ways back open) that opens nothing and writes down what it
// was asked to open, in order: the entry's name, then its arguments after a space.
class RecordingNavigator final : public RecordedSections<Navigator, BackTargets> {
public:
    void ShowHomeScreen() override { Log("ShowHomeScreen"); }
    void StartLesson(int index, bool showBrief) override {
        Log("StartLesson " + std::to_string(index) + (showBrief ? " brief" : ""));
    }
    void StartRanked() override { Log("StartRanked"); }
    void StartNewTraining() override { Log("StartNewTraining"); }
    void ResumeTraining() override { Log("ResumeTraining"); }
    void ShowLessonBrief() override { Log("ShowLessonBrief"); }
    void ShowOfflineSetup(const UiText&) override { Log("ShowOfflineSetup"); }
    void OpenOnlineMatch(const std::string& id) override { Log("OpenOnlineMatch " + id); }
    void ShowGame() override { Log("ShowGame"); }
    void ShowGameMenu() override { Log("ShowGameMenu"); }
};

// The shell's own operations, recorded: no text entry, never paused.
class RecordingShellOperations final : public ShellOperations {
public:
    int AccountsCleared = 0;
    int PreferencesApplied = 0;
    bool TextEntry = false;

    // What a test has the shell do beyond counting (none: nothing).
    std::function<void()> Cleared;

    void ClearMetaAccount() override {
        ++AccountsCleared;
        if (Cleared) Cleared();
    }
    void ApplyGamePreferences() override { ++PreferencesApplied; }
    bool TextEntryActive() const override { return TextEntry; }
    bool ApplicationPaused() const override { return false; }
    bool ApplicationFocused() const override { return true; }
};

// A fixed landscape device without a keyboard or a clipboard of its own.
class BareDevice final : public platform::IDevice {
public:
    int Width = 640, Height = 360;

    int ScreenWidth() const override { return Width; }
    int ScreenHeight() const override { return Height; }
    float Dpi() const override { return 0; }
    float Density() const override { return 1; }
    platform::ScreenRect SafeArea() const override {
        return {0, 0, static_cast<float>(Width), static_cast<float>(Height)};
    }
    void AllowLandscapeOnly() override {}
    void SetSleepPolicy(platform::SleepPolicy) override {}
    std::string ClipboardText() const override { return Clipboard; }
    void SetClipboardText(const std::string& text) override {
        if (!ClipboardBroken) Clipboard = text;
    }
    bool OpenUrl(const std::string& url) override {
        OpenedUrls.push_back(url);
        return true;
    }
    platform::NetworkReachability Reachability() const override {
        return platform::NetworkReachability::ReachableViaLocalNetwork;
    }
    bool SoftKeyboardVisible() const override { return false; }
    platform::ScreenRect SoftKeyboardArea() const override { return {}; }
    std::shared_ptr<platform::ui2d::ISoftKeyboard> SoftKeyboardFor(platform::ui2d::ContentType) override {
        return nullptr;
    }

    std::string Clipboard;
    bool ClipboardBroken = false;  // keeps nothing, as a device without a clipboard
    std::vector<std::string> OpenedUrls;
};

class SectionContext {
public:
    // `appConfig`: the client's configuration (none: no client, the pages are offline). The canvas
    // is `width` by `height` interface pixels.
    explicit SectionContext(std::optional<std::string> appConfig, int width = 640, int height = 360) {
        device.Width = width;
        device.Height = height;
        canvas.SetScreenSize(width, height);
        canvas.SetClock(&clock);
        GamePreferences::UseStore(&preferences);
        routines = host.AddComponent<RoutineOwner>();
        services = std::make_unique<ShellServices>(
            ShellServices::Pieces{.Host = &host,
                                  .Preferences = &preferences,
                                  .Clock = &clock,
                                  .Device = &device,
                                  .Canvas = &canvas,
                                  .SecureStorage = &secure,
                                  .DataFolder = data.Path(),
                                  .AppConfig = appConfig},
            [this](platform::Routine routine) { return routines->StartRoutine(std::move(routine)); });
        if (appConfig)
            services->api = host.AddComponent<VelmoApiClient>(
                VelmoApiClientSetup{.appConfig = appConfig, .clock = &clock, .secureStorage = &secure});
        // As the app's frame does: a screen change closes the panel and the focus, and the screens
        // wear the look's theme.
        ScreenFrame::ChangeSteps steps;
        steps.Leaving = [this](ScreenId) {
            panel->CloseDialog();
            canvas.SetSelected(nullptr);
        };
        steps.ThemeSkin = [this] { return looks->ThemeSkin(); };
        frame = std::make_unique<ScreenFrame>(&canvas, &device, std::move(steps));
        match = std::make_unique<MatchHost>(MatchHostServices{.Host = &host,
                                                              .Clock = &clock,
                                                              .Preferences = &preferences,
                                                              .Device = &device,
                                                              .DataFolder = data.Path(),
                                                              .Board = &noBoard,
                                                              .Audio = &noAudio,
                                                              .Api = &services->Api(),
                                                              .OnGame = [] { return false; },
                                                              .Paused = [] { return false; },
                                                              .RefreshSleepPolicy = [] {},
                                                              .ApplyGamePreferences = [] {}});
        looks = std::make_unique<LookKeeper>(LookKeeperServices{
            .Preferences = &preferences,
            .Board = [] { return nullptr; },
            .Api = [this] { return services->Api().Get(); },
            .ThemeControls = [](BoardSkin) {},
            .RefreshHud = [] {},
        });
        // As the app's panel: a section's sheet on every screen but Home, the game and the replay.
        GamePanel::Hooks hooks;
        hooks.SectionScreen = [this] {
            const ScreenId id = frame->CurrentScreen();
            return id != ScreenId::Home && id != ScreenId::Game && id != ScreenId::Replay;
        };
        hooks.HighContrast = [this] { return looks->Skin() == BoardSkin::HighContrast; };
        panel = std::make_unique<GamePanel>(nullptr, frame->CanvasRoot(), frame->SafeRoot(),
                                            frame->CurrentScreenRoot(), &device, &canvas, std::move(hooks));
        section = std::make_unique<SectionPage>(
            BackNavigationParts{.Frame = *frame,
                                .Services = *services,
                                .Panel = *panel,
                                .Match = *match,
                                .Steps = {.TextEntryActive = [this] { return shell.TextEntry; },
                                          .EndTextEditing = [this] { ++endedEditing; },
                                          .Quit = [this] { ++quits; }}});
        section->UseScreens(nav, nav);
        frame->WatchKeyboard(clock, device);
        frame->BuildInterfaceLayer(looks->Skin());
        // As the app's first frame: one frame, then the safe area and the layout.
        Frame();
        if (platform::ui2d::Node* safe = frame->SafeRoot().Get())
            if (auto* area = safe->GetComponent<SafeArea>()) area->Refresh();
        canvas.ForceLayout();
    }
    ~SectionContext() { GamePreferences::UseStore(nullptr); }
    SectionContext(const SectionContext&) = delete;
    SectionContext& operator=(const SectionContext&) = delete;

    ScreenContext Context() {
        return ScreenContext{.Nav = nav,
                             .Services = *services,
                             .Frame = *frame,
                             .Home = home,
                             .Match = *match,
                             .Looks = *looks,
                             .Panel = *panel,
                             .Section = *section,
                             .Shell = shell};
    }

    // One host frame and one canvas update.
    void Frame() {
        host.Step();
        canvas.Update(1.0f / 60);
    }
    // Runs frames, with a little real time between them for a backend's own thread, until `done`;
    // false when `realSeconds` passed first.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return StepUntil(done, realSeconds, [this] {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        });
    }
    // The first active node of that name on the canvas, depth first.
    platform::ui2d::Node* Named(const std::string& name) { return FindShown(&canvas.Root(), name); }

    VelmoApiClient* Client() { return services->Api().Get(); }

private:
    class RoutineOwner final : public platform::Component {};

public:
    platform::FakeClock clock{1.0 / 60};
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    BareDevice device;
    MemoryPreferenceStore preferences;
    platform::MemorySecureStorage secure;
    platform::TempFolder data{"velmo-section-test"};
    RecordingNavigator nav;
    RecordingShellOperations shell;
    HomeState home;
    int quits = 0;
    int endedEditing = 0;

private:
    const platform::WeakHandle<BoardView> noBoard;
    const platform::WeakHandle<VelmoAudio> noAudio;

public:
    std::unique_ptr<ShellServices> services;
    std::unique_ptr<ScreenFrame> frame;
    std::unique_ptr<MatchHost> match;
    std::unique_ptr<LookKeeper> looks;
    std::unique_ptr<GamePanel> panel;
    std::unique_ptr<SectionPage> section;
    // Last, so that it ends first: the client and the routines go before the owners they read.
    platform::ComponentHost host{clock};

private:
    platform::WeakHandle<RoutineOwner> routines;
};

}  // namespace velmo::testing
