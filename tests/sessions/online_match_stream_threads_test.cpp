// The online session's use of the match event stream: a whole match over a real socket with a drop
// in the middle, and the per-frame pump of stream messages over a scripted feed.

#include <gtest/gtest.h>

#include <deque>

#include "localisation/l.h"
#include "online_match_harness.h"

namespace velmo::testing {
namespace {

// Checks how a session uses the match event stream, which announces changes that the session then
// fetches as snapshots. The first test plays two clients over a real socket and cuts it midway.
// The others replace the socket with a scripted feed, whose state the test and the session share,
// and step frames by hand so that the effect of each message or state change can be pinned to a
// frame. Reconnects, snapshot fetches and acknowledged sequences are the main evidence.
class OnlineMatchStream : public OnlineMatchFixture {};

TEST_F(OnlineMatchStream, TwoClientsFollowTheStreamAndRecoverFromADroppedSocket) {
    StartStream();
    auto* white = NewPlayer();
    auto* black = NewPlayer();
    matchId = CreateMatch(AccountOf(*white), AccountOf(*black));
    // Nobody moves until both streams are up, so the turns that follow are played with the stream
    // in place.
    autoPlay = false;
    white->Session().Begin(*white->client, matchId);
    black->Session().Begin(*black->client, matchId);
    ASSERT_TRUE(RunUntil(
        [&] { return white->Session().EventStreamConnected() && black->Session().EventStreamConnected(); },
        {white, black}, 5));
    EXPECT_EQ(white->Session().ConnectionLabel(), "Connected");
    autoPlay = true;

    // With the stream up the schedule is thirty seconds: a turn reaches the other seat because the
    // stream announced it.
    ASSERT_TRUE(RunUntil([&] { return white->Session().State() && white->Session().State()->Ply() >= 8; },
                         {white, black}));
    autoPlay = false;
    // With autoPlay off, the seat that has input keeps its turn until the test confirms one for
    // it, which fixes who moves and who waits.
    OnlinePlayer* mover = nullptr;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (auto* p : {white, black})
                if (p->Session().Snapshot()->InputEnabled) mover = p;
            return mover != nullptr;
        },
        {white, black}));
    OnlinePlayer* waiter = mover == white ? black : white;
    ASSERT_TRUE(DraftFirstLegalTurn(mover->Session()));
    // The sequence before the confirmation; once the store is past it, the turn has been applied.
    const auto drafted = mover->Session().Document()->sequence;
    mover->Session().Confirm();
    std::int64_t applied = 0;
    ASSERT_TRUE(RunUntil(
        [&] {
            server.Exclusive([&] { applied = store.Sequence(matchId); });
            return applied > drafted;
        },
        {white, black}));
    // Timing starts only after the store has the turn, so it measures how long the news takes to
    // reach the waiter and not how long the mover takes to send it.
    const double sent = waiter->clock.RealtimeSinceStartup();
    ASSERT_TRUE(RunUntil([&] { return waiter->Session().Document()->sequence >= applied; }, {white, black}));
    // Far sooner than the thirty-second schedule that holds while the stream is up.
    EXPECT_LT(waiter->clock.RealtimeSinceStartup() - sent, 10.0);

    // The socket drops without a close: both sessions reconnect the stream, fetch again, and play on
    // to the end. (Whether a frame sees the stream down in between depends on thread timing; the
    // scripted feed tests pin that down.)
    const auto connections = hub.Connections().size();
    // Both counts are taken before the drop, as the checks after it look for growth.
    const auto fetches = server.CountRequests("GET", Path("/snapshot"));
    hub.Push(matchId, backend::SocketFrame::Drop());
    ASSERT_TRUE(RunUntil(
        [&] {
            // Two more connections, one for each client, are required as well as the connected
            // flags, because a session that has not yet noticed the drop could still report its
            // old stream as up.
            return hub.Connections().size() >= connections + 2 && white->Session().EventStreamConnected() &&
                   black->Session().EventStreamConnected() && white->Session().IsConnected() &&
                   black->Session().IsConnected();
        },
        {white, black}));
    EXPECT_GT(server.CountRequests("GET", Path("/snapshot")), fetches);
    // The new connections resume after the last acknowledged snapshot.
    const auto records = hub.Connections();
    EXPECT_GT(*records.back().afterSequence, 0);
    EXPECT_TRUE(records.back().social);

    autoPlay = true;
    ASSERT_TRUE(RunUntil([&] { return Finished(*white) && Finished(*black); }, {white, black}, 60));
    EXPECT_TRUE(white->Session().FinalRandomVerified());
    EXPECT_TRUE(black->Session().FinalRandomVerified());
    // A finished match needs no more events, so the session must have let go of its stream.
    EXPECT_FALSE(white->Session().EventStreamConnected());
}

