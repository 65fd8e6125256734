// The preference file and its backup, as a damaged disk may leave them. The input is the file,
// optionally followed by BackupMark and the backup. The store opens what can be read (the file,
// else the backup, else nothing), keeps working, what it saves reads back as the same entries, and
// the backup is always the last good copy: the file it replaced when that was good, else the copy
// it was restored from.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/log.h"
#include "fuzz_check.h"
#include "platform/core/atomic_file.h"
#include "platform/core/bounded_json.h"
#include "platform/core/json_preference_store.h"
#include "platform/core/temp_folder.h"

using namespace velmo;

namespace {

constexpr std::string_view BackupMark = "\n--backup--\n";

// What a copy holds when it is readable: an object within the store's ceiling.
std::optional<nlohmann::json> Readable(const std::optional<std::string>& bytes) {
    if (!bytes || bytes->size() > platform::JsonPreferenceStore::MaxBytes) return std::nullopt;
    auto document = platform::ParseBoundedJson(*bytes);
    if (document.is_discarded() || !document.is_object()) return std::nullopt;
    return document;
}

// Every string and int entry of `expected` (but the two the target sets) reads back with its value.
void CheckEntries(const platform::JsonPreferenceStore& store, const nlohmann::json& expected) {
    for (const auto& [key, value] : expected.items()) {
        if (key == "fuzz-int" || key == "fuzz-text") continue;
        if (value.is_string()) FUZZ_CHECK(store.GetString(key, "\x01missing") == value.get<std::string>());
        if (!value.is_number_integer()) continue;
        const bool fits = value.is_number_unsigned() ? value.get<std::uint64_t>() <= INT32_MAX
                                                     : value.get<std::int64_t>() >= INT32_MIN &&
                                                           value.get<std::int64_t>() <= INT32_MAX;
        if (!fits) continue;
        const int number = static_cast<int>(value.get<std::int64_t>());
        FUZZ_CHECK(store.GetInt(key, number == 0 ? 1 : 0) == number);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::TempFolder folder{"velmo-fuzz-preferences"};
    static const bool quiet = (Log::SetSink([](LogLevel, std::string_view) {}), true);
    (void)quiet;
    const auto file = folder.Path() / "preferences.json";
    const auto backup = platform::JsonPreferenceStore::BackupPathFor(file);

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t mark = input.find(BackupMark);
    const std::string main(input.substr(0, mark));
    std::optional<std::string> kept;
    if (mark != std::string_view::npos) kept = std::string(input.substr(mark + BackupMark.size()));
    FUZZ_CHECK(platform::AtomicFile::Write(file, main));
    std::filesystem::remove(backup);
    if (kept) FUZZ_CHECK(platform::AtomicFile::Write(backup, *kept));

    const auto fromFile = Readable(main);
    const auto fromBackup = fromFile ? std::nullopt : Readable(kept);
    {
        platform::JsonPreferenceStore store(file);
        if (fromFile) CheckEntries(store, *fromFile);
        if (fromBackup) CheckEntries(store, *fromBackup);
        FUZZ_CHECK(platform::AtomicFile::Read(file) == main);  // nothing is written before a save
        store.SetInt("fuzz-int", 7);
        store.SetString("fuzz-text", "\xD0\x96\xFF");  // a bad byte is written as U+FFFD
        FUZZ_CHECK(store.GetInt("fuzz-int") == 7);
        FUZZ_CHECK(store.Save());
        FUZZ_CHECK(store.Flush());
    }
    // A good file became the backup; a damaged one never does.
    if (fromFile)
        FUZZ_CHECK(platform::AtomicFile::Read(backup) == main);
    else
        FUZZ_CHECK(platform::AtomicFile::Read(backup) == kept);
    const auto first = platform::AtomicFile::Read(file);
    FUZZ_CHECK(first.has_value() && Readable(first));

    platform::JsonPreferenceStore reopened(file);
    FUZZ_CHECK(reopened.GetInt("fuzz-int") == 7);
    FUZZ_CHECK(reopened.GetString("fuzz-text") == "\xD0\x96\xEF\xBF\xBD");
    if (fromFile) CheckEntries(reopened, *fromFile);
    if (fromBackup) CheckEntries(reopened, *fromBackup);
    FUZZ_CHECK(reopened.Save());
    FUZZ_CHECK(reopened.Flush());
    FUZZ_CHECK(platform::AtomicFile::Read(file) == first);    // saving what was read changes nothing
    FUZZ_CHECK(platform::AtomicFile::Read(backup) == first);  // the backup follows the saved file
    return 0;
}
