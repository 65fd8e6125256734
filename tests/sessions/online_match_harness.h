#pragma once
// Online sessions against a fresh local backend over loopback: each player has its own API client,
// fake real-time clock, preference store and component host. Frames are run by hand; each one moves
// the player's clock by a fixed step, so schedules of seconds pass in a few real milliseconds.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backend/event_socket.h"
#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "common/preference_store.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "rules/fair_dice.h"
#include "rules/rules_engine.h"
#include "services/velmo_api_client.h"
#include "sessions/online_event_stream_feed.h"
#include "sessions/draft_turn.h"
#include "sessions/online_match_controller.h"

namespace velmo::testing {

inline std::string JsonString(const std::string& text) {
    return nlohmann::json(text).dump();
}

// Stream back-off in real milliseconds rather than seconds, so that reconnects happen within a test.
inline MatchStreamTiming QuickStreamTiming() {
    MatchStreamTiming timing = MatchStreamTiming::System();
    timing.wait = [](std::chrono::milliseconds duration, std::stop_token stop) {
        std::mutex gate;
        std::condition_variable_any wake;
        std::unique_lock hold(gate);
        wake.wait_for(hold, stop, duration / 50, [] { return false; });
        return !stop.stop_requested();
    };
    timing.jitter = [] { return 0; };
    timing.connectTimeout = std::chrono::milliseconds(2000);
    return timing;
}

struct OnlinePlayer {
    // Without `stream` the session has no live stream and fetches on the 2-second schedule.
    OnlinePlayer(const std::string& appConfig, IPreferenceStore* sharedPreferences, bool stream)
        : preferences(sharedPreferences ? sharedPreferences : &ownPreferences), stream(stream) {
        // The fake clock runs far ahead of real time (a tenth of a second a frame, frames a fraction
        // of a millisecond apart), so the client's time limits are stretched to match real latency.
        ApiTimeouts timeouts;
        timeouts.requestSeconds = 600;
        timeouts.historyTimeoutSeconds = timeouts.historyAbortSeconds = 300;
        timeouts.eventsTimeoutSeconds = timeouts.eventsAbortSeconds = 300;
        timeouts.socialTimeoutSeconds = timeouts.socialAbortSeconds = 300;
        client = std::make_unique<VelmoApiClient>(VelmoApiClientSetup{
            .appConfig = appConfig, .clock = &clock, .secureStorage = &storage, .timeouts = timeouts});
        MakeSession();
    }

    ~OnlinePlayer() { host.reset(); }

    // A new host and session over the same client and preferences, as after a restart of the app.
    void MakeSession() {
        host.reset();
        host = std::make_unique<platform::ComponentHost>(clock);
        OnlineEventFeedOpener opener;
        if (!stream)
            opener = [](const std::string&, std::int64_t) -> std::unique_ptr<OnlineEventFeed> {
                throw std::runtime_error("no stream in this test");
            };
        else
            opener = MatchEventStreamFeed::Opener(*client, {}, QuickStreamTiming());
        session = host->AddComponent(std::make_unique<OnlineMatchController>(
            OnlineMatchController::Services{.Clock = &clock,
                                            .Preferences = preferences,
                                            .Reachability = [this] { return reachability; },
                                            .OpenEvents = opener}));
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
    bool stream = false;
    platform::NetworkReachability reachability = platform::NetworkReachability::ReachableViaLocalNetwork;
    std::unique_ptr<VelmoApiClient> client;
    std::unique_ptr<platform::ComponentHost> host;
    platform::WeakHandle<OnlineMatchController> session;
};

class OnlineMatchFixture : public ::testing::Test {
protected:
    void SetUp() override {
        backend::RegisterMatchRoutes(server, store);
        server.AttachEventSocket(&hub);  // the event socket shares the API's port
        store.SetEventSink([this](const std::string& matchId, const std::string& message) {
            std::lock_guard hold(outboxGate);
            outbox.emplace_back(matchId, message);
        });
        server.Start();
    }

    void TearDown() override {
        players.clear();
        server.Stop();  // before the store that its routes use goes away
        hub.Stop();
    }

    // Players made after this follow the event stream at the API origin.
    void StartStream() {
        hub.SetHeartbeatSeconds(0);
        streaming = true;
    }

    // Hands the events the backend logged to the socket (from the test thread, outside the
    // backend's lock).
    void PumpStream() {
        std::deque<std::pair<std::string, std::string>> sending;
        {
            std::lock_guard hold(outboxGate);
            sending.swap(outbox);
        }
        if (!streaming) return;
        for (auto& [matchId, message] : sending) hub.Push(matchId, backend::SocketFrame::Text(message));
    }

