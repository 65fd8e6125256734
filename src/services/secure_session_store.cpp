/*
 * Keeps one secret per server under a hashed key. Reading, writing and deleting first turn the
 * server address into that key through Scope, then ask the device storage. An address without a
 * key never reaches the storage.
 */
#include "services/secure_session_store.h"

#include "common/hex.h"
#include "platform/crypto/hashing.h"
#include "platform/secure_storage/secure_string_storage.h"
#include "services/api_uri.h"

namespace velmo {

std::optional<std::string> SecureSessionStore::Scope(std::string_view server) {
    try {
        auto uri = ParseAbsoluteUri(server);
        if (!uri) return std::nullopt;
        std::string path = uri->path;
        while (!path.empty() && path.back() == '/') path.pop_back();
        // Entries are found by the hash of this exact text, so building it differently would
        // orphan the stored ones. A path of "/v1//" arrives here as "/v1", and "/" as an empty
        // text.
        const std::string normalised = uri->scheme + "://" + uri->authority + path;
        const auto digest = platform::crypto::Sha256(std::string_view(normalised));
        return ToHex(digest);
    } catch (...) {
        return std::nullopt;
    }
}

bool SecureSessionStore::IsAvailable() const {
    try {
        return storage.IsAvailable();
    } catch (...) {
        return false;
    }
}

std::optional<std::string> SecureSessionStore::TryRead(std::string_view serverScope) {
    try {
        auto key = Scope(serverScope);
        if (!key) return std::nullopt;
        auto value = storage.Read(*key);
        // Nothing this store writes is larger; a larger value is damaged and reads as nothing.
        if (!value || value->empty() || value->size() > MaxValueBytes) return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

bool SecureSessionStore::TryWrite(std::string_view serverScope, std::string_view json) {
    // The same limit as in TryRead, so a value accepted here is not refused there: 65536 bytes
    // pass, 65537 do not.
    if (json.empty() || json.size() > MaxValueBytes) return false;
    try {
        auto key = Scope(serverScope);
        return key && storage.Write(*key, json);
    } catch (...) {
        return false;
    }
}

bool SecureSessionStore::Delete(std::string_view serverScope) {
    try {
        auto key = Scope(serverScope);
        return key && storage.Delete(*key);
    } catch (...) {
        return false;
    }
}

}  // namespace velmo
