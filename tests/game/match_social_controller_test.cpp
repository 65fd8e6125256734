// The reactions service against the local backend over loopback: the baseline that hides what was
// there before, new reactions from the poll and from the event stream each shown once, the switch,
// the cool-downs the replies set, and the backend's general and per-phrase refusals.
#include "game/match_social_controller.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/reaction_routes.h"
#include "game/social_preferences.h"
#include "sessions/online_match_harness.h"
#include "ui/game_preferences.h"

namespace velmo::testing {
namespace {

struct Shown {
    std::optional<std::string> id;
    bool own = false;
};

struct SocialSide {
    platform::WeakHandle<MatchSocialController> service;
    std::vector<Shown> shown;

    // The reactions shown (not the hides), in order.
    std::vector<std::pair<std::string, bool>> Reactions() const {
        std::vector<std::pair<std::string, bool>> out;
        for (const Shown& entry : shown)
            if (entry.id) out.emplace_back(*entry.id, entry.own);
        return out;
    }
};

class MatchSocial : public OnlineMatchFixture {
protected:
    void SetUp() override {
        OnlineMatchFixture::SetUp();
        GamePreferences::UseStore(&switches);
        reactions =
            std::make_unique<backend::ReactionRoutes>(server, store, [this] { return backendMs.load(); });
        server.Exclusive([&] {
            reactions->SetMessageSink([this](const std::string& id, const std::string& message) {
                std::lock_guard hold(outboxGate);
                outbox.emplace_back(id, message);
            });
        });
    }
    void TearDown() override {
        sides.clear();
        OnlineMatchFixture::TearDown();
        GamePreferences::UseStore(nullptr);
    }

    SocialSide& Attach(OnlinePlayer& player) {
        sides.push_back(std::make_unique<SocialSide>());
        SocialSide& side = *sides.back();
        side.service = player.host->AddComponent<MatchSocialController>();
        side.service->Initialize(player.client.get(), player.session.Get(), [] { return true; });
        side.service->Display.Subscribe([&side](const std::optional<std::string>& id, bool own) {
            side.shown.push_back({id, own});
        });
        return side;
    }

    void AddReaction(const std::string& account, const std::string& reaction) {
        server.Exclusive([&] { reactions->Add(matchId, account, reaction); });
    }

    std::size_t Polls() const { return server.CountRequests("GET", Path("/reactions")); }

    // Sends and runs frames until the completion came; answers its text.
    UiText SendAndWait(SocialSide& side, const std::string& reaction, std::vector<OnlinePlayer*> players) {
        bool done = false;
        UiText result;
        side.service->Send(reaction, [&](UiText error) {
            done = true;
            result = std::move(error);
        });
        EXPECT_TRUE(RunUntil([&] { return done; }, std::move(players)));
        return result;
    }