    std::string AppConfig() const {
        return R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
               JsonString(server.SigningKeyPem()) + "}";
    }

    OnlinePlayer* NewPlayer(IPreferenceStore* preferences = nullptr) {
        players.push_back(std::make_unique<OnlinePlayer>(AppConfig(), preferences, streaming));
        auto* player = players.back().get();
        bool done = false;
        bool ok = false;
        player->client->EnsureGuest([&](bool success, ApiErrorText) {
            done = true;
            ok = success;
        });
        EXPECT_TRUE(RunUntil([&] { return done; }, {player}));
        EXPECT_TRUE(ok);
        return player;
    }

    std::string AccountOf(OnlinePlayer& player) { return *player.client->Account()->id; }

    std::string House(BotDifficulty difficulty = BotDifficulty::Beginner) {
        std::string id;
        server.Exclusive([&] { id = backend::HouseOpponent::Attach(server, store, difficulty); });
        return id;
    }

    std::string CreateMatch(const std::string& white, const std::string& black, bool ranked = true,
                            std::int64_t seatMilliseconds = backend::MatchStore::DefaultSeatMilliseconds) {
        std::string id;
        server.Exclusive([&] { id = store.Create(white, black, ranked, seatMilliseconds); });
        return id;
    }

    // Runs frames of every player until `done` holds; false after `realSeconds` of real time.
    bool RunUntil(const std::function<bool()>& done, std::vector<OnlinePlayer*> players,
                  double realSeconds = 20) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            PumpStream();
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
            PumpStream();
            for (auto* player : players) {
                player->Frame();
                if (autoPlay) PlayIfOwnTurn(*player);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }

    static void PlayIfOwnTurn(OnlinePlayer& player) { testing::PlayIfOwnTurn(player.Session()); }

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

    // Signs the reply's commitment and start records again with the backend's key, as a backend
    // that really changed them would.
    void Resign(MatchReply& reply, bool start = true) {
        const RandomProof proof = ProofOf(reply);
        reply.commitmentSignature = server.SigningKey().SignBase64(FairDice::CommitmentPayload(proof));
        if (start) reply.startSignature = server.SigningKey().SignBase64(FairDice::StartPayload(proof));
    }
    void ResignFinal(MatchReply& reply) {
        reply.finalSignature = server.SigningKey().SignBase64(FairDice::FinalPayload(ProofOf(reply)));
    }

    // A match against the house with the device user as `seat`, run until it is active and
    // connected. Nothing is played automatically.
    OnlinePlayer* StartAgainstHouse(int seat = 0) {
        autoPlay = false;
        auto* player = NewPlayer();
        const auto house = House();
        matchId = seat == 0 ? CreateMatch(AccountOf(*player), house) : CreateMatch(house, AccountOf(*player));
        player->Session().Begin(*player->client, matchId);
        EXPECT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
        return player;
    }

    static bool IsActiveAndConnected(OnlinePlayer& player) {
        auto& session = player.Session();
        return session.IsConnected() && session.Document() && session.Document()->status == "active";
    }

    // Waits until the device user may draft.
    bool RunUntilOwnTurn(OnlinePlayer& player) {
        return RunUntil(
            [&] { return player.Session().Snapshot() && player.Session().Snapshot()->InputEnabled; },
            {&player});
    }

    std::string Path(const std::string& tail) const { return "/api/v1/matches/" + matchId + tail; }

    std::vector<std::string> CommandIds(const std::string& tail) {
        std::vector<std::string> ids;
        for (const auto& request : server.Requests())
            if (request.method == "POST" && request.path == Path(tail))
                ids.push_back(nlohmann::json::parse(request.body).at("commandId").get<std::string>());
        return ids;
    }

    std::string matchId;

    std::optional<std::string> SocketAccount(std::string_view token) {
        std::optional<std::string> account;
        server.Exclusive([&] {
            backend::HttpCall call;
            call.headers.emplace_back("Authorization", "Bearer " + std::string(token));
            account = server.Auth().Authenticate(call).accountId;
        });
        return account;
    }

    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    backend::EventSocketHub hub{[this](std::string_view token) { return SocketAccount(token); }};
    bool streaming = false;
    bool autoPlay = true;
    std::mutex outboxGate;
    std::deque<std::pair<std::string, std::string>> outbox;
    std::vector<std::unique_ptr<OnlinePlayer>> players;
};

}  // namespace velmo::testing
