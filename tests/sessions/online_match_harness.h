#pragma once
// Online sessions against a fresh local backend over loopback: each player has its own API client,
// fake real-time clock, preference store and component host. Frames are run by hand; each one moves
// the player's clock by a fixed step, so schedules of seconds pass in a few real milliseconds.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "common/preference_store.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "rules/rules_engine.h"
#include "services/velmo_api_client.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {

inline std::string JsonString(const std::string& text) { return nlohmann::json(text).dump(); }

struct OnlinePlayer {
    explicit OnlinePlayer(const std::string& appConfig, IPreferenceStore* sharedPreferences = nullptr)
        : preferences(sharedPreferences ? sharedPreferences : &ownPreferences) {
        client = std::make_unique<VelmoApiClient>(
            VelmoApiClientSetup{.appConfig = appConfig, .clock = &clock, .secureStorage = &storage});
        MakeSession();
    }

    void MakeSession() {
        host = std::make_unique<platform::ComponentHost>(clock);
        session = host->AddComponent(std::make_unique<OnlineMatchController>(
            OnlineMatchController::Services{.Clock = &clock, .Preferences = preferences}));
        session->OnEnable();
    }

    OnlineMatchController& Session() { return *session; }

    void Frame() {
        client->Update();
        host->Step();
    }

    platform::FakeClock clock{0.1};
    platform::MemorySecureStorage storage;
    MemoryPreferenceStore ownPreferences;
    IPreferenceStore* preferences;
    std::unique_ptr<VelmoApiClient> client;
    std::unique_ptr<platform::ComponentHost> host;
    platform::WeakHandle<OnlineMatchController> session;
};

class OnlineMatchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        backend::RegisterMatchRoutes(server, store);
        server.Start();
    }


    std::string AppConfig() const {
        return R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
               JsonString(server.SigningKeyPem()) + "}";
    }

    std::unique_ptr<OnlinePlayer> NewPlayer(IPreferenceStore* preferences = nullptr) {
        auto player = std::make_unique<OnlinePlayer>(AppConfig(), preferences);
        bool done = false;
        bool ok = false;
        player->client->EnsureGuest([&](bool success, ApiErrorText) {
            done = true;
            ok = success;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }, {player.get()}));
        EXPECT_TRUE(ok);
        return player;
    }

    std::string AccountOf(OnlinePlayer& player) { return *player.client->Account()->id; }

    std::string House(BotDifficulty difficulty = BotDifficulty::Beginner) {
        std::string id;
        server.Exclusive([&] { id = backend::HouseOpponent::Attach(server, store, difficulty); });
        return id;
    }

    std::string CreateMatch(const std::string& white, const std::string& black) {
        std::string id;
        server.Exclusive([&] { id = store.Create(white, black); });
        return id;
    }

    // Runs frames of every player until `done` holds; false after `realSeconds` of real time.
    bool RunUntil(const std::function<bool()>& done, std::vector<OnlinePlayer*> players, double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            for (auto* player : players) {
                player->Frame();
                if (autoPlay) PlayIfOwnTurn(*player);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }

    void RunFrames(int frames, std::vector<OnlinePlayer*> players) {
        for (int i = 0; i < frames; ++i) {
            for (auto* player : players) {
                player->Frame();
                if (autoPlay) PlayIfOwnTurn(*player);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    // Drafts the first legal turn with gestures (one drag a step) and confirms it.
    static bool DraftFirstLegalTurn(OnlineMatchController& session) {
        auto snapshot = session.Snapshot();
        if (!snapshot || !snapshot->InputEnabled || !session.State()) return false;
        auto turns = RulesEngine::GetLegalTurns(session.State(), session.Dice());
        if (turns->empty() || (*turns)[0].IsPass()) return false;
        for (const auto& step : (*turns)[0].Steps()) {
            if (!session.MoveFromTo(step.From(), step.To())) return false;
            if (!session.PendingMoveChoices().empty()) {
                for (const auto& choice : session.PendingMoveChoices()) {
                    if (choice.Steps().size() == 1 && choice.Steps()[0] == step) {
                        const std::string id = choice.Id();
                        session.ChooseMoveChoice(id);
                        break;
                    }
                }
            }
        }
        return session.CanConfirm();
    }

    static void PlayIfOwnTurn(OnlinePlayer& player) {
        auto& session = player.Session();
        if (DraftFirstLegalTurn(session)) session.Confirm();
    }

    bool Finished(OnlinePlayer& player) {
        return player.Session().IsFinished() && player.Session().FinalRandomAuditComplete();
    }

    // The snapshot as the backend would send it now, changed by `change`.
    std::string TamperedSnapshot(const std::string& matchId, const std::function<void(MatchReply&)>& change) {
        std::string body;
        server.Exclusive([&] {
            auto reply = *store.Snapshot(matchId);
            change(reply);
            body = ToJson(reply);
        });
        return body;
    }

    RandomProof ProofOf(const MatchReply& reply) { return OnlineMatchController::Proof(reply); }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    bool autoPlay = true;
};

}  // namespace velmo::testing
