/*
 * Checks how season awards, reward artwork and closed season tables turn into texts and buttons,
 * first on replies built in memory and then on replies read over loopback. The plain test walks
 * the award statuses through SeasonTexts and compares localisation keys, arguments and button
 * names. The loopback test puts its data in a SeasonBook, fetches it through a real client at the
 * paths SeasonTexts gives, and passes the parsed replies to the same functions. Both use Award to
 * make their replies, so the ids, dates and rating expected below come from there.
 */
#include "screens/ranked/season_texts.h"

#include <gtest/gtest.h>

#include "backend/season_routes.h"
#include "localisation/l.h"
#include "sessions/online_match_harness.h"

namespace velmo {
namespace {

// Place 0 stands for an unplaced player. The two dates differ, so a text that picked the wrong one
// would be caught: granted uses the 2nd of November, pending the 9th.
SeasonAwardReply Award(std::string status, int place = 0) {
    SeasonAwardReply award;
    award.seasonId = 4;
    award.status = std::move(status);
    award.place = place;
    award.rating = 1612;
    award.grantedAt = "2026-11-02T09:00:00Z";
    award.awardDueAt = "2026-11-09T09:00:00Z";
    award.cosmeticId = "badge-s4-gold";
    return award;
}

// Wearing and appealing exclude each other: granted allows the first, excluded the second, pending
// and revoked neither. The badge id is set in all four rows, so having one is not enough to wear
// it.
TEST(SeasonTexts, AwardStatesOfferOnlyTheirOwnActions) {
    struct Case {
        const char* status;
        const char* text;
        const char* date;  // the date argument, if any
        bool wear;
        bool appeal;
    };
    const Case cases[] = {
        {"granted", "season.granted", "2026-11-02T09:00:00Z", true, false},
        {"pending", "season.pending", "2026-11-09T09:00:00Z", false, false},
        {"excluded", "season.excluded", nullptr, false, true},
        {"revoked", "season.unavailable", nullptr, false, false},
    };
    for (const auto& c : cases) {
        const auto award = Award(c.status);
        const auto text = SeasonTexts::AwardStatus(award);
        EXPECT_EQ(text.Key(), c.text);
        if (c.date) {
            // The date is a text nested in the argument, so both sides are resolved before they
            // are compared.
            EXPECT_EQ(std::get<UiText>(text.Arguments()[0].Get()).Resolve(), L::Date(c.date).Resolve());
        }
        EXPECT_EQ(SeasonTexts::CanWear(award), c.wear) << c.status;
        EXPECT_EQ(SeasonTexts::CanAppeal(award), c.appeal) << c.status;
        // The row's buttons: the results always first, then wearing or appealing.
        std::vector<std::string> names;
        // The switch checks each title by its kind; the names are collected in order for the
        // comparison after the loop.
        for (const auto& action : SeasonTexts::AwardActions(award)) {
            names.push_back(action.Name);
            switch (action.Kind) {
                case SeasonTexts::AwardActionKind::Results:
                    EXPECT_EQ(action.Title.Key(), "season.results_title");
                    EXPECT_EQ(std::get<std::int64_t>(action.Title.Arguments()[0].Get()), 4);
                    break;
                case SeasonTexts::AwardActionKind::Wear:
                    EXPECT_EQ(action.Title.Key(), "cosmetics.apply");
                    break;
                case SeasonTexts::AwardActionKind::Appeal:
                    EXPECT_EQ(action.Title.Key(), "season.appeal");
                    break;
            }
        }
        // Built in the order the row must keep. For granted that is the results and then the wear
        // button, named with the badge id; for pending it is the results alone.
        std::vector<std::string> expected = {"season.results_title"};
        if (c.wear) expected.push_back("Equip award badge-s4-gold");
        if (c.appeal) expected.push_back("season.appeal");
        EXPECT_EQ(names, expected) << c.status;
        // Unplaced: the state alone; placed: place, rating and state.
        EXPECT_EQ(SeasonTexts::AwardStateLine(award).Key(), c.text);
        // The same status with place 7 switches to the longer line, whose first two arguments are
        // the place and the rating, 7 and 1612.
        const auto placed = SeasonTexts::AwardStateLine(Award(c.status, 7));
        EXPECT_EQ(placed.Key(), "season.placed_state");
        EXPECT_EQ(std::get<std::int64_t>(placed.Arguments()[0].Get()), 7);
        EXPECT_EQ(std::get<std::int64_t>(placed.Arguments()[1].Get()), 1612);
    }
    // The leagues are not filled in at any point here, so ShowsLeagues turns from false to true on
    // the edition alone.
    SeasonArtReply art;
    EXPECT_EQ(SeasonTexts::EditionText(art).Key(), "cosmetics.art_pending");
    EXPECT_FALSE(SeasonTexts::ShowsLeagues(art));
    art.artEdition = "solar";
    EXPECT_EQ(SeasonTexts::EditionText(art).Key(), "cosmetics.solar");
    EXPECT_TRUE(SeasonTexts::ShowsLeagues(art));
}

// Adds the season routes to the online match fixture. The routes answer from book, which a test
// fills once it knows its players' account ids.
class SeasonLoopback : public testing::OnlineMatchFixture {
protected:
    void SetUp() override {
        OnlineMatchFixture::SetUp();
        backend::RegisterSeasonRoutes(server, book);
    }

