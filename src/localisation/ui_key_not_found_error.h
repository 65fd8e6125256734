#pragma once
// Raised in development builds when a text names a key that the catalogue does not hold.

#include <stdexcept>
#include <string>

namespace velmo {

class UiKeyNotFoundError : public std::out_of_range {
public:
    explicit UiKeyNotFoundError(const std::string& key)
        : std::out_of_range("Missing UI localization key: " + key), key(key) {}
    const std::string& Key() const noexcept { return key; }

private:
    std::string key;
};

}  // namespace velmo
