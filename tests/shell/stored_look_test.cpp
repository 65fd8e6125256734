// The saved look on the device: its exact stored text, reading it back, and the migration from the
// older board-skin number.
#include "shell/stored_look.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/preference_store.h"
#include "rules/cosmetic_look.h"
#include "ui/board_skin.h"

namespace velmo {
namespace {

// The comparison is on the whole text, so key order, spacing and an empty badge written as ""
// rather than left out are all part of the stored format.
TEST(StoredLook, WritesTheFiveIdsInOrderWithoutWhiteSpace) {
    EXPECT_EQ(
        StoredLook(CosmeticLook::Default()).ToJson(),
        R"({"board":"solstice","checkers":"checkers-solstice","dice":"dice-solstice","avatar":"avatar-sun","badge":""})");
    const CosmeticLook look("celadon", "checkers-obsidian", "dice-prism", "avatar-moon", "badge-2025-gold");
    EXPECT_EQ(
        StoredLook(look).ToJson(),
        R"({"board":"celadon","checkers":"checkers-obsidian","dice":"dice-prism","avatar":"avatar-moon","badge":"badge-2025-gold"})");
    // Quotes and backslashes in an id stay data.
    const std::string odd = StoredLook(CosmeticLook("a\"b\\c", "", "", "")).ToJson();
    // In the raw string each backslash is literal: the quote and the backslash of a"b\c are each
    // stored with one backslash before them.
    EXPECT_TRUE(odd.starts_with(R"({"board":"a\"b\\c","checkers":)")) << odd;
    EXPECT_EQ(StoredLook::Parse(odd)->Look().Board(), "a\"b\\c");
}

// Parse gives a result that tests false when the text is rejected, so it has to be checked before
// Look() is read.
TEST(StoredLook, ParsesObjectsAndRejectsEverythingElse) {
    const auto full = StoredLook::Parse(
        R"({"board":"obsidian","checkers":"checkers-celadon","dice":"dice-solstice","avatar":"avatar-sun","badge":"b"})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->Look(), CosmeticLook("obsidian", "checkers-celadon", "dice-solstice", "avatar-sun", "b"));
    // Missing and empty fields give the defaults; an empty badge is no badge.
    const auto partial = StoredLook::Parse(R"({"board":"prism","dice":""})");
    ASSERT_TRUE(partial);
    // Only the board comes from the text. The dice are present but empty, while checkers and
    // avatar are missing, and both kinds fall back to the default look's ids.
    EXPECT_EQ(partial->Look(), CosmeticLook("prism", "checkers-solstice", "dice-solstice", "avatar-sun"));
    EXPECT_FALSE(partial->Look().HasBadge());
    // Besides broken JSON and values that are not objects, one field of the wrong type rejects the
    // whole text instead of defaulting that field, and so does anything after the closing brace.
    for (const char* text : {"", "null", "{", "[1,2]", "42", "\"solstice\"", R"({"board":7})",
                             R"({"board":"prism"} trailing)"}) {
        EXPECT_FALSE(StoredLook::Parse(text)) << text;
    }
}

// An empty optional means the key is not set in the store at all, which differs from a key holding
// unusable text.
struct MigrationCase {
    const char* name;
    std::optional<std::string> stored;  // "cosmetic-look.v1"
    std::optional<int> legacy;          // "board-skin"
    CosmeticLook expected;
    // True when the read has to save a look built from the board skin.
    bool rewritten;
};

TEST(StoredLook, ReadsTheSavedLookOrMigratesTheBoardSkin) {
    // Board and avatar both differ from what skin 0 (prism) would give, so the result shows which
    // key was used.
    const std::string celadon =
        R"({"board":"celadon","checkers":"checkers-solstice","dice":"dice-solstice","avatar":"avatar-moon","badge":""})";
    // Numbers run from 0 (prism) to 4 (celadon), so 7 becomes 4 and -3 becomes 0. Solstice, number
    // 1, is the answer only when there is no number to migrate.
    const std::vector<MigrationCase> cases = {
        {"saved look wins over board-skin", celadon, 0,
         CosmeticLook("celadon", "checkers-solstice", "dice-solstice", "avatar-moon"), false},
        {"no keys: solstice", std::nullopt, std::nullopt, CosmeticLook::FromLegacy(BoardSkin::Solstice),
         true},
        {"prism skin", std::nullopt, 0, CosmeticLook::FromLegacy(BoardSkin::Prism), true},
        {"obsidian skin", std::nullopt, 3, CosmeticLook::FromLegacy(BoardSkin::Obsidian), true},
        {"too large clamps to celadon", std::nullopt, 7, CosmeticLook::FromLegacy(BoardSkin::Celadon), true},
        {"negative clamps to prism", std::nullopt, -3, CosmeticLook::FromLegacy(BoardSkin::Prism), true},
        {"unreadable look is replaced", std::string("{not json"), 2,
         CosmeticLook::FromLegacy(BoardSkin::HighContrast), true},
        {"null look is replaced", std::string("null"), 4, CosmeticLook::FromLegacy(BoardSkin::Celadon), true},
    };
    for (const MigrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case starts the save count at 0, and the two setters below do not
        // raise it.
        MemoryPreferenceStore store;
        if (c.stored) store.SetString(StoredLook::LookKey, *c.stored);
        if (c.legacy) store.SetInt(StoredLook::BoardSkinKey, *c.legacy);
        EXPECT_EQ(StoredLook::Read(store), c.expected);
        EXPECT_EQ(store.SaveCount(), c.rewritten ? 1 : 0);
        if (c.rewritten) {
            EXPECT_EQ(store.GetString(StoredLook::LookKey), StoredLook(c.expected).ToJson());
        }
        // The mirror is left as it was until a look is saved.
        EXPECT_EQ(store.HasKey(StoredLook::BoardSkinKey), c.legacy.has_value());
        // The number stays as stored, not clamped: 7 is still 7 although the look became celadon.
        if (c.legacy) {
            EXPECT_EQ(store.GetInt(StoredLook::BoardSkinKey), *c.legacy);
        }
        // A second read finds the migrated look and writes nothing more.
        EXPECT_EQ(StoredLook::Read(store), c.expected);
        // The count covers both reads, so 1 is still the first read's save.
        EXPECT_EQ(store.SaveCount(), c.rewritten ? 1 : 0);
    }
}

TEST(StoredLook, SavingWritesTheLookAndItsBoardSkinMirror) {
    struct Case {
        const char* board;
        int skin;
    };
    // An id with no skin number is mirrored as 1, solstice's number.
    for (const Case& c : std::vector<Case>{{"prism", 0},
                                           {"solstice", 1},
                                           {"high-contrast", 2},
                                           {"obsidian", 3},
                                           {"celadon", 4},
                                           {"unknown-board", 1}}) {
        SCOPED_TRACE(c.board);
        MemoryPreferenceStore store;
        // 7 is none of the expected numbers, so a write that left the mirror alone would fail in
        // each case.
        store.SetInt(StoredLook::BoardSkinKey, 7);
        const CosmeticLook look(c.board, "checkers-prism", "dice-celadon", "avatar-sun", "badge-x");
        StoredLook::Write(store, look);
        // Both keys go out in a single save.
        EXPECT_EQ(store.SaveCount(), 1);
        EXPECT_EQ(store.GetInt(StoredLook::BoardSkinKey), c.skin);
        // The look comes back from its own key: for "unknown-board" the mirror alone would give
        // solstice.
        EXPECT_EQ(StoredLook::Read(store), look);
    }
}

}  // namespace
}  // namespace velmo
