/*
 * Converts between ISO 8601 text and Unix milliseconds by way of a day count from 1970-01-01.
 * Parsing walks the text once with Reader, checks the fields, turns the date into days and takes
 * the offset off last. Formatting runs the other way, splitting the instant into days and
 * milliseconds of the day. Both share the limits MinUnixMs and MaxUnixMs, so whatever parses can
 * also be formatted.
 */
#include "common/iso8601.h"

#include <cstdio>

#include "common/errors.h"

namespace velmo {

namespace {

constexpr std::int64_t MsPerDay = 86'400'000;

struct CivilDate {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Inverse of DaysFromCivil: the era-based algorithm over 400-year cycles, exact for any day count.
CivilDate CivilFromDays(std::int64_t days) {
    // Moves day 0 to 0000-03-01, so that years start in March and a leap day comes last. For days
    // = 0: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives 1 January 1970.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    // Leap days are taken out before dividing by 365; otherwise the days late in an era would
    // spill into the following year.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0, and (153 * mp + 2) / 5 is the number of days before month mp:
    // 31 for April, 61 for May.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

bool IsLeap(std::int64_t year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must be 1 to 12, since it indexes the table; the parser tests that first.
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// The instants the parser and formatter accept: 0001-01-01T00:00:00Z up to the end of 9999.
const std::int64_t MinUnixMs = Iso8601::DaysFromCivil(1, 1, 1) * MsPerDay;
// The last instant accepted is 9999-12-31T23:59:59.999Z.
const std::int64_t MaxUnixMs = Iso8601::DaysFromCivil(10000, 1, 1) * MsPerDay - 1;

class Reader {
public:
    explicit Reader(std::string_view text) : text(text) {}

    bool AtEnd() const { return pos == text.size(); }
    // The '\0' at the end matches no digit or separator, so the other methods need no length test
    // of their own.
    char Peek() const { return AtEnd() ? '\0' : text[pos]; }

    bool Take(char c) {
        if (Peek() != c) return false;
        ++pos;
        return true;
    }

    // Exactly `count` decimal digits.
    bool Digits(int count, int& value) {
        // A failure leaves the position after the digits already read; the parser gives up then,
        // so nothing is rewound.
        value = 0;
        for (int i = 0; i < count; ++i) {
            char c = Peek();
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
            ++pos;
        }
        return true;
    }

    // One to seven fraction digits as 100-nanosecond ticks.
    bool Fraction(std::int64_t& ticks) {
        ticks = 0;
        int count = 0;
        while (Peek() >= '0' && Peek() <= '9') {
            if (++count > 7) return false;
            ticks = ticks * 10 + (text[pos] - '0');
            ++pos;
        }
        if (count == 0) return false;
        // Pads to seven digits: ".5" becomes 5,000,000 ticks, which is 500 ms.
        for (; count < 7; ++count) ticks *= 10;
        return true;
    }

private:
    std::string_view text;
    std::size_t pos = 0;
};

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    // Rounds down where C++ division rounds towards zero: -1 ms belongs to day -1, not to day 0.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

std::int64_t Iso8601::DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end.
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

std::optional<std::int64_t> Iso8601::TryParseUnixMs(std::string_view text) {
    Reader in(text);
    int year = 0, month = 0, day = 0;
    if (!in.Digits(4, year) || !in.Take('-') || !in.Digits(2, month) || !in.Take('-') || !in.Digits(2, day))
        return std::nullopt;
    // The month is tested before DaysInMonth is called, because the tests stop at the first that
    // holds.
    if (year < 1 || month < 1 || month > 12 || day < 1 ||
        static_cast<unsigned>(day) > DaysInMonth(year, static_cast<unsigned>(month)))
        return std::nullopt;

    int hour = 0, minute = 0, second = 0;
    std::int64_t ticks = 0;
    std::int64_t offsetMinutes = 0;
    if (!in.AtEnd()) {
        if (!in.Take('T') || !in.Digits(2, hour) || !in.Take(':') || !in.Digits(2, minute))
            return std::nullopt;
        // A fraction is looked for only after seconds, so "12:30.5" fails at the end-of-text test.
        if (in.Take(':')) {
            if (!in.Digits(2, second)) return std::nullopt;
            if (in.Take('.') && !in.Fraction(ticks)) return std::nullopt;
        }
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
        if (in.Take('Z')) {
            // UTC
        } else if (in.Peek() == '+' || in.Peek() == '-') {
            const bool negative = in.Peek() == '-';
            in.Take(in.Peek());
            int offsetHours = 0, offsetMins = 0;
            if (!in.Digits(2, offsetHours) || !in.Take(':') || !in.Digits(2, offsetMins)) return std::nullopt;
            // The limit covers hours and minutes together: "+14:00" passes, "+14:01" does not.
            if (offsetMins > 59 || offsetHours * 60 + offsetMins > 14 * 60) return std::nullopt;
            offsetMinutes = (negative ? -1 : 1) * (offsetHours * 60 + offsetMins);
        }
        if (!in.AtEnd()) return std::nullopt;
    }

    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
    const std::int64_t localMs =
        days * MsPerDay + ((hour * 60LL + minute) * 60 + second) * 1000 + ticks / 10'000;
    // Local time is UTC plus the offset: 01:00+02:00 is 23:00 UTC of the previous day.
    const std::int64_t unixMs = localMs - offsetMinutes * 60'000;
    // A valid local date can still leave the range, as 0001-01-01T00:30+01:00 does.
    if (unixMs < MinUnixMs || unixMs > MaxUnixMs) return std::nullopt;
    return unixMs;
}

std::string Iso8601::FormatRoundTrip(std::int64_t unixMs) {
    if (unixMs < MinUnixMs || unixMs > MaxUnixMs)
        throw ArgumentOutOfRangeError("unixMs", "The instant lies outside the years 1 to 9999.");
    // Flooring keeps msOfDay within 0 to 86,399,999 for instants before 1970 too.
    const std::int64_t days = FloorDiv(unixMs, MsPerDay);
    const std::int64_t msOfDay = unixMs - days * MsPerDay;
    const CivilDate date = CivilFromDays(days);
    const auto secondsOfDay = static_cast<int>(msOfDay / 1000);
    char buffer[128];  // room for any int fields, which keeps the format checker quiet
    // Three millisecond digits and four fixed zeros make the seven fraction digits.
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02d:%02d:%02d.%03d0000Z",
                  static_cast<int>(date.year), date.month, date.day, secondsOfDay / 3600,
                  secondsOfDay / 60 % 60, secondsOfDay % 60, static_cast<int>(msOfDay % 1000));
    return buffer;
}

}  // namespace velmo
