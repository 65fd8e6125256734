// Looks: slot defaults, slot access and replacement, value equality and hashing.

#include "rules/cosmetic_look.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "common/errors.h"

namespace velmo {
namespace {

// Treats a look as an immutable value of five ids: board, checkers, dice, avatar and badge. Empty
// ids are replaced by the slot's default both on construction and in With, except for the badge,
// where empty means none. Because of that, looks built along different routes compare equal, and
// the hash has to agree so they can serve as set keys. Reading or replacing a slot outside the
// five throws an error that names the parameter.
TEST(CosmeticLook, EmptyIdsTakeTheirSlotDefaults) {
    const CosmeticLook look("", "", "dice-prism", "", "");
    // The badge argument is omitted here and empty above; both give a look without a badge.
    EXPECT_EQ(look, CosmeticLook("solstice", "checkers-solstice", "dice-prism", "avatar-sun"));
    EXPECT_FALSE(look.HasBadge());
    EXPECT_EQ(CosmeticLook(), CosmeticLook::Default());
    EXPECT_EQ(CosmeticLook::Default().Board(), "solstice");
    EXPECT_EQ(CosmeticLook::Default().Checkers(), "checkers-solstice");
    EXPECT_EQ(CosmeticLook::Default().Dice(), "dice-solstice");
    EXPECT_EQ(CosmeticLook::Default().Avatar(), "avatar-sun");
    EXPECT_TRUE(CosmeticLook::Default().Badge().empty());
}

TEST(CosmeticLook, ItemReadsEachSlot) {
    // Each id differs and names its own slot's kind, so two slots read in swapped order would
    // fail.
    const CosmeticLook look("obsidian", "checkers-prism", "dice-celadon", "avatar-orbit", "solar-gold");
    EXPECT_EQ(look[CosmeticSlot::Board], "obsidian");
    EXPECT_EQ(look[CosmeticSlot::Checkers], "checkers-prism");
    EXPECT_EQ(look[CosmeticSlot::Dice], "dice-celadon");
    EXPECT_EQ(look[CosmeticSlot::Avatar], "avatar-orbit");
    EXPECT_EQ(look[CosmeticSlot::Badge], "solar-gold");
    // Tries values on both sides of the valid range, with 5 directly past the five slots.
    for (int bad : {-1, 5, 9}) {
        try {
            (void)look.Item(static_cast<CosmeticSlot>(bad));
            // A non-fatal failure, so the remaining bad slots are still tried.
            ADD_FAILURE() << "slot " << bad << " was accepted";
        } catch (const ArgumentOutOfRangeError& error) {
            // The error is caught by hand and not with EXPECT_THROW, because its parameter name is
            // checked too.
            EXPECT_EQ(error.ParamName(), "slot");
        }
    }
}

TEST(CosmeticLook, WithReplacesOneSlotThroughTheDefaults) {
    const CosmeticLook base("prism", "checkers-prism", "dice-prism", "avatar-arc", "nocturne-master");
    struct Case {
        CosmeticSlot slot;
        const char* id;
        CosmeticLook expected;
    };
    // Each row changes one slot of the base and repeats the other four, so a replacement that
    // leaks into another slot fails. An empty id gives the slot's default, such as "solstice" for
    // the board, but clears the badge.
    const Case cases[] = {
        {CosmeticSlot::Board,
         "obsidian",
         {"obsidian", "checkers-prism", "dice-prism", "avatar-arc", "nocturne-master"}},
        {CosmeticSlot::Board,
         "",
         {"solstice", "checkers-prism", "dice-prism", "avatar-arc", "nocturne-master"}},
        {CosmeticSlot::Checkers,
         "",
         {"prism", "checkers-solstice", "dice-prism", "avatar-arc", "nocturne-master"}},
        {CosmeticSlot::Dice,
         "dice-contrast",
         {"prism", "checkers-prism", "dice-contrast", "avatar-arc", "nocturne-master"}},
        {CosmeticSlot::Avatar,
         "",
         {"prism", "checkers-prism", "dice-prism", "avatar-sun", "nocturne-master"}},
        {CosmeticSlot::Badge, "", {"prism", "checkers-prism", "dice-prism", "avatar-arc", ""}},
        {CosmeticSlot::Badge,
         "solar-bronze",
         {"prism", "checkers-prism", "dice-prism", "avatar-arc", "solar-bronze"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(base.With(c.slot, c.id), c.expected) << static_cast<int>(c.slot) << " <- " << c.id;
    }
    // With returns a new look, so the base still reads as built after all seven replacements.
    EXPECT_EQ(base[CosmeticSlot::Board], "prism") << "With must not change the original look";
    try {
        (void)base.With(static_cast<CosmeticSlot>(5), "x");
        ADD_FAILURE() << "slot 5 was accepted";
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_EQ(error.ParamName(), "slot");
    }
}

TEST(CosmeticLook, EqualityIsOrdinalOverAllFiveSlots) {
    const CosmeticLook look("prism", "checkers-prism", "dice-prism", "avatar-arc", "solar-gold");
    // Differs only in the capital P, so ids are compared by case.
    EXPECT_NE(look, CosmeticLook("Prism", "checkers-prism", "dice-prism", "avatar-arc", "solar-gold"));
    EXPECT_NE(look, look.With(CosmeticSlot::Badge, ""));
    EXPECT_NE(look, look.With(CosmeticSlot::Avatar, "avatar-sun"));
    // No badge and an empty badge are the same look.
    EXPECT_EQ(CosmeticLook::Default(), CosmeticLook::Default().With(CosmeticSlot::Badge, ""));
}

TEST(CosmeticLook, HashAgreesWithEquality) {
    const CosmeticLook a("celadon", "checkers-celadon", "dice-celadon", "avatar-pair", "");
    // Starts with the default board and then replaces it, reaching the same five ids as the direct
    // construction above.
    const CosmeticLook b = CosmeticLook("", "checkers-celadon", "dice-celadon", "avatar-pair")
                               .With(CosmeticSlot::Board, "celadon");
    // Fatal, since matching hashes are only required of looks that are equal.
    ASSERT_EQ(a, b);
    EXPECT_EQ(a.Hash(), b.Hash());
    // The no-badge term is zero, so the default look's hash is fixed by its four ids.
    std::unordered_set<CosmeticLook> looks{a, b, CosmeticLook::Default(),
                                           a.With(CosmeticSlot::Badge, "solar-gold")};
    // Four looks go in, but a and b are equal and share one entry.
    EXPECT_EQ(looks.size(), 3u);
    // A look built afresh with the badge omitted finds the entry stored with an empty badge, which
    // needs both the hash and equality to treat them alike.
    EXPECT_EQ(looks.count(CosmeticLook("celadon", "checkers-celadon", "dice-celadon", "avatar-pair")), 1u);
}

}  // namespace
}  // namespace velmo
