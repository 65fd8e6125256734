#pragma once
// Secure string storage: the three calls of the device's secure store (read, write, delete), keyed by
// opaque texts. On Android this is the app's own plug-in; on the desktop the Secret Service through
// libsecret when one is reachable. Every failure answers false or none; nothing throws.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmo::platform {

class ISecureStringStorage {
public:
    virtual ~ISecureStringStorage() = default;
    // Whether a store is there at all; when not, every call fails.
    virtual bool IsAvailable() const = 0;
    // The stored text, or none when there is none or the store failed.
    virtual std::optional<std::string> Read(std::string_view key) = 0;
    // Whether the text was stored.
    virtual bool Write(std::string_view key, std::string_view value) = 0;
    // Whether the store answered (deleting a missing key succeeds).
    virtual bool Delete(std::string_view key) = 0;
};

// The desktop store: the Secret Service when a session bus and the service are reachable, else a
// store that is unavailable (the caller then keeps what it wanted to store in memory).
std::unique_ptr<ISecureStringStorage> OpenDesktopSecureStorage();

}  // namespace velmo::platform
