// The ranked queue's routines against the local backend over loopback: what they send, how often,
// cancelling and restarting, a lost entry, the house opponent and two players paired into one match.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "backend/match_queue.h"
#include "home/ranked_queue_run.h"
#include "localisation/game_locale.h"
#include "sessions/online_match_harness.h"

namespace velmo::testing {
namespace {

// The queue state an app keeps, on a component of the player's host: the same moves the app
// object makes when the player starts or cancels the queue.
class QueueOwner final : public platform::Component {
public:
    QueueOwner(VelmoApiClient& api, const platform::IClock& clock) : api(api), clock(clock) {}

    // Each start takes a new generation, which the hooks capture by value. For example, the first
    // start gets 1, Cancel raises the counter to 2 and the next start gets 3; the first routine
    // then compares 1 with 3 and knows it is outdated.
    void StartQueue() {
        active = true;
        admitted = false;
        const int generation = ++this->generation;
        // IsRunning alone could not stop an old routine, because a restart sets the shared flag to
        // true again; IsCurrent tells the two runs apart. The hooks capture this component, so it
        // must outlive the routine that calls them.
        RankedQueueHooks hooks{
            .IsCurrent = [this, generation] { return generation == this->generation; },
            .IsRunning = [this] { return active; },
            .Cancellations = [this] { return cancellations; },
            .ShowState = [this](UiText text) { state = text; },
            .Admitted =
                [this] {
                    admitted = true;
                    // Taken from the player's clock, the same one the routine is given, so that
                    // request rates can be compared with its intervals.
                    admittedAt = this->clock.RealtimeSinceStartup();
                },
            .Ended = [this] { active = false; },
            .Withdraw = [this] { Withdraw(); },
            .Tick =
                [this] {
                    ++ticks;
                    tickTimes.push_back(this->clock.RealtimeSinceStartup());
                },
            .Matched = [this](const std::string& id) { matchId = id; },
        };
        // The timing is handed over here, so a test that wants other intervals changes it before
        // calling StartQueue.
        StartRoutine(RunRankedQueue(&api, &clock, std::move(hooks), timing));
    }
    // Closing the sheet while the queue runs.
    void Cancel() {
        // A queue that has already ended has no entry to withdraw, so a second Cancel sends
        // nothing.
        if (!active) return;
        active = false;
        // Outdates the running routine before the withdrawal starts, so its late replies no longer
        // touch the state.
        ++generation;
        Withdraw();
    }
    // Counts the withdrawal before its routine starts and uncounts it in the completion callback.
    // A queue started in between therefore already sees a nonzero count and holds back its join.
    void Withdraw() {
        ++cancellations;
        StartRoutine(WithdrawFromQueue(&api, [this] { --cancellations; }));
    }

    VelmoApiClient& api;
    const platform::IClock& clock;
    RankedQueueTiming timing;
    int generation = 0;
    // True from StartQueue until the routine reports its end or Cancel clears it.
    bool active = false;
    // Reset by each StartQueue, so waiting for it after a restart means the new entry's admission.
    bool admitted = false;
    // Withdrawals still in progress; a counter and not a flag, since a cancelled join can lead to
    // two of them.
    int cancellations = 0;
    int ticks = 0;
    std::vector<double> tickTimes;
    double admittedAt = 0;
    UiText state;
    // Stays empty until a match is found. StartQueue does not clear it, nor the tick records or
    // the last state text.
    std::string matchId;
};

class RankedQueue : public OnlineMatchFixture {
protected:
    void SetUp() override {
        if (!VelmoApiClient::AllowsDevelopmentTransport())
            GTEST_SKIP() << "plain http needs a development build";
        GameLocale::Initialize(UiLanguage::English, nullptr, true);
        queue.Settings().HouseAfterSeconds = 0;  // alone means alone, unless a test says otherwise
        queue.RegisterRoutes();
        OnlineMatchFixture::SetUp();
    }

    // The player's host owns the component and the fixture keeps only a weak handle, so the
    // returned reference is good only while that host lives.
    QueueOwner& OwnerOf(OnlinePlayer& player) {
        owners.push_back(
            player.host->AddComponent(std::make_unique<QueueOwner>(*player.client, player.clock)));
        return *owners.back();
    }

