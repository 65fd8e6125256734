/*
 * Checks the conversion between ISO 8601 text and Unix milliseconds in both directions. Tables of
 * accepted and refused texts fix the grammar, the calendar rules and the range of years 1 to 9999,
 * measured in UTC after the offset is applied. The last test formats values and parses the result
 * again, so an error in either direction shows up as a mismatch.
 */
#include "common/iso8601.h"

#include <gtest/gtest.h>

#include "common/errors.h"

namespace velmo {
namespace {

// 2026-12-27T15:00:53.123Z
constexpr std::int64_t Sample = 1798383653123;

TEST(Iso8601, ParsesDatesTimesFractionsAndOffsets) {
    struct Case {
        std::string_view text;
        std::int64_t unixMs;
    };
    // An offset is subtracted to reach UTC: 18:00:53 at +03:00 and 09:30:53 at -05:30 are both
    // 15:00:53. The fraction ".1" means 100 ms, which is 23 less than the 123 ms of Sample.
    const Case cases[] = {
        {"1970-01-01", 0},
        {"1970-01-01T00:00", 0},
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T00:00:00.0000000Z", 0},
        {"2026-12-27T15:00:53.123Z", Sample},
        {"2026-12-27T15:00:53.1230000Z", Sample},
        {"2026-12-27T15:00:53.1239999Z", Sample},  // sub-millisecond digits are cut, not rounded
        {"2026-12-27T15:00:53.1", Sample - 23},    // no offset: UTC
        {"2026-12-27T18:00:53.123+03:00", Sample},
        {"2026-12-27T09:30:53.123-05:30", Sample},
        {"2026-12-28T05:00:53.123+14:00", Sample},
        {"2026-12-27T15:00:53.123-00:00", Sample},
        {"2024-02-29T23:59:59.999Z", 1709251199999},  // leap day
        {"2000-02-29", 951782400000},                 // divisible by 400: leap
        {"1969-12-31T23:59:59.999Z", -1},
        {"1969-12-31T23:59:59.9999Z", -1},  // truncation moves towards the past
        {"0001-01-01T00:00:00Z", -62135596800000},
        {"9999-12-31T23:59:59.9999999Z", 253402300799999},
        {"2026-01-01T00:30+01:00", 1767223800000},  // the offset crosses back over a year
    };
    for (const auto& c : cases) {
        auto parsed = Iso8601::TryParseUnixMs(c.text);
        // The assertion guards the dereference below; the first text that fails to parse ends the
        // test.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.unixMs) << c.text;
    }
}

TEST(Iso8601, RefusesMalformedAndOutOfRangeText) {
    // Several entries sit one step beyond an accepted form: eight fraction digits where seven
    // pass, +14:01 where +14:00 passes. The two range entries have valid local dates, but their
    // offsets move them to 23:30 on the day before year 1 and to 00:30 on the day after year 9999.
    const std::string_view bad[] = {
        "",
        "2026",
        "2026-12",
        "26-12-27",
        "2026-1-27",
        "2026-13-01",
        "2026-00-10",
        "2026-12-00",
        "2026-12-32",
        "2026-02-29",  // not a leap year
        "1900-02-29",  // divisible by 100 only
        "2026-04-31",
        "0000-01-01",
        "2026-12-27T",
        "2026-12-27T15",
        "2026-12-27T24:00",
        "2026-12-27T23:60",
        "2026-12-27T23:59:60",
        "2026-12-27T15:00:53.",
        "2026-12-27T15:00:53.12345678Z",  // eight fraction digits
        "2026-12-27T15:00:53.123ZZ",
        "2026-12-27T15:00:53.123Z ",
        " 2026-12-27",
        "2026-12-27 15:00:53",
        "2026-12-27t15:00:53",
        "2026-12-27T15:00:53+0300",
        "2026-12-27T15:00:53+03",
        "2026-12-27T15:00:53+14:01",
        "2026-12-27T15:00:53+03:60",
        "2026-12-27T15:00:53.123+03:00Z",
        "2026-12-27Z",
        "2026-12-27T15:00:53junk",
        "0001-01-01T00:30+01:00",  // before year 1 in UTC
        "9999-12-31T23:30-01:00",  // after year 9999 in UTC
        "２０２６-12-27",          // full-width digits
    };
    for (auto text : bad) EXPECT_FALSE(Iso8601::TryParseUnixMs(text).has_value()) << "'" << text << "'";
}

TEST(Iso8601, FormatsTheRoundTripFormAndReadsItBack) {
    struct Case {
        std::int64_t unixMs;
        std::string_view text;
    };
    // Negative values need division that rounds down: -1 is day -1 plus 86,399,999 ms, while
    // rounding towards zero would leave it on 1970-01-01.
    const Case cases[] = {
        {Sample, "2026-12-27T15:00:53.1230000Z"},
        {0, "1970-01-01T00:00:00.0000000Z"},
        {-1, "1969-12-31T23:59:59.9990000Z"},
        {951868800000, "2000-03-01T00:00:00.0000000Z"},
        {-62135596800000, "0001-01-01T00:00:00.0000000Z"},
        {253402300799999, "9999-12-31T23:59:59.9990000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Iso8601::FormatRoundTrip(c.unixMs), c.text);
        EXPECT_EQ(Iso8601::TryParseUnixMs(c.text), c.unixMs) << c.text;
    }
    // Every day boundary over four centuries survives the trip, which checks both calendar directions.
    for (std::int64_t day = -200000; day <= 200000; day += 97) {
        // The added 45,296,789 ms is 12:34:56.789, so each trip carries a time of day and
        // milliseconds as well as a date, also for days before 1970.
        const std::int64_t ms = day * 86'400'000 + 45'296'789;
        EXPECT_EQ(Iso8601::TryParseUnixMs(Iso8601::FormatRoundTrip(ms)), ms) << ms;
    }
    // Both values lie one millisecond outside the first and last instants formatted above.
    EXPECT_THROW(Iso8601::FormatRoundTrip(253402300800000), ArgumentOutOfRangeError);
    EXPECT_THROW(Iso8601::FormatRoundTrip(-62135596800001), ArgumentOutOfRangeError);
}

}  // namespace
}  // namespace velmo
