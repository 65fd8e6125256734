#include "platform/core/json_preference_store.h"

#include <limits>
#include <nlohmann/json.hpp>

#include "common/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/data_folder.h"

namespace velmo::platform {

JsonPreferenceStore::JsonPreferenceStore(std::filesystem::path file) : file(std::move(file)) {
    Load();
}

std::unique_ptr<JsonPreferenceStore> JsonPreferenceStore::OpenDefault() {
    return std::make_unique<JsonPreferenceStore>(DataFolder::Path() / DefaultFileName);
}

void JsonPreferenceStore::Load() {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) return;  // first start: nothing stored yet

    auto content = AtomicFile::Read(file);
    if (!content) {
        Log::Warning("Preferences could not be read; starting with none.");
        return;
    }
    auto document = nlohmann::json::parse(*content, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        Log::Warning("Preferences file is damaged; starting with none. It is replaced at the next save.");
        return;
    }
    int skipped = 0;
    for (const auto& [key, value] : document.items()) {
        if (value.is_string()) {
            values[key] = Value{false, 0, value.get<std::string>()};
        } else if (value.is_number_integer()) {
            // Unsigned and signed integers both land here; only those that fit an int are ours.
            const bool fits = value.is_number_unsigned()
                                  ? value.get<std::uint64_t>() <=
                                        static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                                  : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                        value.get<std::int64_t>() <= std::numeric_limits<int>::max();
            if (fits)
                values[key] = Value{true, static_cast<int>(value.get<std::int64_t>()), {}};
            else
                ++skipped;
        } else {
            ++skipped;
        }
    }
    if (skipped > 0)
        Log::Warning("Preferences file holds " + std::to_string(skipped) +
                     " entries of an unknown kind; they were skipped.");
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
    values.insert_or_assign(std::string(key), Value{true, value, {}});
}

void JsonPreferenceStore::SetString(std::string_view key, std::string_view value) {
    values.insert_or_assign(std::string(key), Value{false, 0, std::string(value)});
}

void JsonPreferenceStore::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    if (it != values.end()) values.erase(it);
}

bool JsonPreferenceStore::Save() {
    nlohmann::json document = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (value.isInt)
            document[key] = value.intValue;
        else
            document[key] = value.text;
    }
    const std::string text = document.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";
    return AtomicFile::Write(file, text);
}

}  // namespace velmo::platform
