// The diagnostics outbox: consent, once-per-kind events, the 96 cap, batches of 32 with the retry
// schedule, account owners, and the outbox kept across restarts.

#include "services/play_diagnostics.h"

#include <gtest/gtest.h>

#include "api_client_fixture.h"
#include "backend/preference_routes.h"
#include "common/preference_store.h"
#include "platform/core/component_host.h"

namespace velmo {
namespace {

using backend::ScriptedReply;

// Full server path with the /api/v1 prefix, because it is matched against the server's request log
// and scripts.
constexpr const char* Route = "/api/v1/me/diagnostics";

// Runs the component over a fake clock, an in-memory preference store and the loopback server, so
// a test can compare the outbox on one side with the batches that arrived on the other. Start has
// to run before any helper that reads the outbox, since those go through the diagnostics handle.
class PlayDiagnosticsTest : public testing::ComponentApiFixture {
protected:
    // The lambdas read utcMs and exitReason when they are called, so a test can change either
    // between Start and Restart and the component sees the new value.
    PlayDiagnostics& Start() {
        PlayDiagnosticsSetup setup;
        setup.appVersion = "1.4.0";
        setup.screen = [] { return ScreenMetrics{2400, 1080, 420}; };
        setup.utcMilliseconds = [this] { return utcMs; };
        setup.processId = [] { return 4321; };
        // The query is recorded even when exitReason is empty, so a test can check which interval
        // and process id were asked about, apart from the answer.
        setup.previousExit = [this](std::int64_t start, std::int64_t end,
                                    std::int32_t pid) -> std::optional<std::string> {
            exitQueries.push_back({start, end, pid});
            return exitReason;
        };
        diagnostics = host->AddComponent<PlayDiagnostics>(preferences, setup);
        diagnostics->Initialize(client.get());
        return *diagnostics;
    }
    // A new run of the app over the same stored preferences.
    PlayDiagnostics& Restart() {
        // Only the component goes away; the preferences and the client stay. What the next
        // component finds is therefore exactly what this one had stored.
        diagnostics->Destroy();
        host->Step();
        return Start();
    }

