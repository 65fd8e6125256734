// The section page on a small context, without the app object: the back key's order (text entry,
// the panel, the fixed rows, the section's back action, Home), the return and reload tables as the
// navigator is asked, the tabs, and a session that cannot be had offline.
#include "screens/section_context.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "localisation/l.h"
#include "shell/screen_id.h"
#include "shell/section_flow.h"
#include "support/interface_fonts.h"

namespace velmo::testing {
namespace {

class SectionPageContext : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        context = std::make_unique<SectionContext>(std::nullopt);
    }
    SectionPage& Page() { return *context->section; }
    BackNavigation& Back() { return context->section->Back(); }

    std::unique_ptr<SectionContext> context;
};

struct BackKeyCase {
    const char* name;
    ScreenId screen;
    bool page;                        // a section page was begun on the screen (no back action of its own)
    std::vector<std::string> opened;  // what the navigator was asked to open
    int quits;
};

class SectionBackKey : public SectionPageContext, public ::testing::WithParamInterface<BackKeyCase> {};

TEST_P(SectionBackKey, TheBackKeyTakesTheScreensWayBack) {
    const BackKeyCase& c = GetParam();
    if (c.page)
        Page().BeginMeta(c.screen, L::Raw("Page"), nullptr, false);
    else
        context->frame->NewScreen(c.screen);
    context->Frame();
    Back().HandleBackKey();
    EXPECT_EQ(context->nav.Opened, c.opened);
    EXPECT_EQ(context->quits, c.quits);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SectionBackKey,
    ::testing::Values(
        BackKeyCase{"FriendsPageGoesHome", ScreenId::Friends, true, {"ShowHomeScreen"}, 0},
        BackKeyCase{"HomeQuits", ScreenId::Home, false, {}, 1},
        BackKeyCase{"CollectionLeavesByItsOwnWay", ScreenId::Collection, true, {"ReturnFromCollection"}, 0},
        BackKeyCase{"ReplayReturnsToHistory", ScreenId::Replay, false, {"ShowHistory"}, 0},
        BackKeyCase{"GameWithoutSelectionOpensItsMenu", ScreenId::Game, false, {"ShowGameMenu"}, 0},
        BackKeyCase{"ControlsGoHome", ScreenId::ComponentControls, false, {"ShowHomeScreen"}, 0},
        BackKeyCase{
            "GalleryReturnsToItsControls", ScreenId::Components, false, {"ShowComponentControls"}, 0}),
    [](const ::testing::TestParamInfo<BackKeyCase>& info) { return std::string(info.param.name); });

TEST_F(SectionPageContext, TextEntryAndThePanelComeBeforeTheWayBack) {
    int backs = 0;
    Page().BeginMeta(
        ScreenId::Friends, L::Raw("Friends"), [&backs] { ++backs; }, false);
    context->Frame();
    context->shell.TextEntry = true;
    Back().HandleBackKey();
    EXPECT_EQ(context->endedEditing, 1);
    EXPECT_EQ(backs, 0);
    context->shell.TextEntry = false;

    context->panel->OpenGamePanel(L::Raw("Sheet"), L::Raw(""), false, true);
    ASSERT_TRUE(context->panel->IsOpen());
    Back().HandleBackKey();
    EXPECT_FALSE(context->panel->IsOpen());
    EXPECT_EQ(backs, 0);

    Back().HandleBackKey();
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(context->endedEditing, 1);
    EXPECT_TRUE(context->nav.Opened.empty());
}

TEST_F(SectionPageContext, ARetryAndAReturnOpenWhatTheTablesName) {
    const std::vector<std::pair<ScreenId, std::string>> reloads = {
        {ScreenId::Ladder, "ShowRankedOverview"},
        {ScreenId::Support, "ShowSupport"},
        {ScreenId::BlockedPlayers, "ShowBlockedPlayers"},
        {ScreenId::Information, "ShowUnifiedSettings"},
    };
    for (const auto& [screen, expected] : reloads) {
        Page().BeginMeta(screen, L::Raw("Page"), nullptr, false);
        Back().ReloadMeta();
        EXPECT_EQ(context->nav.LastOpened(), expected) << ScreenName(screen);
    }
    // The way back is read from the screen on show when it is captured, not when it is taken.
    Back().SetViewedSeason(7);
    Page().BeginMeta(ScreenId::SeasonResults, L::Raw("Season"), nullptr, false);
    const auto toSeason = Back().CaptureMetaReturn();
    Page().BeginMeta(ScreenId::Information, L::Raw("About"), nullptr, false);
    const auto toAbout = Back().CaptureMetaReturn();
    Back().SetViewedSeason(9);
    toSeason();
    EXPECT_EQ(context->nav.LastOpened(), "ShowSeasonResults 7");
    toAbout();
    EXPECT_EQ(context->nav.LastOpened(), "ShowInformation");
    // The game returns to the game only while a session is active.
    context->frame->NewScreen(ScreenId::Game);
    Back().CaptureMetaReturn()();
    EXPECT_EQ(context->nav.LastOpened(), "ShowHomeScreen");
}

TEST_F(SectionPageContext, TheTabsOpenTheirSections) {
    Page().BeginMeta(ScreenId::Profile, L::Raw("Profile"), nullptr, true);
    for (const char* key : {"Ladder", "History", "Friends", "SeasonAwards", "Profile", "Unknown"})
        Page().NavigateProfileSection(key);
    EXPECT_EQ(context->nav.Opened,
              (std::vector<std::string>{"ShowRankedOverview", "ShowHistory", "ShowFriends",
                                        "ShowSeasonAwards", "ShowProfile"}));
}

TEST_F(SectionPageContext, WithoutAClientTheSessionFailsWithARetryAndAPageLeftDrawsNothing) {
    bool answered = false, ok = true;
    const SectionPage::Page page =
        Page().OpenSection(ScreenId::AccountSettings, L::Raw("Account"), nullptr, false, "history.loading");
    context->services->StartRoutine(Page().MetaSession(page, [&](bool success) {
        answered = true;
        ok = success;
    }));
    ASSERT_TRUE(context->RunUntil([&] { return answered; }));
    EXPECT_FALSE(ok);
    ASSERT_NE(context->Named("common.retry"), nullptr);
    EXPECT_NE(context->Named("common.language"), nullptr);  // the account's settings offer the language
    EXPECT_NE(context->Named("common.settings"), nullptr);

    // A session asked for by a page that was replaced by then answers nothing and draws nothing.
    answered = false;
    const SectionPage::Page left =
        Page().OpenSection(ScreenId::Friends, L::Raw("Friends"), nullptr, false, "history.loading");
    Page().BeginMeta(ScreenId::History, L::Raw("History"), nullptr, false);
    EXPECT_FALSE(left.Alive());
    context->services->StartRoutine(Page().MetaSession(left, [&](bool) { answered = true; }));
    for (int i = 0; i < 10; ++i) context->Frame();
    EXPECT_FALSE(answered);
    ASSERT_NE(Page().MetaContent(), nullptr);
    EXPECT_EQ(Page().MetaFlow()->Items().size(), 0u);  // the page on show has no rows of the left one
}

}  // namespace
}  // namespace velmo::testing
