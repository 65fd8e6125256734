#pragma once
// The app object on fakes (AppFixture) drawn through SDL's offscreen driver at 640 by 360, against
// a test backend on loopback; pictures go to the build tree's test-output folder.
//
// A test adds its backend routes in AddRoutes (called before the backend serves) and may name the
// interface language of its pictures; RunUntil runs frames with a little real time between them,
// for the backend's own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "platform/gfx2d/ui_renderer.h"
#include "platform/offscreen_gl.h"
#include "platform/window/desktop_window.h"
#include "shell/app_fixture.h"
#include "shell/screen_nodes.h"

namespace velmo::testing {

class ScreenRenderFixture : public AppFixture {
protected:
    static constexpr int PictureWidth = 640;
    static constexpr int PictureHeight = 360;

    virtual void AddRoutes() {}
    // Whether the client is given the backend's dice-signing key (online matches need it).
    virtual bool TrustsSigningKey() const { return true; }
    virtual UiLanguage Language() const { return UiLanguage::English; }
    std::string LanguageSuffix() const { return Language() == UiLanguage::English ? "en" : "ru"; }

    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        device.Width = PictureWidth;
        device.Height = PictureHeight;
        device.Safe = {0, 0, PictureWidth, PictureHeight};
        AddRoutes();
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    (TrustsSigningKey() ? nlohmann::json(server.SigningKeyPem()).dump() : "null") + "}";
        AppFixture::SetUp();
        if (IsSkipped()) return;
        GameLocale::SetLanguage(Language());
        std::string error;
        window = platform::DesktopWindow::Create(
            {.Title = "screens", .Width = PictureWidth, .Height = PictureHeight, .Hidden = true}, error);
        ASSERT_NE(window, nullptr) << error;
        ASSERT_TRUE(renderer.Initialize(error)) << error;
        Create();
        Frame();
        Frame();
    }
    void TearDown() override {
        AppFixture::TearDown();
        server.Stop();
        GameLocale::SetLanguage(UiLanguage::English);
    }

    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        return StepUntil(done, realSeconds, [this] {
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        });
    }
    // Lets the screen settle, draws the interface over magenta (so nothing undrawn hides) and
    // writes test-output/<file>.png.
    void DrawPicture(const std::string& file) {
        for (int i = 0; i < 20; ++i) Frame();
        renderer.Clear(1, 0, 1, 1);
        renderer.Render(canvas.BuildDrawList(), canvas.Atlas());
        auto pixels = platform::ReadFramebuffer(PictureWidth, PictureHeight);
        ASSERT_TRUE(platform::WritePng(std::string(VELMO_TEST_OUTPUT_ROOT) + "/" + file + ".png",
                                       PictureWidth, PictureHeight, pixels));
    }

    backend::TestBackend server;
    std::unique_ptr<platform::DesktopWindow> window;
    platform::UiRenderer renderer;
};

}  // namespace velmo::testing