    // One frame. Real time stands still while a batch is on its way, so that the waits between
    // uploads measure the component's schedule, not the loopback's speed.
    void Frame() override {
        host->Step();
        client->Update();
        // The first half of the condition keeps the clock moving before Start, while a test is
        // still signing in.
        if (!diagnostics || !diagnostics->IsSendingBatch()) clock.Advance(frameStep);
        // The fake clock gives the loopback exchange no time to run, so each frame also sleeps for
        // a moment of real time.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    // Lists the kinds in stored order, oldest first. A missing outbox gives the same empty list as
    // an emptied one, so tests that care about the difference check Outbox() itself.
    std::vector<std::string> PendingKinds() const {
        std::vector<std::string> kinds;
        if (diagnostics->Outbox())
            for (const auto& record : *diagnostics->Outbox()->pending)
                kinds.push_back(record.kind.value_or(""));
        return kinds;
    }
    std::size_t Posts() const { return server.CountRequests("POST", Route); }
    // Copied inside Exclusive, because the route adds to this list while it serves requests.
    std::vector<std::size_t> BatchSizes() {
        std::vector<std::size_t> sizes;
        server.Exclusive([&] { sizes = routes->batchSizes; });
        return sizes;
    }
    std::vector<std::string> Accepted() {
        std::vector<std::string> ids;
        server.Exclusive([&] { ids = routes->acceptedEventIds; });
        return ids;
    }
    // Numbers the kinds because a repeated kind is recorded once per session: Observe(3) adds
    // kind0, kind1 and kind2, but a second Observe(3) in the same session would add nothing.
    void Observe(int count, const char* prefix = "kind") {
        for (int i = 0; i < count; ++i) diagnostics->Observe(prefix + std::to_string(i));
    }

    struct ExitQuery {
        std::int64_t start, end;
        std::int32_t pid;
    };

    MemoryPreferenceStore preferences;
    platform::WeakHandle<PlayDiagnostics> diagnostics;
    // Deliberately not a whole second, so the conversion shows: 1,700,000,000,123 ms must appear
    // in a record as 1,700,000,000 s.
    std::int64_t utcMs = 1'700'000'000'123;
    std::optional<std::string> exitReason;
    std::vector<ExitQuery> exitQueries;
};

TEST_F(PlayDiagnosticsTest, WithoutConsentNothingIsKept) {
    SignInGuest();
    Start();
    EXPECT_FALSE(diagnostics->Enabled());
    diagnostics->Observe("finished_game");
    diagnostics->LogMessage(LogMessageType::Exception);
    EXPECT_FALSE(diagnostics->Outbox());
    EXPECT_FALSE(preferences.HasKey(PlayDiagnostics::OutboxKey));
    // Longer than the two seconds an upload waits after consent, so zero posts means that none was
    // scheduled.
    FramesFor(3);
    EXPECT_EQ(Posts(), 0u);
}

TEST_F(PlayDiagnosticsTest, ConsentRecordsASessionAndUploadsItTwoSecondsLater) {
    SignInGuest();
    Start();
    diagnostics->SetConsent(true);
    EXPECT_EQ(preferences.GetInt(PlayDiagnostics::ConsentKey), 1);
    // Giving consent opens the session by itself, without a call to Observe.
    ASSERT_EQ(PendingKinds(), std::vector<std::string>{"session"});
    // A copy, because the upload removes the record from the list before its event id is compared
    // with the one the server accepted.
    const auto record = (*diagnostics->Outbox()->pending)[0];
    EXPECT_EQ(record.sessionId, diagnostics->Outbox()->lastSession);
    EXPECT_EQ(record.version, "1.4.0");
    EXPECT_EQ(record.deviceClass, "phone");  // 1080 px at 420 dpi: 411 dp
    EXPECT_EQ(record.sample, "player");
    EXPECT_EQ(record.unixTime, utcMs / 1000);
    EXPECT_EQ(diagnostics->Outbox()->owner, client->Account()->id);
    EXPECT_TRUE(preferences.HasKey(PlayDiagnostics::OutboxKey));

    // Stops just short of two seconds to prove the delay; the wait that follows then lets the
    // batch go.
    FramesFor(1.9);
    EXPECT_EQ(Posts(), 0u);
    ASSERT_TRUE(FramesUntil([&] { return PendingKinds().empty(); }));
    EXPECT_EQ(Accepted(), std::vector<std::string>{record.eventId.value_or("?")});
    EXPECT_FALSE(diagnostics->IsUploading());
}

TEST_F(PlayDiagnosticsTest, EachKindIsRecordedOncePerSessionAndOnlyExceptionsCount) {
    Start();  // signed out: nothing uploads
    diagnostics->SetConsent(true);
    diagnostics->Observe("first_action");
    diagnostics->Observe("first_action");
    // Warning and Error add nothing. The first Exception becomes managed_error, and the second
    // falls under the once-per-kind rule.
    diagnostics->LogMessage(LogMessageType::Warning);
    diagnostics->LogMessage(LogMessageType::Error);
    diagnostics->LogMessage(LogMessageType::Exception);
    diagnostics->LogMessage(LogMessageType::Exception);
    EXPECT_EQ(PendingKinds(), (std::vector<std::string>{"session", "first_action", "managed_error"}));
    // A new session may record the same kinds again.
    Restart();
    diagnostics->Observe("first_action");
    EXPECT_EQ(PendingKinds(), (std::vector<std::string>{"session", "first_action", "managed_error", "session",
                                                        "first_action"}));
}

TEST_F(PlayDiagnosticsTest, AFullOutboxKeepsTheNinetySixNewest) {
    Start();
    diagnostics->SetConsent(true);
    Observe(96);  // with "session": 97 events
    const auto kinds = PendingKinds();
    ASSERT_EQ(kinds.size(), PlayDiagnostics::MaximumPending);
    // The session event was the oldest of the 97, so it is the one pushed out.
    EXPECT_EQ(kinds.front(), "kind0");
    EXPECT_EQ(kinds.back(), "kind95");
    // The cap holds in the stored copy too.
    auto stored = ParseRecord<PlayDiagnostics::Store>(preferences.GetString(PlayDiagnostics::OutboxKey));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->pending->size(), PlayDiagnostics::MaximumPending);
}

TEST_F(PlayDiagnosticsTest, FortyEventsGoUpAsThirtyTwoThenEight) {
    Start();
    diagnostics->SetConsent(true);
    // With the session event this makes 40, one more than a full batch of 32 plus 7.
    Observe(39);
    EXPECT_FALSE(diagnostics->IsUploading());  // signed out
    SignInGuest();                             // the next account adopts the events
    EXPECT_EQ(diagnostics->Outbox()->owner, client->Account()->id);
    ASSERT_TRUE(FramesUntil([&] { return PendingKinds().empty(); }));
    EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{32, 8}));
    EXPECT_EQ(Accepted().size(), 40u);
}