    // Turns the callback request into a plain call by running the player's frames until the reply
    // comes. The result is empty when the request fails, and the error text is dropped, so callers
    // test the optional before reading it. A wait that runs out also fails the test through the
    // EXPECT.
    template <typename T>
    std::optional<T> Get(testing::OnlinePlayer& player, const std::string& path) {
        bool done = false;
        std::optional<T> reply;
        auto call =
            player.client->Send<T>("GET", path, std::nullopt, [&](std::optional<T> value, ApiErrorText) {
                reply = std::move(value);
                done = true;
            });
        EXPECT_TRUE(RunUntil([&] { return done; }, {&player}));
        return reply;
    }

    backend::SeasonBook book;
};

TEST_F(SeasonLoopback, AwardsArtAndAClosedSeasonsTableAreReadAndShown) {
    // Two accounts ask for the same pages: self has awards and a place in season 4, the other has
    // neither.
    auto player = NewPlayer();
    auto other = NewPlayer();
    const auto self = AccountOf(*player);
    server.Exclusive([&] {
        book.awards[self] = {Award("granted", 3), Award("excluded")};
        SeasonArtReply coming;
        coming.seasonId = 5;
        coming.artEdition = "nocturne";
        coming.leagues = std::vector<std::string>{"gold", "master"};
        // The second season has just its id, which stands for one whose artwork is still to come.
        book.art = {coming, SeasonArtReply{.seasonId = 6}};
        ClosedSeasonReply closed;
        closed.status = "reviewing";
        closed.awardDueAt = "2026-11-09T09:00:00Z";
        // Entry values run account id, name, rating, place. The own name is a single space, to
        // bring out the placeholder in the row below.
        closed.leaders = std::vector<ClosedSeasonEntryReply>{{std::string("a"), std::string("Ann"), 1900, 1},
                                                             {self, std::string(" "), 1850, 2}};
        book.closed[4] = closed;
        // Season 3 has a table with no rows, which differs from having no table; season 99 is left
        // out of the book altogether.
        book.closed[3] = ClosedSeasonReply{.status = std::string("awarded"),
                                           .leaders = std::vector<ClosedSeasonEntryReply>{}};
    });

    auto awards = Get<SeasonAwardList>(*player, SeasonTexts::AwardsPath);
    ASSERT_TRUE(awards && awards->items);
    ASSERT_EQ(awards->items->size(), 2u);
    EXPECT_TRUE(SeasonTexts::CanWear((*awards->items)[0]));
    EXPECT_EQ((*awards->items)[0].cosmeticId, "badge-s4-gold");
    EXPECT_TRUE(SeasonTexts::CanAppeal((*awards->items)[1]));
    // An account without an entry in the book gets a present but empty list, not a failed request.
    auto none = Get<SeasonAwardList>(*other, SeasonTexts::AwardsPath);
    ASSERT_TRUE(none && none->items);
    EXPECT_TRUE(none->items->empty());

    auto art = Get<SeasonArtList>(*player, SeasonTexts::ArtPath);
    ASSERT_TRUE(art && art->items && art->items->size() == 2u);
    EXPECT_EQ(SeasonTexts::EditionText((*art->items)[0]).Key(), "cosmetics.nocturne");
    EXPECT_EQ((*art->items)[0].leagues->size(), 2u);
    EXPECT_EQ(SeasonTexts::EditionText((*art->items)[1]).Key(), "cosmetics.art_pending");

    auto results = Get<ClosedSeasonReply>(*player, SeasonTexts::ResultsPath(4));
    ASSERT_TRUE(results && results->leaders);
    ASSERT_TRUE(SeasonTexts::OwnPlace(*results));
    // The place is found for the account that asked: self is second in the leaders, so the
    // argument is 2.
    EXPECT_EQ(std::get<std::int64_t>(SeasonTexts::OwnPlace(*results)->Arguments()[0].Get()), 2);
    // The season is still under review and has an award date, which selects the text that
    // announces when the review is due.
    EXPECT_EQ(SeasonTexts::ResultsState(*results).Key(), "season.review_due");
    // Argument 1 is the name and argument 2 the suffix that marks the reader's own row; the suffix
    // depends on the row's account id matching self.
    const auto own = SeasonTexts::ResultRow((*results->leaders)[1], self);
    EXPECT_EQ(own.Key(), "ranking.player_row");
    EXPECT_EQ(std::get<UiText>(own.Arguments()[1].Get()).Key(), "section.player_unavailable");
    EXPECT_EQ(std::get<UiText>(own.Arguments()[2].Get()).Key(), "meta.you_suffix");
    const auto theirs = SeasonTexts::ResultRow((*results->leaders)[0], self);
    EXPECT_EQ(std::get<UiText>(theirs.Arguments()[1].Get()).Resolve(), "Ann");
    EXPECT_EQ(std::get<UiText>(theirs.Arguments()[2].Get()).Resolve(), "");
    EXPECT_EQ(SeasonTexts::ResultRating((*results->leaders)[0]).Key(), "section.season.elo");

    // Another player, not placed: no own place.
    auto unplaced = Get<ClosedSeasonReply>(*other, SeasonTexts::ResultsPath(4));
    ASSERT_TRUE(unplaced);
    EXPECT_FALSE(SeasonTexts::OwnPlace(*unplaced));
    auto awarded = Get<ClosedSeasonReply>(*player, SeasonTexts::ResultsPath(3));
    ASSERT_TRUE(awarded && awarded->leaders);
    EXPECT_TRUE(awarded->leaders->empty());
    EXPECT_EQ(SeasonTexts::ResultsState(*awarded).Key(), "season.awarded");
    // An unknown season makes the request fail, which Get hands back as an empty optional.
    EXPECT_FALSE(Get<ClosedSeasonReply>(*player, SeasonTexts::ResultsPath(99)));
}

}  // namespace
}  // namespace velmo
