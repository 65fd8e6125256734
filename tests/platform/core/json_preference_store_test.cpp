/*
 * Drives JsonPreferenceStore against real files in a temporary folder, to show that saved values
 * come back and that a spoiled file costs as little as possible. A change lives in memory until
 * Save queues the state for the writer thread; Flush waits for that write and reports its result,
 * and closing the store writes what still waits. A save over a good file keeps that file as the
 * backup, which a later open falls back on when the main file is damaged. Many tests therefore
 * work in rounds: save, spoil the file, open a new store, then check values and warnings.
 */
#include "platform/core/json_preference_store.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/bounded_json.h"
#include "platform/core/data_folder.h"
#include "platform/core/temp_folder.h"
#include "support/log_capture.h"

namespace velmo::platform {
namespace {

class JsonPreferenceStoreTest : public ::testing::Test {
protected:
    // The hook and the override are static and would outlast this test, so they are reset here
    // even when an assertion ended the test early.
    void TearDown() override {
        AtomicFile::SetBeforeRenameHookForTesting({});
        DataFolder::SetOverride(std::nullopt);
    }

    velmo::testing::LogCapture warningLog{LogLevel::Warning};
    // Bound to the capture's own list, so clearing it starts a new count. It has to stay below
    // warningLog, because members are initialised in the order they are declared.
    std::vector<std::string>& warnings = warningLog.lines;

    // Writes straight to the file, past any store, so no backup is made. A failed assertion leaves
    // only this helper; the calling test is marked as failed but runs on.
    void WriteRaw(std::string_view bytes) { ASSERT_TRUE(AtomicFile::Write(file, bytes)); }
    // Save hands the store to the writer thread; a test that reads the disk waits for it.
    static bool SaveNow(JsonPreferenceStore& store) { return store.Save() && store.Flush(); }

    TempFolder folder;
    // Declared after folder because its initialiser reads folder.Path().
    std::filesystem::path file = folder.Path() / "preferences.json";
};

TEST_F(JsonPreferenceStoreTest, SavedValuesComeBackAndUnsavedOnesDoNot) {
    {
        JsonPreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("ui-language"));
        store.SetString("ui-language", "ru");
        store.SetInt("bot-level", 2);
        store.SetInt("min", std::numeric_limits<int>::min());
        store.SetString("keys/../are \"data\"", "тест\n\t\"quoted\"");
        store.SetInt("gone", 5);
        store.DeleteKey("gone");
        // No Flush is needed here, since the end of the block closes the store and writes what
        // waits. The change after this line must not slip into that write: Save fixes the state as
        // it is now.
        ASSERT_TRUE(store.Save());
        store.SetInt("unsaved", 1);
    }
    JsonPreferenceStore store(file);
    EXPECT_EQ(store.GetString("ui-language"), "ru");
    EXPECT_EQ(store.GetInt("bot-level"), 2);
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.GetString("keys/../are \"data\""), "тест\n\t\"quoted\"");
    EXPECT_FALSE(store.HasKey("gone"));
    EXPECT_FALSE(store.HasKey("unsaved"));
    EXPECT_EQ(store.GetInt("ui-language", 9), 9);  // a string read as an int takes the default
    EXPECT_EQ(store.GetString("bot-level", "d"), "d");
    // Keys never become paths: nothing but the store's own file is in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_TRUE(warnings.empty());
}