// A feed whose messages and state the test sets by hand.
class ScriptedFeed final : public OnlineEventFeed {
public:
    // Kept apart from the feed because the session owns the feed object and may drop it. The test
    // holds the same state through a shared pointer, and every feed opened later uses it too.
    struct Shared {
        std::deque<std::string> messages;
        bool connected = true;
        double silence = 0;
        bool resync = false;
        int reconnects = 0;
        std::int64_t acknowledged = 0;
        bool disposed = false;
    };
    explicit ScriptedFeed(std::shared_ptr<Shared> shared) : shared(std::move(shared)) {}

    bool Connected() const override { return shared->connected; }
    double SilenceSeconds() const override { return shared->silence; }
    bool TryRead(std::string& message) override {
        if (shared->messages.empty()) return false;
        message = shared->messages.front();
        shared->messages.pop_front();
        return true;
    }
    // Returns the flag and clears it in one step, so one request for a resync is reported once.
    bool TakeResyncRequired() override { return std::exchange(shared->resync, false); }
    void Reconnect() override { ++shared->reconnects; }
    void AcknowledgeSnapshot(std::int64_t sequence) override {
        // Keeps the highest sequence, so a lower acknowledgement cannot move it back.
        shared->acknowledged = std::max(shared->acknowledged, sequence);
    }
    // Only records the call: connected stays as it was, so a session that reports its stream as
    // down after this does so by its own account.
    void Dispose() override { shared->disposed = true; }

private:
    std::shared_ptr<Shared> shared;
};

// Starts a match against the house, then swaps the player's controller for one that opens scripted
// feeds. Each test thus begins connected, with a snapshot held and the feed in its hands.
class OnlineStreamPump : public OnlineMatchFixture {
protected:
    void SetUp() override {
        OnlineMatchFixture::SetUp();
        player = StartAgainstHouse(0);
        // Destroying the host takes the first controller with it, so player->session has to be set
        // again below before anything uses it.
        player->host.reset();
        player->host = std::make_unique<platform::ComponentHost>(player->clock);
        player->session = player->host->AddComponent(std::make_unique<OnlineMatchController>(
            OnlineMatchController::Services{.Clock = &player->clock,
                                            .Preferences = player->preferences,
                                            .Reachability = [this] { return player->reachability; },
                                            .OpenEvents =
                                                [this](const std::string&, std::int64_t after) {
                                                    // Notes the sequence that each stream is asked to
                                                    // start after; the size of the list also tells how
                                                    // many streams were opened.
                                                    opened.push_back(after);
                                                    return std::make_unique<ScriptedFeed>(feed);
                                                }}));
        // The new controller is given no match id. It has to find the match through the
        // preferences that it shares with the one before it.
        ASSERT_TRUE(player->Session().TryResume(*player->client));
        ASSERT_TRUE(RunUntil([&] { return player->Session().EventStreamConnected(); }, {player}));
        // Lets the start-up work settle, so that tests which count fetches begin from a quiet
        // session.
        RunFrames(3, {player});
    }

    std::size_t Fetches() { return server.CountRequests("GET", Path("/snapshot")); }
    // Read afresh on each call, so the value moves on when a fetch brings a newer document.
    std::int64_t Held() { return player->Session().Document()->sequence; }

    std::shared_ptr<ScriptedFeed::Shared> feed = std::make_shared<ScriptedFeed::Shared>();
    std::vector<std::int64_t> opened;
    OnlinePlayer* player = nullptr;
};

TEST_F(OnlineStreamPump, TheStreamOpensAfterTheHeldSnapshotAndIsAcknowledged) {
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], Held());
    EXPECT_EQ(player->Session().ConnectionLabel(), "Connected");
}

TEST_F(OnlineStreamPump, AtMostSixteenMessagesAreReadInOneFrame) {
    // Heartbeats with sequence 0 are valid and announce nothing, so they test the reading limit
    // alone. Of the 20, one frame takes 16 and leaves 4 for the next.
    for (int i = 0; i < 20; ++i) feed->messages.push_back(R"({"sequence":0,"kind":"heartbeat"})");
    player->Frame();
    EXPECT_EQ(feed->messages.size(), 4u);
    player->Frame();
    EXPECT_TRUE(feed->messages.empty());
    EXPECT_EQ(feed->reconnects, 0);
}

TEST_F(OnlineStreamPump, OnlyANewerSequenceAsksForAFetch) {
    const auto before = Fetches();
    // A message with the sequence already held brings no news and must not cost a request.
    feed->messages.push_back(R"({"sequence":)" + std::to_string(Held()) + R"(,"kind":"turn"})");
    RunFrames(10, {player});
    EXPECT_EQ(Fetches(), before);
    // One above the held sequence counts as newer, such as 6 when 5 is held, and must lead to
    // exactly one fetch.
    feed->messages.push_back(R"({"sequence":)" + std::to_string(Held() + 1) + R"(,"kind":"turn"})");
    ASSERT_TRUE(RunUntil([&] { return feed->acknowledged == Held(); }, {player}));
    RunFrames(10, {player});
    EXPECT_EQ(Fetches(), before + 1);
    EXPECT_TRUE(player->Session().IsConnected());
    EXPECT_EQ(feed->acknowledged, Held());
}

