/*
 * Checks the number clamps, text choices and request paths of the ranked section, and the paging
 * of its provisional table, with data built in memory and no backend or screen. The RankedTables
 * tests fill a MetaRanking and compare the numbers, or the localisation key and arguments, that
 * the static functions derive from it. ProvisionalTable keeps state between calls: First takes the
 * opening page, BeginMore hands out the place to continue after, and Complete ends that request
 * with rows or an error.
 */
#include "screens/ranked/ranked_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "common/iso8601.h"
#include "localisation/l.h"

namespace velmo {
namespace {

MetaRankingEntry Player(std::string id, int place, int rating = 1000) {
    MetaRankingEntry entry;
    entry.accountId = std::move(id);
    entry.place = place;
    entry.rating = rating;
    return entry;
}

// One count goes into all four fields, so each row shows four clamps at once. Dots run the other
// way from the rest: 4 remaining gives 10 - 4 = 6 dots. At the low end 10 - Low does not fit in an
// int, so an int subtraction has to come after the clamp.
TEST(RankedTables, CountsAtTheEndsOfTheirRangeStayInsideTheSummary) {
    constexpr int Low = std::numeric_limits<std::int32_t>::min();
    constexpr int High = std::numeric_limits<std::int32_t>::max();
    const struct {
        int count;
        int dots;      // for calibrationRemaining
        int shown;     // ratedGames, out of 10
        int games;     // seasonGames, out of 20
        int opponents; // uniqueOpponents, out of the season's requirement
    } cases[] = {
        {Low, 10, 0, 0, 0},
        {-1, 10, 0, 0, 0},
        {0, 10, 0, 0, 0},
        {4, 6, 4, 4, std::min(4, RankedTables::SeasonOpponentsRequired)},
        {10, 0, 10, 10, std::min(10, RankedTables::SeasonOpponentsRequired)},
        {High, 0, 10, 20, RankedTables::SeasonOpponentsRequired},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        MetaRanking own;
        own.calibrationRemaining = c.count;
        own.ratedGames = c.count;
        own.seasonGames = c.count;
        own.uniqueOpponents = c.count;
        EXPECT_EQ(RankedTables::CalibrationDots(own), c.dots);
        EXPECT_EQ(RankedTables::CalibrationShown(own), c.shown);
        EXPECT_EQ(RankedTables::SeasonGamesShown(own), c.games);
        EXPECT_EQ(RankedTables::OpponentsShown(own), c.opponents);
    }
}

TEST(RankedTables, TheSummaryClampsItsCountsAndNamesTheSeasonsEnd) {
    MetaRanking own;
    own.seasonId = 7;
    // The two calibration fields disagree on purpose of the check: 3 remaining gives 7 dots, while
    // 14 rated games are cut to 10. Dots therefore come from calibrationRemaining, not from
    // ratedGames.
    own.ratedGames = 14;
    own.calibrationRemaining = 3;
    own.seasonGames = 31;
    own.uniqueOpponents = -2;
    EXPECT_FALSE(RankedTables::ShowsLeagueEmblem(own));
    EXPECT_EQ(RankedTables::CalibrationDots(own), 7);
    EXPECT_EQ(RankedTables::CalibrationShown(own), 10);
    EXPECT_EQ(RankedTables::SeasonGamesShown(own), 20);
    EXPECT_EQ(RankedTables::OpponentsShown(own), 0);
    EXPECT_EQ(RankedTables::InitialTab(own), 1);

    // A fixed present keeps the day counts below independent of the real clock.
    const std::int64_t now = *Iso8601::TryParseUnixMs("2026-12-27T12:00:00Z");
    struct Case {
        WireText endsAt;
        const char* key;
        std::int64_t days;
    };
    // Part days round up: two days and one second give 3, exactly 24 hours give 1. An end already
    // past gives 0, not a negative number. A -1 marks the rows whose text has no day count to
    // compare.
    const Case cases[] = {
        {std::string("2026-12-29T12:00:01+00:00"), "section.season.remaining", 3},
        {std::string("2026-12-28T12:00:00Z"), "section.season.remaining", 1},
        {std::string("2026-12-01T00:00:00Z"), "section.season.remaining", 0},
        {std::string("soon"), "section.season.date_unknown", -1},
        {std::nullopt, "section.season.date_unknown", -1},
    };
    for (const auto& c : cases) {
        own.endsAt = c.endsAt;
        const auto line = RankedTables::StatusLine(own, now);
        EXPECT_EQ(line.Key(), c.key);
        EXPECT_EQ(std::get<std::int64_t>(line.Arguments()[0].Get()), 7);
        if (c.days >= 0) {
            EXPECT_EQ(std::get<std::int64_t>(line.Arguments()[1].Get()), c.days);
        }
    }
}

// The same entry is filled in step by step, so the order of these checks matters: each one relies
// on the fields set before it.
TEST(RankedTables, TheOwnRowAndPlayLabelFollowTheAccount) {
    MetaRanking own;
    EXPECT_EQ(RankedTables::OwnPlaceText(own, std::string("Me"), false).Key(),
              "section.season.link_required");
    EXPECT_EQ(RankedTables::OwnPlaceText(own, std::string("Me"), true).Key(), "ranking.after_first_game");
    own.seasonGames = 1;
    EXPECT_EQ(RankedTables::OwnPlaceText(own, std::string("Me"), true).Key(), "section.season.place_pending");
    own.provisionalPlace = 4;
    // A name of spaces alone counts as missing, and a placeholder text takes its argument slot.
    const auto provisional = RankedTables::OwnPlaceText(own, std::string("  "), true);
    EXPECT_EQ(provisional.Key(), "ranking.provisional_own");
    EXPECT_EQ(std::get<UiText>(provisional.Arguments()[1].Get()).Key(), "section.player_unavailable");
    // provisionalPlace is still 4 here, so this also shows that a qualified place wins over a
    // provisional one.
    own.qualified = true;
    own.place = 2;
    EXPECT_EQ(RankedTables::OwnPlaceText(own, std::string("Me"), true).Key(), "section.season.own_row");
    EXPECT_EQ(RankedTables::PlayerLabel(std::string("Ann")).Resolve(), "Ann");

    // Being signed out decides the label first, even when the second argument is true.
    EXPECT_EQ(RankedTables::PlayLabel(false, true).Key(), "section.ranked_sign_in");
    EXPECT_EQ(RankedTables::PlayLabel(true, true).Key(), "ranking.resume");
    EXPECT_EQ(RankedTables::PlayLabel(true, false).Key(), "section.ranked_action");
    EXPECT_EQ(std::string(RankedTables::LeagueBands()[2].second), "1300\u20131499");
    EXPECT_EQ(RankedTables::ProvisionalPath(3), "/leaderboard/provisional?seasonId=3");
    EXPECT_EQ(RankedTables::ProvisionalPath(3, 100), "/leaderboard/provisional?afterPlace=100&seasonId=3");
}

TEST(ProvisionalTable, PagesOfAHundredAnnounceMoreAndRepeatsReplaceRows) {
    std::vector<MetaRankingEntry> full;
    // Rows go in from place 100 down to 1, so finding place 1 in front afterwards proves that
    // First sorts them.
    for (int i = 100; i >= 1; --i) full.push_back(Player("p" + std::to_string(i), i));
    ProvisionalTable table;
    int after = -1;
    EXPECT_FALSE(table.BeginMore(after));  // nothing loaded yet
    table.First(full);
    EXPECT_TRUE(table.Loaded());
    EXPECT_TRUE(table.HasMore());
    EXPECT_EQ(table.Entries().front().place, 1);
    ASSERT_TRUE(table.BeginMore(after));
    EXPECT_EQ(after, 100);
    // A failed page keeps the rows and the announcement.
    table.Complete(std::nullopt, L::Raw("offline"));
    EXPECT_EQ(table.Error().Resolve(), "offline");
    EXPECT_TRUE(table.HasMore());
    // The failed page must have ended its request, or this retry would be refused.
    ASSERT_TRUE(table.BeginMore(after));
    // p100 is already held, so its row is replaced and only q is added: 100 + 1 = 101 rows. Two
    // rows are fewer than a full page of 100, which ends the paging.
    table.Complete(std::vector{Player("p100", 100, 1500), Player("q", 101)});
    EXPECT_FALSE(table.HasMore());
    EXPECT_FALSE(table.Error());
    ASSERT_EQ(table.Entries().size(), 101u);
    EXPECT_EQ(table.Entries()[99].rating, 1500);
    EXPECT_EQ(table.Entries()[100].accountId, "q");

    ProvisionalTable few;
    // Drops p1, the last one pushed; the 99 rows left make a short page, so no more is announced.
    full.pop_back();
    few.First(full);
    EXPECT_FALSE(few.HasMore());
    ProvisionalTable failed;
    failed.First(std::nullopt, L::Raw("down"));
    EXPECT_FALSE(failed.Loaded());
    EXPECT_EQ(failed.Error().Resolve(), "down");
}

}  // namespace
}  // namespace velmo