TEST_F(JsonPreferenceStoreTest, ACrashBetweenTempWriteAndRenameKeepsTheOldFile) {
    {
        JsonPreferenceStore store(file);
        store.SetString("match", "old");
        ASSERT_TRUE(store.Save());
    }
    const auto before = AtomicFile::Read(file);
    {
        JsonPreferenceStore store(file);
        store.SetString("match", "new");
        store.SetInt("extra", 7);
        // Returning false stops the write after the temporary file is complete and before it
        // replaces the real one, as a crash at that point would.
        AtomicFile::SetBeforeRenameHookForTesting([](const std::filesystem::path&) { return false; });
        // Save still succeeds, because it only queues the state; the failure comes out in Flush.
        ASSERT_TRUE(store.Save());
        EXPECT_FALSE(store.Flush()) << "the write that stopped before its rename is reported";
        // Cleared while the store is still open, so a retry at closing would get through and
        // change the file compared below.
        AtomicFile::SetBeforeRenameHookForTesting({});
    }
    EXPECT_EQ(AtomicFile::Read(file), before);
    JsonPreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetString("match"), "old");
    EXPECT_FALSE(reopened.HasKey("extra"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(JsonPreferenceStoreTest, DamagedFilesOpenEmptyWithOneWarningAndStayUntilSave) {
    // The last entry passes its length, because the zero byte at its start would otherwise end the
    // text at once.
    const std::string_view damaged[] = {
        "{\"ui-language\": \"ru\", \"bot-le",  // cut short
        "",
        "not json at all",
        "[1, 2, 3]",
        "\"just a string\"",
        "{\"a\": 1} trailing",
        std::string_view("\0\xff\xfe", 3),
    };
    for (auto bytes : damaged) {
        // All rounds share one capture, so each starts its count from nothing.
        warnings.clear();
        WriteRaw(bytes);
        JsonPreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("ui-language")) << bytes;
        EXPECT_EQ(warnings.size(), 1u) << bytes;
        store.SetInt("after", 1);
        EXPECT_EQ(AtomicFile::Read(file), std::string(bytes)) << "left untouched before Save";
        ASSERT_TRUE(SaveNow(store));
        EXPECT_EQ(JsonPreferenceStore(file).GetInt("after"), 1);
    }
}

TEST_F(JsonPreferenceStoreTest, MissingFileOpensEmptyWithoutWarning) {
    JsonPreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("x"));
    EXPECT_TRUE(warnings.empty());
    // Opening alone creates no file, even while the store is still open.
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(JsonPreferenceStoreTest, WrongTypedEntriesAreSkipped) {
    // The numbers sit on both sides of the int range: 2147483647 is the largest int and is read,
    // 2147483648 is one past it and is skipped. 4294967296 is 2 to the power 32, which a careless
    // cast to 32 bits would turn into 0.
    WriteRaw(R"({"int": 42, "negative": -7, "text": "ok", "fraction": 1.5, "big": 4294967296,
                 "toobig": 2147483648, "max": 2147483647, "flag": true, "none": null, "list": [1],
                 "object": {"a": 1}})");
    JsonPreferenceStore store(file);
    EXPECT_EQ(store.GetInt("int"), 42);
    EXPECT_EQ(store.GetInt("negative"), -7);
    EXPECT_EQ(store.GetString("text"), "ok");
    EXPECT_EQ(store.GetInt("max"), 2147483647);
    for (auto key : {"fraction", "big", "toobig", "flag", "none", "list", "object"})
        EXPECT_FALSE(store.HasKey(key)) << key;
    // Seven skipped entries share one warning.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(JsonPreferenceStoreTest, ADamagedFileIsRecoveredFromThePreviousCopy) {
    {
        JsonPreferenceStore store(file);
        store.SetString("ui-language", "en");
        store.SetInt("reduce-motion", 1);
        ASSERT_TRUE(SaveNow(store));
        store.SetInt("game.show-pips", 0);
        // The first save had no earlier file to keep. This one turns that first file into the
        // backup, which therefore lacks the key set just above.
        ASSERT_TRUE(SaveNow(store));
    }
    auto bytes = AtomicFile::Read(file).value();
    const auto backup = JsonPreferenceStore::BackupPathFor(file);
    ASSERT_TRUE(std::filesystem::exists(backup));
    // One byte goes wrong: the opening brace.
    bytes[0] = '\x7b' + 1;
    // The brace 0x7b has become 0x7c, a vertical bar, so the text no longer parses although every
    // other byte is intact.
    WriteRaw(bytes);
    {
        JsonPreferenceStore store(file);
        EXPECT_EQ(store.GetString("ui-language"), "en");
        EXPECT_EQ(store.GetInt("reduce-motion"), 1);
        EXPECT_FALSE(store.HasKey("game.show-pips")) << "only the change after the backup is lost";
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_EQ(AtomicFile::Read(file), bytes) << "nothing is written before a save";
        store.SetInt("sound", 1);
        ASSERT_TRUE(store.Save());
    }
    // The save keeps the recovered copy as the backup, never the damaged file.
    JsonPreferenceStore fromBackup(backup);
    EXPECT_EQ(fromBackup.GetString("ui-language"), "en");
    EXPECT_FALSE(fromBackup.HasKey("sound"));
    JsonPreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("sound"), 1);
    EXPECT_EQ(reopened.GetInt("reduce-motion"), 1);
}