    // The default path covers joins, polls and withdrawals, told apart by method; heartbeats have
    // their own path and must be asked for by name.
    std::size_t Count(std::string_view method, std::string_view path = "/api/v1/queue") {
        return server.CountRequests(method, path);
    }
    std::vector<std::string> Waiting() {
        std::vector<std::string> waiting;
        server.Exclusive([&] { waiting = queue.Waiting(); });
        return waiting;
    }

    // Refers to the server and store of the base fixture, which are built before this member and
    // destroyed after it.
    backend::MatchQueue queue{server, store};
    std::vector<platform::WeakHandle<QueueOwner>> owners;
};

TEST_F(RankedQueue, JoinsWithTheRoundTripThenHeartbeatsAndPollsAtTheirIntervals) {
    autoPlay = false;
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    // Read before the queue sends anything, because the join must carry this measurement and later
    // traffic may replace it.
    const int rtt = player->client->LastRoundTripMs();
    // Drops what creating the player sent, so the first logged request below is the join.
    server.ClearRequests();
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return owner.admitted; }, {player}));
    EXPECT_EQ(owner.state.Key(), "shell.queue_matching");

    // Run 40 seconds of the player's real time. Replies take frames (and so fake time) to arrive,
    // more under load, so the rates are checked as upper bounds on the routine's own clock and the
    // lower bounds are loose.
    const double start = player->clock.RealtimeSinceStartup();
    ASSERT_TRUE(RunUntil([&] { return player->clock.RealtimeSinceStartup() - start >= 40; }, {player}));
    // Measured from admission and not from the start of the 40 seconds, so it spans the whole time
    // in which heartbeats and polls were due.
    const double waited = player->clock.RealtimeSinceStartup() - owner.admittedAt;

    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().method, "POST");
    EXPECT_EQ(requests.front().path, "/api/v1/queue");
    EXPECT_EQ(requests.front().body, QueueJoinBody(rtt));
    // Spells the body out as well, since comparing with QueueJoinBody alone would miss a change in
    // the format it sends.
    EXPECT_EQ(requests.front().body,
              "{\"protocolVersion\":1,\"measuredRttMs\":" + std::to_string(std::max(1, rtt)) + "}");
    for (const auto& request : requests) {
        EXPECT_TRUE(request.Header("Authorization").has_value());
        if (request.path == "/api/v1/queue/heartbeat") {
            EXPECT_EQ(request.body, "{}");
        }
        if (request.method == "GET") {
            EXPECT_TRUE(request.body.empty());
        }
    }
    // At most one heartbeat every 8 s and one poll a second, and both keep coming.
    const auto heartbeats = Count("POST", "/api/v1/queue/heartbeat");
    const auto polls = Count("GET");
    EXPECT_GE(heartbeats, 2u);
    // With 40.5 seconds waited, 40.5 / 8 rounds down to at most 5 heartbeats, the first one due
    // only after a full interval.
    EXPECT_LE(static_cast<double>(heartbeats), std::floor(waited / 8));
    EXPECT_GE(polls, 5u);
    // The extra one allows for a poll right at admission: 40.5 seconds have room for polls at 0, 1
    // and so on up to 40, which makes 41.
    EXPECT_LE(static_cast<double>(polls), waited + 1);
    ASSERT_GE(owner.tickTimes.size(), polls);
    // The small tolerance absorbs rounding in the clock's floating-point sums.
    for (std::size_t i = 1; i < owner.tickTimes.size(); ++i)
        EXPECT_GE(owner.tickTimes[i] - owner.tickTimes[i - 1], 1 - 1e-6);
    EXPECT_TRUE(owner.active);
    EXPECT_EQ(Waiting(), std::vector<std::string>{AccountOf(*player)});
    EXPECT_EQ(Count("DELETE"), 0u);
}

TEST_F(RankedQueue, ZeroRoundTripIsSentAsOne) {
    // A loopback round trip can round down to 0 ms, and the join raises that to 1.
    EXPECT_EQ(QueueJoinBody(0), "{\"protocolVersion\":1,\"measuredRttMs\":1}");
}