    MemoryPreferenceStore switches;
    std::atomic<std::int64_t> backendMs{1'800'000'000'000};
    std::unique_ptr<backend::ReactionRoutes> reactions;
    std::vector<std::unique_ptr<SocialSide>> sides;
};

TEST(MatchSocialWait, WholeSecondsLeftStayInRange) {
    constexpr int Most = std::numeric_limits<int>::max();
    const struct {
        double end;
        double now;
        int seconds;
    } cases[] = {
        {10, 10, 0},
        {9, 10, 0},
        {10.2, 10, 1},
        {13, 10, 3},
        // The longest cool-down a reply can name, after the sum with the clock rounds up.
        {0.1 + 2147483647.0, 0.1, Most},
        {2147483647.0 + 1.5, 1.0, Most},
        {1e300, 0, Most},
        {std::numeric_limits<double>::infinity(), 0, Most},
        {-std::numeric_limits<double>::infinity(), 0, 0},
        {std::numeric_limits<double>::quiet_NaN(), 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.end);
        EXPECT_EQ(MatchSocialController::WholeSecondsLeft(c.end, c.now), c.seconds);
    }
}

TEST_F(MatchSocial, APolledMatchShowsOnlyReactionsNewerThanItsBaselineEachOnce) {
    autoPlay = false;
    OnlinePlayer* player = NewPlayer();
    const std::string house = House();
    matchId = CreateMatch(AccountOf(*player), house);
    AddReaction(house, "hello");
    AddReaction(house, "thanks");
    player->Session().Begin(*player->client, matchId);
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    SocialSide& side = Attach(*player);

    // The first poll only learns where the feed stands.
    ASSERT_TRUE(RunUntil([&] { return !side.service->NeedsBaseline(); }, {player}));
    EXPECT_EQ(side.service->Cursor(), 2);
    RunFrames(20, {player});
    EXPECT_TRUE(side.Reactions().empty());

    // Two new ones in one page: only the later shows, and only once.
    AddReaction(house, "good_game");
    AddReaction(house, "nice_move");
    ASSERT_TRUE(RunUntil([&] { return !side.Reactions().empty(); }, {player}));
    RunFrames(40, {player});
    EXPECT_EQ(side.Reactions(), (std::vector<std::pair<std::string, bool>>{{"nice_move", false}}));
    EXPECT_EQ(side.service->Cursor(), 4);

    // Without the stream it keeps polling, every 1.5 s plus the request time.
    const std::size_t before = Polls();
    RunFrames(60, {player});  // 6 s of the player's clock
    EXPECT_GE(Polls() - before, 1u);
    EXPECT_LE(Polls() - before, 4u);

    // An unknown phrase moves the cursor on but shows nothing.
    AddReaction(house, "shout");
    ASSERT_TRUE(RunUntil([&] { return side.service->Cursor() == 5; }, {player}));
    EXPECT_EQ(side.Reactions().size(), 1u);
    // Switched off: both banners hide; what arrives meanwhile never shows, even once switched on.
    side.shown.clear();
    SocialPreferences::SetReactionsEnabled(false);
    ASSERT_EQ(side.shown.size(), 2u);
    EXPECT_FALSE(side.shown[0].id);
    EXPECT_FALSE(side.shown[1].id);
    AddReaction(house, "hello");
    RunFrames(40, {player});
    SocialPreferences::SetReactionsEnabled(true);
    ASSERT_TRUE(RunUntil([&] { return !side.service->NeedsBaseline(); }, {player}));
    RunFrames(20, {player});
    EXPECT_TRUE(side.Reactions().empty());
    AddReaction(house, "good_luck");
    ASSERT_TRUE(RunUntil([&] { return !side.Reactions().empty(); }, {player}));
    EXPECT_EQ(side.Reactions().back(), (std::pair<std::string, bool>{"good_luck", false}));

    // A page of broken records shows only its well-formed one; a body that is no page changes nothing.
    const std::size_t shown = side.Reactions().size();
    backend::ScriptedReply broken;
    broken.body =
        R"({"reactions":[{"id":12},{"id":11,"reaction":"hello"},{"reaction":"thanks"}],"cursor":12})";
    server.Script("GET", Path("/reactions"), broken);
    backend::ScriptedReply garbage;
    garbage.body = "<html>not json</html>";
    server.Script("GET", Path("/reactions"), garbage);
    ASSERT_TRUE(RunUntil([&] { return side.service->Cursor() == 12; }, {player}));
    RunFrames(40, {player});
    EXPECT_EQ(side.service->Cursor(), 12);
    ASSERT_EQ(side.Reactions().size(), shown + 1);
    EXPECT_EQ(side.Reactions().back(), (std::pair<std::string, bool>{"hello", false}));
}

TEST_F(MatchSocial, OnTheStreamBothPlayersSeeEachReactionOnceWithoutPollingAndCooldownsHold) {
    StartStream();
    autoPlay = false;
    OnlinePlayer* white = NewPlayer();
    OnlinePlayer* black = NewPlayer();
    matchId = CreateMatch(AccountOf(*white), AccountOf(*black));
    white->Session().Begin(*white->client, matchId);
    black->Session().Begin(*black->client, matchId);
    auto live = [](OnlinePlayer& p) { return IsActiveAndConnected(p) && p.Session().EventStreamConnected(); };
    ASSERT_TRUE(RunUntil([&] { return live(*white) && live(*black); }, {white, black}));
    SocialSide& sender = Attach(*white);
    SocialSide& receiver = Attach(*black);
    ASSERT_TRUE(
        RunUntil([&] { return !sender.service->NeedsBaseline() && !receiver.service->NeedsBaseline(); },
                 {white, black}));

    // With the stream up and a baseline known, nobody polls.
    const std::size_t polls = Polls();
    RunFrames(50, {white, black});
    EXPECT_EQ(Polls(), polls);

    EXPECT_TRUE(SendAndWait(sender, "hello", {white, black}).IsNone());
    // The reply's cool-downs: 3 s for any phrase, 20 s for this one; a refused send asks nothing of
    // the backend.
    ASSERT_GT(sender.service->SendWait(), 0);
    EXPECT_LE(sender.service->SendWait(), 3);
    const UiText wait = SendAndWait(sender, "thanks", {white});
    EXPECT_EQ(wait.Key(), "social.reaction_wait");
    EXPECT_EQ(wait.Resolve(UiLanguage::English),
              "Next reaction in " + std::to_string(sender.service->SendWait()) + " s");

    ASSERT_TRUE(RunUntil([&] { return !receiver.Reactions().empty(); }, {white, black}));
    RunFrames(30, {white, black});  // the stream's echo reaches the sender too
    EXPECT_EQ(sender.Reactions(), (std::vector<std::pair<std::string, bool>>{{"hello", true}}));
    EXPECT_EQ(receiver.Reactions(), (std::vector<std::pair<std::string, bool>>{{"hello", false}}));
    EXPECT_EQ(sender.service->LastOwnReaction(), 1);
    EXPECT_EQ(Polls(), polls);

    RunFrames(35, {white, black});
    EXPECT_EQ(sender.service->SendWait(), 0);
    EXPECT_EQ(SendAndWait(sender, "hello", {white}).Key(), "social.reaction_choose_another");
    EXPECT_GT(sender.service->RepeatWait("hello"), 10);
    EXPECT_EQ(sender.service->RepeatWait("thanks"), 0);
    EXPECT_EQ(server.CountRequests("POST", Path("/reactions")), 1u);
    EXPECT_EQ(SendAndWait(sender, "shout", {white}).Key(), "social.reactions_unavailable");
}

TEST_F(MatchSocial, AGeneralRefusalBlocksEverySendAndAPerPhraseOneOnlyThatPhrase) {
    autoPlay = false;
    OnlinePlayer* player = NewPlayer();
    const std::string house = House();
    matchId = CreateMatch(AccountOf(*player), house);
    player->Session().Begin(*player->client, matchId);
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    SocialSide* side = &Attach(*player);
    ASSERT_TRUE(RunUntil([&] { return side->service->Ready(); }, {player}));
    EXPECT_TRUE(SendAndWait(*side, "hello", {player}).IsNone());

    // The player's clock has moved on past the cool-down, the backend's has not.
    RunFrames(35, {player});
    ASSERT_EQ(side->service->SendWait(), 0);
    EXPECT_EQ(SendAndWait(*side, "thanks", {player}).Key(), "api.too_many_attempts");
    EXPECT_EQ(side->service->SendWait(), 3);
    EXPECT_EQ(side->service->RepeatWait("thanks"), 0);
    EXPECT_EQ(SendAndWait(*side, "good_luck", {player}).Key(), "social.reaction_wait");

    // After a restart the device has forgotten its cool-downs; the backend still holds "hello" for
    // another 15 s but nothing else.
    backendMs += 5000;
    sides.clear();
    player->MakeSession();
    player->Session().Begin(*player->client, matchId);
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    side = &Attach(*player);
    ASSERT_TRUE(RunUntil([&] { return side->service->Ready(); }, {player}));
    EXPECT_EQ(SendAndWait(*side, "hello", {player}).Key(), "api.too_many_attempts");
    EXPECT_EQ(side->service->RepeatWait("hello"), 15);
    EXPECT_EQ(side->service->SendWait(), 0);
    EXPECT_TRUE(SendAndWait(*side, "thanks", {player}).IsNone());
    EXPECT_EQ(side->Reactions(), (std::vector<std::pair<std::string, bool>>{{"thanks", true}}));
}

TEST_F(MatchSocial, CooldownsFollowTheAccountAcrossMatchesAndEndWithASignOut) {
    autoPlay = false;
    OnlinePlayer* player = NewPlayer();
    const std::string house = House();
    matchId = CreateMatch(AccountOf(*player), house);
    player->Session().Begin(*player->client, matchId);
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player); }, {player}));
    SocialSide& side = Attach(*player);
    ASSERT_TRUE(RunUntil([&] { return side.service->Ready(); }, {player}));
    EXPECT_TRUE(SendAndWait(side, "good_luck", {player}).IsNone());
    ASSERT_TRUE(RunUntil([&] { return side.service->Cursor() == 1; }, {player}));

    // Another match of the same account: a new baseline and feed, the same cool-downs.
    matchId = CreateMatch(house, AccountOf(*player));
    player->Session().Begin(*player->client, matchId);
    // The service rebinds at its next check, at most half a second later.
    ASSERT_TRUE(RunUntil([&] { return side.service->Cursor() == 0; }, {player}));
    ASSERT_TRUE(RunUntil([&] { return IsActiveAndConnected(*player) && side.service->Ready(); }, {player}));
    EXPECT_GT(side.service->RepeatWait("good_luck"), 0);
    ASSERT_TRUE(RunUntil([&] { return side.service->SendWait() == 0; }, {player}));
    EXPECT_EQ(SendAndWait(side, "good_luck", {player}).Key(), "social.reaction_choose_another");
    // The banners were cleared for the new match.
    ASSERT_GE(side.shown.size(), 2u);
    EXPECT_FALSE(side.shown.back().id);

    // Another account on this device starts with none, as soon as the service rebinds (and so
    // hides the banners once more), long before the old cool-down would have run out.
    const double signedOut = player->clock.RealtimeSinceStartup();
    const std::size_t shownBefore = side.shown.size();
    player->client->ClearSession();
    bool done = false;
    player->client->EnsureGuest([&](bool, ApiErrorText) { done = true; });
    ASSERT_TRUE(RunUntil([&] { return done && side.shown.size() >= shownBefore + 2; }, {player}));
    ASSERT_LT(player->clock.RealtimeSinceStartup() - signedOut, 10);
    EXPECT_EQ(side.service->RepeatWait("good_luck"), 0);
    EXPECT_EQ(side.service->SendWait(), 0);
    EXPECT_FALSE(side.service->Ready());  // the old account's match is gone with it
}

}  // namespace
}  // namespace velmo::testing
