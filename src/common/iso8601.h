#pragma once
// Iso8601: culture-free reading of ISO 8601 dates and times as Unix milliseconds, and the round-trip
// text form of a UTC instant.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

class Iso8601 {
public:
    // Reads "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM[:SS[.F]]" (F: 1 to 7 fraction digits) followed by
    // nothing, "Z", or an offset "+HH:MM" / "-HH:MM"; no offset means UTC. Answers nullopt for any
    // other text, out-of-range fields (month 13, Feb 30, hour 24, offset beyond 14:00), years outside
    // 1..9999, or instants that fall outside that range in UTC. Fractions below a millisecond are
    // truncated towards the past. Never throws.
    static std::optional<std::int64_t> TryParseUnixMs(std::string_view text);

    // The UTC instant as "YYYY-MM-DDTHH:MM:SS.fffffffZ" (seven fraction digits, as round-trip text is
    // written elsewhere), e.g. "2026-12-27T15:00:53.1230000Z". Throws ArgumentOutOfRangeError for
    // instants outside the years 1..9999.
    static std::string FormatRoundTrip(std::int64_t unixMs);

    // Days since 1970-01-01 of a proleptic Gregorian date (no range check).
    static std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day);
};

}  // namespace velmo
