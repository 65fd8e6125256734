// The look catalogue: kinds, collections, look-ups by id, leagues and award editions.

#include "rules/cosmetic_catalog.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "rules/cosmetic_look.h"

namespace velmo {
namespace {

// Checks the catalogue against itself and against fixed lists: totals for each kind, unique ids,
// look-ups by id, and the names of leagues and award editions. Most checks walk All() and feed
// each entry's id back into the look-ups, so a new look is covered without editing them. The
// totals and the league list are pinned, and must change together with the catalogue. The default
// look is checked here too, since its slots hold ids that the catalogue has to resolve.
TEST(CosmeticCatalog, HoldsFiveOfEachSetKindAndTwelveAvatars) {
    std::map<std::string, int> perKind;
    std::set<std::string> ids;
    for (const CosmeticDefinition& look : CosmeticCatalog::All()) {
        ++perKind[look.Kind()];
        EXPECT_TRUE(ids.insert(look.Id()).second) << look.Id() << " is listed twice";
        EXPECT_FALSE(look.Russian().empty()) << look.Id();
        EXPECT_FALSE(look.English().empty()) << look.Id();
    }
    EXPECT_EQ(CosmeticCatalog::All().size(), 27u);
    // Comparing whole maps also catches an unexpected fifth kind; the counts add up to 5 + 5 + 5 +
    // 12 = 27.
    EXPECT_EQ(perKind,
              (std::map<std::string, int>{{"board", 5}, {"checkers", 5}, {"dice", 5}, {"avatar", 12}}));
}

TEST(CosmeticCatalog, EveryLookIsFoundByItsOwnIdOnly) {
    for (const CosmeticDefinition& look : CosmeticCatalog::All()) {
        const CosmeticDefinition* found = nullptr;
        EXPECT_TRUE(CosmeticCatalog::TryGet(look.Id(), found)) << look.Id();
        // Compares addresses: the look-up must point at the entry inside All(), not at a copy.
        EXPECT_EQ(found, &look);
        EXPECT_EQ(look.NameKey(), "cosmetic." + look.Id() + ".name");
    }
    // Near misses: wrong case, a trailing space, an empty id, and fragments or mixtures of real
    // ids. Matching must be exact.
    for (const char* id : {"Prism", "PRISM", "prism ", "", "contrast", "checkers-high-contrast", "avatar-"}) {
        // Starts non-null so that the check below proves a failed look-up resets the pointer.
        const CosmeticDefinition* found = &CosmeticCatalog::All().front();
        EXPECT_FALSE(CosmeticCatalog::TryGet(id, found)) << '"' << id << '"';
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(CosmeticCatalog::Find(id), nullptr);
    }
}

TEST(CosmeticCatalog, WellKnownIdsHaveTheirKinds) {
    const std::pair<const char*, const char*> cases[] = {
        {"prism", "board"},        {"high-contrast", "board"}, {"checkers-contrast", "checkers"},
        {"dice-contrast", "dice"}, {"avatar-sun", "avatar"},   {"avatar-compass", "avatar"},
    };
    for (auto [id, kind] : cases) {
        const CosmeticDefinition* look = CosmeticCatalog::Find(id);
        ASSERT_NE(look, nullptr) << id;
        EXPECT_EQ(look->Kind(), kind) << id;
    }
    // Dereferences without a null check, which relies on the loop above having already asserted
    // that this id exists.
    EXPECT_EQ(CosmeticCatalog::Find("avatar-sun")->NameKey(), "cosmetic.avatar-sun.name");
}

TEST(CosmeticCatalog, DefaultLookNamesCatalogueItemsOfTheRightKinds) {
    const CosmeticLook& look = CosmeticLook::Default();
    // The badge slot is left out, as none of the four catalogued kinds belongs to it.
    const std::pair<CosmeticSlot, std::string_view> slots[] = {
        {CosmeticSlot::Board, CosmeticCatalog::BoardKind},
        {CosmeticSlot::Checkers, CosmeticCatalog::CheckersKind},
        {CosmeticSlot::Dice, CosmeticCatalog::DiceKind},
        {CosmeticSlot::Avatar, CosmeticCatalog::AvatarKind},
    };
    for (auto [slot, kind] : slots) {
        const CosmeticDefinition* item = CosmeticCatalog::Find(look[slot]);
        ASSERT_NE(item, nullptr) << look[slot];
        EXPECT_EQ(item->Kind(), kind);
    }
}

TEST(CosmeticCatalog, AvatarIdsCarryThePrefixArtworkPathsStripOff) {
    for (const CosmeticDefinition& look : CosmeticCatalog::All()) {
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        const bool prefixed = look.Id().rfind("avatar-", 0) == 0;
        // Holds both ways: each avatar has the prefix, and no look of another kind does.
        EXPECT_EQ(prefixed, look.Kind() == "avatar") << look.Id();
        if (prefixed) {
            // The prefix is 7 characters long, so something must remain after it, as "sun" does in
            // "avatar-sun".
            EXPECT_GT(look.Id().size(), 7u) << look.Id();
        }
    }
}

TEST(CosmeticCatalog, LeaguesAndRewardEditions) {
    // Vector equality pins the order as well as the names.
    EXPECT_EQ(CosmeticCatalog::Leagues(),
              (std::vector<std::string>{"bronze", "silver", "gold", "platinum", "diamond", "master"}));
    // Only the number of editions is pinned; their names are checked through the catalogue's own
    // list.
    EXPECT_EQ(CosmeticCatalog::RewardEditions().size(), 2u);
    for (const std::string& league : CosmeticCatalog::Leagues())
        EXPECT_TRUE(CosmeticCatalog::IsLeague(league));
    for (const std::string& edition : CosmeticCatalog::RewardEditions())
        EXPECT_TRUE(CosmeticCatalog::IsRewardEdition(edition));
    // Names are case-sensitive, and an unknown or empty name is no league.
    for (const char* name : {"Gold", "grandmaster", "", "solar"})
        EXPECT_FALSE(CosmeticCatalog::IsLeague(name)) << name;
    for (const char* name : {"Solar", "gold", ""})
        EXPECT_FALSE(CosmeticCatalog::IsRewardEdition(name)) << name;
}

}  // namespace
}  // namespace velmo
