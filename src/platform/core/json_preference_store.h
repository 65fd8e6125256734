#pragma once
// JsonPreferenceStore: the preference store kept as one JSON object in a file, keys mapped to ints or
// strings. Changes stay in memory until Save, which hands the whole store, written out as compact
// JSON, to a writer thread: the main thread never waits on the disk. The writer replaces the file
// atomically (temporary file, flush, rename, folder flush), and only the latest state is written when
// several wait. Flush waits for it; the owner calls it on pause and on exit, and closing the store
// writes what waits. Main thread only (the writer keeps to its own state).
//
// Each write first keeps the previous good contents as the backup beside the file ("<file>.bak"),
// so a file that cannot be read, is cut short, is not JSON, is not a JSON object, nests deeper than
// MaxJsonDepth or is larger than any real store (MaxBytes) is recovered from that backup, with one
// warning; without a good backup the store opens empty. The damaged file is left as it is until the
// next Save; the first write after it replaces the file and leaves the backup that was restored, and
// every later one makes the file before it the backup again. Save never writes what could not be
// read back: a store that would take more than MaxBytes is not written (one warning) and the last
// written file stays. Entries of kinds this store does not serve (fractions, numbers beyond int,
// booleans, null, arrays, objects) are not readable here but are kept and written back, unless set
// or deleted.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "common/preference_store.h"
#include "platform/core/latest_file_writer.h"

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
    // Queues every entry for the writer thread; strings that are not valid UTF-8 are written with
    // U+FFFD in place of the bad bytes. False, with nothing queued and a warning, when the store
    // would be larger than MaxBytes.
    bool Save() override;
    // Waits until the latest saved state is on disk (or its write failed); answers whether the last
    // write succeeded. May block on the disk: for pause and exit.
    bool Flush();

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

    // On the writer's thread: keeps the backup, then replaces the file.
    std::error_code WriteFile(std::string_view text);
    // Makes the file on disk the backup, before it is replaced (writer's thread).
    void KeepBackup();

    std::filesystem::path file;
    std::map<std::string, Value, std::less<>> values;
    // Entries of other kinds, compact JSON as they were read.
    std::map<std::string, std::string, std::less<>> foreign;
    bool lastWriteOk = true;
    // Set while loading, then the writer's alone (each Post hands them over under its lock):
    // the file on disk is one this store read whole or wrote, so it may become the backup, and
    // the contents of the last good copy, for a folder where the backup cannot share the file.
    bool fileIsGood = false;
    std::string lastGood;
    // Last: its thread stops, after writing what waits, before the members above go.
    LatestFileWriter writer;
};

}  // namespace velmo::platform
