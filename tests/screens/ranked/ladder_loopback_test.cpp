// The ladder's reads against the test backend over real loopback sockets.

#include <gtest/gtest.h>

#include <set>

#include "backend/standings_routes.h"
#include "rules/heuristic_bot.h"
#include "screens/ranked/ranked_tables.h"
#include "screens/section_loopback.h"
#include "sessions/online_match_harness.h"

namespace velmo {
namespace {

// The reply of the match result route, as the result card reads it.
struct ResultReply {
    bool ratingAvailable = false;
    int ratingAfter = 0;
    int ratingDelta = 0;
    std::int64_t seasonId = 0;
    VELMO_WIRE_FIELDS(ratingAvailable, ratingAfter, ratingDelta, seasonId)
};

class SectionLoopback : public testing::SectionLoopbackFixture {
protected:
    void SetUp() override {
        OnlineMatchFixture::SetUp();
        backend::RegisterStandingsRoutes(server, store);
    }
};

TEST_F(SectionLoopback, TheLadderReadsStandingsFromRankedMatchesAndPagesTheProvisionalTable) {
    auto player = NewPlayer();
    const auto self = AccountOf(*player);
    Automate(self);
    // Twelve players meet twice each: all qualify (22 games, 11 opponents).
    std::vector<std::string> ring = {self};
    for (int i = 0; i < 11; ++i) ring.push_back(House());
    for (int round = 0; round < 2; ++round)
        for (std::size_t a = 0; a < ring.size(); ++a)
            for (std::size_t b = a + 1; b < ring.size(); ++b)
                round ? CreateMatch(ring[b], ring[a]) : CreateMatch(ring[a], ring[b]);
    // 110 more players with one game each fill the provisional table beyond a page.
    for (int i = 0; i < 55; ++i) CreateMatch(House(), House());
    // A friend game counts for nothing.
    CreateMatch(self, ring[1], false);

    auto [own, error] = Get<MetaRanking>(*player, "/ranking/me");
    ASSERT_TRUE(own) << error;
    EXPECT_TRUE(own->qualified);
    EXPECT_EQ(own->seasonGames, 22);
    EXPECT_EQ(own->uniqueOpponents, 11);
    EXPECT_EQ(RankedTables::InitialTab(*own), 0);
    EXPECT_TRUE(RankedTables::ShowsLeagueEmblem(*own));
    EXPECT_EQ(RankedTables::CalibrationShown(*own), 10);
    EXPECT_EQ(RankedTables::SeasonGamesShown(*own), 20);
    EXPECT_EQ(RankedTables::OwnPlaceText(*own, std::string("Me"), true).Key(), "section.season.own_row");
    ASSERT_TRUE(own->recentOpponent && own->recentOpponent->entry);
    EXPECT_EQ(own->recentOpponent->entry->accountId, ring.back());

    auto leaders = Get<MetaRankingList>(*player, "/leaderboard").first;
    ASSERT_TRUE(leaders && leaders->items);
    EXPECT_EQ(leaders->items->size(), 12u);
    EXPECT_FALSE(RankedTables::ShowsNeighbours(*leaders->items, own->neighbors));

    ProvisionalTable table;
    auto firstPage = Get<MetaRankingList>(*player, RankedTables::ProvisionalPath(own->seasonId)).first;
    ASSERT_TRUE(firstPage);
    table.First(firstPage->items);
    EXPECT_EQ(table.Entries().size(), 100u);
    EXPECT_TRUE(table.HasMore());
    EXPECT_TRUE(RankedTables::ShowsNeighbours({}, own->provisionalNeighbors));
    int after = 0;
    ASSERT_TRUE(table.BeginMore(after));
    EXPECT_FALSE(table.BeginMore(after));  // one page at a time
    EXPECT_EQ(after, 100);
    auto secondPage =
        Get<MetaRankingList>(*player, RankedTables::ProvisionalPath(own->seasonId, after)).first;
    ASSERT_TRUE(secondPage);
    table.Complete(secondPage->items);
    EXPECT_FALSE(table.HasMore());
    ASSERT_EQ(table.Entries().size(), 122u);
    // A page that repeats players replaces their rows; the table stays in place order.
    auto overlap = Get<MetaRankingList>(*player, RankedTables::ProvisionalPath(own->seasonId, 90)).first;
    table.Complete(overlap->items);
    std::set<std::string> accounts;
    for (std::size_t i = 0; i < table.Entries().size(); ++i) {
        EXPECT_EQ(table.Entries()[i].place, static_cast<int>(i) + 1);
        accounts.insert(*table.Entries()[i].accountId);
    }
    EXPECT_EQ(accounts.size(), 122u);
    // With the whole table listed, every neighbour is in it.
    EXPECT_FALSE(RankedTables::ShowsNeighbours(table.Entries(), own->provisionalNeighbors));

    // An unknown season is refused.
    auto [none, noneError] = Get<MetaRankingList>(*player, RankedTables::ProvisionalPath(own->seasonId + 1));
    EXPECT_FALSE(none);
}

TEST_F(SectionLoopback, EveryMatchResultIsTheRatingChangeTheStandingsShow) {
    auto player = NewPlayer();
    const auto self = AccountOf(*player);
    Automate(self);
    const std::vector<std::string> others = {House(), House(), House()};
    // Ranked matches in both seats, with a match between two others in between (it moves an
    // opponent's rating, so the changes differ), and a friend game that rates nothing.
    std::vector<std::string> rated;
    rated.push_back(CreateMatch(self, others[0]));
    CreateMatch(others[0], others[1]);
    CreateMatch(others[1], others[0]);
    rated.push_back(CreateMatch(others[0], self));
    const auto friendly = CreateMatch(self, others[2], false);
    rated.push_back(CreateMatch(self, others[1]));
    rated.push_back(CreateMatch(others[2], self));

    int before = 1000, sum = 0;
    std::set<int> deltas;
    for (const auto& id : rated) {
        auto [result, error] = Get<ResultReply>(*player, "/matches/" + id + "/result");
        ASSERT_TRUE(result) << error;
        EXPECT_TRUE(result->ratingAvailable);
        EXPECT_EQ(result->seasonId, 1);
        EXPECT_NE(result->ratingDelta, 0);
        // Each match starts where the previous one ended.
        EXPECT_EQ(result->ratingAfter - result->ratingDelta, before) << id;
        before = result->ratingAfter;
        sum += result->ratingDelta;
        deltas.insert(std::abs(result->ratingDelta));
    }
    EXPECT_GT(deltas.size(), 1u);  // Elo, not a fixed step
    auto [unrated, unratedError] = Get<ResultReply>(*player, "/matches/" + friendly + "/result");
    ASSERT_TRUE(unrated) << unratedError;
    EXPECT_FALSE(unrated->ratingAvailable);
    EXPECT_EQ(unrated->ratingDelta, 0);
    EXPECT_EQ(unrated->seasonId, 0);

    // The standings hold the rating the last result reached.
    auto [own, error] = Get<MetaRanking>(*player, "/ranking/me");
    ASSERT_TRUE(own) << error;
    EXPECT_EQ(own->rating, before);
    EXPECT_EQ(own->rating, 1000 + sum);
    EXPECT_EQ(own->ratedGames, static_cast<int>(rated.size()));
    auto table = Get<MetaRankingList>(*player, RankedTables::ProvisionalPath(own->seasonId)).first;
    ASSERT_TRUE(table && table->items);
    bool listed = false;
    for (const auto& entry : *table->items)
        if (entry.accountId == self) {
            listed = true;
            EXPECT_EQ(entry.rating, before);
            EXPECT_EQ(entry.place, own->provisionalPlace);
        }
    EXPECT_TRUE(listed);
}

}  // namespace
}  // namespace velmo
