// The collection screen on the app object, where it meets the board and other screens: previews worn
// by the board and dropped on leaving, where leaving leads, and the list's scroll kept through the
// board preview.
#include "screens/settings/collection_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "app/velmo_screens.h"
#include "backend/season_routes.h"
#include "backend/test_backend.h"
#include "board/board_view.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/scroll_view.h"
#include "rules/cosmetic_catalog.h"
#include "screens/settings/collection_probe.h"
#include "screens/settings/collection_section_view.h"
#include "screens/settings/settings_screen.h"
#include "services/account_preference_sync.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/app_fixture.h"
#include "shell/look_keeper.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/stored_look.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/cosmetic_artwork.h"
#include "ui/icon_button.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"

namespace velmo::testing {
namespace {

// Runs the whole app against a backend inside the test process. CollectionProbe's helpers reach
// that app through the Collection, Client and Frame overrides, so the tests drive the real screen
// and can set its slot or item directly.
class CollectionScreen : public AppFixture, protected CollectionProbe {
protected:
    velmo::CollectionScreen& Collection() const override { return VelmoScreens::Of(*app).Collection(); }
    VelmoApiClient* Client() override { return app->Services().Api().Get(); }
    // The call must stay qualified: a plain Frame() here would call this override again without
    // end.
    void Frame() override { AppFixture::Frame(); }
    LookKeeper& Look() const { return app->Looks(); }
    SettingsScreen& Settings() const { return VelmoScreens::Of(*app).Settings(); }
    // The order matters. The routes are registered before the server starts, and the server starts
    // before its Origin goes into the configuration, which has to be complete when the app is
    // created. A skip in the base SetUp only returns from the base, so it is tested again here
    // before the app is touched.
    void SetUp() override {
        backend::RegisterSeasonRoutes(server, book);
        server.Start();
        appConfig = R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})";
        AppFixture::SetUp();
        if (IsSkipped()) return;
        Create();
        Frame();
        Frame();
    }
    // The app side is torn down while the server still answers. The explicit Stop also comes
    // before the members are destroyed: book is declared after server and therefore goes first,
    // although the routes were registered with it.
    void TearDown() override {
        AppFixture::TearDown();
        server.Stop();
    }

    std::string Stored() { return preferences.GetString(StoredLook::LookKey, ""); }

    backend::TestBackend server;
    backend::SeasonBook book;
};

// Follows one preview through the places that show it: the chosen item, the app's skin and the
// look worn by the board. Celadon is saved first, so a preview of obsidian can be told apart from
// the look in use.
TEST_F(CollectionScreen, TappedItemsArePreviewedAndLeavingOrChangingSlotDropsThePreview) {
    Look().SaveLook(CosmeticLook::FromLegacy(BoardSkin::Celadon), false);
    app->Nav().ShowHomeScreen();
    Collection().ShowCollectionScreen(false, false);
    Tap("Choose " + L::T("cosmetic.obsidian.name").Resolve());
    EXPECT_EQ(Collection().collectionItem, "obsidian");
    EXPECT_EQ(app->Looks().Skin(), BoardSkin::Obsidian);
    EXPECT_EQ(Look().DisplayLook().Board(), "obsidian");
    // Checked for null first because the next line dereferences it.
    ASSERT_NE(app->Services().Board()->CurrentLook(), nullptr);
    EXPECT_EQ(app->Services().Board()->CurrentLook()->Board(), "obsidian");
    // The dot stays on the board in use while another is previewed; the previewed one can be applied
    // and its apply button looks pressable; the one in use cannot and looks it.
    EXPECT_EQ(ShownDot(), "celadon");
    EXPECT_TRUE(View().applyButton->Interactable());
    EXPECT_EQ(View().applyButton->RestingAlpha(), 1.0f);
    EXPECT_EQ(View().statusLine->Text(), "");
    // Applying turns the preview into the saved look, which reverses the checks above: the dot
    // moves to obsidian, the button goes dead and the status line, empty during the preview, now
    // has text.
    Collection().ApplySelectedCosmetic();
    EXPECT_EQ(ShownDot(), "obsidian");
    EXPECT_FALSE(View().applyButton->Interactable());
    ASSERT_NE(View().applyButton->Visual(), nullptr);
    auto* group = View().applyButton->Visual()->GetComponent<platform::ui2d::AlphaGroup>();
    ASSERT_NE(group, nullptr);
    // The same button rested at full alpha while it could be pressed, so a value below 0.6 shows
    // that it is visibly dimmed as well as disabled.
    EXPECT_LT(group->Alpha, 0.6f);
    EXPECT_EQ(View().statusLine->Text(), L::T("cosmetics.applied").Resolve());
    // Obsidian is in use after the apply, so choosing it would leave nothing to drop. Saving
    // celadon again and then tapping obsidian makes a real preview for the slot change below.
    Look().SaveLook(CosmeticLook::FromLegacy(BoardSkin::Celadon), false);
    Tap("Choose " + L::T("cosmetic.obsidian.name").Resolve());

    Tap("Cosmetic category dice");
    // With the preview gone, the selection in the new slot starts from the saved look: celadon's
    // own dice, not those that go with obsidian.
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Dice);
    EXPECT_EQ(app->Looks().PreviewLook(), nullptr);
    EXPECT_EQ(app->Looks().Skin(), BoardSkin::Celadon);
    EXPECT_EQ(app->Services().Board()->CurrentLook()->Board(), "celadon");
    EXPECT_EQ(Collection().collectionItem, "dice-celadon");

    Tap("Choose dice-prism");
    EXPECT_EQ(Look().DisplayLook().Dice(), "dice-prism");
    EXPECT_EQ(app->Services().Board()->CurrentLook()->Dice(), "dice-prism");
    ASSERT_NE(app->Section().Shell(), nullptr);
    // Leaves through the section's own back button rather than a direct call, so the button's
    // wiring is covered too.
    app->Section().Shell()->BackButton()->Activate();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
    EXPECT_EQ(app->Looks().PreviewLook(), nullptr);
    EXPECT_EQ(app->Looks().PreviewSkin(), std::nullopt);
    // The displayed, worn and saved looks are compared whole, so dice left over from the preview
    // would fail here even with the board already back on celadon.
    EXPECT_EQ(Look().DisplayLook(), CosmeticLook::FromLegacy(BoardSkin::Celadon));
    EXPECT_EQ(*app->Services().Board()->CurrentLook(), CosmeticLook::FromLegacy(BoardSkin::Celadon));
    EXPECT_EQ(*app->Looks().SavedLook(), CosmeticLook::FromLegacy(BoardSkin::Celadon));
}