TEST_F(RankedQueue, CancelDuringTheJoinWithdrawsAtOnceAndAgainWhenTheLateAcceptanceArrives) {
    autoPlay = false;
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    // The request still reaches the real queue route, but its answer is held up for 0.4 seconds,
    // which leaves time to cancel in between.
    server.Script("POST", "/api/v1/queue", {.delaySeconds = 0.4, .passThrough = true});
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return Count("POST") == 1; }, {player}));
    owner.Cancel();
    ASSERT_TRUE(RunUntil([&] { return Count("DELETE") == 1; }, {player}));
    EXPECT_EQ(Count("POST"), 1u);  // the join is still unanswered
    // The first DELETE may come before the backend has an entry to remove. When the join is
    // accepted after all, the outdated routine calls its Withdraw hook, which sends the second
    // one.
    ASSERT_TRUE(RunUntil([&] { return Count("DELETE") == 2 && owner.cancellations == 0; }, {player}));
    // Extra frames give a third withdrawal, a poll or a heartbeat the chance to show up before the
    // counts are checked.
    RunFrames(50, {player});
    EXPECT_EQ(Count("DELETE"), 2u);
    EXPECT_EQ(Count("GET"), 0u);
    EXPECT_EQ(Count("POST", "/api/v1/queue/heartbeat"), 0u);
    EXPECT_FALSE(owner.admitted);
    EXPECT_TRUE(owner.state.IsNone());  // a stopped queue's replies write nothing
    EXPECT_TRUE(Waiting().empty());
}

TEST_F(RankedQueue, RestartSendsTheNewEntryOnlyAfterTheWithdrawal) {
    autoPlay = false;
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return owner.admitted; }, {player}));
    // The slow withdrawal keeps the cancellation count at 1 long enough to observe the new queue
    // waiting for it.
    server.Script("DELETE", "/api/v1/queue", {.delaySeconds = 0.4, .passThrough = true});
    owner.Cancel();
    // No frame runs between Cancel and this start, so the new routine begins with the withdrawal
    // still open.
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return Count("DELETE") == 1; }, {player}));
    RunFrames(20, {player});
    EXPECT_EQ(Count("POST"), 1u);  // still waiting for the withdrawal
    // StartQueue has cleared the admitted flag, so it can be true here only through the second
    // entry.
    ASSERT_TRUE(RunUntil([&] { return owner.admitted && Count("POST") == 2; }, {player}));
    const auto requests = server.Requests();
    std::vector<std::string> order;
    // Polls are left out because their number depends on timing; heartbeats drop out by their
    // path.
    for (const auto& request : requests)
        if (request.path == "/api/v1/queue" && request.method != "GET") order.push_back(request.method);
    EXPECT_EQ(order, (std::vector<std::string>{"POST", "DELETE", "POST"}));
    EXPECT_EQ(Waiting(), std::vector<std::string>{AccountOf(*player)});
    EXPECT_TRUE(owner.active);
}

TEST_F(RankedQueue, AnEntryTheBackendDropsIsReportedLost) {
    autoPlay = false;
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    owner.StartQueue();
    // Two polls show that the routine is past admission and polling regularly before the entry
    // disappears.
    ASSERT_TRUE(RunUntil([&] { return owner.admitted && Count("GET") >= 2; }, {player}));
    // Removes the entry on the backend only; the player learns of it from a later reply.
    server.Exclusive([&] { queue.Drop(AccountOf(*player)); });
    ASSERT_TRUE(RunUntil([&] { return !owner.active; }, {player}));
    EXPECT_EQ(owner.state.Key(), "api.request_failed");
    const auto polls = Count("GET");
    RunFrames(200, {player});
    EXPECT_EQ(Count("GET"), polls);  // no more progress shown for a queue that no longer exists
    EXPECT_TRUE(owner.matchId.empty());
}

TEST_F(RankedQueue, AnEntryThatMissesItsHeartbeatsExpires) {
    autoPlay = false;
    queue.Settings().DropAfterSeconds = 0.2;  // backend real time; heartbeats come every 8 s of the player's
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    // Pushes the first heartbeat far beyond the test, so the backend hears none and lets the entry
    // expire after 0.2 seconds.
    owner.timing.HeartbeatSeconds = 1e9;
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return !owner.active; }, {player}));
    EXPECT_EQ(owner.state.Key(), "api.request_failed");
}

