/*
 * Builds UiText values from keys, arguments and dates, and binds them to labels. Keys are checked
 * for null and emptiness before a text is made.
 */
#include "localisation/l.h"

#include "common/errors.h"
#include "common/iso8601.h"
#include "localisation/localized_label.h"
#include "localisation/localized_text_target.h"
#include "localisation/ui_culture.h"

namespace velmo {

std::string_view L::CheckKey(const char* key) {
    // The null test must precede the conversion, because building a string_view from a null
    // pointer is undefined.
    if (key == nullptr) throw ArgumentNullError("key");
    return CheckKey(std::string_view(key));
}

std::string_view L::CheckKey(std::string_view key) {
    if (key.empty()) throw ArgumentError("A text key must not be empty.", "key");
    return key;
}

UiText L::Keyed(std::string_view key, std::vector<UiTextArgument> arguments) {
    return UiText::Keyed(std::string(key), std::move(arguments));
}

UiText L::TArgs(std::string_view key, std::span<const UiTextArgument> arguments) {
    return Keyed(CheckKey(key), std::vector<UiTextArgument>(arguments.begin(), arguments.end()));
}

UiText L::Date(std::string_view isoTimestamp) {
    // Parsing happens now and formatting later: the text captures the instant, not the string, so
    // the caller's buffer may go away.
    const auto instant = Iso8601::TryParseUnixMs(isoTimestamp);
    if (!instant) return L::T("common.date_unavailable");
    return DateFromUnixMilliseconds(*instant);
}

UiText L::Date(const char* isoTimestamp) {
    if (isoTimestamp == nullptr) return L::T("common.date_unavailable");
    return Date(std::string_view(isoTimestamp));
}

UiText L::DateFromUnixMilliseconds(std::int64_t unixMilliseconds) {
    // The time zone is read when the text is shown, so a zone change shows on the next refresh.
    return UiText::Formatted([unixMilliseconds](const UiCulture& culture) {
        return culture.FormatGeneralDateTime(unixMilliseconds);
    });
}

// The label's single binding is reused, so a later call replaces the earlier text instead of
// adding a second listener.
void L::Set(ILocalizedTextTarget& label, UiText value) {
    label.EnsureLocalized().Set(std::move(value));
}

}  // namespace velmo