// One app object passes through every way in, one after another, so a return or a slot left over
// from an earlier visit would show up in a later one.
TEST_F(CollectionScreen, ReturnsFollowWhereTheCollectionWasOpened) {
    // From the profile's avatar button: the avatar slot, back to the profile.
    app->Nav().ShowProfile();
    ASSERT_TRUE(RunUntil([&] { return !AccountId().empty(); }));  // an account change drops previews
    Collection().ShowAvatarCollection();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Collection);
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Avatar);
    EXPECT_EQ(app->Section().Back().MetaNavigationScreen(), ScreenId::Collection);

    // Examining a board and coming back keeps the slot and the way back.
    Collection().ChangeCollectionSlot(CosmeticSlot::Board, false);
    // Choosing a board that is not in use creates the preview which the full-screen screen must
    // keep, as the PreviewLook check below confirms.
    Collection().ChooseCosmetic("celadon");
    Collection().PreviewSelectedCosmetic();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::BoardPreview);
    ASSERT_NE(app->Looks().PreviewLook(), nullptr);
    auto* back = app->Frame().ScreenRoot()->Find("Back to collection layout/Back to collection");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetComponent<IconButton>(), nullptr);
    for (int i = 0; i < 30; ++i) Frame();  // the screen's entrance
    back->GetComponent<IconButton>()->Activate();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Collection);
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Board);
    EXPECT_EQ(Collection().collectionItem, "celadon");  // the preview is still on show
    // Going back uses up the return kept for the collection and drops the preview, so the family
    // has no kept return afterwards.
    ASSERT_TRUE(app->Section().Back().TryMetaBack());
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Profile);
    EXPECT_EQ(app->Looks().PreviewLook(), nullptr);
    EXPECT_FALSE(app->Section().Back().KeptReturn(BackNavigation::Family::Collection));

    // From home: boards first, and back home; a second back has nothing left to run but home.
    Collection().collectionSlot = CosmeticSlot::Dice;
    // The slot was set to dice by hand just before, so finding boards below proves that opening
    // from home resets it.
    app->Nav().ShowHomeScreen();
    Collection().ShowCollectionScreen(false, false);
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Board);
    Collection().ReturnFromCollection();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);

    // From settings: the last used slot stays and the return is kept through slot changes.
    Collection().collectionSlot = CosmeticSlot::Checkers;
    // Unlike the visit from home, this one must leave the checkers slot alone.
    Collection().ShowCollectionFromSettings();
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Checkers);
    Collection().ChangeCollectionSlot(CosmeticSlot::Dice, false);
    EXPECT_TRUE(app->Section().Back().KeptReturn(BackNavigation::Family::Collection));

    // Opened from the game without a match to return to: home.
    app->Section().Back().KeepReturn(BackNavigation::Family::Collection, nullptr);
    // With the kept return cleared, only the return-to-game flag is left to decide. No match
    // exists, so the flag must not lead to an empty game screen.
    app->Section().Back().SetReturnToGame(true);
    Collection().ReturnFromCollection();
    EXPECT_EQ(app->Frame().CurrentScreen(), ScreenId::Home);
}

