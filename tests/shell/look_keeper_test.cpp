// The look keeper on its own, with an in-memory store and a backend client that is never asked
// anything: what a preview shows and what ends it, what wearing saves and tells, what an account
// change keeps, and the profile's badge picture.
#include "shell/look_keeper.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/preference_store.h"
#include "platform/core/fake_clock.h"
#include "platform/secure_storage/memory_secure_storage.h"
#include "services/api_records.h"
#include "services/season_records.h"
#include "services/velmo_api_client.h"
#include "shell/stored_look.h"
#include "ui/cosmetic_artwork.h"
#include "ui/ui_theme.h"

namespace velmo::testing {
namespace {

SeasonAwardReply Award(std::int64_t season, const std::string& id, const std::string& status,
                       const std::string& league = "gold", const std::string& edition = "solar") {
    SeasonAwardReply award;
    award.seasonId = season;
    award.cosmeticId = id;
    award.league = league;
    award.status = status;
    award.artEdition = edition;
    return award;
}

// The keeper with what it shows the look on recorded: the themes handed to the controls, the HUD's
// refreshes, and its own events.
struct Keeper {
    MemoryPreferenceStore preferences;
    platform::FakeClock clock;
    platform::MemorySecureStorage storage;
    std::unique_ptr<VelmoApiClient> api = std::make_unique<VelmoApiClient>(
        VelmoApiClientSetup{.appConfig = std::nullopt, .clock = &clock, .secureStorage = &storage});
    std::vector<BoardSkin> themes;
    int hudRefreshes = 0;
    int presented = 0;
    int edited = 0;
    LookKeeper looks{LookKeeperServices{.Preferences = &preferences,
                                        .Board = {},
                                        .Api = [this] { return api.get(); },
                                        .ThemeControls = [this](BoardSkin skin) { themes.push_back(skin); },
                                        .RefreshHud = [this] { ++hudRefreshes; }}};

