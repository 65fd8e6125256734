// The collection screen on the small section context: the list of each slot, previews, applying into
// the saved look (stored and handed to the settings sync), the badge list loaded from the test
// backend over loopback, and its texts in a narrow window.
#include "screens/settings/collection_screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "backend/season_routes.h"
#include "backend/test_backend.h"
#include "localisation/game_locale.h"
#include "localisation/l.h"
#include "platform/input/input_event.h"
#include "platform/ui2d/scroll_view.h"
#include "rules/cosmetic_catalog.h"
#include "screens/section_context.h"
#include "screens/settings/collection_probe.h"
#include "screens/settings/collection_section_view.h"
#include "screens/settings/settings_pages.h"
#include "screens/settings/settings_screen.h"
#include "services/account_preference_sync.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/look_keeper.h"
#include "shell/screen_nodes.h"
#include "shell/section_page.h"
#include "shell/section_shell.h"
#include "shell/stored_look.h"
#include "support/interface_fonts.h"
#include "ui/cosmetic_art_profiles.h"
#include "ui/cosmetic_artwork.h"
#include "ui/icon_button.h"
#include "ui/primary_capsule.h"
#include "ui/shape_graphics.h"
#include "ui/text_action.h"

namespace velmo::testing {
namespace {

// Fills one season award as the backend would hold it. The defaults suit a gold award in the solar
// edition, so a test names only what differs. The status decides whether the award may be worn:
// the badge list is expected to show "granted" ones and leave "pending" ones out.
SeasonAwardReply Award(std::int64_t season, const std::string& id, const std::string& status,
                       const std::string& league = "gold", const std::string& edition = "solar") {
    SeasonAwardReply award;
    award.seasonId = season;
    award.cosmeticId = id;
    award.league = league;
    award.status = status;
    award.grantedAt = std::string("2026-11-02T10:00:00Z");
    award.artEdition = edition;
    return award;
}

// The collection and the settings beside it (whose sync the collection tells), on the small section
// context with the look keeper and the sync set up as the app does at its start.
class CollectionScreen : public ::testing::Test, protected CollectionProbe {
protected:
    // Valid only once SetUp has built the screens. CollectionProbe reaches everything through
    // this, Client and Frame, so its helpers need no knowledge of the fixture's members.
    velmo::CollectionScreen& Collection() const override { return *collection; }
    VelmoApiClient* Client() override { return context->Client(); }
    LookKeeper& Look() const { return *context->looks; }
    SettingsScreen& Settings() const { return *settings; }
    // The routes are registered before the server starts, and the server starts before the context
    // is made, because the context's configuration carries the server's origin. When the fonts are
    // missing the test is skipped with the server already running and the three pointers still
    // null.
    void SetUp() override {
        backend::RegisterSeasonRoutes(server, book);
        server.Start();
        if (auto missing = MissingInterfaceFonts()) GTEST_SKIP() << *missing;
        // The app's own window size.
        context = std::make_unique<SectionContext>(
            R"({"apiBaseUrl":")" + server.Origin() + R"(/","fairnessPublicKeyPem":null})", 1280, 720);
        // Both screens are built together from one context, so they share its look keeper,
        // preferences and client. That is how a look applied in the collection can reach the
        // settings sync.
        BuildSettingsPages(*context, collection, settings);
        Frame();
        Frame();
    }
    // Runs after a skipped SetUp too, where the resets do nothing. The screens were built on the
    // context, so they go before it, and the server stops last, once the client that talks to it
    // is gone.
    void TearDown() override {
        settings.reset();
        collection.reset();
        context.reset();
        server.Stop();
    }
    void Frame() override { context->Frame(); }

    // The saved look exactly as it is written in the preferences, or an empty string when none has
    // been stored.
    std::string Stored() { return context->preferences.GetString(StoredLook::LookKey, ""); }

