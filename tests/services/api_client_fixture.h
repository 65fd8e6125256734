#pragma once
// A client wired to a fresh local backend over loopback, a fake real-time clock and an in-memory
// secure store. Frames are run by hand: each one advances the fake clock by a fixed step. The
// components that talk to the backend run beside it on a component host.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "backend/preference_routes.h"
#include "backend/test_backend.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "services/velmo_api_client.h"

namespace velmo::testing {

class ApiClientFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The local backend speaks plain http, which only development builds may use.
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        server.Start();
        client = MakeClient();
    }

    std::string AppConfig() const {
        return R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})";
    }

    std::unique_ptr<VelmoApiClient> MakeClient(ApiTimeouts timeouts = {},
                                               std::optional<std::string> config = {}) {
        return std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
            .appConfig = config ? config : std::optional<std::string>(AppConfig()),
            .clock = &clock,
            .secureStorage = &storage,
            .timeouts = timeouts,
        });
    }

    // Runs `frame` until `done` holds (at most five seconds of real time). Returns whether it did.
    static bool FramesUntil(const std::function<void()>& frame, const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            frame();
        }
        return true;
    }
    // Runs `frame` until the fake real-time clock has moved on by `seconds`.
    void FramesFor(double seconds, const std::function<void()>& frame) {
        const double until = clock.RealtimeSinceStartup() + seconds;
        while (clock.RealtimeSinceStartup() < until) frame();
    }

    // Runs client frames until `done` holds (at most five seconds of real time). Returns whether it did.
    bool RunUntil(const std::function<bool()>& done, VelmoApiClient* which = nullptr) {
        auto& c = which ? *which : *client;
        return FramesUntil(
            [&] {
                c.Update();
                clock.Advance(frameStep);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            done);
    }
    // Runs frames for a stretch of real time.
    void RunFor(double realSeconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        RunUntil([&] { return std::chrono::steady_clock::now() >= until; });
    }
    bool RunUntilDone(const ApiCall& call, VelmoApiClient* which = nullptr) {
        return RunUntil([&] { return call.IsDone(); }, which);
    }

    // A GET "/me" through Send, run to its end.
    struct MeResult {
        bool reported = false;
        std::optional<ApiAccount> reply;
        ApiErrorText error;
    };

    ApiCall SendMe(MeResult& result, bool allowRefresh = true,
                   VelmoApiClient::StillCurrent stillCurrent = {}) {
        return client->Send<ApiAccount>(
            "GET", "/me", std::nullopt,
            [&result](std::optional<ApiAccount> reply, ApiErrorText error) {
                EXPECT_FALSE(result.reported) << "reported twice";
                result.reported = true;
                result.reply = std::move(reply);
                result.error = std::move(error);
            },
            allowRefresh, std::move(stillCurrent));
    }

    void SignInGuest() {
        bool ok = false;
        auto call = client->EnsureGuest([&](bool success, ApiErrorText) { ok = success; });
        ASSERT_TRUE(RunUntilDone(call));
        ASSERT_TRUE(ok);
        ASSERT_TRUE(client->Account());
    }

    backend::TestBackend server;
    platform::FakeClock clock;
    double frameStep = 0.01;
    platform::MemorySecureStorage storage;
    std::unique_ptr<VelmoApiClient> client;
};

// The client beside a component host and the backend's preference routes, for the components that
// talk to the backend. Each test's Frame() is one frame of the app.
class ComponentApiFixture : public ApiClientFixture {
protected:
    void SetUp() override {
        ApiClientFixture::SetUp();
        routes = std::make_unique<backend::PreferenceRoutes>(server);
        host = std::make_unique<platform::ComponentHost>(clock);
    }
    void TearDown() override {
        host.reset();
        server.Stop();
    }

    virtual void Frame() = 0;
    // Frames until `done` holds (at most five seconds of real time). Returns whether it did.
    bool FramesUntil(const std::function<bool()>& done) {
        return ApiClientFixture::FramesUntil([this] { Frame(); }, done);
    }
    // Frames covering `seconds` of the fake real-time clock.
    void FramesFor(double seconds) {
        ApiClientFixture::FramesFor(seconds, [this] { Frame(); });
    }

    std::unique_ptr<backend::PreferenceRoutes> routes;
    std::unique_ptr<platform::ComponentHost> host;
};

}  // namespace velmo::testing