TEST_F(PlayDiagnosticsTest, EventsAddedDuringAnUploadStayForTheNextBatch) {
    SignInGuest();
    Start();
    diagnostics->SetConsent(true);
    // Holds the reply for 0.3 s, long enough to add events while a batch with just the session
    // event is on its way.
    server.Script("POST", Route, ScriptedReply{.delaySeconds = 0.3, .passThrough = true});
    ASSERT_TRUE(FramesUntil([&] { return Posts() == 1; }));
    diagnostics->Observe("appearance");
    diagnostics->Observe("finished_game");
    // A successful upload removes the events it carried, not the whole list; clearing the list
    // would lose the two new events and this wait would fail.
    ASSERT_TRUE(FramesUntil([&] { return PendingKinds().size() == 2; }));
    EXPECT_EQ(PendingKinds(), (std::vector<std::string>{"appearance", "finished_game"}));
    ASSERT_TRUE(FramesUntil([&] { return PendingKinds().empty(); }));
    EXPECT_EQ(BatchSizes(), (std::vector<std::size_t>{1, 2}));
}

TEST_F(PlayDiagnosticsTest, RefusedBatchesRetryWithADoublingWait) {
    SignInGuest();
    server.Exclusive([&] { routes->acceptDiagnostics = false; });
    Start();
    // Short frames keep the measured gaps tight: a post can be noticed a frame or two late, 0.05
    // to 0.10 s, which the tolerance of 0.11 covers.
    frameStep = 0.05;
    diagnostics->SetConsent(true);
    std::vector<double> sentAt;
    // ASSERT_TRUE leaves only the lambda, not the test. A post that never comes therefore leaves
    // sentAt short, which the size check after the loop catches.
    auto waitForPost = [&](std::size_t n) {
        ASSERT_TRUE(FramesUntil([&] { return Posts() >= n; }));
        sentAt.push_back(clock.RealtimeSinceStartup());
        // The clock stands still until the batch has ended, so the gaps in sentAt hold the wait
        // alone and not the time of the reply.
        ASSERT_TRUE(FramesUntil([&] { return !diagnostics->IsSendingBatch(); }));
    };
    for (std::size_t n = 1; n <= 4; ++n) waitForPost(n);
    ASSERT_EQ(sentAt.size(), 4u);
    EXPECT_NEAR(sentAt[1] - sentAt[0], 10, 0.11);
    EXPECT_NEAR(sentAt[2] - sentAt[1], 20, 0.11);
    EXPECT_NEAR(sentAt[3] - sentAt[2], 40, 0.11);
    // Four refusals have not cost the event its place in the outbox.
    EXPECT_EQ(PendingKinds(), std::vector<std::string>{"session"});

    // Accepted at last: the wait starts over at 10 s for the next failure.
    server.Exclusive([&] { routes->acceptDiagnostics = true; });
    ASSERT_TRUE(FramesUntil([&] { return PendingKinds().empty(); }));
}

TEST_F(PlayDiagnosticsTest, AnExpiredAccessTokenIsRefreshedNotTheEndOfTheSignIn) {
    SignInGuest();
    const auto id = client->Account()->id;
    // The first post meets a 401. The single refresh counted at the end renews the token for the
    // same account, and the event still goes up.
    server.ExpireAccessTokens();
    Start();
    diagnostics->SetConsent(true);
    ASSERT_TRUE(FramesUntil([&] { return PendingKinds().empty(); }));
    ASSERT_TRUE(client->Account());
    EXPECT_EQ(client->Account()->id, id);
    EXPECT_EQ(server.CountRequests("POST", "/api/v1/auth/refresh"), 1u);
}