TEST_F(JsonPreferenceStoreTest, EntriesOfUnknownKindsSurviveASave) {
    WriteRaw(R"({"int": 1, "fraction": 1.5, "flag": true, "none": null, "list": [1, "a"],
                 "object": {"a": {"b": 2}}, "big": 4294967296, "replaced": [0], "deleted": false})");
    {
        JsonPreferenceStore store(file);
        store.SetInt("int", 2);
        // Writing to a name held by an entry of unknown kind replaces that entry. DeleteKey below
        // likewise removes one, although HasKey would not report it.
        store.SetString("replaced", "now text");
        store.DeleteKey("deleted");
        ASSERT_TRUE(store.Save());
    }
    // Parsed directly, because the store's own getters do not show entries of kinds it can't read.
    const auto saved = nlohmann::json::parse(AtomicFile::Read(file).value());
    EXPECT_EQ(saved["int"], 2);
    EXPECT_EQ(saved["fraction"], 1.5);
    EXPECT_EQ(saved["flag"], true);
    EXPECT_TRUE(saved["none"].is_null());
    EXPECT_EQ(saved["list"], nlohmann::json::parse(R"([1, "a"])"));
    EXPECT_EQ(saved["object"], nlohmann::json::parse(R"({"a": {"b": 2}})"));
    EXPECT_EQ(saved["big"], 4294967296ull);
    EXPECT_EQ(saved["replaced"], "now text");
    EXPECT_FALSE(saved.contains("deleted"));
}

TEST_F(JsonPreferenceStoreTest, AFileLargerThanAnyRealStoreIsDamaged) {
    {
        JsonPreferenceStore store(file);
        store.SetInt("kept", 3);
        ASSERT_TRUE(SaveNow(store));
        ASSERT_TRUE(SaveNow(store));  // the backup now holds "kept" as well
    }
    // A sparse file: huge to the reader, nothing on the disk.
    std::filesystem::resize_file(file, 300u * 1024 * 1024);
    JsonPreferenceStore store(file);
    EXPECT_EQ(store.GetInt("kept"), 3);
    EXPECT_EQ(warnings.size(), 1u);
    // Both copies are now over the size limit, so nothing is left to recover from and the next
    // store opens empty.
    std::filesystem::resize_file(JsonPreferenceStore::BackupPathFor(file), JsonPreferenceStore::MaxBytes + 1);
    JsonPreferenceStore neither(file);
    EXPECT_FALSE(neither.HasKey("kept"));
}

TEST_F(JsonPreferenceStoreTest, DefaultStoreLivesInTheDataFolder) {
    DataFolder::SetOverride(folder.Path() / "data");
    auto store = JsonPreferenceStore::OpenDefault();
    EXPECT_EQ(store->FilePath(), folder.Path() / "data" / "preferences.json");
    store->SetInt("first-run-choice-v1", 1);
    // The flush matters because this store stays open while the second one below reads the disk.
    ASSERT_TRUE(SaveNow(*store));
    EXPECT_EQ(JsonPreferenceStore::OpenDefault()->GetInt("first-run-choice-v1"), 1);
}

// {"language":"ru","x":[[...]]} with the array nested `levels` deep.
std::string NestedFile(std::size_t levels) {
    // The enclosing object counts as a level too: two levels give {"language":"ru","x":[[]]},
    // which is three deep. Passing MaxJsonDepth therefore lands exactly one past the limit.
    return "{\"language\":\"ru\",\"x\":" + std::string(levels, '[') + std::string(levels, ']') + "}";
}

