#pragma once
// The text a failed API call reports: a catalogue text, resolved in the player's language when shown.

#include <string_view>

#include "localisation/l.h"
#include "localisation/ui_text.h"

namespace velmo {

using ApiErrorText = UiText;

// The error text for a catalogue key.
inline ApiErrorText ApiError(std::string_view key) {
    return L::T(key);
}
// The catalogue key of an error text; empty for no error.
inline std::string_view ApiErrorKey(const ApiErrorText& error) {
    return error.Key();
}
inline bool HasApiError(const ApiErrorText& error) {
    return !error.IsNone();
}

}  // namespace velmo
