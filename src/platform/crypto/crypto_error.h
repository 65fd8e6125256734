#pragma once
// Raised when the platform's cryptography library fails unexpectedly (out of memory, no entropy).
// Bad input never raises this: the functions that read outside data answer false or an empty value.

#include <stdexcept>
#include <string>

namespace velmo::platform::crypto {

class CryptoError : public std::runtime_error {
public:
    explicit CryptoError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velmo::platform::crypto
