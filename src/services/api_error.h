#pragma once
// The text a failed API call reports: a catalogue key, shown in the player's language.

#include <string>
#include <string_view>

namespace velmo {

using ApiErrorText = std::string;

// The error text for a catalogue key.
inline ApiErrorText ApiError(std::string_view key) { return std::string(key); }
// The catalogue key of an error text; empty for no error.
inline std::string_view ApiErrorKey(const ApiErrorText& error) { return error; }
inline bool HasApiError(const ApiErrorText& error) { return !error.empty(); }

}  // namespace velmo