    backend::TestBackend server;
    // The season routes answer from this book for as long as the server runs, so a test that
    // changes it does so inside server.Exclusive.
    backend::SeasonBook book;
    std::unique_ptr<SectionContext> context;
    std::unique_ptr<velmo::CollectionScreen> collection;
    std::unique_ptr<SettingsScreen> settings;
};

TEST_F(CollectionScreen, EachSlotListsItsCatalogueItemsAndHighlightsTheSavedOne) {
    // None of the four items belongs to the default look, so a highlight that merely fell back to
    // the default would fail in every slot.
    Look().SaveLook(CosmeticLook("obsidian", "checkers-prism", "dice-celadon", "avatar-orbit"), false);
    Collection().ShowCollectionScreen(false, false);
    ASSERT_EQ(context->frame->CurrentScreen(), ScreenId::Collection);
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Board);

    struct Case {
        CosmeticSlot slot;
        std::string kind, saved;
    };
    for (const Case& c : {Case{CosmeticSlot::Board, "board", "obsidian"},
                          Case{CosmeticSlot::Checkers, "checkers", "checkers-prism"},
                          Case{CosmeticSlot::Dice, "dice", "dice-celadon"},
                          Case{CosmeticSlot::Avatar, "avatar", "avatar-orbit"}}) {
        SCOPED_TRACE(c.kind);
        Collection().ChangeCollectionSlot(c.slot, false);
        std::vector<std::string> expected;
        // The expected ids keep the catalogue's order, and the comparison below is of whole
        // vectors, so a wrong order fails as well as a missing or extra item.
        for (const auto& item : CosmeticCatalog::All())
            if (item.Kind() == c.kind) expected.push_back(item.Id());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(ChoiceIds(), expected);
        EXPECT_EQ(Collection().collectionItem, c.saved);
        EXPECT_EQ(ShownDot(), c.saved);
        // The slots are visited on one open screen, so this also shows that no rows of the
        // previous slot stay behind in the list.
        EXPECT_EQ(View().list->ChildCount(), static_cast<int>(expected.size()));
        for (const auto& choice : Collection().collectionChoices) {
            // Only boards carry a preview picture and only avatars an icon. For checkers and dice
            // both comparisons expect false, so their choices must have neither.
            EXPECT_EQ(choice.Preview != nullptr, c.kind == "board") << choice.Id;
            EXPECT_EQ(choice.Icon != nullptr, c.kind == "avatar") << choice.Id;
        }
        // The saved item is in use: the apply button stays but cannot be pressed.
        ASSERT_NE(View().applyButton.Get(), nullptr);
        EXPECT_TRUE(View().applyButton->GetNode().ActiveSelf());
        EXPECT_FALSE(View().applyButton->Interactable());
        EXPECT_EQ(View().inspectButton->GetNode().ActiveSelf(), c.kind != "avatar");
        // Applying a whole set starts from a board, which brings its own checkers and dice, so the
        // button for it shows in the board slot alone.
        EXPECT_EQ(View().collectionButton->GetNode().ActiveSelf(), c.kind == "board");
    }
    // Boards are named by their name, the rest by id; the contrast board shows the "contrast" picture.
    Collection().ChangeCollectionSlot(CosmeticSlot::Checkers, false);
    EXPECT_NE(View().list->FindChild("Choose checkers-prism"), nullptr);
    Collection().ChangeCollectionSlot(CosmeticSlot::Board, false);
    EXPECT_NE(View().list->FindChild("Choose " + L::T("cosmetic.obsidian.name").Resolve()), nullptr);
    for (const auto& choice : Collection().collectionChoices)
        if (choice.Id == "high-contrast") {
            // Checked apart from the equality below, since two null pictures would compare equal.
            EXPECT_NE(choice.Preview, nullptr);
            // The equality is of the picture handle, so asking for the same board twice has to
            // give the same picture.
            EXPECT_EQ(choice.Preview, CollectionSectionView::BoardPicture("contrast"));
        }
}

TEST_F(CollectionScreen, TheBadgeSlotWithoutAwardsOffersOnlyNoBadge) {
    // The saved look wears a badge for which there is no award, so the slot has a saved item that
    // its list cannot offer.
    Look().SaveLook(CosmeticLook::Default().With(CosmeticSlot::Badge, "season-3-gold"), false);
    Collection().ShowCollectionScreen(false, false);
    Collection().ChangeCollectionSlot(CosmeticSlot::Badge, false);
    // The list is not empty: it holds one entry, the choice of no badge, whose id is the empty
    // string.
    EXPECT_EQ(ChoiceIds(), std::vector<std::string>{""});
    EXPECT_EQ(Collection().collectionItem, "");  // the saved badge is not listed: the first entry
    EXPECT_EQ(ShownDot(), "<none>");             // and no listed row is the one in use
    EXPECT_EQ(View().title->Text(), L::T("cosmetics.no_badge").Resolve());
    EXPECT_FALSE(View().inspectButton->GetNode().ActiveSelf());
    EXPECT_FALSE(View().previewHint->GetNode().ActiveSelf());
    EXPECT_TRUE(View().applyButton->Interactable());  // the saved look wears a badge, so "none" is not in use
    EXPECT_EQ(server.CountRequests("GET", "/api/v1/me/season-awards"), 0u);  // nobody is signed in

    Collection().ApplySelectedCosmetic();
    EXPECT_FALSE(context->looks->SavedLook()->HasBadge());
    // The stored text is compared whole, so the order of its fields counts, and a look without a
    // badge still writes the badge field. The other four items are the defaults, untouched by the
    // badge change.
    EXPECT_EQ(Stored(), R"({"board":"solstice","checkers":"checkers-solstice","dice":"dice-solstice",)"
                        R"("avatar":"avatar-sun","badge":""})");
    EXPECT_FALSE(View().applyButton->Interactable());
    EXPECT_EQ(View().statusLine->Text(), L::T("cosmetics.applied").Resolve());
}

TEST_F(CollectionScreen, GrantedAwardsFillTheBadgeListAndALateAnswerIsDropped) {
    SignIn();
    // The book files awards under the account id, which exists only after signing in.
    const std::string self = AccountId();
    server.Exclusive([&] {
        book.awards[self] = {Award(4, "season-4-gold", "granted"),
                             Award(5, "season-5-silver", "pending", "silver"),
                             Award(2, "season-2-bronze", "granted", "bronze", "nocturne")};
    });
    Collection().ShowCollectionScreen(false, false);
    Collection().ChangeCollectionSlot(CosmeticSlot::Badge, false);
    // The list fills some frames after the slot is opened, when the answer has come back. Three
    // entries are the no-badge choice and the two granted awards; the pending silver one is not
    // offered.
    ASSERT_TRUE(RunUntil([&] { return Collection().collectionChoices.size() == 3; }));
    // The awards keep the order of the backend's answer, here season 4 before season 2, after the
    // no-badge entry.
    EXPECT_EQ(ChoiceIds(), (std::vector<std::string>{"", "season-4-gold", "season-2-bronze"}));
    // This refers into the screen's own list, so it is read before the next choice or change of
    // slot, which may rebuild that list.
    const auto& gold = Collection().collectionChoices[1];
    EXPECT_EQ(gold.Name.Resolve(), L::T("cosmetics.season_award", 4, L::T("ranking.gold")).Resolve());
    EXPECT_EQ(gold.Icon, CosmeticArtwork::Award("solar", "gold"));
    // The second award differs from the first in both edition and league, so a picture chosen by
    // only one of them would be wrong here.
    EXPECT_EQ(Collection().collectionChoices[2].Icon, CosmeticArtwork::Award("nocturne", "bronze"));

    Collection().ChooseCosmetic("season-4-gold");
    ASSERT_NE(context->looks->PreviewLook(), nullptr);
    EXPECT_EQ(context->looks->PreviewLook()->Badge(), "season-4-gold");
    EXPECT_TRUE(View().artwork->GetNode().ActiveSelf());
    Collection().ApplySelectedCosmetic();
    EXPECT_EQ(context->looks->SavedLook()->Badge(), "season-4-gold");
    EXPECT_EQ(context->looks->PreviewLook(), nullptr);

    // An answer that arrives after the player moved on to another slot changes nothing.
    server.Exclusive([&] { book.awards[self].push_back(Award(6, "season-6-master", "granted", "master")); });
    // The reply is held back for 0.4 seconds and then given by the real route, so it does carry
    // the fourth award.
    server.Script("GET", "/api/v1/me/season-awards",
                  backend::ScriptedReply{.delaySeconds = 0.4, .passThrough = true});
    // The badge slot was already loaded once, so the wait below looks for a count above this one
    // and not merely above zero.
    const std::size_t before = server.CountRequests("GET", "/api/v1/me/season-awards");
    Collection().ChangeCollectionSlot(CosmeticSlot::Badge, false);
    // Leaving the slot before the request has reached the server would test nothing, so the test
    // waits for it to arrive first.
    ASSERT_TRUE(RunUntil([&] { return server.CountRequests("GET", "/api/v1/me/season-awards") > before; }));
    Collection().ChangeCollectionSlot(CosmeticSlot::Dice, false);
    // The reply is due after about 400 ms; running frames for 900 ms leaves it some 500 ms to
    // arrive and be handled before the checks.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
    while (std::chrono::steady_clock::now() < until) Frame();
    // The keeper holds the three awards of the first answer, the pending one included, though the
    // list offered only two. Had the late answer been taken, there would be four.
    EXPECT_EQ(context->looks->CollectionAwards().size(), 3u);
    EXPECT_EQ(Collection().collectionSlot, CosmeticSlot::Dice);
    // If the late answer had refilled the list, its first entry would be the no-badge choice and
    // not an item of the dice kind.
    const CosmeticDefinition* first = CosmeticCatalog::Find(Collection().collectionChoices.front().Id);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Kind(), "dice");
}

