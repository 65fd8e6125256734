/*
 * Keeps the texts in a map and counts each read, write and delete before testing `available`, so
 * refused calls are counted too.
 */
#include "platform/secure_storage/memory_secure_storage.h"

namespace velmo::platform {

std::optional<std::string> MemorySecureStorage::Read(std::string_view key) {
    ++reads;
    if (!available) return std::nullopt;
    // The map's transparent comparison finds a string_view without building a string.
    auto it = entries.find(key);
    if (it == entries.end()) return std::nullopt;
    return it->second;
}

bool MemorySecureStorage::Write(std::string_view key, std::string_view value) {
    ++writes;
    if (!available) return false;
    entries.insert_or_assign(std::string(key), std::string(value));
    return true;
}

bool MemorySecureStorage::Delete(std::string_view key) {
    ++deletes;
    if (!available) return false;
    if (auto it = entries.find(key); it != entries.end()) entries.erase(it);
    return true;
}

}  // namespace velmo::platform
