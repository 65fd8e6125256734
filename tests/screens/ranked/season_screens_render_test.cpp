// The ladder and the season screens on the small section context against the test backend over
// loopback, drawn through SDL's offscreen driver (the 2D layer); the PNGs stay in the build tree.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "backend/house_opponent.h"
#include "backend/match_routes.h"
#include "backend/match_store.h"
#include "backend/replay_routes.h"
#include "backend/season_routes.h"
#include "backend/standings_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/offscreen_gl.h"
#include "platform/ui2d/text_label.h"
#include "rules/heuristic_bot.h"
#include "screens/look_keeper_operations.h"
#include "screens/ranked/ladder_screen.h"
#include "screens/ranked/ranked_section_view.h"
#include "screens/ranked/season_screens.h"
#include "screens/section_render_fixture.h"
#include "screens/support/support_screen.h"
#include "shell/backend_accounts.h"
#include "shell/game_panel.h"
#include "shell/look_keeper.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_routes.h"
#include "ui/ui_control.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Builds the ladder, season and support screens on the section context, with the backend's routes
// answering from store and book. A test changes book to change what the next load of a page shows.
class SectionScreensRender : public SectionRenderFixture {
protected:
    void AddRoutes() override { RegisterSectionRoutes(server, store, book); }
    void SetUp() override {
        SectionRenderFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so the test
        // has to stop here before it uses a context that may not be there.
        if (IsSkipped() || HasFatalFailure()) return;
        looks = std::make_unique<LookKeeperOperations>(*context->looks);
        ladder = std::make_unique<LadderScreen>(context->Context());
        seasons = std::make_unique<SeasonScreens>(context->Context(), *looks);
        // The ladder and the season screens refer to each other, so neither can take the other in
        // its constructor; they are joined once both exist.
        ladder->SetSeasons(*seasons);
        seasons->SetLadder(*ladder);
        // Where an appeal's ticket is written (the navigator opens it in the app).
        support = std::make_unique<SupportScreen>(context->Context());
        Frame();
        Frame();
    }
    // Screens go in the reverse order of their making, before the looks and the context they were
    // built on. After an early return from SetUp the pointers are empty and reset does nothing.
    void TearDown() override {
        support.reset();
        seasons.reset();
        ladder.reset();
        looks.reset();
        SectionRenderFixture::TearDown();
    }
    void Draw(const std::string& name) { DrawPicture("screens_" + name); }

    // A node of the current screen by name (shown ones only).
    Node* Named(const std::string& name) { return FindShown(&context->canvas.Root(), name); }
    // Whether a shown label of the current screen reads exactly text.
    bool Shows(const std::string& text) { return ShowsText(context->canvas.Root(), text); }
    RankedSectionView* FindView() { return LastComponentBelow<RankedSectionView>(context->canvas.Root()); }

    // The account the client signed in as (the last bearer that the backend saw).
    std::string AppAccount() { return LastBearerAccount(server); }

    // Reads the key from server, an inherited member and so already constructed at this point.
    backend::MatchStore store{server.SigningKey()};
    backend::SeasonBook book;
    std::unique_ptr<LookKeeperOperations> looks;
    std::unique_ptr<LadderScreen> ladder;
    std::unique_ptr<SeasonScreens> seasons;
    std::unique_ptr<SupportScreen> support;
};