    Keeper() {
        looks.Presented.Subscribe([this] { ++presented; });
        looks.EditedLocally.Subscribe([this] { ++edited; });
    }
    void SignIn(const std::string& id, bool linked) {
        SessionReply session;
        session.account = ApiAccount{};
        session.account->id = id;
        session.account->linked = linked;
        session.accessToken = std::string("access-") + id;
        session.refreshToken = std::string("refresh-") + id;
        api->Adopt(session, false);
    }
    CosmeticLook Stored() { return StoredLook::Read(preferences); }
    // What is on show agrees everywhere it is shown.
    void ExpectShown(BoardSkin skin) {
        EXPECT_EQ(looks.Skin(), skin);
        ASSERT_FALSE(themes.empty());
        EXPECT_EQ(themes.back(), skin);
        EXPECT_EQ(UiTheme::CurrentSkin(), skin);
    }
};

TEST(LookKeeper, TheFirstThemeTakesTheStoredSkinClampedToTheFive) {
    struct Case {
        std::optional<int> stored;
        BoardSkin expected;
    };
    for (const Case& c :
         {Case{-3, BoardSkin::Prism}, Case{9, BoardSkin::Celadon}, Case{std::nullopt, BoardSkin::Solstice},
          Case{2, BoardSkin::HighContrast}, Case{3, BoardSkin::Obsidian}}) {
        SCOPED_TRACE(c.stored.value_or(-100));
        Keeper k;
        if (c.stored) k.preferences.SetInt(StoredLook::BoardSkinKey, *c.stored);
        UiTheme::Set(c.expected == BoardSkin::Prism ? BoardSkin::Solstice : BoardSkin::Prism);
        k.looks.UseStoredSkin();
        EXPECT_EQ(k.looks.Skin(), c.expected);
        EXPECT_EQ(UiTheme::CurrentSkin(), c.expected);
        EXPECT_FALSE(k.looks.SavedLook());  // the saved look comes later, with Initialize
    }
    // Without a store (or anything else to show the look on) the first theme is solstice's.
    LookKeeper bare{LookKeeperServices{}};
    bare.PresentSkin(BoardSkin::Prism);
    EXPECT_EQ(bare.Skin(), BoardSkin::Prism);
    bare.UseStoredSkin();
    EXPECT_EQ(bare.Skin(), BoardSkin::Solstice);
}

TEST(LookKeeper, APreviewShowsOverTheSavedLookUntilItIsCancelledOrSomethingIsWorn) {
    Keeper k;
    k.preferences.SetInt(StoredLook::BoardSkinKey, static_cast<int>(BoardSkin::Celadon));
    k.looks.UseStoredSkin();
    EXPECT_EQ(k.looks.Skin(), BoardSkin::Celadon);
    EXPECT_EQ(UiTheme::CurrentSkin(), BoardSkin::Celadon);
    k.looks.Initialize();
    const CosmeticLook saved = CosmeticLook::FromLegacy(BoardSkin::Celadon);  // migrated from the mirror
    ASSERT_TRUE(k.looks.SavedLook());
    EXPECT_EQ(*k.looks.SavedLook(), saved);
    EXPECT_EQ(k.Stored(), saved);
    EXPECT_FALSE(k.looks.Previewing());
    k.ExpectShown(BoardSkin::Celadon);

    // A preview shows at once and stores nothing.
    const int refreshes = k.hudRefreshes;
    const int presented = k.presented;
    k.looks.PreviewCosmetic(CosmeticSlot::Board, "obsidian");
    ASSERT_TRUE(k.looks.PreviewLook());
    EXPECT_EQ(*k.looks.PreviewLook(), saved.With(CosmeticSlot::Board, "obsidian"));
    EXPECT_EQ(k.looks.PreviewSkin(), BoardSkin::Obsidian);
    EXPECT_EQ(k.looks.ThemeSkin(), BoardSkin::Obsidian);
    EXPECT_EQ(k.looks.DisplayLook().Board(), "obsidian");
    EXPECT_EQ(*k.looks.SavedLook(), saved);
    EXPECT_EQ(k.Stored(), saved);
    k.ExpectShown(BoardSkin::Obsidian);
    EXPECT_EQ(k.presented, presented + 1);
    EXPECT_EQ(k.hudRefreshes, refreshes + 1);

    // A second preview replaces the first, on the saved look rather than on top of it.
    k.looks.PreviewCosmetic(CosmeticSlot::Dice, "dice-prism");
    EXPECT_EQ(*k.looks.PreviewLook(), saved.With(CosmeticSlot::Dice, "dice-prism"));
    k.ExpectShown(BoardSkin::Celadon);

    // Cancelling shows the saved look again.
    k.looks.CancelCosmeticPreview();
    EXPECT_FALSE(k.looks.Previewing());
    EXPECT_EQ(k.looks.DisplayLook(), saved);
    k.ExpectShown(BoardSkin::Celadon);
    EXPECT_EQ(k.edited, 0);

    // Wearing one slot saves over the saved look, ends the preview and tells the account's copy.
    k.looks.PreviewCosmetic(CosmeticSlot::Board, "prism");
    k.looks.EquipCosmetic(CosmeticSlot::Avatar, "avatar-orbit");
    const CosmeticLook worn = saved.With(CosmeticSlot::Avatar, "avatar-orbit");
    EXPECT_EQ(*k.looks.SavedLook(), worn);
    EXPECT_EQ(k.Stored(), worn);
    EXPECT_FALSE(k.looks.Previewing());
    k.ExpectShown(BoardSkin::Celadon);
    EXPECT_EQ(k.edited, 1);

    // A skin shown for a moment is no preview and no change; applying one wears its whole set.
    k.looks.PresentSkin(BoardSkin::Prism);
    k.ExpectShown(BoardSkin::Prism);
    EXPECT_FALSE(k.looks.Previewing());
    EXPECT_EQ(*k.looks.SavedLook(), worn);
    k.looks.ApplySkin(BoardSkin::Obsidian);
    EXPECT_EQ(*k.looks.SavedLook(), worn.WithCollection("obsidian"));
    EXPECT_EQ(k.preferences.GetInt(StoredLook::BoardSkinKey, -1), static_cast<int>(BoardSkin::Obsidian));
    k.ExpectShown(BoardSkin::Obsidian);
    EXPECT_EQ(k.edited, 2);

    // A look adopted from the account is saved without telling it back.
    k.looks.PreviewCosmetic(CosmeticSlot::Board, "prism");
    k.looks.SaveLook(saved, false);
    EXPECT_EQ(*k.looks.SavedLook(), saved);
    EXPECT_FALSE(k.looks.Previewing());
    EXPECT_EQ(k.edited, 2);
}

TEST(LookKeeper, AnAccountChangeEndsThePreviewAndStartsAfreshUnlessAGuestArrivesFromNoAccount) {
    struct Account {
        std::string id;
        bool linked = false;
    };
    struct Case {
        const char* name;
        std::optional<Account> from;
        std::optional<Account> to;  // none: signed out
        bool fresh;                 // the saved look becomes the default one
    };
    const Case cases[] = {
        {"a guest from no account keeps the look", std::nullopt, Account{"guest-1"}, false},
        {"a linked account from no account starts afresh", std::nullopt, Account{"linked-1", true}, true},
        {"signing out starts afresh", Account{"guest-1"}, std::nullopt, true},
        {"another guest starts afresh", Account{"guest-1"}, Account{"guest-2"}, true},
        {"a linked account from a guest starts afresh", Account{"guest-1"}, Account{"linked-1", true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Keeper k;
        if (c.from) k.SignIn(c.from->id, c.from->linked);
        k.looks.Initialize();
        EXPECT_EQ(k.looks.CosmeticAccount(), c.from ? c.from->id : "");
        k.looks.EquipCosmetic(CosmeticSlot::Board, "obsidian");
        const CosmeticLook worn = *k.looks.SavedLook();
        k.looks.SetCollectionAwards({Award(3, "season-3-gold", "granted")});
        k.looks.PreviewCosmetic(CosmeticSlot::Board, "prism");
        const int edited = k.edited;

        if (c.to)
            k.SignIn(c.to->id, c.to->linked);
        else
            k.api->ClearSession();

        const CosmeticLook expected = c.fresh ? CosmeticLook::Default() : worn;
        EXPECT_EQ(k.looks.CosmeticAccount(), c.to ? c.to->id : "");
        ASSERT_TRUE(k.looks.SavedLook());
        EXPECT_EQ(*k.looks.SavedLook(), expected);
        EXPECT_EQ(k.Stored(), expected);
        EXPECT_FALSE(k.looks.Previewing());
        EXPECT_TRUE(k.looks.CollectionAwards().empty());
        k.ExpectShown(CosmeticLook::Skin(expected.Board()));
        EXPECT_EQ(k.edited, edited) << "the new account's copy is not overwritten with this one";
    }

    // The same account signing in again is no change: the preview and the awards stay.
    Keeper k;
    k.SignIn("guest-1", false);
    k.looks.Initialize();
    k.looks.SetCollectionAwards({Award(3, "season-3-gold", "granted")});
    k.looks.PreviewCosmetic(CosmeticSlot::Board, "prism");
    k.api->AccountChanged.Raise();
    EXPECT_TRUE(k.looks.Previewing());
    EXPECT_EQ(k.looks.CollectionAwards().size(), 1u);
}

TEST(LookKeeper, TheProfileBadgeComesFromTheAccountOrAGrantedAward) {
    Keeper k;
    k.looks.Initialize();
    ApiAccount account;
    account.badgeId = std::string("season-7-gold");
    account.badgeEdition = std::string("nocturne");
    account.badgeLeague = std::string("gold");
    k.looks.SetCollectionAwards(
        {Award(3, "season-3-silver", "granted", "silver"), Award(5, "season-5-master", "pending", "master")});
    struct Case {
        std::string badge;
        CosmeticPicture expected;
    };
    for (const Case& c :
         {Case{"", nullptr}, Case{"season-7-gold", CosmeticArtwork::Award("nocturne", "gold")},
          Case{"season-3-silver", CosmeticArtwork::Award("solar", "silver")},
          Case{"season-5-master", nullptr}, Case{"season-9-unknown", nullptr}}) {
        SCOPED_TRACE(c.badge);
        k.looks.SaveLook(CosmeticLook::Default().With(CosmeticSlot::Badge, c.badge), false);
        EXPECT_EQ(k.looks.OwnBadgeArtwork(account), c.expected);
    }
    EXPECT_NE(CosmeticArtwork::Award("nocturne", "gold"), nullptr);  // the sprites are built
}

}  // namespace
}  // namespace velmo::testing
