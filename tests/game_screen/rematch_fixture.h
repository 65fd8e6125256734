#pragma once
// Two phones against one local backend: each phone is a whole app object on its own host, canvas,
// clock and fakes, signed in to a linked account of the backend; its stores outlive the phone, so a
// phone can be switched off and on again. Helpers play a finished unranked match between the two
// and find, read and press the named controls of either phone.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/rematch_routes.h"
#include "backend/test_backend.h"
#include "board/board_shaders.h"
#include "common/preference_store.h"
#include "game/rematch_coordinator.h"
#include "game/rematch_view_poller.h"
#include "game_screen/game_app_fixture.h"
#include "nlohmann/json.hpp"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/core/guid.h"
#include "platform/core/temp_folder.h"
#include "platform/gfx/scene.h"
#include "platform/input/frame_pacer.h"
#include "platform/input/input_frame.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/ui2d/canvas.h"
#include "platform/ui2d/node.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/screen_nodes.h"
#include "support/interface_fonts.h"
#include "ui/game_preferences.h"
#include "ui/localized_text_label.h"
#include "ui/ui_control.h"

namespace velmo::testing {

// What survives a phone being switched off: its stores and its data folder.
struct PhoneDisk {
    MemoryPreferenceStore preferences;
    platform::MemorySecureStorage secure;
    platform::TempFolder data{"velmo-rematch-test"};
};

struct Phone {
    using Node = platform::ui2d::Node;

    Phone(PhoneDisk& disk, const std::string& appConfig, int width, int height) : disk(disk) {
        canvas.SetScreenSize(width, height);
        canvas.SetClock(&clock);
        device.Width = width;
        device.Height = height;
        device.Safe = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        device.Host = &host;
        VelmoAppPlatform platform;
        platform.Host = &host;
        platform.Canvas = &canvas;
        platform.Device = &device;
        platform.Input = &input;
        platform.Scene = &scene;
        platform.Preferences = &disk.preferences;
        platform.Clock = &clock;
        platform.SecureStorage = &disk.secure;
        platform.DataFolder = disk.data.Path();
        platform.AppConfig = appConfig;
        platform.TextEntryActive = [] { return false; };
        platform.Screens = GameAppScreens::Make;
        made.emplace(AddApp(std::move(platform)));
        app = &*made;
        Frame();
        Frame();
    }
    ~Phone() {
        if (app) {
            app->Match().Clear();
            host.DestroyComponent(*app);
        }
    }
    void Frame() {
        host.Step();
        canvas.Update(static_cast<float>(clock.FrameStep()));
    }
    std::string Account() const { return *app->Services().Api()->Account()->id; }

    static Node* FindNamed(Node& root, const std::string& name) {
        if (root.Name() == name && root.ActiveInHierarchy()) return &root;
        for (int i = 0; i < root.ChildCount(); ++i)
            if (Node* found = FindNamed(root.Child(i), name)) return found;
        return nullptr;
    }
    Node* Named(const std::string& name) { return FindNamed(canvas.Root(), name); }
    std::string TextOf(const std::string& name) { return FirstLabelText(Named(name), name); }
    UiControl* Control(const std::string& name) {
        Node* node = Named(name);
        return node ? node->GetComponent<UiControl>() : nullptr;
    }
    bool Usable(const std::string& name) {
        UiControl* control = Control(name);
        return control && control->IsInteractable();
    }
    // Presses the named control as a tap would; false when it is missing or not usable.
    bool Press(const std::string& name) {
        UiControl* control = Control(name);
        if (!control || !control->IsInteractable()) return false;
        control->Activate();
        Frame();
        return true;
    }

    PhoneDisk& disk;
    platform::FakeClock clock{0.05};
    platform::ui2d::Canvas canvas{InterfaceFonts()};
    platform::gfx::Scene scene{MakeBoardShaderLibrary()};
    RecordingDevice device;
    platform::InputFrame input;
    platform::ComponentHost host{clock};
    std::optional<AppHandle> made;  // the phone's app object, which app points at
    AppHandle* app = nullptr;
};

class RematchFixture : public ::testing::Test {
protected:
    static constexpr int Width = 1280;
    static constexpr int Height = 720;

    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        backend::RegisterMatchRoutes(server, store);
        book.RegisterRoutes();
        server.Start();
        GamePreferences::UseStore(&diskA.preferences);
        server.Exclusive([&] {
            accountA = server.Auth().CreateLinkedAccount("alina@example.com");
            accountB = server.Auth().CreateLinkedAccount("boris@example.com");
        });
        a = TurnOn(diskA, accountA);
        b = TurnOn(diskB, accountB);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        GamePreferences::UseStore(nullptr);
        server.Stop();
    }

    std::string AppConfig() const {
        return R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
               nlohmann::json(server.SigningKeyPem()).dump() + "}";
    }
    // A phone on the disk, signed in to the account (the stored sign-in when it was kept).
    std::unique_ptr<Phone> TurnOn(PhoneDisk& disk, const std::string& account, int width = Width,
                                  int height = Height) {
        auto phone = std::make_unique<Phone>(disk, AppConfig(), width, height);
        if (!phone->app->Services().Api()->Account() ||
            phone->app->Services().Api()->Account()->id != account) {
            SessionReply session;
            server.Exclusive([&] { session = server.Auth().IssueSession(account); });
            phone->app->Services().Api()->Adopt(session, true);
            phone->Frame();
        }
        return phone;
    }
    // Switches phone A off and on again.
    void RestartA(int width = Width, int height = Height) {
        a.reset();
        a = TurnOn(diskA, accountA, width, height);
    }

    // Frames on both phones until done, at most `realSeconds` of wall time.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            if (a) a->Frame();
            if (b) b->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    void RunFor(int frames) {
        for (int i = 0; i < frames; ++i) {
            if (a) a->Frame();
            if (b) b->Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    // An unranked match, A seated White and B Black, opened on both phones and resigned by B.
    // Leaves A on its result card and B on Home.
    void PlayFinishedMatch() {
        server.Exclusive([&] { source = store.Create(accountA, accountB, false); });
        a->app->Nav().OpenOnlineMatch(source);
        b->app->Nav().OpenOnlineMatch(source);
        ASSERT_TRUE(RunUntil(
            [&] {
                return a->app->Match().Online()->Document() &&
                       a->app->Match().Online()->Document()->status == "active" &&
                       b->app->Match().Online()->Document() &&
                       b->app->Match().Online()->Document()->status == "active";
            },
            30));
        server.Exclusive([&] {
            ResignRequest request;
            request.commandId = platform::Guid::NewV4().ToString();
            request.expectedSequence = store.Sequence(source);
            ASSERT_TRUE(store.Resign(source, accountB, request).Ok());
        });
        ASSERT_TRUE(RunUntil([&] { return a->Named("Match result") && b->Named("Match result"); }, 30));
        b->app->Nav().ShowHomeScreen();
        b->Frame();
    }

    std::string KeyA() const { return RematchCoordinator::KeyFor(server.Origin(), accountA); }
    std::string KeyB() const { return RematchCoordinator::KeyFor(server.Origin(), accountB); }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    backend::RematchBook book{server, store};
    PhoneDisk diskA, diskB;
    std::unique_ptr<Phone> a, b;
    std::string accountA, accountB, source;
};

}  // namespace velmo::testing
