// Requests per minute that an idle online match makes on the reactions' account, against the local
// backend over loopback. Each iteration is one simulated minute: 600 frames of 0.1 s on the
// player's fake clock (a fraction of a millisecond of real time apart, so replies arrive between
// frames). Without the event stream the reactions service may poll at most every 1.5 s (40 a
// minute); with the stream connected and a baseline known it polls not at all. The counters are
// what the benchmark is for; its time is only the cost of simulating the minute.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "backend/event_socket.h"
#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/reaction_routes.h"
#include "backend/test_backend.h"
#include "common/preference_store.h"
#include "game/match_social_controller.h"
#include "sessions/online_match_harness.h"
#include "ui/game_preferences.h"

namespace {

using namespace velmo;

constexpr int FramesPerMinute = 600;

struct IdleMatch {
    explicit IdleMatch(bool stream) {
        backend::RegisterMatchRoutes(server, store);
        if (stream) server.AttachEventSocket(&hub);
        hub.SetHeartbeatSeconds(0);
        server.Start();
        GamePreferences::UseStore(&switches);
        const std::string config = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":)" +
                                   velmo::testing::JsonString(server.SigningKeyPem()) + "}";
        player = std::make_unique<velmo::testing::OnlinePlayer>(config, nullptr, stream);
        bool done = false;
        player->client->EnsureGuest([&](bool, ApiErrorText) { done = true; });
        Until([&] { return done; });
        std::string house;
        server.Exclusive([&] {
            house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner);
            // The house opens and moves at once; then the device user is to move and does nothing.
            matchId = store.Create(house, *player->client->Account()->id);
        });
        player->Session().Begin(*player->client, matchId);
        social = player->host->AddComponent<MatchSocialController>();
        social->Initialize(player->client.get(), player->session.Get(), [] { return true; });
        Until([&] {
            auto& session = player->Session();
            return session.Snapshot() && session.Snapshot()->InputEnabled && !social->NeedsBaseline() &&
                   (!stream || session.EventStreamConnected());
        });
    }
    ~IdleMatch() {
        player.reset();
        server.Stop();
        hub.Stop();
        GamePreferences::UseStore(nullptr);
    }

    void Frame() {
        player->Frame();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    template <typename F>
    void Until(F done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < limit) Frame();
    }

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
    backend::ReactionRoutes reactions{server, store};
    backend::EventSocketHub hub{[this](std::string_view token) { return SocketAccount(token); }};
    MemoryPreferenceStore switches;
    std::unique_ptr<velmo::testing::OnlinePlayer> player;
    platform::WeakHandle<MatchSocialController> social;
    std::string matchId;
};

void IdleMatchRequestsPerMinute(benchmark::State& state) {
    IdleMatch match(state.range(0) != 0);
    const std::string polls = "/api/v1/matches/" + match.matchId + "/reactions";
    double reactionPolls = 0, requests = 0, minutes = 0;
    for (auto _ : state) {
        const std::size_t pollsBefore = match.server.CountRequests("GET", polls);
        const std::size_t allBefore = match.server.Requests().size();
        for (int frame = 0; frame < FramesPerMinute; ++frame) match.Frame();
        reactionPolls += static_cast<double>(match.server.CountRequests("GET", polls) - pollsBefore);
        requests += static_cast<double>(match.server.Requests().size() - allBefore);
        minutes += 1;
    }
    state.counters["reaction_polls_per_minute"] = reactionPolls / minutes;
    state.counters["requests_per_minute"] = requests / minutes;
    state.counters["reaction_poll_limit"] = 60.0 / MatchSocialController::PollSeconds;
    if (reactionPolls / minutes > 60.0 / MatchSocialController::PollSeconds)
        state.SkipWithError("the reactions service polled more often than every 1.5 s");
}
BENCHMARK(IdleMatchRequestsPerMinute)
    ->ArgName("stream")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
