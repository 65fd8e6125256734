#pragma once
// A secure store kept in memory, for tests: counts calls and can be switched to fail.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secure_storage/secure_string_storage.h"

namespace velmo::platform {

class MemorySecureStorage final : public ISecureStringStorage {
public:
    bool IsAvailable() const override { return available; }
    std::optional<std::string> Read(std::string_view key) override;
    bool Write(std::string_view key, std::string_view value) override;
    bool Delete(std::string_view key) override;

    // While unavailable every call fails, as on a device without a secure store.
    void SetAvailable(bool value) { available = value; }

    const std::map<std::string, std::string, std::less<>>& Entries() const { return entries; }
    std::size_t ReadCount() const { return reads; }
    std::size_t WriteCount() const { return writes; }
    std::size_t DeleteCount() const { return deletes; }

private:
    std::map<std::string, std::string, std::less<>> entries;
    bool available = true;
    std::size_t reads = 0;
    std::size_t writes = 0;
    std::size_t deletes = 0;
};

}  // namespace velmo::platform