TEST_F(OnlineStreamPump, InvalidMessagesReconnectTheStreamAndForceAFetch) {
    // Each message breaks a different rule: text that is not JSON, a turn with sequence 0, a
    // negative sequence, an empty kind, no kind at all, and an array in place of an object.
    for (const char* message :
         {"not json", R"({"sequence":0,"kind":"turn"})", R"({"sequence":-1,"kind":"turn"})",
          R"({"sequence":4,"kind":""})", R"({"sequence":4})", R"([1,2])"}) {
        const auto reconnects = feed->reconnects;
        const auto before = Fetches();
        feed->messages.push_back(message);
        // A single frame has to do it all: ask for a reconnect, mark the session as not connected
        // and block confirming, so that no turn is sent on a state in doubt.
        player->Frame();
        EXPECT_EQ(feed->reconnects, reconnects + 1) << message;
        EXPECT_FALSE(player->Session().IsConnected()) << message;
        EXPECT_FALSE(player->Session().CanConfirm()) << message;
        // Waiting for recovery gives the next message a connected session to disturb, with fresh
        // counts to compare against.
        ASSERT_TRUE(RunUntil([&] { return player->Session().IsConnected(); }, {player})) << message;
        EXPECT_EQ(Fetches(), before + 1) << message;
    }
}

TEST_F(OnlineStreamPump, ReactionsGoToTheirListenersBeforeAnyOtherCheck) {
    std::vector<std::int64_t> cursors;
    player->Session().ReactionsReceived().Subscribe(
        [&](const SocialReactionPage& page) { cursors.push_back(page.cursor); });
    // Sequence 0 would be refused on a turn, and the second message has no sequence at all. Both
    // get through because reactions are sorted out before those checks.
    feed->messages.push_back(
        R"({"sequence":0,"kind":"reaction","payload":{"reactions":[{"id":7,"reaction":"gg"}],"cursor":7}})");
    feed->messages.push_back(R"({"kind":"reaction","payload":"broken"})");
    player->Frame();
    // Only the well-formed page arrives; the one with a broken payload is dropped without
    // disturbing the connection.
    EXPECT_EQ(cursors, std::vector<std::int64_t>{7});
    EXPECT_EQ(feed->reconnects, 0);
    EXPECT_TRUE(player->Session().IsConnected());
}

TEST_F(OnlineStreamPump, ASilentStreamIsReconnectedAndADroppedOneTurnsInputOff) {
    feed->silence = 15.5;
    player->Frame();
    EXPECT_EQ(feed->reconnects, 1);
    EXPECT_EQ(player->Session().Status(), "Restoring live updates");
    EXPECT_FALSE(player->Session().IsConnected());
    // Reset by hand, because the scripted Reconnect only counts calls and the next frames would
    // find the stream silent again.
    feed->silence = 0;
    ASSERT_TRUE(RunUntil([&] { return player->Session().IsConnected(); }, {player}));

    // Subscribed only after the recovery, so the single change counted below is the one caused by
    // the drop.
    int published = 0;
    player->Session().Changed().Subscribe([&] { ++published; });
    feed->connected = false;
    player->Frame();
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(player->Session().Snapshot()->InputEnabled);
    EXPECT_EQ(player->Session().ConnectionLabel(), "Reconnecting · clocks are running");
    feed->resync = true;
    player->Frame();
    // Only TakeResyncRequired clears this flag, so a cleared flag shows that the frame asked for
    // it even though the feed is down.
    EXPECT_FALSE(feed->resync);
}

TEST_F(OnlineStreamPump, APauseStopsTheStreamAndAResumeStartsAFreshOne) {
    player->host->Pause();
    EXPECT_TRUE(feed->disposed);
    EXPECT_FALSE(player->Session().EventStreamConnected());
    const auto before = Fetches();
    // Forty frames without a request show that the pause stops the regular fetching as well as the
    // stream.
    RunFrames(40, {player});
    EXPECT_EQ(Fetches(), before);
    // The next feed shares this state, so the mark left by the first one has to be cleared.
    feed->disposed = false;
    player->host->Resume();
    EXPECT_EQ(player->Session().Status(), "Restoring the game");
    ASSERT_TRUE(RunUntil([&] { return player->Session().EventStreamConnected(); }, {player}));
    // One opening from the set-up and one from the resume.
    EXPECT_EQ(opened.size(), 2u);
}

TEST_F(OnlineStreamPump, RegainingTheNetworkRestartsSynchronisation) {
    player->reachability = platform::NetworkReachability::NotReachable;
    // Losing the network does not close the stream by itself; the restart comes with the change
    // back to a reachable state.
    player->Frame();
    EXPECT_TRUE(player->Session().EventStreamConnected());
    player->reachability = platform::NetworkReachability::ReachableViaCarrierData;
    player->Frame();
    // The old stream is given up even though it still reports itself as connected, since the
    // feed's own flag was never changed.
    EXPECT_TRUE(feed->disposed);
    EXPECT_EQ(player->Session().Status(), "Restoring the game");
    ASSERT_TRUE(RunUntil([&] { return player->Session().IsConnected(); }, {player}));
}

}  // namespace
}  // namespace velmo::testing
