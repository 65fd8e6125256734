// The ladder's two-column view on the section frame of the small context: the summary, the tab a player opens
// on, the tables with their neighbours and own rows, the failure blocks, and the provisional table growing
// page by page through its "more" button.
#include "screens/ranked/ranked_section_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

#include "common/iso8601.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/ui2d/scroll_view.h"
#include "screens/section_context.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/text_fit.h"
#include "support/interface_fonts.h"
#include "ui/localized_text_label.h"
#include "ui/primary_capsule.h"
#include "ui/segmented.h"
#include "ui/text_action.h"
#include "ui/touch_surface.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

MetaRankingEntry Player(const std::string& id, int place, int rating, std::string name = "Player") {
    MetaRankingEntry entry;
    entry.accountId = id;
    entry.displayName = std::move(name);
    entry.place = place;
    entry.rating = rating;
    return entry;
}

std::vector<MetaRankingEntry> Page(int from, int count) {
    std::vector<MetaRankingEntry> page;
    for (int place = from; place < from + count; ++place)
        page.push_back(Player("p" + std::to_string(place), place, 1400 - place));
    return page;
}

Node* FindIn(Node& node, const std::string& name) {
    if (node.Name() == name && node.ActiveInHierarchy() && !node.IsDestroyPending()) return &node;
    for (int i = 0; i < node.ChildCount(); ++i)
        if (Node* found = FindIn(node.Child(i), name)) return found;
    return nullptr;
}

// Shown or hidden (a picture that is missing hides its image).
Node* FindAny(Node& node, const std::string& name) {
    if (node.Name() == name && !node.IsDestroyPending()) return &node;
    for (int i = 0; i < node.ChildCount(); ++i)
        if (Node* found = FindAny(node.Child(i), name)) return found;
    return nullptr;
}