TEST_F(RankedQueue, RefusedEntryEndsTheQueueWithItsError) {
    autoPlay = false;
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    // Without passThrough the scripted refusal is the whole answer, and the real queue takes no
    // entry.
    server.Script("POST", "/api/v1/queue", {.status = 409, .problemCode = "queue_cooldown"});
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return !owner.active; }, {player}));
    // The backend's problem code becomes part of the text key, while a lost entry gets the general
    // api.request_failed.
    EXPECT_EQ(owner.state.Key(), "api.queue_cooldown");
    EXPECT_FALSE(owner.admitted);
    RunFrames(50, {player});
    EXPECT_EQ(Count("GET"), 0u);
    EXPECT_EQ(Count("DELETE"), 0u);  // nothing to withdraw
}

TEST_F(RankedQueue, OldProtocolIsRefused) {
    autoPlay = false;
    // The join sends protocol version 1, so a backend that asks for 2 refuses it.
    queue.Settings().ProtocolVersion = 2;
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return !owner.active; }, {player}));
    EXPECT_EQ(owner.state.Key(), "api.update_required");
}

TEST_F(RankedQueue, LonePlayerMeetsTheHouseAfterTheWait) {
    autoPlay = false;
    const auto house = House();
    server.Exclusive([&] {
        queue.SetHouseOpponent(house);
        queue.Settings().HouseAfterSeconds = 0.3;
    });
    auto* player = NewPlayer();
    auto& owner = OwnerOf(*player);
    owner.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return owner.admitted; }, {player}));
    // Admission and match are separate steps: the 0.3 second delay keeps the match id empty at
    // first.
    EXPECT_TRUE(owner.matchId.empty());
    ASSERT_TRUE(RunUntil([&] { return !owner.matchId.empty(); }, {player}));
    EXPECT_FALSE(owner.active);
    // The queue routine only reports the id; opening the session is left to its owner, here the
    // test.
    player->Session().Begin(*player->client, owner.matchId);
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    const auto& doc = *player->Session().Document();
    EXPECT_TRUE(doc.ranked);
    // The house may get either colour, so both seats are checked.
    EXPECT_TRUE(doc.whiteId == house || doc.blackId == house);
}

// Leaves autoPlay at the fixture's setting, unlike the tests above that create a player, because
// this match has to be played to its end.
TEST_F(RankedQueue, TwoPlayersQueueingTogetherArePairedAndPlayTheMatch) {
    auto* first = NewPlayer();
    auto* second = NewPlayer();
    auto& a = OwnerOf(*first);
    auto& b = OwnerOf(*second);
    a.StartQueue();
    // The first player is admitted before the second joins, so the pairing always starts from one
    // waiting entry.
    ASSERT_TRUE(RunUntil([&] { return a.admitted; }, {first, second}));
    b.StartQueue();
    ASSERT_TRUE(RunUntil([&] { return !a.matchId.empty() && !b.matchId.empty(); }, {first, second}));
    EXPECT_EQ(a.matchId, b.matchId);
    EXPECT_FALSE(a.active);
    EXPECT_FALSE(b.active);
    for (auto* player : {first, second}) player->Session().Begin(*player->client, a.matchId);
    ASSERT_TRUE(RunUntil([&] { return Finished(*first) && Finished(*second); }, {first, second}, 60));
    EXPECT_TRUE(first->Session().FinalRandomVerified());
    EXPECT_TRUE(second->Session().FinalRandomVerified());
    const auto& doc = *first->Session().Document();
    EXPECT_EQ(doc.status, "finished");
    EXPECT_TRUE(doc.ranked);
    // A set ignores who got which colour, and still fails if one account held both seats.
    const std::set<std::string> seats{*doc.whiteId, *doc.blackId};
    EXPECT_EQ(seats, (std::set<std::string>{AccountOf(*first), AccountOf(*second)}));
}

}  // namespace
}  // namespace velmo::testing