TEST_F(CollectionScreen, TheListKeepsItsScrollThroughThePreviewAndEveryChangeOfLook) {
    // The board list scrolled to its end with the wheel, as a player does, then its last board chosen.
    const auto openScrolled = [this] {
        // Each call begins with a new visit from home, so a scroll position from the previous case
        // cannot help the next one.
        app->Nav().ShowHomeScreen();
        Collection().ShowCollectionScreen(false, false);
        for (int i = 0; i < 30; ++i) Frame();
        // The rectangle read below is only current after a layout. The wheel event is aimed at its
        // centre so that it lands on the list.
        canvas.ForceLayout();
        platform::ui2d::Node* viewport = View().listScroll->Viewport();
        const auto r = viewport->ScreenRect();
        platform::InputEvent wheel;
        wheel.Kind = platform::InputKind::Wheel;
        wheel.X = r.X + r.Width / 2;
        wheel.Y = r.Y + r.Height / 2;
        wheel.WheelY = -1;
        for (int i = 0; i < 20; ++i) canvas.HandleInput(wheel);
        Frame();
        Tap("Choose " + Collection().collectionChoices.back().Name.Resolve());
    };
    // Compares the last label with the viewport vertically, allowing half a pixel for rounding:
    // with a viewport from 100 to 300, a label ending at 300.4 counts as shown and one ending at
    // 300.6 does not.
    const auto lastRowShown = [this] {
        canvas.ForceLayout();
        const auto shown = View().listScroll->Viewport()->ScreenRect();
        const auto row =
            View().rowLabels.at(Collection().collectionChoices.back().Id)->GetNode().ScreenRect();
        return row.YMin() >= shown.YMin() - 0.5f && row.YMax() <= shown.YMax() + 0.5f;
    };
    struct Case {
        const char* name;
        // A failed ASSERT inside act leaves only the lambda. The test is marked as failed, but the
        // loop goes on to its own screen check.
        std::function<void()> act;
    };
    const Case cases[] = {
        {"apply", [this] { Tap("Skin action"); }},
        {"apply the whole set", [this] { Tap("Apply collection"); }},
        {"examine, then the back button",
         [this] {
             Tap("Examine board");
             ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::BoardPreview);
             for (int i = 0; i < 30; ++i) Frame();
             app->Frame()
                 .ScreenRoot()
                 ->Find("Back to collection layout/Back to collection")
                 ->GetComponent<IconButton>()
                 ->Activate();
         }},
        {"examine, then the back key",
         [this] {
             Tap("Examine board");
             ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::BoardPreview);
             // The key goes straight to the back handler, so this case does not wait for the
             // screen's entrance as the button case does.
             app->Section().Back().HandleBackKey();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openScrolled();
        // Read after the last board was tapped, so it is the position the player sees just before
        // acting.
        const float scrolled = View().listScroll->Position();
        // Without this check a list that fits its window would pass every comparison below with 0
        // equal to 0.
        ASSERT_GT(scrolled, 0) << "the list does not scroll in this window";
        ASSERT_TRUE(lastRowShown());
        c.act();
        ASSERT_EQ(app->Frame().CurrentScreen(), ScreenId::Collection);
        // Several frames pass first, so a scroll reset that comes late, after the list is shown
        // again, is caught too.
        for (int i = 0; i < 5; ++i) Frame();
        EXPECT_FLOAT_EQ(View().listScroll->Position(), scrolled);
        EXPECT_TRUE(lastRowShown()) << "the chosen board went off the list";
        // Two of the cases save the chosen board. Restoring the default lets the next case preview
        // it again instead of finding it in use.
        Look().SaveLook(CosmeticLook::Default(), false);
    }

    // Another slot is another list: it starts at its top, and so does a new visit.
    openScrolled();
    Tap("Cosmetic category checkers");
    EXPECT_EQ(View().listScroll->Position(), 0);
    openScrolled();
    Collection().ReturnFromCollection();
    Collection().ShowCollectionScreen(false, false);
    EXPECT_EQ(View().listScroll->Position(), 0);
}

}  // namespace
}  // namespace velmo::testing
