#pragma once
// L: the only way code makes user-visible texts.
//   L::T("api.session_expired")            a catalogue text;
//   L::T("online.die_destination", 4)      with composite-format arguments (numbers, strings or
//                                          other UiText values);
//   L::Raw(displayName)                    text from the backend or the player, shown as it is;
//   L::Date("2025-03-05T09:07:00Z")        an ISO 8601 instant in the display culture;
//   L::Set(label, text)                    binds a label so that it follows language changes.
// Keys are not looked up here: a wrong key surfaces when the text is resolved.

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "localisation/ui_text.h"

namespace velmo {

class ILocalizedTextTarget;

class L {
public:
    // A keyed text. A null or empty key raises ArgumentError("key"). The arguments are copied.
    template <typename... Arguments>
    static UiText T(const char* key, Arguments&&... arguments) {
        return Keyed(CheckKey(key), {UiTextArgument(std::forward<Arguments>(arguments))...});
    }
    template <typename... Arguments>
    static UiText T(std::string_view key, Arguments&&... arguments) {
        return Keyed(CheckKey(key), {UiTextArgument(std::forward<Arguments>(arguments))...});
    }
    // A keyed text with an argument list assembled at run time (copied).
    static UiText TArgs(std::string_view key, std::span<const UiTextArgument> arguments);

    // A raw text; a null pointer gives the empty text.
    static UiText Raw(std::string_view value) { return UiText::Raw(value); }
    static UiText Raw(const char* value) {
        return UiText::Raw(value ? std::string_view(value) : std::string_view());
    }

    // The instant of an ISO 8601 date-time (universal time when it has no offset), shown in the
    // device's local time with the display culture's short date and time. Text that does not parse
    // gives "common.date_unavailable".
    static UiText Date(std::string_view isoTimestamp);
    static UiText Date(const char* isoTimestamp);
    // The same for an instant already known, in Unix milliseconds.
    static UiText DateFromUnixMilliseconds(std::int64_t unixMilliseconds);

    // Binds `label` to `value` through its LocalizedLabel (made on first use) and shows it now.
    static void Set(ILocalizedTextTarget& label, UiText value);

private:
    static std::string_view CheckKey(const char* key);
    static std::string_view CheckKey(std::string_view key);
    static UiText Keyed(std::string_view key, std::vector<UiTextArgument> arguments);
};

}  // namespace velmo
