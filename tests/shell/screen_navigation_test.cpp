// Screen changes and the section frame: NewScreen's tear-down and object names, section screens,
// stale loads, rows and their flow, the section reply reader, and the return and reload tables.
#include <gtest/gtest.h>

#include "localisation/l.h"
#include "platform/ui2d/node.h"
#include "services/meta_records.h"
#include "shell/app_fixture.h"
#include "shell/game_panel.h"
#include "shell/meta_get.h"
#include "shell/section_flow.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "ui/primary_capsule.h"
#include "ui/ui_screen_root.h"

namespace velmo::testing {
namespace {

using platform::ui2d::Node;

// Runs the whole app instead of a lone frame, so a screen change here also reaches the panel, the
// match and the section code.
class ScreenNavigationTest : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        // Two frames get the app to its first screen; the tear-down test looks for "Home screen"
        // straight away.
        Frame();
        Frame();
    }
};

TEST_F(ScreenNavigationTest, NewScreenTearsDownTheOldScreen) {
    AppHandle& shell = *app;
    Node* home = Find("Home screen");
    ASSERT_NE(home, nullptr);
    // An open panel and a pending win sound are left over on purpose, so that the change of screen
    // has something to clear.
    shell.Panel().OpenGamePanel(UiText::Raw("Sheet"), UiText(), false, false);
    shell.Match().MarkWinSoundPending();
    ASSERT_TRUE(shell.Panel().IsOpen());

    shell.Frame().NewScreen(ScreenId::Profile);
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Profile);
    EXPECT_FALSE(shell.Panel().IsOpen());
    EXPECT_FALSE(shell.Match().PendingWinSound());
    EXPECT_EQ(canvas.Selected(), nullptr);
    // The old screen fades out while the new one fades in.
    ASSERT_NE(home->GetComponent<UiScreenRoot>(), nullptr);
    EXPECT_TRUE(home->GetComponent<UiScreenRoot>()->IsRetiring());
    Node* outer = Find("Profile screen");
    ASSERT_NE(outer, nullptr);
    // The outer node "Profile screen" carries the root component, while ScreenRoot is its child
    // "Profile". Code that adds content and code that retires a screen therefore deal with
    // different nodes.
    EXPECT_EQ(shell.Frame().CurrentScreenRoot().Get(), outer->GetComponent<UiScreenRoot>());
    EXPECT_EQ(shell.Frame().ScreenRoot().Get(), outer->FindChild("Profile"));
    EXPECT_EQ(&canvas.Root().Child(canvas.Root().ChildCount() - 1), shell.Frame().SafeRoot().Get());
    // Thirty frames are enough for the fade to end and the old node to be removed. The home
    // pointer must not be used after this loop.
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Find("Home screen"), nullptr);
}

TEST_F(ScreenNavigationTest, SectionScreenFrame) {
    AppHandle& shell = *app;
    // The page returned is a token for this visit: it tells later code whether what it loaded
    // still has a place to go. The empty braces give no back action.
    const SectionPage::Page page =
        shell.Section().BeginMeta(ScreenId::SeasonResults, L::Raw("Results"), {}, false);
    EXPECT_TRUE(page.Alive());
    EXPECT_FALSE(page.Replaced());
    SectionShell* frame = shell.Section().Shell();
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->HasTabs());  // season results show the profile tabs
    // SeasonResults has no tab of its own name here; it lights the SeasonAwards tab at index 4,
    // and the first tab stays unlit.
    Node* awards = frame->TabRect(4);
    ASSERT_NE(awards, nullptr);
    EXPECT_EQ(awards->Name(), "Meta tab SeasonAwards");
    EXPECT_NE(awards->FindChild("Active tab"), nullptr);
    EXPECT_EQ(frame->TabRect(0)->FindChild("Active tab"), nullptr);
    EXPECT_NE(Find("SeasonResults screen/Section shell/Section navigation/Section icons/Meta back"), nullptr);
    EXPECT_NE(Find("SeasonResults screen/Section shell/Meta heading"), nullptr);
    // No back action given: the back key goes home.
    shell.Section().Back().HandleBackKey();
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_FALSE(page.Alive());

    // This section has no tabs, and its heading holds a disc. Going from a tabbed section to this
    // one shows that the shell is made to suit each screen.
    shell.Section().BeginMeta(ScreenId::BlockedPlayers, L::Raw("Blocked"), {}, false);
    EXPECT_FALSE(shell.Section().Shell()->HasTabs());
    EXPECT_NE(Find("BlockedPlayers screen/Section shell/Meta heading/Section disc"), nullptr);
}

