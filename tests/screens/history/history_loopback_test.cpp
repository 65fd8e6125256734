// The replay and history reads against the test backend over real loopback sockets.

#include <gtest/gtest.h>

#include "backend/replay_routes.h"
#include "common/errors.h"
#include "rules/heuristic_bot.h"
#include "rules/invalid_move_exception.h"
#include "screens/history/match_history_list.h"
#include "screens/history/replay_builder.h"
#include "screens/history/replay_download.h"
#include "screens/section_loopback.h"
#include "sessions/online_match_harness.h"

namespace velmo {
namespace {

// Matches are played or automated on the backend, then read back through the same list and
// download classes the screens use. Get supplies the pages, ReplayDownload joins and checks them,
// and ReplayBuilder verifies the log and turns it into frames.
class SectionLoopback : public testing::SectionLoopbackFixture {
protected:
    void SetUp() override {
        OnlineMatchFixture::SetUp();
        // The routes share the store in which the fixture's matches are made, so the replays read
        // here are logs of games that really ran on this server.
        backend::RegisterReplayRoutes(server, store);
    }

    // Downloads and verifies a replay as the loading screen does.
    ReplayBuilder::Frames Replay(testing::OnlinePlayer& player, const std::string& id, MatchReply& final) {
        bool keyed = false;
        // The key is fetched over the network and has to be there before Build asks for it through
        // FairnessKeyFor, hence the wait before the download starts.
        player.client->EnsureFairnessKey([&](bool ok, ApiErrorText) { keyed = ok; });
        EXPECT_TRUE(RunUntil([&] { return keyed; }, {&player}));
        ReplayDownload download(id);
        int pages = 0;
        // Accept alone moves the state on: to another page, to Complete or to Failed. Path follows
        // the same state, so it has to be asked again on each round.
        while (download.State() == ReplayDownload::Step::NextPage) {
            auto [page, error] = Get<MetaReplayPage>(player, download.Path());
            download.Accept(page, error.empty() ? UiText() : L::Raw(error));
            ++pages;
        }
        EXPECT_EQ(download.State(), ReplayDownload::Step::Complete) << download.Failure().Resolve();
        EXPECT_GE(pages, 1);
        ReplayBuilder::Frames frames;
        // EXPECT does not stop the function, so a failed download has to leave here before its
        // final snapshot is used. The caller then gets empty frames and an untouched `final`.
        if (download.State() != ReplayDownload::Step::Complete) return frames;
        // Copied out because the download, which holds the snapshot, ends with this function.
        final = *download.Final();
        ReplayBuilder::Build(frames, download.Final(), download.Events(), AccountOf(player),
                             [&](const WireText& keyId) { return player.client->FairnessKeyFor(keyId); });
        return frames;
    }
};

TEST_F(SectionLoopback, AMatchBetweenTwoClientsIsInBothHistoriesAndReplaysToItsLastFrame) {
    auto white = NewPlayer();
    auto black = NewPlayer();
    const auto id = CreateMatch(AccountOf(*white), AccountOf(*black));
    white->Session().Begin(*white->client, id);
    black->Session().Begin(*black->client, id);
    // A complete game between two clients is played inside this wait, which is why it gets a
    // longer limit than the others.
    ASSERT_TRUE(RunUntil([&] { return Finished(*white) && Finished(*black); }, {white, black}, 60));

    for (auto* player : {white, black}) {
        MatchHistoryList history;
        auto [page, error] = Get<MetaHistoryPage>(*player, history.Path(false));
        ASSERT_TRUE(page) << error;
        history.Append(*page);
        ASSERT_EQ(history.Entries().size(), 1u);
        const auto& entry = history.Entries()[0];
        EXPECT_EQ(entry.id, id);
        EXPECT_TRUE(MatchHistoryList::IsOver(entry.status));
        EXPECT_EQ(MatchHistoryList::ActionText(entry).Key(), "history.replay");
        // The history entry has no seat, so the expected result is worked out from the session:
        // the player won if the winner's index is their own.
        const bool won = *player->Session().WinnerPlayerIndex() == player->Session().OwnPlayerIndex();
        EXPECT_EQ(entry.won, won);
        EXPECT_EQ(MatchHistoryList::HistoryResult(entry).Key(), won ? "history.win" : "history.loss");
        // Seen from White the opponent is Black's account and the other way round, so a list that
        // returned the viewer's own id would fail on both passes.
        EXPECT_EQ(MatchHistoryList::BlockableOpponent(entry.opponentId),
                  AccountOf(player == white ? *black : *white));

        MatchReply final;
        auto frames = Replay(*player, *entry.id, final);
        ASSERT_GT(frames.size(), 30u);
        // The last frame is the end position both clients saw.
        const auto& last = frames.back()->snapshot;
        // This form of std::equal takes its length from the frame's points and reads as many from
        // the final position.
        EXPECT_TRUE(std::equal(last.Points.begin(), last.Points.end(), final.position->points->begin()));
        // The game ends when one side has borne off all 15 of its checkers, so one of the two
        // counts must have reached 15.
        EXPECT_TRUE(last.WhiteOff == 15 || last.BlackOff == 15);
        EXPECT_EQ(last.WhiteOff, player->Session().Snapshot()->WhiteOff);
        EXPECT_EQ(last.BlackOff, player->Session().Snapshot()->BlackOff);
        // Captions call the viewer's own moves "you".
        const int seat = player == white ? 0 : 1;
        for (const auto& frame : frames) {
            // Frames without a step show no checker move and so have no mover to name.
            if (!frame->step) continue;
            const auto& name = std::get<UiText>(frame->detail.Arguments()[1].Get());
            // A positive sign is White's move and White sits at seat 0. For Black, seat 1, a step
            // with sign -1 gives false == false, which is true, so the caption must say "you".
            // White's step gives true == false and must name the opponent.
            EXPECT_EQ(name.Key(), (frame->step->Sign > 0) == (seat == 0) ? "section.replay.you"
                                                                         : "section.replay.opponent");
        }
    }
    // A stranger may not read the log.
    auto stranger = NewPlayer();
    // The path is written out by hand because a refusal of the very first page is what matters
    // here.
    auto [page, error] = Get<MetaReplayPage>(*stranger, "/matches/" + id + "/replay?afterSequence=0");
    EXPECT_FALSE(page);
    EXPECT_FALSE(error.empty());
}

TEST_F(SectionLoopback, ALogThatChangesBetweenPagesFailsAndItsRetryStartsAgain) {
    auto player = NewPlayer();
    Automate(AccountOf(*player));
    const auto id = CreateMatch(AccountOf(*player), House());
    bool keyed = false;
    player->client->EnsureFairnessKey([&](bool ok, ApiErrorText) { keyed = ok; });
    ASSERT_TRUE(RunUntil([&] { return keyed; }, {player}));

    ReplayDownload download(id);
    auto [first, error] = Get<MetaReplayPage>(*player, download.Path());
    ASSERT_TRUE(first) << error;
    // Pretend the first page was short: a later read sees a different sequence.
    first->events->resize(10);
    // Sequences start at 1 without gaps, so ten events end at sequence 10 and the cursor has to
    // say 10 as well. A different number would fail as a bad cursor before the change of the log
    // is reached.
    first->nextAfterSequence = 10;
    ASSERT_EQ(download.Accept(first), ReplayDownload::Step::NextPage);
    // The log grows by one event between the two reads, as it would if the match went on while
    // someone was downloading it.
    server.Exclusive([&] {
        MetaReplayEvent noted;
        noted.sequence = store.Sequence(id) + 1;
        noted.kind = std::string("noted");
        noted.payload = MetaReplayPayload{};
        store.AppendRawEvent(id, noted);
    });
    auto [second, secondError] = Get<MetaReplayPage>(*player, download.Path());
    ASSERT_TRUE(second) << secondError;
    // The download still holds the first page's snapshot. The second is one sequence further, and
    // this difference is what Accept must refuse.
    EXPECT_EQ(second->snapshot->sequence, download.Final()->sequence + 1);
    EXPECT_EQ(download.Accept(second), ReplayDownload::Step::Failed);
    EXPECT_EQ(download.Failure().Key(), "history.changed");

    // The retry reads from the first page again and verifies (an unknown kind is not read).
    MatchReply final;
    // Replay creates a new ReplayDownload, so nothing of the failed attempt is carried over.
    auto frames = Replay(*player, id, final);
    EXPECT_FALSE(frames.empty());
}

// Tampered logs served over the socket end on their own texts, never on frames.
TEST_F(SectionLoopback, TamperedLogsFromTheBackendEndOnTheirOwnTexts) {
    auto player = NewPlayer();
    Automate(AccountOf(*player));
    const auto id = CreateMatch(AccountOf(*player), House());
    bool keyed = false;
    player->client->EnsureFairnessKey([&](bool ok, ApiErrorText) { keyed = ok; });
    ASSERT_TRUE(RunUntil([&] { return keyed; }, {player}));
    MetaReplayPage real;
    // Snapshot and events are taken in one exclusive block, so they belong to the same state of
    // the match.
    server.Exclusive([&] {
        real.snapshot = store.Snapshot(id);
        real.events = store.EventsAfter(id, 0);
    });
    // One event for each sequence number confirms that the log is complete before it is damaged.
    // Otherwise a case could fail for a reason of its own.
    ASSERT_EQ(real.events->size(), static_cast<std::size_t>(real.snapshot->sequence));

    auto nth = [](MetaReplayPage& page, std::string_view kind, int n) -> MetaReplayEvent& {
        // Counts from zero among events of the wanted kind, as n goes down just on a match. For
        // "turn" with n = 1, the first turn compares 1 and leaves 0, and the second compares 0 and
        // is returned. The reference points into the page, so changing it changes that page.
        for (auto& event : *page.events)
            if (event.kind == kind && n-- == 0) return event;
        throw std::runtime_error("no such event");
    };
    using Change = std::function<void(MetaReplayPage&)>;
    // The first four keys can come from the download alone, since they concern the order,
    // completeness and fields of the pages. The integrity cases keep a page that reads normally
    // but no longer agrees with itself, its signature or its seed.
    const std::vector<std::pair<const char*, Change>> cases = {
        {"history.out_of_order", [](MetaReplayPage& p) { p.events->erase(p.events->begin()); }},
        {"history.incomplete", [](MetaReplayPage& p) { p.events->pop_back(); }},
        {"history.bad_cursor", [](MetaReplayPage& p) { p.nextAfterSequence = 3; }},
        {"history.missing_data", [](MetaReplayPage& p) { p.snapshot.reset(); }},
        {"history.integrity_failed",
         [](MetaReplayPage& p) { p.snapshot->id = "0f8fad5b-d9cb-469f-a165-70867728950e"; }},
        {"history.integrity_failed",
         [&](MetaReplayPage& p) {
             auto& dice = *nth(p, "started", 0).payload->dice;
             dice[1] = dice[0];
         }},
        {"history.integrity_failed",
         [&](MetaReplayPage& p) {
             auto& turn = *nth(p, "turn", 1).payload;
             turn.player = 1 - turn.player;
         }},
        {"history.integrity_failed",
         [&](MetaReplayPage& p) { nth(p, "turn_started", 2).payload->position->whiteTurns += 1; }},
        {"history.integrity_failed", [](MetaReplayPage& p) { p.snapshot->startSignature = std::string(); }},
        {"history.integrity_failed",
         [](MetaReplayPage& p) {
             auto& seed = *p.snapshot->revealedSeed;
             // The character is replaced by one that surely differs: an 'a' becomes 'b' and
             // anything else becomes 'a'. The seed keeps its length.
             seed[5] = seed[5] == 'a' ? 'b' : 'a';
         }},
    };
    for (const auto& [key, change] : cases) {
        // Each case starts from a fresh copy, so one change cannot add to another.
        MetaReplayPage page = real;
        change(page);
        backend::ScriptedReply reply;
        reply.body = ToJson(page);
        server.Script("GET", "/api/v1/matches/" + id + "/replay", reply);
        ReplayDownload download(id);
        auto [served, error] = Get<MetaReplayPage>(*player, download.Path());
        download.Accept(served, error.empty() ? UiText() : L::Raw(error));
        std::string outcome;
        if (download.State() == ReplayDownload::Step::Failed) {
            outcome = std::string(download.Failure().Key());
        } else if (download.State() == ReplayDownload::Step::Complete) {
            ReplayBuilder::Frames frames;
            // Build reports a failed verification by throwing one of these three types, which all
            // count as the same outcome here. An exception of another type would escape and fail
            // the test.
            try {
                ReplayBuilder::Build(frames, download.Final(), download.Events(), AccountOf(*player),
                                     [&](const WireText& k) { return player->client->FairnessKeyFor(k); });
                outcome = "verified";
            } catch (const InvalidOperationError&) {
                outcome = "history.integrity_failed";
            } catch (const ArgumentError&) {
                outcome = "history.integrity_failed";
            } catch (const InvalidMoveException&) {
                outcome = "history.integrity_failed";
            }
        } else {
            // Nothing further is read in this case, and the text matches no expected key, so a
            // page that wrongly asks for more is reported as a mismatch.
            outcome = "more pages";
        }
        EXPECT_EQ(outcome, key);
    }
    // Replay below has to be answered by the real route and not by a scripted page that may be
    // left over.
    server.ClearScripts();
    // The untouched log still verifies.
    MatchReply final;
    EXPECT_FALSE(Replay(*player, id, final).empty());
}

TEST_F(SectionLoopback, HistoryPagesAreFollowedByCursorAndNeverListAMatchTwice) {
    auto player = NewPlayer();
    Automate(AccountOf(*player));
    const auto house = House();
    // Ids in the order of creation, which the list has to return in reverse. Odd matches seat the
    // player first and even ones second, with the flag set to false, so both kinds of row occur.
    std::vector<std::string> made;
    for (int i = 0; i < 45; ++i)
        made.push_back(i % 2 ? CreateMatch(AccountOf(*player), house)
                             : CreateMatch(house, AccountOf(*player), false));

    MatchHistoryList history;
    int pages = 0;
    std::string previousPath;
    bool first = true;
    // The first page is read without a cursor and before HasMore can say anything, hence the
    // separate flag.
    while (first || history.HasMore()) {
        const auto path = history.Path(!first);
        first = false;
        auto [page, error] = Get<MetaHistoryPage>(*player, path);
        ASSERT_TRUE(page) << error;
        history.Append(*page);
        ++pages;
        if (pages == 2) {
            // The same page delivered again (a retry) adds nothing, and the cursor stays its own.
            auto again = Get<MetaHistoryPage>(*player, path).first;
            // Append returns how many entries were new, so 0 means that each match on the repeated
            // page was recognised by the list.
            EXPECT_EQ(history.Append(*again), 0u);
        }
        // Stops the loop if the cursor ever fails to move on, which would otherwise read the same
        // page for ever.
        ASSERT_LT(pages, 10);
    }
    EXPECT_EQ(pages, 3);
    // Equal sizes together with the comparison by position below rule out both a missing match and
    // a doubled one.
    ASSERT_EQ(history.Entries().size(), made.size());
    // Newest first, as the backend orders them; every row is ranked or a friend game by its flag.
    for (std::size_t i = 0; i < made.size(); ++i) {
        const auto& entry = history.Entries()[i];
        // For 45 matches, row 0 must be made[44] and row 44 must be made[0].
        EXPECT_EQ(entry.id, made[made.size() - 1 - i]);
        EXPECT_TRUE(entry.finishedAt);
        EXPECT_EQ(std::get<UiText>(MatchHistoryList::ResultLine(entry).Arguments()[0].Get()).Key(),
                  entry.ranked ? "history.ranked" : "history.friend_game");
    }
    // After the last page no cursor is left, so even a request for the next page gives the plain
    // path.
    EXPECT_EQ(history.Path(true), "/matches/history");
}

}  // namespace
}  // namespace velmo
