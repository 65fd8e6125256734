#include "platform/core/json_preference_store.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "common/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/data_folder.h"
#include "platform/core/temp_folder.h"
#include "support/log_capture.h"

namespace velmo::platform {
namespace {

class JsonPreferenceStoreTest : public ::testing::Test {
protected:
    void TearDown() override {
        AtomicFile::SetBeforeRenameHookForTesting({});
        DataFolder::SetOverride(std::nullopt);
    }

    velmo::testing::LogCapture warningLog{LogLevel::Warning};
    std::vector<std::string>& warnings = warningLog.lines;

    void WriteRaw(std::string_view bytes) { ASSERT_TRUE(AtomicFile::Write(file, bytes)); }

    TempFolder folder;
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
        AtomicFile::SetBeforeRenameHookForTesting([](const std::filesystem::path&) { return false; });
        EXPECT_FALSE(store.Save());
        AtomicFile::SetBeforeRenameHookForTesting({});
    }
    EXPECT_EQ(AtomicFile::Read(file), before);
    JsonPreferenceStore reopened(file);
    EXPECT_EQ(reopened.GetString("match"), "old");
    EXPECT_FALSE(reopened.HasKey("extra"));
    EXPECT_TRUE(warnings.empty());
}

TEST_F(JsonPreferenceStoreTest, DamagedFilesOpenEmptyWithOneWarningAndStayUntilSave) {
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
        warnings.clear();
        WriteRaw(bytes);
        JsonPreferenceStore store(file);
        EXPECT_FALSE(store.HasKey("ui-language")) << bytes;
        EXPECT_EQ(warnings.size(), 1u) << bytes;
        store.SetInt("after", 1);
        EXPECT_EQ(AtomicFile::Read(file), std::string(bytes)) << "left untouched before Save";
        ASSERT_TRUE(store.Save());
        EXPECT_EQ(JsonPreferenceStore(file).GetInt("after"), 1);
    }
}

TEST_F(JsonPreferenceStoreTest, MissingFileOpensEmptyWithoutWarning) {
    JsonPreferenceStore store(file);
    EXPECT_FALSE(store.HasKey("x"));
    EXPECT_TRUE(warnings.empty());
    EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(JsonPreferenceStoreTest, WrongTypedEntriesAreSkipped) {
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
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(JsonPreferenceStoreTest, ADamagedFileIsRecoveredFromThePreviousCopy) {
    {
        JsonPreferenceStore store(file);
        store.SetString("ui-language", "en");
        store.SetInt("reduce-motion", 1);
        ASSERT_TRUE(store.Save());
        store.SetInt("game.show-pips", 0);
        ASSERT_TRUE(store.Save());
    }
    auto bytes = AtomicFile::Read(file).value();
    const auto backup = JsonPreferenceStore::BackupPathFor(file);
    ASSERT_TRUE(std::filesystem::exists(backup));
    // One byte goes wrong: the opening brace.
    bytes[0] = '\x7b' + 1;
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
        store.SetString("replaced", "now text");
        store.DeleteKey("deleted");
        ASSERT_TRUE(store.Save());
    }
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
        ASSERT_TRUE(store.Save());
        ASSERT_TRUE(store.Save());  // the backup now holds "kept" as well
    }
    // A sparse file: huge to the reader, nothing on the disk.
    std::filesystem::resize_file(file, 300u * 1024 * 1024);
    JsonPreferenceStore store(file);
    EXPECT_EQ(store.GetInt("kept"), 3);
    EXPECT_EQ(warnings.size(), 1u);
    std::filesystem::resize_file(JsonPreferenceStore::BackupPathFor(file), JsonPreferenceStore::MaxBytes + 1);
    JsonPreferenceStore neither(file);
    EXPECT_FALSE(neither.HasKey("kept"));
}

TEST_F(JsonPreferenceStoreTest, DefaultStoreLivesInTheDataFolder) {
    DataFolder::SetOverride(folder.Path() / "data");
    auto store = JsonPreferenceStore::OpenDefault();
    EXPECT_EQ(store->FilePath(), folder.Path() / "data" / "preferences.json");
    store->SetInt("first-run-choice-v1", 1);
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(JsonPreferenceStore::OpenDefault()->GetInt("first-run-choice-v1"), 1);
}

}  // namespace
}  // namespace velmo::platform