TEST_F(PlayDiagnosticsTest, WithdrawingConsentDeletesEverything) {
    Start();
    diagnostics->SetConsent(true);
    Observe(3);
    diagnostics->SetConsent(false);
    // The default of 7 tells a stored 0 from a missing key: the refusal is written down, while the
    // outbox key is removed.
    EXPECT_EQ(preferences.GetInt(PlayDiagnostics::ConsentKey, 7), 0);
    EXPECT_FALSE(diagnostics->Outbox());
    EXPECT_FALSE(preferences.HasKey(PlayDiagnostics::OutboxKey));
    diagnostics->Observe("finished_game");
    EXPECT_FALSE(diagnostics->Outbox());
}

TEST_F(PlayDiagnosticsTest, SigningOutDropsTheOwnersOutboxAndTheNextAccountAdoptsNewEvents) {
    // With every batch refused, the events cannot leave by upload, so their absence after
    // ClearSession is the work of the sign-out.
    server.Exclusive([&] { routes->acceptDiagnostics = false; });
    SignInGuest();
    Start();
    diagnostics->SetConsent(true);
    Observe(2);
    client->ClearSession();
    // A new session without an owner: the old account's events are gone.
    EXPECT_EQ(PendingKinds(), std::vector<std::string>{"session"});
    EXPECT_FALSE(diagnostics->Outbox()->owner);
    diagnostics->Observe("intro_started");
    SignInGuest();
    EXPECT_EQ(diagnostics->Outbox()->owner, client->Account()->id);
    // Events recorded while signed out have no owner and pass to the next account, unlike those
    // that already belonged to the old one.
    EXPECT_EQ(PendingKinds(), (std::vector<std::string>{"session", "intro_started"}));
}

TEST_F(PlayDiagnosticsTest, TheOutboxOutlivesARestartAndReportsThePreviousExit) {
    Start();
    diagnostics->SetConsent(true);
    diagnostics->Observe("intro_started");
    // Copied before the restart, because the new run replaces lastSession.
    const auto firstSession = *diagnostics->Outbox()->lastSession;
    const auto firstStart = utcMs;
    utcMs += 60'000;
    exitReason = "low_memory";
    Restart();
    // The first start had no earlier session to ask about, so the one query comes from the
    // restart.
    ASSERT_EQ(exitQueries.size(), 1u);
    EXPECT_EQ(exitQueries[0].start, firstStart);
    EXPECT_EQ(exitQueries[0].end, utcMs);
    EXPECT_EQ(exitQueries[0].pid, 4321);
    EXPECT_EQ(PendingKinds(),
              (std::vector<std::string>{"session", "intro_started", "low_memory", "session"}));
    // The exit is filed under the session that ended and dated to that session's start, not to the
    // restart 60 s later. It also comes before the new session event in the list.
    const auto& exit = (*diagnostics->Outbox()->pending)[2];
    EXPECT_EQ(exit.sessionId, firstSession);
    EXPECT_EQ(exit.unixTime, firstStart / 1000);
    EXPECT_NE(diagnostics->Outbox()->lastSession, firstSession);
}

TEST_F(PlayDiagnosticsTest, AnUnreadableOutboxCountsAsEmpty) {
    preferences.SetInt(PlayDiagnostics::ConsentKey, 1);
    // Valid JSON whose unixTime is text instead of a number. One field of the wrong type discards
    // the stored list, and the run starts with a fresh session event.
    preferences.SetString(PlayDiagnostics::OutboxKey, "{\"pending\":[{\"unixTime\":\"soon\"}]}");
    Start();
    EXPECT_EQ(PendingKinds(), std::vector<std::string>{"session"});
}

TEST(PlayDiagnosticsDeviceClass, ByShorterSideInDensityIndependentPixels) {
    struct Case {
        ScreenMetrics screen;
        const char* expected;
    };
    // The shorter side is converted as pixels × 160 / dpi, whichever way the screen is turned:
    // 1200 at 320 dpi gives 600 and a tablet, while 1199 gives 599.5 and a phone, so the result is
    // not rounded up. A dpi of zero or less gives "other".
    const Case cases[] = {
        {{2400, 1080, 0}, "other"},    {{2400, 1080, -1}, "other"},  {{1920, 1200, 320}, "tablet"},
        {{1200, 1920, 320}, "tablet"}, {{1919, 1199, 320}, "phone"}, {{2400, 1080, 420}, "phone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PlayDiagnostics::DeviceClass(c.screen), c.expected)
            << c.screen.widthPixels << "x" << c.screen.heightPixels << "@" << c.screen.dpi;
}

}  // namespace
}  // namespace velmo
