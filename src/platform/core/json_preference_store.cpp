#include "platform/core/json_preference_store.h"

#include <unistd.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "common/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/bounded_json.h"
#include "platform/core/data_folder.h"

namespace velmo::platform {

JsonPreferenceStore::JsonPreferenceStore(std::filesystem::path file)
    : file(std::move(file)), writer(this->file, [this](const std::filesystem::path&, std::string_view text) {
          return WriteFile(text);
      }) {
    Load();
}

std::unique_ptr<JsonPreferenceStore> JsonPreferenceStore::OpenDefault() {
    return std::make_unique<JsonPreferenceStore>(DataFolder::Path() / DefaultFileName);
}

std::filesystem::path JsonPreferenceStore::BackupPathFor(const std::filesystem::path& file) {
    auto backup = file;
    backup += ".bak";
    return backup;
}

bool JsonPreferenceStore::LoadCopy(const std::filesystem::path& copy, bool& missing) {
    const auto read = AtomicFile::ReadBounded(copy, MaxBytes);
    missing = read.Status == AtomicFile::ReadStatus::Missing;
    if (read.Status != AtomicFile::ReadStatus::Read) return false;
    // A file nested too deep is refused here, so nothing below ever recurses deeply on it.
    const auto document = ParseBoundedJson(read.Bytes);
    if (document.is_discarded() || !document.is_object()) return false;
    std::map<std::string, Value, std::less<>> known;
    std::map<std::string, std::string, std::less<>> other;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            known[key] = Value{false, 0, value.get<std::string>()};
            continue;
        }
        if (value.is_number_integer()) {
            // Unsigned and signed integers both land here; only those that fit an int are ours.
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <=
                                        static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                  : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                        value.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (fits) {
                known[key] = Value{true, static_cast<int>(value.get<std::int64_t>()), {}};
                continue;
            }
        }
        other[key] = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    values = std::move(known);
    foreign = std::move(other);
    lastGood = read.Bytes;
    if (!foreign.empty())
        Log::Warning("Preferences file holds " + std::to_string(foreign.size()) +
                     " entries of an unknown kind; they are kept as they are.");
    return true;
}

void JsonPreferenceStore::Load() {
    bool missing = false;
    if (LoadCopy(file, missing)) {
        fileIsGood = true;
        return;
    }
    bool backupMissing = false;
    const auto backup = BackupPathFor(file);
    if (missing) {
        // A first start has neither; a main file gone with its backup left is recovered quietly.
        LoadCopy(backup, backupMissing);
        return;
    }
    if (LoadCopy(backup, backupMissing)) {
        Log::Warning(
            "Preferences file is damaged; the previous copy was restored. It is replaced at the next save.");
        return;
    }
    Log::Warning("Preferences file is damaged; starting with none. It is replaced at the next save.");
}

bool JsonPreferenceStore::HasKey(std::string_view key) const {
    return values.find(key) != values.end();
}

int JsonPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values.find(key);
    return it != values.end() && it->second.isInt ? it->second.intValue : defaultValue;
}

std::string JsonPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values.find(key);
    return it != values.end() && !it->second.isInt ? it->second.text : std::string(defaultValue);
}

void JsonPreferenceStore::SetInt(std::string_view key, int value) {
    if (auto it = foreign.find(key); it != foreign.end()) foreign.erase(it);
    values.insert_or_assign(std::string(key), Value{true, value, {}});
}

void JsonPreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (auto it = foreign.find(key); it != foreign.end()) foreign.erase(it);
    values.insert_or_assign(std::string(key), Value{false, 0, std::string(value)});
}

void JsonPreferenceStore::DeleteKey(std::string_view key) {
    if (auto it = foreign.find(key); it != foreign.end()) foreign.erase(it);
    auto it = values.find(key);
    if (it != values.end()) values.erase(it);
}

bool JsonPreferenceStore::Save() {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, text] : foreign) document[key] = ParseBoundedJson(text);
    for (const auto& [key, value] : values) {
        if (value.isInt)
            document[key] = value.intValue;
        else
            document[key] = value.text;
    }
    // Compact: what was read within the ceiling stays within it when written back.
    std::string text = document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (text.size() > MaxBytes) {
        Log::Warning("Preferences not saved: they would take " + std::to_string(text.size()) +
                     " bytes, more than a preferences file may hold (" + std::to_string(MaxBytes) +
                     "); the file saved last stays.");
        return false;
    }
    if (auto result = writer.TakeResult()) lastWriteOk = !result->Error;
    writer.Post(std::move(text));
    return true;
}

bool JsonPreferenceStore::Flush() {
    writer.Flush();
    if (auto result = writer.TakeResult()) lastWriteOk = !result->Error;
    return lastWriteOk;
}

std::error_code JsonPreferenceStore::WriteFile(std::string_view text) {
    // The previous good contents become the backup before the file is replaced, so a file damaged
    // later can be recovered from the one before it.
    // A damaged file never becomes the backup: the backup it was recovered from stays.
    if (fileIsGood) KeepBackup();
    if (const auto error = AtomicFile::TryWrite(file, text)) return error;
    fileIsGood = true;
    lastGood = std::string(text);
    return {};
}

void JsonPreferenceStore::KeepBackup() {
    // The backup is a second name for the file as it stands, so keeping it costs no copy and no
    // flush of its own: the folder flush of the write that follows makes both names durable.
    const auto backup = BackupPathFor(file);
    auto temp = backup;
    temp += ".tmp";
    ::unlink(temp.c_str());
    if (::link(file.c_str(), temp.c_str()) == 0) {
        if (::rename(temp.c_str(), backup.c_str()) == 0) return;
        ::unlink(temp.c_str());
    }
    // A folder without hard links gets a copy instead.
    if (!lastGood.empty()) AtomicFile::Write(backup, lastGood);
}

}  // namespace velmo::platform
