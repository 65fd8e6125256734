#pragma once
// One device with the game on it, for tests that run several against one backend: its own clock,
// canvas, board scene, stores, data folder and host, and the app object made on them (1280 by 720).
// Signing it in to a new linked account of the test backend, as after e-mail sign-in.
#include <memory>
#include <optional>
#include <string>

#include "app/velmo_screens.h"
#include "backend/test_backend.h"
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
#include "services/velmo_api_client.h"
#include "shell/app_handle.h"
#include "support/interface_fonts.h"

namespace velmo::testing {

struct AppDevice {
    AppDevice(const std::string& appConfig, const char* folder) : data(folder) {
        device.Width = 1280;
        device.Height = 720;
        device.Safe = {0, 0, 1280, 720};
        canvas.SetScreenSize(1280, 720);
        canvas.SetClock(&clock);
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
        platform.TextEntryActive = [] { return false; };
        platform.Screens = VelmoScreens::Make;
        made.emplace(AddApp(std::move(platform)));
        app = &*made;
        Frame();
        Frame();
    }
    ~AppDevice() {
        if (app) {
            app->Match().Clear();
            host.DestroyComponent(*app);
        }
    }
    AppDevice(const AppDevice&) = delete;
    AppDevice& operator=(const AppDevice&) = delete;

    void Frame() {
        host.Step();
        canvas.Update(1.0f / 60);
    }
    std::string Account() const {
        return app->Services().Api()->Account() ? app->Services().Api()->Account()->id.value_or("")
                                                : std::string();
    }
    // Signs the app in to a new account of the backend, linked to an e-mail address.
    void SignInLinked(backend::TestBackend& server, const std::string& displayName = {}) {
        SessionReply session;
        server.Exclusive([&] {
            session = server.Auth().CreateGuest();
            auto* account = server.Auth().FindAccount(*session.account->id);
            account->linked = true;
            if (!displayName.empty()) account->displayName = displayName;
        });
        session.account->linked = true;
        if (!displayName.empty()) session.account->displayName = displayName;
        app->Services().Api()->Adopt(session, false);
    }

    platform::FakeClock clock{1.0 / 60};
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    platform::gfx::Scene scene{MakeBoardShaderLibrary()};
    platform::FakeDevice device;
    platform::InputFrame input;
    platform::FramePacer pacer{30};
    MemoryPreferenceStore preferences;
    platform::MemorySecureStorage secure;
    platform::TempFolder data;
    platform::ComponentHost host{clock};
    std::optional<AppHandle> made;  // the app object, which app points at
    AppHandle* app = nullptr;
};

}  // namespace velmo::testing
