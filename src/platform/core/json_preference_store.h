#pragma once
// JsonPreferenceStore: the preference store kept as one JSON object in a file, keys mapped to ints or
// strings. Changes stay in memory until Save, which replaces the file atomically. Main thread only.
//
// Each Save first keeps the previous good contents as the backup beside the file ("<file>.bak"), so
// a file that cannot be read, is cut short, is not JSON, is not a JSON object or is larger than any
// real store (MaxBytes) is recovered from that backup, with one warning; without a good backup the
// store opens empty. The damaged file is left as it is until the next Save. Entries of kinds this
// store does not serve (fractions, numbers beyond int, booleans, null, arrays, objects) are not
// readable here but are kept and written back as they were, unless set or deleted.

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
    // The store holds switches, short texts and a few small records (the diagnostics outbox is the
    // largest, tens of kilobytes); a file past this is damaged and is never read into memory.
    static constexpr std::size_t MaxBytes = 1024 * 1024;

    // The backup kept beside `file`.
    static std::filesystem::path BackupPathFor(const std::filesystem::path& file);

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
    // Reads one copy into the store; false (store unchanged) when it is missing or damaged.
    bool LoadCopy(const std::filesystem::path& copy, bool& missing);

    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
    // Entries of other kinds, as they were read.
    std::map<std::string, std::string, std::less<>> foreign;
    // Makes the file on disk the backup, before it is replaced.
    void KeepBackup();
    // The file on disk is one this store read whole or wrote: it may become the backup.
    bool fileIsGood = false;
    // The contents of the last good copy, for a folder where the backup cannot share the file.
    std::string lastGood;
};

}  // namespace velmo::platform
