/*
 * Keeps the preferences in a sorted map whose entries hold either an int or a string. Writes
 * replace the whole entry, and reads answer only for the kind stored.
 */
#include "common/preference_store.h"

namespace velmo {

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return values.find(key) != values.end(); }

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = values.find(key);
    // A string stored under this key counts as absent: after SetString("a", "5"), GetInt("a", 7)
    // returns 7.
    return it != values.end() && it->second.isInt ? it->second.intValue : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = values.find(key);
    return it != values.end() && !it->second.isInt ? it->second.text : std::string(defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) {
    auto& entry = values[std::string(key)];
    // Assigning a fresh Value also drops any text left by an earlier SetString.
    entry = Value{true, value, {}};
}

void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
    auto& entry = values[std::string(key)];
    entry = Value{false, 0, std::string(value)};
}

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
    auto it = values.find(key);
    // Deleting an unknown key does nothing.
    if (it != values.end()) values.erase(it);
}

bool MemoryPreferenceStore::Save() {
    ++saves;
    return true;
}

}  // namespace velmo