int CountIn(Node& node, const std::string& prefix) {
    int count = 0;
    for (int i = 0; i < node.ChildCount(); ++i) {
        Node& child = node.Child(i);
        if (!child.IsDestroyPending() && child.Name().rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

std::string TextIn(Node* node) {
    if (!node) return "<missing>";
    std::vector<LocalizedTextLabel*> labels;
    node->GetComponentsInChildren(labels, true);
    return labels.empty() ? "<no label>" : labels.front()->Text();
}

class RankedSectionViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        GameLocale::SetLanguage(UiLanguage::English);
        // The app's own window size, offline.
        context = std::make_unique<SectionContext>(std::nullopt, 1280, 720);
        Frame();
        Frame();
        own.seasonId = 4;
        own.endsAt = "2026-12-29T12:00:00Z";
        own.rating = 1312;
        own.league = "gold";
        own.ratedGames = 14;
        own.calibrationRemaining = 0;
        own.seasonGames = 25;
        own.uniqueOpponents = 6;
        own.qualified = true;
        own.place = 2;
        own.provisionalPlace = 7;
        own.neighbors.emplace();
        own.provisionalNeighbors.emplace();
    }

    RankedSectionView& Build(std::optional<std::vector<MetaRankingEntry>> leaders,
                             std::optional<std::vector<MetaRankingEntry>> provisional, UiText error = {},
                             UiText provisionalError = {}) {
        context->section->BeginMeta(ScreenId::Ladder, L::T("section.rating"), {}, true);
        const std::int64_t now = *Iso8601::TryParseUnixMs("2026-12-27T12:00:00Z");
        RankedSectionView& view = RankedSectionView::Build(
            *context->section->Shell(), own, std::move(leaders), std::move(provisional), "me",
            std::string("Mira"), true, L::T("section.ranked_action"), [this] { ++plays; },
            [this] { ++guides; }, [this] { ++retries; }, error, provisionalError,
            [this](int after, RankedSectionView::PageCompletion completion) {
                asked.push_back(after);
                pending = std::move(completion);
            },
            now);
        handle = platform::ui2d::Handle<RankedSectionView>(&view);
        for (int i = 0; i < 15; ++i) Frame();  // the screen's fade-in
        return view;
    }
    void TearDown() override { context.reset(); }
    void Frame() { context->Frame(); }
    Node& Layout() { return handle->GetNode(); }
    Node* Named(const std::string& name) { return FindIn(Layout(), name); }
    Node& Rows() { return *handle->Rows(); }
    void Press(const std::string& name) {
        Node* node = Named(name);
        ASSERT_NE(node, nullptr) << name;
        auto* control = node->GetComponent<UiControl>();
        ASSERT_NE(control, nullptr) << name;
        control->Activate();
        Frame();
    }
    void ChooseTab(int index) {
        Node* tabs = Named("Ranking tables");
        ASSERT_NE(tabs, nullptr);
        tabs->GetComponent<Segmented>()->Choices()[static_cast<std::size_t>(index)]->Activate();
        Frame();
    }

    std::unique_ptr<SectionContext> context;
    MetaRanking own;
    platform::ui2d::Handle<RankedSectionView> handle;
    int plays = 0, guides = 0, retries = 0;
    std::vector<int> asked;
    RankedSectionView::PageCompletion pending;
};

TEST_F(RankedSectionViewTest, TheSummaryShowsTheSeasonClampedAndThePinnedOwnStanding) {
    Build(Page(1, 3), Page(1, 3));
    EXPECT_EQ(TextIn(Named("Rating hero")), "1312");
    EXPECT_NE(FindAny(Layout(), "Current league emblem"), nullptr);
    EXPECT_EQ(TextIn(Named("Calibration")), L::T("section.season.calibration", 10).Resolve());
    EXPECT_EQ(TextIn(Named("Season games count")), L::T("section.season.progress", 20, 20).Resolve());
    EXPECT_EQ(TextIn(Named("Season opponents count")), L::T("section.season.progress", 6, 10).Resolve());
    EXPECT_EQ(TextIn(Named("Ranking play")), L::T("section.ranked_action").Resolve());
    EXPECT_EQ(TextIn(Named("Own place")), L::T("section.season.own_row", 2, L::Raw("Mira")).Resolve());
    EXPECT_EQ(TextIn(Named("Own rating")), "1312");
    EXPECT_EQ(context->section->Shell()->Status()->Text(), L::T("section.season.remaining", 4, 2).Resolve());
    Press("Ranking play");
    Press("Season guide");
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(guides, 1);

    // A player still calibrating sees no emblem.
    own.calibrationRemaining = 4;
    own.endsAt = "whenever";
    Build(Page(1, 3), Page(1, 3));
    EXPECT_EQ(FindAny(Layout(), "Current league emblem"), nullptr);
    EXPECT_EQ(context->section->Shell()->Status()->Text(), L::T("section.season.date_unknown", 4).Resolve());
}

// In both languages the summary's play action keeps its text inside its capsule, clear of the
// capsule's rounded end, and off the season guide's link beside it.
TEST_F(RankedSectionViewTest, ThePlayActionKeepsItsTextInItsCapsule) {
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "en" : "ru");
        GameLocale::SetLanguage(language);
        Build(Page(1, 3), Page(1, 3));
        context->canvas.ForceLayout();
        Node* play = Named("Ranking play");
        Node* guide = Named("Season guide");
        ASSERT_NE(play, nullptr);
        ASSERT_NE(guide, nullptr);
        auto* capsule = play->GetComponent<PrimaryCapsule>();
        ASSERT_NE(capsule, nullptr);
        ASSERT_NE(capsule->Label(), nullptr);
        Node* shape = capsule->Visual() ? capsule->Visual()->FindChild("Capsule") : nullptr;
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(text_fit::Overflows(*play), std::vector<std::string>{});
        EXPECT_EQ(text_fit::Overflows(*guide), std::vector<std::string>{});
        EXPECT_EQ(text_fit::CapsuleClearance(*capsule->Label(), *shape, 6), "");
        for (platform::ui2d::TextLabel* label : text_fit::ShownLabels(*guide))
            EXPECT_FALSE(text_fit::Overlap(text_fit::InkRect(*capsule->Label()), text_fit::InkRect(*label)))
                << capsule->Label()->Text() << " over " << label->Text();
    }
    GameLocale::SetLanguage(UiLanguage::English);
}

