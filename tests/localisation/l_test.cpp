/*
 * Checks how ISO date texts turn into shown dates. The text from L::Date is put into the local
 * zone and the language's format only when it is resolved, so the tests set the zone themselves.
 * Input that cannot be read becomes the catalogue's notice instead of raising.
 */
#include "localisation/l.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "localisation/locale_fixture.h"

namespace velmo {
namespace {

// Runs each date test in a fixed zone, three hours east of universal time.
class DateTest : public testing::LocaleTest {
protected:
    void SetUp() override {
        testing::LocaleTest::SetUp();
        // The value is copied before setenv runs, which may invalidate the pointer from getenv.
        // hadPrevious keeps an unset variable apart from an empty one, so TearDown can restore
        // either.
        const char* old = std::getenv("TZ");
        if (old) previous = old;
        hadPrevious = old != nullptr;
        // POSIX zone texts count hours west as positive, hence the minus sign for a zone in the
        // east.
        SetZone("<+03>-3");
    }
    void TearDown() override {
        if (hadPrevious) {
            SetZone(previous.c_str());
        } else {
            unsetenv("TZ");
            tzset();
        }
        testing::LocaleTest::TearDown();
    }
    static void SetZone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }
    std::string previous;
    bool hadPrevious = false;
};

struct DateCase {
    const char* iso;
    const char* russian;
    const char* english;
};

TEST_F(DateTest, ShowsTheLocalTimeOfTheInstant) {
    // 23:30 at -02:00 is 01:30 universal time the next day, so 4:30 here. The 1969 row lies
    // 10800.001 seconds before the epoch: cutting that towards zero would show midnight of the
    // next day, so it must round down.
    const DateCase cases[] = {
        {"2025-03-05T09:07:00Z", "05.03.2025 12:07", "3/5/2025 12:07 PM"},
        {"2025-03-05T09:07:00+00:00", "05.03.2025 12:07", "3/5/2025 12:07 PM"},
        {"2025-03-05T09:07:59", "05.03.2025 12:07", "3/5/2025 12:07 PM"},  // no offset: universal time
        {"2025-03-05T23:30:00-02:00", "06.03.2025 4:30", "3/6/2025 4:30 AM"},
        {"2025-12-31T21:00:00Z", "01.01.2026 0:00", "1/1/2026 12:00 AM"},
        {"1969-12-31T20:59:59.999Z", "31.12.1969 23:59", "12/31/1969 11:59 PM"},
        {"2025-03-05", "05.03.2025 3:00", "3/5/2025 3:00 AM"},
    };
    for (const auto& c : cases) {
        const auto text = L::Date(c.iso);
        EXPECT_TRUE(text.IsFormatted()) << c.iso;
        EXPECT_EQ(text.Resolve(UiLanguage::Russian), c.russian) << c.iso;
        EXPECT_EQ(text.Resolve(UiLanguage::English), c.english) << c.iso;
    }
}

TEST_F(DateTest, TheZoneIsReadWhenTheTextIsShown) {
    const auto text = L::Date("2025-07-01T10:00:00Z");
    SetZone("UTC0");
    EXPECT_EQ(text.Resolve(UiLanguage::English), "7/1/2025 10:00 AM");
}

TEST_F(DateTest, UnparsableTextShowsDateUnavailable) {
    // A valid date followed by other text is refused as well, not cut short, and so is a day that
    // its month does not have.
    for (const char* bad :
         {"", "yesterday", "2025-13-01T00:00:00Z", "2025-02-30", "2025-03-05T09:07:00+15:00",
          "2025-03-05T25:00", "{0}", "2025-03-05T09:07:00Zjunk", "\xFF\xFE"}) {
        const auto text = L::Date(bad);
        EXPECT_EQ(text.Key(), "common.date_unavailable") << bad;
        EXPECT_EQ(text.Resolve(UiLanguage::English), "Date unavailable");
        EXPECT_EQ(text.Resolve(UiLanguage::Russian), "Дата недоступна");
    }
    EXPECT_EQ(L::Date(static_cast<const char*>(nullptr)).Key(), "common.date_unavailable");
}

}  // namespace
}  // namespace velmo
