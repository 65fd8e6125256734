#pragma once
// SecureSessionStore: the sign-in record (and other small secrets) in the device's secure store, one
// value per scope. A scope is a server origin (or another absolute URI); its storage key is the
// SHA-256 of the normalised URI, so the key reveals nothing and an origin with or without a trailing
// "/" or with different letter case in scheme and host shares one entry. Nothing here throws: any
// failure reads as false or none.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

namespace platform {
class ISecureStringStorage;
}

class SecureSessionStore {
public:
    // A stored value is non-empty and at most this many UTF-8 bytes.
    static constexpr std::size_t MaxValueBytes = 65536;

    explicit SecureSessionStore(platform::ISecureStringStorage& storage) : storage(storage) {}

    // Entries outlive the process, so callers always write (a failed write is reported by TryWrite).
    static bool IsPersistent() { return true; }
    // Whether the device has a secure store at all; without one nothing written outlives the run.
    bool IsAvailable() const;

    // The text stored under the scope; none when nothing (or an empty text) was read or on failure.
    std::optional<std::string> TryRead(std::string_view serverScope);
    // Stores the text; false at once for an empty text or one over MaxValueBytes.
    bool TryWrite(std::string_view serverScope, std::string_view json);
    bool Delete(std::string_view serverScope);

    // The storage key of a scope: 64 lower-case hex digits of SHA-256 over the lower-cased scheme and
    // authority (default port omitted) followed by the path without trailing "/" characters. None
    // when the scope is not an absolute URI.
    static std::optional<std::string> Scope(std::string_view server);

private:
    platform::ISecureStringStorage& storage;
};

}  // namespace velmo
