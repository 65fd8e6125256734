#pragma once
// The app object on fakes: a fake clock and device that record what the app asks of them, a canvas on the
// build tree's fonts, a CPU-only board scene and in-memory stores. Frame() runs one host frame and
// one canvas update.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/velmo_screens.h"
#include "board/board_shaders.h"
#include "common/preference_store.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/core/temp_folder.h"
#include "platform/device/device.h"
#include "platform/gfx/scene.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_frame.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/input_field.h"
#include "sessions/match_session.h"
#include "shell/app_handle.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"

namespace velmo::testing {

// A device that logs every call the app makes of it, with the number of components the host held then.
class RecordingDevice final : public platform::IDevice {
public:
    platform::ComponentHost* Host = nullptr;
    std::vector<std::string> Calls;
    int SleepWrites = 0;
    platform::SleepPolicy Sleep = platform::SleepPolicy::SystemSetting;
    bool KeyboardVisible = false;
    // A simulated soft keyboard's area (screen pixels from the bottom left) while KeyboardVisible.
    platform::ScreenRect KeyboardArea{};
    int Width = 1280, Height = 720;
    platform::ScreenRect Safe{0, 0, 1280, 720};

    int ScreenWidth() const override { return Width; }
    int ScreenHeight() const override { return Height; }
    float Dpi() const override { return 0; }
    float Density() const override { return 1; }
    platform::ScreenRect SafeArea() const override { return Safe; }
    void AllowLandscapeOnly() override { Log("landscape"); }
    void SetSleepPolicy(platform::SleepPolicy policy) override {
        Sleep = policy;
        ++SleepWrites;
        Log(policy == platform::SleepPolicy::NeverSleep ? "sleep:never" : "sleep:system");
    }
    // What the app copied; a broken clipboard keeps nothing, as a device without one.
    std::string Clipboard;
    bool ClipboardBroken = false;
    std::string ClipboardText() const override { return Clipboard; }
    void SetClipboardText(const std::string& text) override {
        if (!ClipboardBroken) Clipboard = text;
    }
    bool OpenUrl(const std::string&) override { return false; }
    platform::NetworkReachability Reachability() const override {
        return platform::NetworkReachability::ReachableViaLocalNetwork;
    }
    bool SoftKeyboardVisible() const override { return KeyboardVisible; }
    platform::ScreenRect SoftKeyboardArea() const override {
        return KeyboardVisible ? KeyboardArea : platform::ScreenRect{};
    }
    // The content each field asked its keyboard for; no keyboard handle, as on a desktop.
    std::vector<platform::ui2d::ContentType> KeyboardContents;
    std::shared_ptr<platform::ui2d::ISoftKeyboard> SoftKeyboardFor(
        platform::ui2d::ContentType content) override {
        KeyboardContents.push_back(content);
        return nullptr;
    }
    void Log(const std::string& call) {
        Calls.push_back(call + "@" + std::to_string(Host ? Host->ComponentCount() : 0));
    }
};

// A session that records the calls it gets.
class RecordingSession final : public IMatchSession {
public:
    std::vector<std::string> Calls;
    bool Confirmable = false;
    bool Finished = false;
    bool FastForward = false;
    BoardSnapshotPtr Current;
    GameStatePtr Position;
    std::vector<MoveChoice> Choices;

    Event<>& Changed() override { return changed; }
    Event<>& UserMoveCompleted() override { return completed; }
    Event<const MoveRejectionNotice&>& MoveRejected() override { return rejected; }
    std::int64_t UserActionRevision() const override { return 0; }
    bool SupportsAutoFinish() const override { return true; }
    const std::vector<MoveChoice>& PendingMoveChoices() const override { return Choices; }
    GameStatePtr State() const override { return Position; }
    velmo::Dice Dice() const override { return {}; }
    BoardSnapshotPtr Snapshot() const override { return Current; }
    std::string Status() const override { return {}; }
    bool CanUndo() const override { return false; }
    bool CanConfirm() const override { return Confirmable; }
    bool IsFinished() const override { return Finished; }
    std::string OpponentLabel() const override { return "them"; }
    std::string OwnLabel() const override { return "me"; }
    std::string OwnClock() const override { return {}; }
    std::string OpponentClock() const override { return {}; }
    int CurrentPlayerIndex() const override { return 0; }
    std::vector<int> RemainingDice() const override { return {}; }
    bool ShouldFastForwardPresentation() const override { return FastForward; }
    void PressPoint(int point) override { Calls.push_back("PressPoint " + std::to_string(point)); }
    bool SelectSource(int source) override {
        Calls.push_back("SelectSource " + std::to_string(source));
        return true;
    }
    void CancelSelection() override { Calls.push_back("CancelSelection"); }
    bool MoveFromTo(int source, int destination) override {
        Calls.push_back("MoveFromTo " + std::to_string(source) + " " + std::to_string(destination));
        return true;
    }
    void SelectDie(int die) override { Calls.push_back("SelectDie " + std::to_string(die)); }
    void Undo() override { Calls.push_back("Undo"); }
    void UndoAll() override { Calls.push_back("UndoAll"); }
    void Confirm() override { Calls.push_back("Confirm"); }
    void BearOff() override { Calls.push_back("BearOff"); }
    void ChooseMoveChoice(const std::string& id) override { Calls.push_back("ChooseMoveChoice " + id); }
    void CancelMoveChoice() override { Calls.push_back("CancelMoveChoice"); }

private:
    Event<> changed, completed;
    Event<const MoveRejectionNotice&> rejected;
};

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        canvas.SetScreenSize(device.Width, device.Height);
        canvas.SetClock(&clock);
        device.Host = &host;
        GamePreferences::UseStore(&preferences);
    }
    void TearDown() override { GamePreferences::UseStore(nullptr); }

    AppHandle& Create() {
        VelmoAppPlatform platform;
        platform.Host = &host;
        platform.Canvas = &canvas;
        platform.Device = &device;
        platform.Input = &input;
        platform.Pacer = &pacer;
        platform.Scene = &scene;
        platform.Preferences = &preferences;
        platform.Clock = &clock;
        platform.SecureStorage = &secure;
        platform.DataFolder = data.Path();
        platform.AppConfig = appConfig;
        platform.Quit = [this] { ++quits; };
        platform.SetVerticalSync = [this](bool on) { device.Log(on ? "vsync:on" : "vsync:off"); };
        platform.TextEntryActive = [this] { return device.KeyboardVisible || textFieldFocused; };
        platform.EndTextEditing = [this] { ++endedEditing; };
        platform.Screens = VelmoScreens::Make;
        made.emplace(AddApp(std::move(platform)));
        app = &*made;
        return *app;
    }
    void Frame() {
        host.Step();
        canvas.Update(1.0f / 60);
    }
    platform::ui2d::Node* Find(const std::string& path) { return canvas.Root().Find(path); }

    platform::FakeClock clock{1.0 / 60};
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    platform::gfx::Scene scene{MakeBoardShaderLibrary()};
    RecordingDevice device;
    platform::InputFrame input;
    platform::FramePacer pacer{30};
    MemoryPreferenceStore preferences;
    platform::MemorySecureStorage secure;
    platform::TempFolder data{"velmo-shell-test"};
    platform::ComponentHost host{clock};
    std::optional<AppHandle> made;  // the app object Create made, which app points at
    AppHandle* app = nullptr;
    int quits = 0;
    int endedEditing = 0;
    bool textFieldFocused = false;
    std::optional<std::string> appConfig;
};

}  // namespace velmo::testing