TEST_F(JsonPreferenceStoreTest, AFileNestedTooDeepIsDamagedAndLaterChangesStay) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"100,000 levels", NestedFile(100000)},
        {"20,000 levels", NestedFile(20000)},
        {"one level past the limit", NestedFile(MaxJsonDepth)},
        // 2,222 bytes, one entry 1,100 deep: written back with a tab a level it outgrew the ceiling.
        {"1,100 levels in an object", "{\"volume\":3,\"pad\":\"" + std::string(2222 - 2200 - 22, 'p') +
                                          "\",\"x\":" + std::string(1100, '[') + std::string(1100, ']') +
                                          "}"},
        {"deep objects", "{\"x\":" +
                             [] {
                                 // Wraps the number 1 in 5,000 objects; with the outer object that
                                 // makes 5,001 levels.
                                 std::string text;
                                 for (int i = 0; i < 5000; ++i) text += "{\"a\":";
                                 return text + "1" + std::string(5000, '}');
                             }() +
                             "}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the backup of the previous case, so whatever is recovered below comes from this
        // case's own saves.
        std::filesystem::remove(JsonPreferenceStore::BackupPathFor(file));
        {
            JsonPreferenceStore store(file);
            store.SetString("language", "en");
            store.SetInt("volume", 3);
            ASSERT_TRUE(SaveNow(store));
            ASSERT_TRUE(SaveNow(store));  // the backup holds the same
        }
        // Keeps the case honest: the file must be refused for its depth, not for its size.
        ASSERT_LE(c.bytes.size(), JsonPreferenceStore::MaxBytes);
        WriteRaw(c.bytes);
        warnings.clear();
        {
            JsonPreferenceStore store(file);
            EXPECT_EQ(store.GetString("language"), "en") << "recovered from the backup";
            EXPECT_FALSE(store.HasKey("x"));
            EXPECT_EQ(warnings.size(), 1u);
            store.SetInt("volume", 7);
            ASSERT_TRUE(SaveNow(store));
        }
        // The file written after the recovery has to open without any complaint, which shows that
        // the deep entry was not carried into it.
        warnings.clear();
        JsonPreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("volume"), 7);
        EXPECT_EQ(reopened.GetString("language"), "en");
        EXPECT_TRUE(warnings.empty());
    }
}

TEST_F(JsonPreferenceStoreTest, EntriesNestedUpToTheLimitAreKept) {
    // One level fewer than the limit, since the enclosing object supplies the last one.
    const std::string deepest = std::string(MaxJsonDepth - 1, '[') + std::string(MaxJsonDepth - 1, ']');
    WriteRaw("{\"language\":\"ru\",\"x\":" + deepest + "}");
    {
        JsonPreferenceStore store(file);
        EXPECT_EQ(store.GetString("language"), "ru");
        EXPECT_EQ(warnings.size(), 1u) << "one entry of an unknown kind";
        store.SetInt("volume", 7);
        ASSERT_TRUE(SaveNow(store));
    }
    JsonPreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetInt("volume"), 7);
    EXPECT_EQ(nlohmann::json::parse(AtomicFile::Read(file).value())["x"], nlohmann::json::parse(deepest));
}

// A compact store of `first` and then many short entries, ending `room` bytes below the ceiling.
std::string StoreNearTheCeiling(std::size_t room, std::string_view first) {
    std::string text = "{" + std::string(first);
    // Each entry takes 53 bytes: 7 for the key, 40 for the value and 6 for quotes, colon and
    // comma. The loop ends at most 52 bytes past its bound, so at least 148 of the 200 spare bytes
    // remain.
    for (int i = 0; text.size() < JsonPreferenceStore::MaxBytes - room - 200; ++i) {
        char key[16];
        std::snprintf(key, sizeof key, "k%06d", i);
        text += "\"" + std::string(key) + "\":\"" + std::string(40, 'v') + "\",";
    }
    // The text around the filler takes 11 bytes, which leaves it 137 to 189 characters. The
    // subtraction is unsigned, so the spare 200 in the loop above is what keeps it from wrapping
    // round.
    const std::size_t fill =
        JsonPreferenceStore::MaxBytes - room - text.size() - std::string_view("\"fill\":\"\"}\n").size();
    return text + "\"fill\":\"" + std::string(fill, 'f') + "\"}\n";
}

TEST_F(JsonPreferenceStoreTest, WhatSaveWritesAlwaysOpensAgain) {
    // Within a few bytes of the ceiling, with only entries the store reads and with ones it keeps.
    const std::pair<const char*, std::string_view> cases[] = {
        {"only known entries", ""},
        {"with unknown entries", R"("list":[[1,2],{"a":[true,null]}],"f":1.5,)"},
    };
    for (const auto& [name, first] : cases) {
        SCOPED_TRACE(name);
        const std::string bytes = StoreNearTheCeiling(40, first);
        ASSERT_EQ(bytes.size(), JsonPreferenceStore::MaxBytes - 40);
        WriteRaw(bytes);
        warnings.clear();
        {
            JsonPreferenceStore store(file);
            ASSERT_TRUE(store.HasKey("fill"));
            // Adds 11 bytes, the text "volume":7 and a comma, which fits into the 40 left free.
            // Thousands of entries are written back with it, so even one extra space for each
            // would break the limit.
            store.SetInt("volume", 7);
            ASSERT_TRUE(SaveNow(store));
            store.SetInt("volume", 8);
            ASSERT_TRUE(SaveNow(store));  // the file written first becomes the backup
        }
        EXPECT_LE(std::filesystem::file_size(file), JsonPreferenceStore::MaxBytes);
        const std::size_t expectedWarnings = first.empty() ? 0 : 1;  // unknown entries are named once
        EXPECT_EQ(warnings.size(), expectedWarnings);
        JsonPreferenceStore reopened(file);
        EXPECT_EQ(reopened.GetInt("volume"), 8);
        EXPECT_TRUE(reopened.HasKey("k000000"));
        JsonPreferenceStore backup(JsonPreferenceStore::BackupPathFor(file));
        EXPECT_EQ(backup.GetInt("volume"), 7);
        // The file was opened three times, as store, reopened and backup, and each open names the
        // unknown entries once. That makes 3 warnings or 0; a damaged copy would add to them.
        EXPECT_EQ(warnings.size(), 3 * expectedWarnings) << "neither copy is damaged";
    }
}

