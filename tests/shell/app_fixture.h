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
#include "shell/app_handle.h"
#include "shell/recording_fakes.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"

namespace velmo::testing {

// Screens: the app's screens, as their class's Make builds them (AppFixture: every screen).
template <class Screens>
class AppFixtureOn : public ::testing::Test {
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
        platform.Screens = Screens::Make;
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

class AppFixture : public AppFixtureOn<VelmoScreens> {};

}  // namespace velmo::testing
