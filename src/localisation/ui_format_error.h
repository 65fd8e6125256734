#pragma once
// Raised when a text and its arguments do not fit: a placeholder without an argument, a malformed
// placeholder or a number format that cannot be applied.

#include <stdexcept>
#include <string>

namespace velmo {

class UiFormatError : public std::runtime_error {
public:
    explicit UiFormatError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace velmo
