#pragma once
// JsonPreferenceStore: the preference store kept as one JSON object in a file, keys mapped to ints or
// strings. Changes stay in memory until Save, which replaces the file atomically. Main thread only.
//
// A file that is missing opens as an empty store. One that cannot be read, is cut short, is not JSON
// or is not a JSON object also opens empty, with one warning, and is left as it is until the next
// Save. Entries of any other kind (fractions, numbers beyond int, booleans, null, arrays, objects) are
// skipped.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "common/preference_store.h"

namespace velmo::platform {

class JsonPreferenceStore final : public IPreferenceStore {
public:
    // The file name of the app's store in the data folder.
    static constexpr std::string_view DefaultFileName = "preferences.json";

    // Opens the store kept in `file` (reading it now).
    explicit JsonPreferenceStore(std::filesystem::path file);

    // Opens the app's store in DataFolder::Path().
    static std::unique_ptr<JsonPreferenceStore> OpenDefault();

    bool HasKey(std::string_view key) const override;
    int GetInt(std::string_view key, int defaultValue = 0) const override;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const override;
    void SetInt(std::string_view key, int value) override;
    void SetString(std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view key) override;
    // Writes every entry to the file atomically; strings that are not valid UTF-8 are written with
    // U+FFFD in place of the bad bytes.
    bool Save() override;

    const std::filesystem::path& FilePath() const { return file; }

private:
    struct Value {
        bool isInt = false;
        int intValue = 0;
        std::string text;
    };

    void Load();

    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
};

}  // namespace velmo::platform
