#pragma once
// The app object on fakes (AppFixture) against the whole local backend that the hand-run game
// talks to, signed in to a linked account and past the first run. FramesUntil runs frames with a
// little real time between them, for the backend's own thread.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "backend/local_backend.h"
#include "home/rules/game_start_rules.h"
#include "localisation/game_locale.h"
#include "services/velmo_api_client.h"
#include "shell/app_fixture.h"

namespace velmo::testing {

class LocalBackendAppFixture : public AppFixture {
protected:
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        AppFixture::SetUp();
        if (IsSkipped()) return;
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        backend.Start();
        appConfig = R"({"apiBaseUrl":")" + backend.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    nlohmann::json(backend.Server().SigningKeyPem()).dump() + "}";
        preferences.SetInt(game_start::FirstRunChoiceKey, 1);
        Create();
        Frame();
        Frame();
        SessionReply session;
        backend.Server().Exclusive([&] {
            session = backend.Server().Auth().CreateGuest();
            backend.Server().Auth().FindAccount(*session.account->id)->linked = true;
        });
        session.account->linked = true;
        app->Services().Api()->Adopt(session, false);
        account = *session.account->id;
    }
    void TearDown() override {
        backend.Stop();
        AppFixture::TearDown();
    }
    bool FramesUntil(const std::function<bool()>& done, double realSeconds = 15) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    backend::LocalBackend backend{{.houseAfterSeconds = 0.2, .houseDifficulty = BotDifficulty::Beginner}};
    std::string account;
};

}  // namespace velmo::testing