// Alive says whether a page may still be filled. Replaced tells why it may not: true when a newer
// page took its place, false when the screen was simply left.
TEST_F(ScreenNavigationTest, LateLoadsAreDropped) {
    AppHandle& shell = *app;
    const SectionPage::Page first = shell.Section().BeginMeta(ScreenId::Friends, L::Raw("Friends"), {}, true);
    shell.Section()
        .Back()
        .ReloadMeta();  // rebuilds Friends through its own screen, which is not built yet here
    // The same screen id begins a second page, so the id alone cannot tell a late reply for the
    // first from one for the second; the token can.
    const SectionPage::Page second =
        shell.Section().BeginMeta(ScreenId::Friends, L::Raw("Friends"), {}, true);
    EXPECT_FALSE(first.Alive());
    EXPECT_TRUE(first.Replaced());
    EXPECT_TRUE(second.Alive());
    EXPECT_TRUE(shell.Section().CurrentPage().Alive());
    shell.Frame().NewScreen(ScreenId::Home);
    EXPECT_FALSE(second.Alive());
    EXPECT_FALSE(second.Replaced());  // gone with its screen, though no page began since
    // A page dropped (the account went) is gone even on its own screen.
    const SectionPage::Page dropped =
        shell.Section().BeginMeta(ScreenId::Profile, L::Raw("Profile"), {}, true);
    // The screen is still Profile at this point, so a check of the current screen would wrongly
    // accept a late reply. Dropping the page is what ends it.
    shell.Section().DropPage();
    EXPECT_FALSE(dropped.Alive());
    EXPECT_FALSE(SectionPage::Page().Alive());

    // A loader's reply after the screen was left changes nothing: the session check never calls back.
    const SectionPage::Page third = shell.Section().BeginMeta(ScreenId::History, L::Raw("History"), {}, true);
    int calls = 0;
    // Made while its page is alive but started after the screen has changed, which puts the
    // routine in the position of a reply that comes too late. It captures calls by reference, so
    // calls has to outlive the frames that run it.
    auto routine = shell.Section().MetaSession(third, [&calls](bool) { ++calls; });
    shell.Frame().NewScreen(ScreenId::Home);
    app->StartRoutine(std::move(routine));
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(calls, 0);
}

TEST_F(ScreenNavigationTest, RowsStackWithGapsAndGrowWithTheirText) {
    AppHandle& shell = *app;
    shell.Section().BeginMeta(ScreenId::Support, L::Raw("Support"), {}, false);
    Node& first = shell.Section().MetaRow("First", 40);
    EXPECT_FLOAT_EQ(first.AnchoredPosition().y, 0);
    // The next row starts below the first one and a gap of 9: 40 + 9 = 49.
    EXPECT_FLOAT_EQ(shell.Section().MetaY(), 49);
    // Given a height of 20 but far more text than fits on one line, so the row has to grow.
    auto& text = shell.Section().MetaText(std::string(600, 'x') + " long text that wraps over several lines",
                                          20, false);
    // A raw label has no catalogue key, so its row is called "Meta action". A keyed one names its
    // row by the key, here "common.retry", and the primary style puts a layout node between row
    // and button.
    UiControl& raw = shell.Section().MetaButton(L::Raw("Press"), {}, false);
    EXPECT_EQ(raw.GetNode().Parent()->Name(), "Meta action");
    UiControl& keyed = shell.Section().MetaButton(L::T("common.retry"), {}, true);
    EXPECT_EQ(keyed.GetNode().Name(), "Primary action");
    EXPECT_EQ(keyed.GetNode().Parent()->Name(), "Primary action layout");
    EXPECT_EQ(keyed.GetNode().Parent()->Parent()->Name(), "common.retry");
    // The row heights are checked after a frame, once the flow has had a chance to fit them to
    // their text.
    Frame();
    SectionFlow& flow = *shell.Section().MetaFlow();
    ASSERT_EQ(flow.Items().size(), 4u);
    Node& textRow = *text.GetNode().Parent();
    EXPECT_GT(textRow.SizeDelta().y, 20);  // grew to the text
    // Offsets go downward as negative values. The row keeps its start at 49 however tall it grows;
    // growth moves the rows after it.
    EXPECT_FLOAT_EQ(textRow.AnchoredPosition().y, -49);
    EXPECT_FLOAT_EQ(first.SizeDelta().y, 40);  // never below its given height
    // Every row is followed by a gap, the last one too. With a text row of 100 and a button height
    // of 48, the sum would be 40 + 9 + 100 + 9 + 2 * 57 = 272.
    const float sum = 40 + 9 + textRow.SizeDelta().y + 9 + 2 * (shell.Panel().GamePanelTarget() + 9);
    EXPECT_NEAR(shell.Section().MetaContent()->SizeDelta().y, sum, 1e-3);

    // The flow taken above is used again after clearing, so this checks that the same flow is
    // emptied and that the next row would start at the top.
    shell.Section().MetaClear();
    Frame();
    EXPECT_TRUE(flow.Items().empty());
    EXPECT_FLOAT_EQ(shell.Section().MetaY(), 0);
}