TEST_F(CollectionScreen, ApplyingSavesTheLookAndTellsTheSettingsSync) {
    SignIn();
    ASSERT_TRUE(Settings().settingsCloud);
    // The key belongs to one account, so it is made after signing in. What the sync has yet to
    // send is looked for under it.
    const std::string pendingKey = AccountPreferenceSync::PendingKey(AccountId());
    Collection().ShowCollectionScreen(false, false);
    const std::string before = Stored();

    // A tap previews at once: the board and theme change, nothing is stored.
    Collection().ChooseCosmetic("prism");
    ASSERT_NE(context->looks->PreviewLook(), nullptr);
    EXPECT_EQ(context->looks->PreviewLook()->Board(), "prism");
    EXPECT_EQ(context->looks->PreviewSkin(), BoardSkin::Prism);
    // The skin in effect follows the preview while one is set, although the saved look still names
    // solstice.
    EXPECT_EQ(context->looks->Skin(), BoardSkin::Prism);
    EXPECT_EQ(context->looks->SavedLook()->Board(), "solstice");
    EXPECT_EQ(Stored(), before);
    EXPECT_TRUE(View().applyButton->Interactable());
    // A preview alone leaves nothing waiting for the sync.
    EXPECT_EQ(context->preferences.GetString(pendingKey, ""), "");

    Collection().ApplySelectedCosmetic();
    // Applying one item replaces its slot only: the other three still hold the default look's
    // items.
    EXPECT_EQ(*context->looks->SavedLook(),
              CosmeticLook("prism", "checkers-solstice", "dice-solstice", "avatar-sun"));
    EXPECT_EQ(context->looks->PreviewLook(), nullptr);
    // Prism is stored as 0, so the fallback is -1: a key that was never written cannot pass for
    // prism.
    EXPECT_EQ(context->preferences.GetInt(StoredLook::BoardSkinKey, -1), 0);
    EXPECT_NE(Stored().find(R"("board":"prism","checkers":"checkers-solstice")"), std::string::npos);
    EXPECT_NE(context->preferences.GetString(pendingKey, "").find("prism"),
              std::string::npos);  // the sync was told
    EXPECT_FALSE(View().applyButton->Interactable());

    // The whole set brings the board's own checkers and dice.
    Collection().ApplySelectedCollection();
    EXPECT_EQ(*context->looks->SavedLook(),
              CosmeticLook("prism", "checkers-prism", "dice-prism", "avatar-sun"));
    // The search is for "dice-prism" because the earlier apply had already left "prism" in the
    // pending text.
    EXPECT_NE(context->preferences.GetString(pendingKey, "").find("dice-prism"), std::string::npos);

    // Wearing from elsewhere (the season awards) replaces one slot and is told as well.
    Look().EquipCosmetic(CosmeticSlot::Avatar, "avatar-orbit");
    EXPECT_EQ(context->looks->SavedLook()->Avatar(), "avatar-orbit");
    EXPECT_EQ(context->looks->SavedLook()->Dice(), "dice-prism");
    EXPECT_NE(context->preferences.GetString(pendingKey, "").find("avatar-orbit"), std::string::npos);
}

