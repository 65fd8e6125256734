#pragma once
// The game screen of an online match against the test backend over loopback: the app signed in as
// a guest, a match against the house opponent begun and shown. RunUntil runs frames with a little
// real time between them, for the backend's thread. OnlineResultCard plays one to its result card.
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/replay_routes.h"
#include "backend/test_backend.h"
#include "game_screen/game_screen_fixture.h"
#include "platform/core/guid.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"
#include "shell/screen_nodes.h"
#include "ui/localized_text_label.h"

namespace velmo::testing {

class OnlineGameFixture : public GameScreenFixture {
protected:
    void SetUp() override {
        GameAppFixture::SetUp();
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
        GameAppFixture::TearDown();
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

// The result card of an online match.
class OnlineResultCard : public OnlineGameFixture {
protected:
    std::string TextOf(const std::string& name) { return FirstLabelText(Named(name), name); }
    // A ranked match against the house, the device seated Black; resigned by the device once active.
    void BeginAndResign(const std::function<void()>& afterResign) {
        own = *app->Services().Api()->Account()->id;
        BeginAgainstHouse(true);
        OnlineMatchController& session = *app->Match().Online();
        ASSERT_TRUE(
            RunUntil([&] { return session.Document() && session.Document()->status == "active"; }, 20));
        server.Exclusive([&] {
            ResignRequest request;
            request.commandId = platform::Guid::NewV4().ToString();
            request.expectedSequence = store.Sequence(matchId);
            ASSERT_TRUE(store.Resign(matchId, own, request).Ok());
        });
        if (afterResign) afterResign();
        ASSERT_TRUE(RunUntil([&] { return session.IsFinished() && session.FinalRandomAuditComplete(); }, 30))
            << session.Status();
        ASSERT_TRUE(RunUntil([&] { return Named("Match result") != nullptr; }, 10));
    }

    std::string own;
};

}  // namespace velmo::testing