// In a tall window (960 by 1080) the summary and the table no longer share the width: nothing of one
// lies over the other, and the rating, the tabs and the play action keep their texts in their boxes.
TEST_F(RankedSectionViewTest, ATallWindowKeepsTheSummaryAndTheTableApart) {
    context->device.Width = 960;
    context->device.Height = 1080;
    context->canvas.SetScreenSize(960, 1080);
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        SCOPED_TRACE(language == UiLanguage::English ? "en" : "ru");
        GameLocale::SetLanguage(language);
        Build(Page(1, 3), Page(1, 3));
        context->canvas.ForceLayout();
        Node* summary = Named("Rating summary");
        Node* table = Named("Season table");
        ASSERT_NE(summary, nullptr);
        ASSERT_NE(table, nullptr);
        EXPECT_FALSE(text_fit::Overlap(summary->ScreenRect(), table->ScreenRect()))
            << text_fit::Describe(summary->ScreenRect()) << " and "
            << text_fit::Describe(table->ScreenRect());
        for (const char* name : {"Rating hero", "Ranking tables", "Ranking play"}) {
            Node* node = Named(name);
            ASSERT_NE(node, nullptr) << name;
            EXPECT_EQ(text_fit::Overflows(*node), std::vector<std::string>{}) << name;
        }
    }
    GameLocale::SetLanguage(UiLanguage::English);
}

TEST_F(RankedSectionViewTest, TheTabFollowsQualificationAndTheTablesListTheirRows) {
    std::vector<MetaRankingEntry> leaders = {Player("a", 1, 1500, "Ann"), Player("me", 2, 1312, " "),
                                             Player("b", 3, 1300, "Bo")};
    own.recentOpponent.emplace();
    own.recentOpponent->entry = Player("b", 3, 1300, "Bo");
    own.recentOpponent->qualified = true;
    // The neighbours are all in the season table; one of the provisional ones is not.
    own.neighbors = std::vector{Player("a", 1, 1500), Player("b", 3, 1300)};
    own.provisionalNeighbors = std::vector{Player("me", 7, 1312), Player("far", 8, 1290, "Far")};
    RankedSectionView& view = Build(leaders, Page(1, 5));
    EXPECT_EQ(view.Selected(), 0);
    EXPECT_EQ(TextIn(Named("Season table title")), L::T("ranking.top100").Resolve());
    EXPECT_EQ(TextIn(Named("Recent opponent heading")), L::T("ranking.recent_season").Resolve());
    EXPECT_NE(FindIn(Rows(), "Recent opponent"), nullptr);
    EXPECT_EQ(CountIn(Rows(), "Player "), 3);
    EXPECT_EQ(Named("Own neighbors"), nullptr);
    // The own row in Accent, a blank name as unavailable.
    Node* mine = FindIn(Rows(), "Player me");
    ASSERT_NE(mine, nullptr);
    auto* name = FindIn(*mine, "Player name")->GetComponent<LocalizedTextLabel>();
    EXPECT_EQ(name->Text(), L::T("section.player_unavailable").Resolve());
    EXPECT_EQ(name->GetColor(), UiTheme::Palette()[UiRole::Accent]);
    EXPECT_EQ(
        FindIn(*FindIn(Rows(), "Player a"), "Player name")->GetComponent<LocalizedTextLabel>()->GetColor(),
        UiTheme::Palette()[UiRole::Ink]);
    EXPECT_EQ(TextIn(FindIn(*mine, "Place")), "2");

    // The provisional tab from the top, with the missing neighbour and every neighbour listed.
    ChooseTab(1);
    EXPECT_EQ(view.Selected(), 1);
    EXPECT_EQ(TextIn(Named("Season table title")), L::T("ranking.provisional_detail").Resolve());
    EXPECT_EQ(CountIn(Rows(), "Player "), 5);
    EXPECT_EQ(TextIn(Named("Own neighbors")), L::T("ranking.neighbors").Resolve());
    EXPECT_EQ(CountIn(Rows(), "Neighbor "), 2);
    // Five rows: no further page is announced.
    EXPECT_EQ(Named("More provisional players"), nullptr);

    // Not qualified: the provisional tab first.
    own.qualified = false;
    EXPECT_EQ(Build(leaders, Page(1, 5)).Selected(), 1);
    EXPECT_EQ(TextIn(Named("Own place")), L::T("ranking.provisional_own", 7, L::Raw("Mira")).Resolve());
}