TEST_F(JsonPreferenceStoreTest, AStoreTooLargeToWriteKeepsTheFileSavedLast) {
    {
        JsonPreferenceStore store(file);
        store.SetInt("volume", 3);
        ASSERT_TRUE(SaveNow(store));
    }
    const auto before = AtomicFile::Read(file);
    warnings.clear();
    {
        JsonPreferenceStore store(file);
        store.SetInt("volume", 7);
        // The value alone is as long as the limit, so its key and quotes push the file over it
        // whatever else is stored.
        store.SetString("outbox", std::string(JsonPreferenceStore::MaxBytes, 'x'));
        // The size is checked before anything is queued, so here Save itself fails and the last
        // good file stays in place.
        EXPECT_FALSE(store.Save());
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("not saved"), std::string::npos) << warnings[0];
        EXPECT_TRUE(store.Flush()) << "nothing was queued";
        EXPECT_EQ(AtomicFile::Read(file), before);
        // Once it fits again it is written.
        store.DeleteKey("outbox");
        ASSERT_TRUE(SaveNow(store));
    }
    // The 7 was set before the refused save. It stayed in memory and went out with the next save
    // that fitted.
    EXPECT_EQ(JsonPreferenceStore(file).GetInt("volume"), 7);
}

TEST_F(JsonPreferenceStoreTest, ARestoredStoreSavesAndItsBackupFollows) {
    {
        JsonPreferenceStore store(file);
        store.SetInt("volume", 3);
        ASSERT_TRUE(SaveNow(store));
        // The second save is what puts 3 into the backup as well.
        ASSERT_TRUE(SaveNow(store));
    }
    // The 4 can be read before the cut, yet it must not be picked out of a damaged file; the store
    // goes back to the 3 in the backup.
    WriteRaw("{\"volume\": 4, \"cut");
    const auto backup = JsonPreferenceStore::BackupPathFor(file);
    {
        JsonPreferenceStore store(file);
        ASSERT_EQ(store.GetInt("volume"), 3);
        store.SetInt("volume", 7);
        ASSERT_TRUE(SaveNow(store));
        EXPECT_EQ(JsonPreferenceStore(backup).GetInt("volume"), 3)
            << "the damaged file never becomes the backup";
        // The main file is now the good one holding 7, so this save may keep it as the backup:
        // file 8, backup 7. Had the backup stayed at 3, the second damage below would lose the 7.
        store.SetInt("volume", 8);
        ASSERT_TRUE(SaveNow(store));
        EXPECT_EQ(JsonPreferenceStore(backup).GetInt("volume"), 7);
    }
    EXPECT_EQ(JsonPreferenceStore(file).GetInt("volume"), 8);
    // Damaged again: the change made after the first recovery is not lost.
    WriteRaw("not json");
    EXPECT_EQ(JsonPreferenceStore(file).GetInt("volume"), 7);
}

TEST_F(JsonPreferenceStoreTest, SavedFilesAreCompact) {
    WriteRaw(R"({"object": {"a": [1, {"b": "c"}]}, "text": "x"})");
    {
        JsonPreferenceStore store(file);
        store.SetInt("volume", 7);
        ASSERT_TRUE(SaveNow(store));
    }
    // No spaces are left, not even inside the entry that was only carried along, and one newline
    // ends the file. StoreNearTheCeiling builds its text in this same form, so its byte counts
    // depend on it.
    EXPECT_EQ(AtomicFile::Read(file), "{\"object\":{\"a\":[1,{\"b\":\"c\"}]},\"text\":\"x\",\"volume\":7}\n");
}

}  // namespace
}  // namespace velmo::platform
