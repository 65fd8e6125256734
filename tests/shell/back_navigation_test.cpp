// The ways back, driven through the app and its screens: the return table (where a screen opened
// from another goes back to, with what that one showed when it was left), the reload table (what a
// retry shows again) and the back key's fixed rows, which come before a section's own back action.
#include "shell/back_navigation.h"

#include <gtest/gtest.h>

#include "localisation/l.h"
#include "shell/app_fixture.h"
#include "shell/section_page.h"

namespace velmo::testing {
namespace {

class BackNavigationTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    BackNavigation& Back() { return app->Section().Back(); }
};

struct Way {
    ScreenId from;
    ScreenId to;
};

TEST_F(BackNavigationTest, ReturnTableLeadsBackToTheScreenItWasTakenOn) {
    const Way ways[] = {
        {ScreenId::Lessons, ScreenId::Lessons},
        {ScreenId::LessonGroup, ScreenId::Lessons},
        {ScreenId::Rules, ScreenId::Lessons},
        {ScreenId::RuleChapter, ScreenId::Lessons},
        {ScreenId::BlockedPlayers, ScreenId::BlockedPlayers},
        {ScreenId::Ladder, ScreenId::Ladder},
        {ScreenId::AccountSettings, ScreenId::AccountSettings},
        {ScreenId::Friends, ScreenId::Friends},
        {ScreenId::History, ScreenId::History},
        {ScreenId::SeasonAwards, ScreenId::SeasonAwards},
        {ScreenId::Profile, ScreenId::Profile},
        {ScreenId::Information, ScreenId::Information},
        {ScreenId::Collection, ScreenId::Collection},
        {ScreenId::SeasonResults, ScreenId::SeasonResults},
        // No session: the game has nothing to return to.
        {ScreenId::Game, ScreenId::Home},
        // Screens without a row of their own go home.
        {ScreenId::Support, ScreenId::Home},
        {ScreenId::SeasonGuide, ScreenId::Home},
        {ScreenId::Replay, ScreenId::Home},
    };
    for (const Way& way : ways) {
        app->Frame().NewScreen(way.from);
        Back().SetViewedSeason(7);
        const auto back = Back().CaptureMetaReturn();
        // What the table read is taken when the way back is: a season viewed later does not change it.
        Back().SetViewedSeason(9);
        app->Frame().NewScreen(ScreenId::Starting);
        back();
        EXPECT_EQ(app->Frame().CurrentScreen(), way.to) << way.from;
        if (way.to == ScreenId::SeasonResults) {
            EXPECT_EQ(Back().ViewedSeason(), 7);
        }
    }
    EXPECT_EQ(BackNavigation::ReturnTarget(ScreenId::Game, true), BackNavigation::Target::GameScreen);
}

TEST_F(BackNavigationTest, ReloadTableShowsTheSectionOnShowAgain) {
    const Way ways[] = {
        {ScreenId::BlockedPlayers, ScreenId::BlockedPlayers},
        {ScreenId::Ladder, ScreenId::Ladder},
        {ScreenId::Friends, ScreenId::Friends},
        {ScreenId::Support, ScreenId::Support},
        {ScreenId::History, ScreenId::History},
        {ScreenId::SeasonAwards, ScreenId::SeasonAwards},
        {ScreenId::Profile, ScreenId::Profile},
        {ScreenId::SeasonResults, ScreenId::SeasonResults},
        // Any other section's retry (the settings' own session check among them) opens the settings.
        {ScreenId::AccountSettings, ScreenId::AccountSettings},
        {ScreenId::AccountData, ScreenId::AccountSettings},
        {ScreenId::Information, ScreenId::AccountSettings},
    };
    for (const Way& way : ways) {
        app->Frame().NewScreen(way.from);
        Back().SetViewedSeason(4);
        Back().ReloadMeta();
        EXPECT_EQ(app->Frame().CurrentScreen(), way.to) << way.from;
        if (way.to == ScreenId::SeasonResults) {
            EXPECT_EQ(Back().ViewedSeason(), 4);
        }
    }
}

TEST_F(BackNavigationTest, TheBackKeysFixedRowsComeBeforeTheSectionsBackAction) {
    const Way rows[] = {
        {ScreenId::Components, ScreenId::ComponentControls},
        {ScreenId::ComponentControls, ScreenId::Home},
        {ScreenId::BoardPreview, ScreenId::Collection},
        {ScreenId::Collection, ScreenId::Home},  // opened with nowhere to return to
        {ScreenId::Replay, ScreenId::History},
    };
    for (const Way& row : rows) {
        ASSERT_TRUE(BackNavigation::BackKeyRow(row.from)) << row.from;
        // A back action registered for the same screen is not what the key does there.
        int actions = 0;
        app->Frame().NewScreen(row.from);
        Back().SetMetaBack(row.from, [&actions] { ++actions; });
        Back().HandleBackKey();
        EXPECT_EQ(app->Frame().CurrentScreen(), row.to) << row.from;
        EXPECT_EQ(actions, 0) << row.from;
    }
    // A section's back action runs only while the screen it belongs to is on show.
    int actions = 0;
    app->Section().BeginMeta(
        ScreenId::Friends, L::Raw("Friends"), [&actions] { ++actions; }, true);
    EXPECT_FALSE(BackNavigation::BackKeyRow(ScreenId::Friends));
    Back().HandleBackKey();
    EXPECT_EQ(actions, 1);
    app->Frame().NewScreen(ScreenId::Support);
    EXPECT_FALSE(Back().TryMetaBack());
    Back().HandleBackKey();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_EQ(actions, 1);
}

}  // namespace
}  // namespace velmo::testing