TEST_F(RankedSectionViewTest, EmptyAndFailedTablesShowTheirOwnBlocks) {
    Build(std::nullopt, std::vector<MetaRankingEntry>{}, L::Raw("Season table down"));
    EXPECT_EQ(TextIn(Named("Table error")), "Season table down");
    Press("Table retry");
    EXPECT_EQ(retries, 1);
    ChooseTab(1);
    EXPECT_EQ(Named("Table error"), nullptr);
    EXPECT_EQ(TextIn(Named("Table empty")), L::T("ranking.provisional_empty").Resolve());

    // The first provisional page failed: its own error, the frame's default when none came.
    Build(std::vector<MetaRankingEntry>{}, std::nullopt);
    EXPECT_EQ(TextIn(Named("Table empty")), L::T("ranking.empty").Resolve());
    ChooseTab(1);
    EXPECT_EQ(TextIn(Named("Table error")), L::T("section.load_failed").Resolve());
}

TEST_F(RankedSectionViewTest, TheProvisionalTableLoadsMorePagesOneAtATimeWithoutListingAPlayerTwice) {
    own.qualified = false;
    RankedSectionView& view = Build(Page(1, 10), Page(1, 100));
    ASSERT_EQ(view.Selected(), 1);
    EXPECT_EQ(TextIn(Named("More provisional players")), L::T("ranking.more").Resolve());
    handle->RowsScroll()->SetPosition(500);

    Press("More provisional players");
    ASSERT_EQ(asked, std::vector<int>{100});
    // While it loads the button reads "loading", takes no input, and asks for nothing more.
    EXPECT_EQ(TextIn(Named("More provisional players")), L::T("ranking.loading").Resolve());
    EXPECT_FALSE(Named("More provisional players")->GetComponent<UiControl>()->Touch()->RaycastTarget());
    view.LoadMore();
    EXPECT_EQ(asked.size(), 1u);

    // A full page that repeats ten players: they are replaced, the table stays in place order.
    auto second = Page(91, 100);
    second[0].rating = 1;
    pending(second, UiText());
    Frame();
    ASSERT_EQ(view.Provisional().Entries().size(), 190u);
    std::set<std::string> accounts;
    for (std::size_t i = 0; i < view.Provisional().Entries().size(); ++i) {
        EXPECT_EQ(view.Provisional().Entries()[i].place, static_cast<int>(i) + 1);
        accounts.insert(*view.Provisional().Entries()[i].accountId);
    }
    EXPECT_EQ(accounts.size(), 190u);
    EXPECT_EQ(view.Provisional().Entries()[90].rating, 1);
    EXPECT_EQ(CountIn(Rows(), "Player "), 190);
    // Loading kept the place in the list.
    EXPECT_FLOAT_EQ(handle->RowsScroll()->Position(), 500);

    // A further page that fails keeps the rows and offers the section's retry.
    Press("More provisional players");
    ASSERT_EQ(asked, (std::vector<int>{100, 190}));
    pending(std::nullopt, L::Raw("No connection"));
    Frame();
    EXPECT_EQ(CountIn(Rows(), "Player "), 190);
    EXPECT_EQ(TextIn(Named("More ranking error")), "No connection");
    EXPECT_EQ(TextIn(Named("More provisional players")), L::T("common.retry").Resolve());
    Press("More provisional players");
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(asked.size(), 2u);

    // Then a page of 99 ends the table: no more button.
    view.LoadMore();
    ASSERT_EQ(asked.size(), 3u);
    pending(Page(191, 99), UiText());
    Frame();
    EXPECT_EQ(Named("More ranking error"), nullptr);
    EXPECT_EQ(Named("More provisional players"), nullptr);
    EXPECT_EQ(view.Provisional().Entries().size(), 289u);

    // A page that arrives after the view is gone is dropped.
    own.qualified = false;
    Build(Page(1, 1), Page(1, 100));
    Press("More provisional players");
    auto late = std::move(pending);
    // Another screen replaces the page (the app opens Home so).
    context->frame->NewScreen(ScreenId::Home);
    for (int i = 0; i < 20; ++i) Frame();
    late(Page(101, 5), UiText());
    EXPECT_FALSE(handle);
}

}  // namespace
}  // namespace velmo::testing