TEST_F(SectionScreensRender, TheLadderAndTheSeasonScreensShowTheirTables) {
    LadderScreen& ladder = *this->ladder;
    SeasonScreens& seasons = *this->seasons;
    // This first load is there to sign the client in: the awards and the matches below are keyed
    // by its account id.
    ladder.ShowRankedOverview();
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("GET", "/api/v1/leaderboard/provisional") >= 1; }));
    const std::string self = AppAccount();
    // The backend answers on its own thread, so the shared store and book are changed only inside
    // Exclusive.
    server.Exclusive([&] {
        // The heuristic bot chooses the turns for the client's own seat, so the matches against
        // the three house opponents need no input from a screen.
        store.SetSeatPlayer(self, [](const GameStatePtr& state, Dice dice) {
            return HeuristicBot::ChooseTurn(state, dice, BotDifficulty::Beginner);
        });
        for (const char* name : {"Marta", "Ivo", "Lena"}) {
            const auto house = backend::HouseOpponent::Attach(server, store, BotDifficulty::Beginner, name);
            store.Create(self, house);
        }
        SeasonAwardReply granted;
        granted.seasonId = 3;
        granted.league = "gold";
        granted.status = "granted";
        granted.grantedAt = "2026-11-02T09:00:00Z";
        granted.place = 12;
        granted.rating = 1480;
        granted.cosmeticId = "badge-s3-gold";
        granted.artEdition = "solar";
        // The copy keeps the badge id and changes the season, status and place. The page must
        // therefore go by the status, not by the badge id, when it offers wearing or an appeal.
        SeasonAwardReply excluded = granted;
        excluded.seasonId = 2;
        excluded.status = "excluded";
        excluded.place = 0;
        book.awards[self] = {granted, excluded};
        ClosedSeasonReply closed;
        closed.status = "awarded";
        // The values of an entry are account id, name, rating and place; the second row carries
        // the client's own id.
        closed.leaders = std::vector<ClosedSeasonEntryReply>{{std::string("a"), std::string("Ann"), 1990, 1},
                                                             {self, std::string("Me"), 1480, 2}};
        book.closed[3] = closed;
        SeasonArtReply art;
        art.seasonId = 5;
        art.startsAt = "2027-02-01T00:00:00Z";
        art.endsAt = "2027-03-31T00:00:00Z";
        art.artEdition = "solar";
        art.leagues = std::vector<std::string>{"gold", "master"};
        SeasonArtReply pending = art;
        pending.seasonId = 6;
        pending.artEdition = "";
        book.art = {art, pending};
    });
    // Shown again because the first load came before the data existed. Request counts add up over
    // the whole test, so the second load is awaited as 2.
    ladder.ShowRankedOverview();
    ASSERT_TRUE(
        RunUntil([&] { return server.CountRequests("GET", "/api/v1/leaderboard/provisional") >= 2; }));
    // The count rises when the backend gets the request, not when the client has the reply; these
    // frames let the reply arrive and the rows be built.
    for (int i = 0; i < 30; ++i) Frame();
    Draw("ladder");

    // The section frame's screens in the second language too.
    GameLocale::SetLanguage(UiLanguage::Russian);
    Draw("ladder_ru");
    GameLocale::SetLanguage(UiLanguage::English);
    // The provisional tab.
    auto* view = FindView();
    ASSERT_NE(view, nullptr);
    // With two tabs, 0 and 1, this picks the other one whichever was open at first.
    view->Select(1 - view->Selected());
    Draw("ladder_other_tab");

    seasons.ShowSeasonAwards();
    // Waits for the awards to reach the client's looks rather than for a request count, so the
    // rows and their buttons have data to show.
    ASSERT_TRUE(RunUntil([&] { return context->looks->CollectionAwards().size() == 2; }));
    Draw("season_awards");
    // The granted badge can be worn, the exclusion appealed (a new "appeal" ticket).
    ASSERT_NE(Named("Equip award badge-s3-gold"), nullptr);
    // A wear button's name ends in its award's cosmetic id, so the bare prefix must match nothing.
    EXPECT_EQ(Named("Equip award "), nullptr);
    std::vector<UiControl*> wear;
    // The name belongs to a node; the control that reacts to a press is looked up on it or below
    // it.
    Named("Equip award badge-s3-gold")->GetComponentsInChildren(wear);
    ASSERT_FALSE(wear.empty());
    wear.front()->Activate();
    ASSERT_TRUE(context->looks->SavedLook());
    EXPECT_EQ(context->looks->SavedLook()->Badge(), "badge-s3-gold");
    ASSERT_NE(Named("season.appeal"), nullptr);
    std::vector<UiControl*> appeal;
    Named("season.appeal")->GetComponentsInChildren(appeal);
    ASSERT_FALSE(appeal.empty());
    appeal.front()->Activate();
    // The page asks for an appeal ticket; the support screen writes it, over the page.
    EXPECT_EQ(context->nav.LastOpened(), "NewSupportTicket appeal");
    support->NewSupportTicket("appeal", "", "", {}, "");
    ASSERT_TRUE(RunUntil([&] { return Named("New support ticket") != nullptr; }, 5));
    Draw("season_appeal");
    // The dialog lies over the page and would otherwise still be open when the next screen is
    // shown.
    context->panel->CloseDialog();

    seasons.ShowSeasonResults(3);
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/seasons/3/results") >= 1; }));
    for (int i = 0; i < 30; ++i) Frame();
    // The way back remembers which season's results are on view.
    EXPECT_EQ(context->section->Back().ViewedSeason(), 3);
    Draw("season_results");

    seasons.ShowSeasonArtPreview();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/seasons/art") >= 1; }));
    for (int i = 0; i < 30; ++i) Frame();
    // Preview names are made of the season id and the league, here season 5 and the first of its
    // two leagues.
    EXPECT_NE(Named("Reward preview 5 gold"), nullptr);
    Draw("season_art");

    // No season announced: the page says the artwork comes later, above the explanation.
    server.Exclusive([&] { book.art.clear(); });
    // The page has to ask again on each showing: the count reaches 2, and the preview drawn from
    // the earlier reply must be gone.
    seasons.ShowSeasonArtPreview();
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/seasons/art") >= 2; }));
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Named("Reward preview 5 gold"), nullptr);
    EXPECT_TRUE(Shows(L::T("cosmetics.art_pending").Resolve()));
    EXPECT_TRUE(Shows(L::T("season.explanation").Resolve()));
    Draw("season_art_empty");
}

}  // namespace
}  // namespace velmo::testing
