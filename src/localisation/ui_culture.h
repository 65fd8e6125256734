#pragma once
// The display cultures of the two languages: "ru-RU" and "en-US". Each knows its number symbols and
// its general short date-time pattern; both are process-wide immutable instances.

#include <cstdint>
#include <string>
#include <string_view>

#include "localisation/ui_language.h"

namespace velmo {

class UiCulture {
public:
    static const UiCulture& Russian() noexcept;
    static const UiCulture& English() noexcept;
    // "en-US" for English, "ru-RU" for any other value.
    static const UiCulture& For(UiLanguage language) noexcept;

    UiCulture(const UiCulture&) = delete;
    UiCulture& operator=(const UiCulture&) = delete;

    UiLanguage Language() const noexcept { return language; }
    std::string_view Name() const noexcept { return name; }
    std::string_view GroupSeparator() const noexcept { return groupSeparator; }
    std::string_view DecimalSeparator() const noexcept { return decimalSeparator; }
    std::string_view NegativeSign() const noexcept { return "-"; }

    // The instant (Unix milliseconds) in the device's local time zone, in the culture's general
    // short pattern: "05.03.2025 9:07" for ru-RU, "3/5/2025 9:07 AM" for en-US.
    std::string FormatGeneralDateTime(std::int64_t unixMilliseconds) const;

private:
    UiCulture(UiLanguage language, std::string_view name, std::string_view groupSeparator,
              std::string_view decimalSeparator) noexcept
        : language(language),
          name(name),
          groupSeparator(groupSeparator),
          decimalSeparator(decimalSeparator) {}

    UiLanguage language;
    std::string_view name;
    std::string_view groupSeparator;
    std::string_view decimalSeparator;
};

}  // namespace velmo
