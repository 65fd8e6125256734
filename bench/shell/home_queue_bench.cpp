// The home screen's build and layout, a re-layout on its own, and the ranked queue's request rate
// while a lone player waits (joins, heartbeats and polls per second of waiting, over loopback).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

#include "backend/match_queue.h"
#include "backend/match_store.h"
#include "backend/test_backend.h"
#include "home/home_screen_layout.h"
#include "home/ranked_queue_run.h"
#include "home/rules/game_start_rules.h"
#include "localisation/game_locale.h"
#include "platform/core/component.h"
#include "platform/core/component_host.h"
#include "platform/core/fake_clock.h"
#include "platform/device/device.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "platform/ui2d/canvas.h"
#include "services/velmo_api_client.h"
#include "support/interface_fonts.h"
#include "ui/ui_factory.h"

namespace velmo {
namespace {

// Holds one fake 1920 x 1080 device at density 2 and the canvas that draws on it, shared by both
// home benchmarks. Members are destroyed in reverse order, so the canvas goes before the clock
// whose address it was given. Keep device and clock declared above it.
struct HomeCanvas {
    HomeCanvas() {
        device.Width = 1920;
        device.Height = 1080;
        device.Safe = {0, 0, 1920, 1080};
        device.DensityQuery = [] { return 2.0f; };
        UiFactory::UseDevice(&device);
        canvas.SetClock(&clock);
        canvas.SetScreenSize(1920, 1080);
        GameLocale::Initialize(UiLanguage::English, nullptr, false);
    }
    // UiFactory holds a process-wide pointer to the device member, so it is cleared here, before
    // that member is destroyed. Two of these alive at once would clash: the first one destroyed
    // would take the device away from the other.
    ~HomeCanvas() { UiFactory::UseDevice(nullptr); }
    platform::FakeDevice device;
    platform::FakeClock clock{0.016};
    platform::ui2d::Canvas canvas{velmo::testing::InterfaceFonts()};
};

// Fills the layout through the same rule that composes texts from facts, here a saved game at ply
// 12 and a named account, so the measured layout has real strings to fit instead of empty labels.
void SetTexts(HomeScreenLayout& layout) {
    game_start::HomeFacts facts;
    LocalGameSummary save;
    save.Ply = 12;
    save.CurrentPlayerIndex = 1;
    facts.Save = save;
    facts.HasAccount = true;
    facts.DisplayName = "Mira";
    const auto t = game_start::ComposeHomeTexts(facts);
    layout.SetState(t.Main, t.Caption, t.RankedDetail, t.Difficulty, t.PlayerName, t.PlayerStatus);
}

// Times the whole creation of the screen: the node, the build, the texts and the geometry they
// lead to. Each pass adds a new "Home" child to the same canvas, so the previous one has to be
// gone before the next begins.
void BM_HomeBuildAndLayout(benchmark::State& state) {
    HomeCanvas home;
    for (auto _ : state) {
        auto& root = home.canvas.Root().CreateChild("Home");
        root.SetAnchors({0, 0}, {1, 1});
        root.SetSizeDelta({0, 0});
        auto& layout = HomeScreenLayout::Build(&root, nullptr, false, false, &home.device);
        SetTexts(layout);
        benchmark::DoNotOptimize(layout.Geometry().MenuRight);
        // Teardown and the canvas update that follows it run with the timer paused. Without them
        // the passes would pile up screens on one canvas and later passes would measure a bigger
        // tree.
        state.PauseTiming();
        root.Destroy();
        home.canvas.Update(0.016f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HomeBuildAndLayout)->Unit(benchmark::kMicrosecond);

// Builds the screen once outside the timed loop, so only Layout() is measured. Size and texts stay
// the same between passes, which makes this the cost of a repeated layout with unchanged input.
void BM_HomeRelayout(benchmark::State& state) {
    HomeCanvas home;
    auto& root = home.canvas.Root().CreateChild("Home");
    root.SetAnchors({0, 0}, {1, 1});
    root.SetSizeDelta({0, 0});
    auto& layout = HomeScreenLayout::Build(&root, nullptr, false, false, &home.device);
    SetTexts(layout);
    for (auto _ : state) {
        layout.Layout();
        benchmark::DoNotOptimize(layout.Geometry().BoardDesign.X);
    }
}
BENCHMARK(BM_HomeRelayout)->Unit(benchmark::kMicrosecond);

// Runs the ranked queue routine as a component, so that stepping the host drives it. It keeps
// references to the client and the clock, and both must outlive it.
class Waiter final : public platform::Component {
public:
    Waiter(VelmoApiClient& api, platform::FakeClock& clock) : api(api), clock(clock) {}
    void Begin() {
        // The hooks report a fixed situation: the run is current and running, and the cancellation
        // count stays 0. Only Ended has an effect. It captures this, so the component must stay
        // alive as long as the routine can call it.
        RankedQueueHooks hooks{
            .IsCurrent = [] { return true; },
            .IsRunning = [] { return true; },
            .Cancellations = [] { return 0; },
            .ShowState = [](UiText) {},
            .Admitted = [] {},
            .Ended = [this] { ended = true; },
            .Withdraw = [] {},
            .Tick = [] {},
            .Matched = [](const std::string&) {},
        };
        StartRoutine(RunRankedQueue(&api, &clock, std::move(hooks)));
    }
    VelmoApiClient& api;
    platform::FakeClock& clock;
    // Set by the Ended hook and read by the waiting loop, which then stops before the full 60 s
    // instead of counting time in which nobody waits.
    bool ended = false;
};

// Requests per second of waiting must stay at about one poll a second and one heartbeat every 8 s.
void BM_QueueRequestRateWhileWaiting(benchmark::State& state) {
    backend::TestBackend server;
    backend::MatchStore store{server.SigningKey()};
    backend::MatchQueue queue{server, store};
    queue.Settings().HouseAfterSeconds = 0;
    // Far beyond the 60 s that one iteration waits.
    queue.Settings().DropAfterSeconds = 1e9;
    queue.RegisterRoutes();
    server.Start();
    const double waitSeconds = 60;
    double polls = 0, heartbeats = 0, seconds = 0;
    for (auto _ : state) {
        // Clock, storage, client and host are new in each iteration, while the server and queue
        // are shared. The declaration order matters: the host is destroyed first, taking the
        // waiter with it while the client and clock it refers to still exist.
        platform::FakeClock clock{0.02};
        platform::MemorySecureStorage storage;
        ApiTimeouts timeouts;
        // The client is given the fake clock, which can run far ahead of real time here, so the
        // limit is ten times the 60 s wait.
        timeouts.requestSeconds = 600;
        VelmoApiClient client(VelmoApiClientSetup{
            .appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})",
            .clock = &clock,
            .secureStorage = &storage,
            .timeouts = timeouts});
        platform::ComponentHost host(clock);
        bool signedIn = false;
        auto guest = client.EnsureGuest([&](bool ok, ApiErrorText) { signedIn = ok; });
        // The sign-in needs client.Update() to be pumped, and the short real sleep gives the
        // loopback server time to answer. The callback writes to signedIn by reference, so the
        // loop must finish before that variable goes out of scope.
        while (!guest.IsDone()) {
            client.Update();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!signedIn) {
            state.SkipWithError("no guest sign-in");
            break;
        }
        // Removes the sign-in requests and those of the previous iteration. The counts below are
        // added to running totals, so without this the second iteration would count the first
        // one's requests again.
        server.ClearRequests();
        auto waiter = host.AddComponent(std::make_unique<Waiter>(client, clock));
        waiter->Begin();
        const double start = clock.RealtimeSinceStartup();
        // Waiting is measured on the fake clock, not in real time. At 0.02 s a step, 60 s takes
        // about 3000 passes, whose sleeps alone last at least 0.6 s of real time.
        while (clock.RealtimeSinceStartup() - start < waitSeconds && !waiter->ended) {
            client.Update();
            host.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        polls += static_cast<double>(server.CountRequests("GET", "/api/v1/queue"));
        heartbeats += static_cast<double>(server.CountRequests("POST", "/api/v1/queue/heartbeat"));
        // Adds the time that really passed on the fake clock, which is shorter than 60 s if the
        // run ended early, so the rates stay correct per second waited.
        seconds += clock.RealtimeSinceStartup() - start;
    }
    server.Stop();
    // Total requests over total seconds waited. One poll a second gives 60 / 60 = 1, and one
    // heartbeat every 8 s gives about 7.5 / 60 = 0.125.
    state.counters["polls_per_s"] = polls / seconds;
    state.counters["heartbeats_per_s"] = heartbeats / seconds;
}
// The result is in the counters, not in the time per iteration, so two fixed iterations replace
// the library's own search for an iteration count.
BENCHMARK(BM_QueueRequestRateWhileWaiting)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmo
