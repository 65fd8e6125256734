/*
 * Builds the two display cultures on first use, hands them out by reference, and writes an instant
 * as a local date and time. The layout comes from fixed printf patterns picked by language, so the
 * C locale does not change it.
 */
#include "localisation/ui_culture.h"

#include <cstdio>
#include <ctime>

namespace velmo {

const UiCulture& UiCulture::Russian() noexcept {
    // Russian groups digits with a no-break space and writes a decimal comma.
    static const UiCulture culture(UiLanguage::Russian, "ru-RU", "\u00A0", ",");
    return culture;
}

const UiCulture& UiCulture::English() noexcept {
    static const UiCulture culture(UiLanguage::English, "en-US", ",", ".");
    return culture;
}

const UiCulture& UiCulture::For(UiLanguage language) noexcept {
    return language == UiLanguage::English ? English() : Russian();
}

std::string UiCulture::FormatGeneralDateTime(std::int64_t unixMilliseconds) const {
    // Floor towards the earlier second so that instants before 1970 keep their own second.
    std::int64_t seconds = unixMilliseconds / 1000;
    // Division truncates towards zero: -1 ms gives second 0 with remainder -1 and is moved to -1,
    // while -1000 ms leaves no remainder and stays at -1.
    if (unixMilliseconds % 1000 < 0) --seconds;
    const auto time = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (localtime_r(&time, &local) == nullptr) gmtime_r(&time, &local);

    const int year = local.tm_year + 1900;
    const int month = local.tm_mon + 1;
    char buffer[64];
    if (language == UiLanguage::English) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        const int hour12 = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
        std::snprintf(buffer, sizeof buffer, "%d/%d/%04d %d:%02d %s", month, local.tm_mday, year, hour12,
                      local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
    } else {
        std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d %d:%02d", local.tm_mday, month, year,
                      local.tm_hour, local.tm_min);
    }
    return buffer;
}

}  // namespace velmo