TEST(CollectionTables, SlotsKindsAndDescriptions) {
    for (auto [slot, kind] :
         std::vector<std::pair<CosmeticSlot, std::string>>{{CosmeticSlot::Board, "board"},
                                                           {CosmeticSlot::Checkers, "checkers"},
                                                           {CosmeticSlot::Dice, "dice"},
                                                           {CosmeticSlot::Avatar, "avatar"},
                                                           {CosmeticSlot::Badge, "badge"}}) {
        EXPECT_EQ(LookKeeper::KindForSlot(slot), kind);
        EXPECT_EQ(LookKeeper::SlotForKind(kind), slot);
    }
    // The number 9 is none of the five slots paired above, and such a value falls back to the
    // board.
    EXPECT_EQ(LookKeeper::KindForSlot(static_cast<CosmeticSlot>(9)), "board");
    // Kinds are matched by exact case, so "Badge" counts as unknown and gives the board slot, as
    // the empty string does.
    EXPECT_EQ(LookKeeper::SlotForKind("Badge"), CosmeticSlot::Board);
    EXPECT_EQ(LookKeeper::SlotForKind(""), CosmeticSlot::Board);

    // Each of the five boards has a text about its own material, while checkers and avatars share
    // the one saying that a single slot changes.
    for (auto [id, key] :
         std::vector<std::pair<std::string, std::string>>{{"prism", "appearance.prism_material"},
                                                          {"solstice", "appearance.solstice_material"},
                                                          {"high-contrast", "appearance.contrast_material"},
                                                          {"obsidian", "cosmetics.obsidian_material"},
                                                          {"celadon", "cosmetics.celadon_material"},
                                                          {"checkers-prism", "cosmetics.single_slot"},
                                                          {"avatar-sun", "cosmetics.single_slot"}}) {
        const CosmeticDefinition* item = CosmeticCatalog::Find(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(LookKeeper::CosmeticDescription(*item).Key(), key);
    }
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

// The share of the picture's pixels within a small distance of a colour.
double Share(const platform::ui2d::Bitmap& picture, const UiColor& colour) {
    // The colour is brought to bytes first, so that it is compared on the same 0 to 255 scale as
    // the picture.
    const platform::ui2d::Rgba8 want = platform::ui2d::ToRgba8(colour);
    std::size_t near = 0, total = 0;
    // A pixel takes four bytes. The fourth, its alpha, is not looked at, and an incomplete pixel
    // at the end would be left out.
    for (std::size_t i = 0; i + 3 < picture.Rgba.size(); i += 4) {
        ++total;
        const int dr = picture.Rgba[i] - want.R, dg = picture.Rgba[i + 1] - want.G,
                  db = picture.Rgba[i + 2] - want.B;
        // The squared distance is compared, which needs no root: the limit is 144. A pixel off by
        // (6, 8, 6) gives 136 and counts; one off by (7, 7, 7) gives 147 and does not.
        if (dr * dr + dg * dg + db * db <= 12 * 12) ++near;
    }
    // A picture without pixels gives a share of 0 instead of dividing by zero.
    return total ? double(near) / double(total) : 0;
}

// Each board's picture shows that board: its court is the picture's largest colour field, its body
// frames it, and its two point colours are both there.
TEST(CollectionPictures, EachBoardsPictureShowsItsOwnColours) {
    const auto& boards = CosmeticArtProfiles::Boards();
    ASSERT_EQ(boards.Size(), 5u);
    for (std::size_t b = 0; b < boards.Size(); ++b) {
        const BoardArtProfile& board = boards.Item(b);
        SCOPED_TRACE(board.Id);
        const CosmeticPicture picture = CollectionSectionView::BoardPicture(board.Id);
        ASSERT_NE(picture, nullptr) << "the build draws Collection/" << board.Id;
        ASSERT_GT(picture->Width, 0);
        const double court = Share(*picture, board.Court.Base);
        EXPECT_GT(court, 0.25);
        EXPECT_GT(Share(*picture, board.Body.Base), 0.05);
        EXPECT_GT(Share(*picture, board.PointA.Base), 0.04);
        EXPECT_GT(Share(*picture, board.PointB.Base), 0.04);
        // No other colour of the picture covers more than the court.
        std::map<std::uint32_t, std::size_t> counts;
        // Similar colours are gathered in bins: each channel is cut to 16 steps and the three are
        // packed into 12 bits. For (200, 100, 50) the steps are 12, 6 and 3, which makes 0xC63.
        for (std::size_t i = 0; i + 3 < picture->Rgba.size(); i += 4)
            ++counts[(picture->Rgba[i] / 16u) << 8 | (picture->Rgba[i + 1] / 16u) << 4 |
                     (picture->Rgba[i + 2] / 16u)];
        std::size_t largest = 0;
        for (const auto& [bin, count] : counts) largest = std::max(largest, count);
        const std::size_t pixels = picture->Rgba.size() / 4;
        // The largest bin may be the court's own. The margin of 0.05 is there because the two
        // measures differ: a bin spans 16 values in each channel, so it can hold pixels farther
        // from the court colour than the 12 that Share allows.
        EXPECT_LE(double(largest) / double(pixels), court + 0.05);
    }
    // Two boards, two pictures.
    EXPECT_NE(CollectionSectionView::BoardPicture("obsidian"),
              CollectionSectionView::BoardPicture("celadon"));
}

}  // namespace
}  // namespace velmo::testing

