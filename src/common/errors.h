#pragma once
// Programming errors: raised for arguments a caller should never pass. Each names the parameter,
// unless the error is about several at once.

#include <stdexcept>
#include <string>

namespace velmo {

class ArgumentError : public std::invalid_argument {
public:
    ArgumentError(const std::string& message, std::string paramName)
        : std::invalid_argument(message), paramName(std::move(paramName)) {}
    // An error about a combination of arguments, which names no single parameter.
    explicit ArgumentError(const std::string& message) : std::invalid_argument(message) {}
    const std::string& ParamName() const noexcept { return paramName; }

private:
    std::string paramName;
};

class ArgumentNullError : public ArgumentError {
public:
    explicit ArgumentNullError(std::string paramName, const std::string& message = "Value cannot be null.")
        : ArgumentError(message, std::move(paramName)) {}
};

class ArgumentOutOfRangeError : public ArgumentError {
public:
    explicit ArgumentOutOfRangeError(
        std::string paramName,
        const std::string& message = "Specified argument was out of the range of valid values.")
        : ArgumentError(message, std::move(paramName)) {}
};

// An operation that is not valid in the object's current state.
class InvalidOperationError : public std::logic_error {
public:
    explicit InvalidOperationError(const std::string& message) : std::logic_error(message) {}
};

}  // namespace velmo
