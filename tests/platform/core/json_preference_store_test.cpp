#include "platform/core/json_preference_store.h"

#include <gtest/gtest.h>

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
