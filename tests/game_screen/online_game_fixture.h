#pragma once
// The game screen of an online match against the test backend over loopback: the app signed in as
// a guest, a match against the house opponent begun and shown. RunUntil runs frames with a little
// real time between them, for the backend's thread.
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/replay_routes.h"
#include "backend/test_backend.h"
#include "game_screen/game_screen_fixture.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {

class OnlineGameFixture : public GameScreenFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        backend::RegisterMatchRoutes(server, store);
        backend::RegisterReplayRoutes(server, store);
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                    nlohmann::json(server.SigningKeyPem()).dump() + "}";
        Create();
        Frame();
        Frame();
        bool done = false, ok = false;
        app->Services().Api()->EnsureGuest([&](bool success, ApiErrorText) {
            done = true;
            ok = success;
        });
        ASSERT_TRUE(RunUntil([&] { return done; }, 20));
        ASSERT_TRUE(ok);
    }
    void TearDown() override {
        if (app) {
            app->Match().Clear();
            host.DestroyComponent(*app);
        }
        server.Stop();
        AppFixture::TearDown();
    }

    bool RunUntil(const std::function<bool()>& done, double realSeconds) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    // A ranked match against the house opponent (named `house`), begun on the app and shown on the
    // game screen; answers the house's account id. The house plays White when `houseFirst`.
    std::string BeginAgainstHouse(bool houseFirst, const std::string& house = "House") {
        const std::string own = *app->Services().Api()->Account()->id;
        std::string houseId;
        server.Exclusive([&] {
            houseId = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, house);
            matchId = houseFirst
                          ? store.Create(houseId, own, true, backend::MatchStore::DefaultSeatMilliseconds)
                          : store.Create(own, houseId, true, backend::MatchStore::DefaultSeatMilliseconds);
        });
        app->Match().Online()->Begin(*app->Services().Api(), matchId);
        app->Match().BindOnline();
        app->Nav().ShowGame();
        Frame();
        return houseId;
    }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    std::string matchId;
};

}  // namespace velmo::testing
