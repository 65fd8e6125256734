#pragma once
// The client's registry of dice-signing keys: P-256 public keys (PEM) by their key id, from the
// configuration and, in development builds, from the backend.

#include <cstddef>
#include <map>
#include <optional>
#include <string>

#include "services/wire_fields.h"

namespace velmo {

class SigningKeyRegistry {
public:
    // Registers a key; blank text and anything that is not one P-256 public key are ignored.
    void Add(const WireText& pem);
    // The PEM registered under a key id, or none.
    std::optional<std::string> For(const WireText& keyId) const;
    std::size_t Count() const { return keys.size(); }
    bool Empty() const { return keys.empty(); }

private:
    std::map<std::string, std::string, std::less<>> keys;
};

}  // namespace velmo