TEST(SectionReplyReader, ParsesTheBodyAndRequiresArraysWhereExpected) {
    // The second argument says that the body must be a bare array, which ends up in the record's
    // items. An empty array gives a present but empty list and no error.
    auto empty = SectionPage::ReadMetaReply<MetaFriends>("[]", true);
    ASSERT_TRUE(empty.first);
    ASSERT_TRUE(empty.first->items);
    EXPECT_TRUE(empty.first->items->empty());
    EXPECT_FALSE(empty.second);

    // Where an array is expected, a blank body counts as an empty list. An empty body without that
    // flag is an error, as the table below shows.
    auto blank = SectionPage::ReadMetaReply<MetaFriends>("  ", true);
    ASSERT_TRUE(blank.first);
    EXPECT_TRUE(blank.first->items && blank.first->items->empty());

    auto two = SectionPage::ReadMetaReply<MetaFriends>(
        R"([{"id":"a","displayName":"A"},{"id":"b","displayName":"B"}])", true);
    ASSERT_TRUE(two.first && two.first->items);
    EXPECT_EQ(two.first->items->size(), 2u);

    // The flag passed to the reader and the catalogue key of the error it must give back with no
    // record.
    struct Case {
        const char* body;
        bool array;
        const char* error;
    };
    // The flag matters as much as the text: "[]" is accepted above as an array but is invalid data
    // here, where an object is expected.
    const Case failures[] = {
        {R"({"items":[]})", true, "meta.invalid_data"},                // an object where an array is expected
        {R"([]], "items": [{"id":"x"}])", true, "meta.invalid_data"},  // text pasted after an array
        {"[1, 2", true, "meta.invalid_data"},
        {"null", false, "meta.empty_response"},
        {"", false, "meta.empty_response"},
        {"[]", false, "meta.invalid_data"},
        {"{oops", false, "meta.invalid_data"},
        {R"({"items": 7})", false, "meta.invalid_data"},
    };
    for (const Case& c : failures) {
        auto result = SectionPage::ReadMetaReply<MetaFriends>(c.body, c.array);
        EXPECT_FALSE(result.first) << c.body;
        EXPECT_EQ(result.second.Key(), c.error) << c.body;
    }
}

// League names match by exact case, so "Gold" gets the calibrating text just as an empty name
// does. A player name of nothing but spaces gets the unavailable text, while any markup in a real
// name stays raw text and is not looked up as a key.
TEST(SectionTexts, LeaguesAndNames) {
    EXPECT_EQ(SectionPage::LeagueName("gold").Key(), "ranking.gold");
    EXPECT_EQ(SectionPage::LeagueName("master").Key(), "ranking.master");
    EXPECT_EQ(SectionPage::LeagueName("Gold").Key(), "ranking.calibrating");
    EXPECT_EQ(SectionPage::LeagueName("").Key(), "ranking.calibrating");
    EXPECT_EQ(SectionPage::MetaPlayerName("  ").Key(), "section.player_unavailable");
    EXPECT_EQ(SectionPage::MetaPlayerName("").Key(), "section.player_unavailable");
    EXPECT_TRUE(SectionPage::MetaPlayerName("<b>Ann</b>").IsRaw());
}

TEST_F(ScreenNavigationTest, ReturnTableOnGameWithoutASessionGoesHome) {
    AppHandle& shell = *app;
    shell.Frame().NewScreen(ScreenId::Game);
    // The way back is captured on the game screen and used from Lessons. With no session to return
    // to, it leads to Home and not to an empty game.
    auto back = shell.Section().Back().CaptureMetaReturn();
    shell.Frame().NewScreen(ScreenId::Lessons);
    back();
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Home);
    // Profile tabs navigate only by their known keys.
    shell.Frame().NewScreen(ScreenId::Ladder);
    // An unknown key leaves the current screen as it is, so the check expects Ladder again.
    shell.Section().NavigateProfileSection("Unknown");
    EXPECT_EQ(shell.Frame().CurrentScreen(), ScreenId::Ladder);
}

}  // namespace
}  // namespace velmo::testing