namespace velmo::testing {
namespace {

// In a narrow window the list is narrow: every item's name still keeps to its row, whole words only,
// in both languages.
TEST_F(CollectionScreen, ItemNamesKeepWholeInANarrowWindow) {
    // The fixture opened at 1280 by 720, so the device and the canvas are both given the new size;
    // each keeps its own.
    context->device.Width = 600;
    context->device.Height = 720;
    context->canvas.SetScreenSize(600, 720);
    for (UiLanguage language : {UiLanguage::English, UiLanguage::Russian}) {
        // Set before the screen is shown, so that the rows are built and measured with this
        // language's texts.
        GameLocale::SetLanguage(language);
        for (CosmeticSlot slot : {CosmeticSlot::Board, CosmeticSlot::Checkers, CosmeticSlot::Dice}) {
            Collection().ShowCollectionScreen(false, false);
            Collection().ChangeCollectionSlot(slot, false);
            for (int i = 0; i < 3; ++i) Frame();
            // The boxes and text layouts are read straight after this, so they must be up to date
            // with the rows just built.
            context->canvas.ForceLayout();
            for (const auto& [id, label] : View().rowLabels) {
                SCOPED_TRACE(id + (language == UiLanguage::English ? " en" : " ru"));
                ASSERT_NE(label.Get(), nullptr);
                const auto box = label->GetNode().LocalRect();
                const auto& laid = label->Layout();
                // Half a unit is allowed for rounding in the measured text.
                EXPECT_LE(laid.Width, box.Width + 0.5f) << label->Text();
                EXPECT_LE(laid.Height, box.Height + 0.5f) << label->Text();
                // Fitting the box is not enough: a name broken in the middle of a word could still
                // pass both size checks.
                EXPECT_FALSE(platform::BreaksInsideWord(label->Shaped(), laid)) << label->Text();
            }
        }
        // Leaves the collection, so that the next language opens it anew.
        Collection().ReturnFromCollection();
    }
    // The language is held by GameLocale and not by the fixture, so it would otherwise stay
    // Russian for the tests that follow in the same process.
    GameLocale::SetLanguage(UiLanguage::English);
}

}  // namespace
}  // namespace velmo::testing
