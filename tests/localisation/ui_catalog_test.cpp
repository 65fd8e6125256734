/*
 * Checks what happens when a UI key is missing or its arguments do not fit. Under strict checks
 * resolving throws; under release checks it gives a fallback text in the requested language and
 * the key is logged once. The fixture starts each test strict with the log handler installed, and
 * a test then switches to release checks if it needs them. The last tests build entries and tables
 * directly, without the shared catalogue, to check which ones are refused.
 */
#include "localisation/ui_catalog.h"

#include <gtest/gtest.h>

#include "common/errors.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "localisation/locale_bootstrap.h"
#include "localisation/locale_fixture.h"
#include "localisation/localized_label.h"
#include "localisation/localized_text_target.h"
#include "localisation/ui_format_error.h"
#include "localisation/ui_key_not_found_error.h"

namespace velmo {
namespace {

// Release-mode failures are reported once per key per process, so every test uses keys of its own.
class UiCatalogFailureTest : public testing::LocaleTest {
protected:
    void SetUp() override {
        testing::LocaleTest::SetUp();
        LocaleBootstrap::Run(store, "en-US", true);  // installs the log line for failing keys
    }
    MemoryPreferenceStore store;
};

TEST_F(UiCatalogFailureTest, MissingKeyRaisesInStrictMode) {
    try {
        (void)L::T("missing.strict_key").Resolve();
        // Reached only if nothing was thrown; without it the test would pass when the key resolves
        // quietly.
        FAIL();
    } catch (const UiKeyNotFoundError& error) {
        EXPECT_STREQ(error.what(), "Missing UI localization key: missing.strict_key");
        EXPECT_EQ(error.Key(), "missing.strict_key");
    }
}

TEST_F(UiCatalogFailureTest, MissingKeyDegradesAndIsLoggedOnceInReleaseMode) {
    UseReleaseChecks();
    testing::ErrorLogCapture log;
    const auto text = L::T("missing.release_key", 1, "two");
    EXPECT_EQ(text.Resolve(), "Text unavailable");
    EXPECT_EQ(text.Resolve(UiLanguage::Russian), "Текст недоступен");
    for (int i = 0; i < 5; ++i) (void)text.Resolve();
    EXPECT_EQ(L::T("missing.release_key").Resolve(), "Text unavailable");
    // Eight failed resolutions, in two languages and from two separate texts, leave a single line,
    // because reports are counted by key alone.
    EXPECT_EQ(log.lines, std::vector<std::string>{"UI localization key failed: missing.release_key"});
    // Strict mode for a key already reported still raises: reporting does not add the key.
    GameLocale::Initialize(UiLanguage::English, nullptr, true);
    EXPECT_THROW((void)text.Resolve(), UiKeyNotFoundError);
}

TEST_F(UiCatalogFailureTest, ArgumentsThatDoNotFitRaiseInStrictMode) {
    // "online.rng_verified" has one placeholder; "history.step" five.
    EXPECT_THROW((void)L::T("online.rng_verified").Resolve(), UiFormatError);
    EXPECT_THROW((void)L::T("history.step", 1, 2, 3, 4).Resolve(), UiFormatError);
    // Extra arguments are ignored.
    EXPECT_EQ(L::T("online.rng_verified", "A", "B").Resolve(), "A · dice verified");
}

TEST_F(UiCatalogFailureTest, ArgumentsThatDoNotFitDegradeOncePerKeyInReleaseMode) {
    UseReleaseChecks(UiLanguage::Russian);
    testing::ErrorLogCapture log;
    // The text needs two arguments. One argument fails in Russian, none fails in English, and the
    // two failures share one log line. With both arguments the key resolves normally again, so a
    // reported key is not blocked.
    EXPECT_EQ(L::T("section.season.remaining", 4).Resolve(), "Текст недоступен");
    EXPECT_EQ(L::T("section.season.remaining").Resolve(UiLanguage::English), "Text unavailable");
    EXPECT_EQ(L::T("section.season.remaining", 4, 9).Resolve(), "Сезон 4 · осталось дней: 9");
    EXPECT_EQ(log.lines, std::vector<std::string>{"UI localization key failed: section.season.remaining"});
}

TEST_F(UiCatalogFailureTest, ANestedFailureDegradesOnlyItsOwnPart) {
    UseReleaseChecks();
    testing::ErrorLogCapture log;
    // The inner text turns into its fallback first and is then inserted like any other argument,
    // so the outer sentence survives and its key is not reported.
    EXPECT_EQ(L::T("online.rng_verified", L::T("missing.nested_key")).Resolve(),
              "Text unavailable · dice verified");
    EXPECT_EQ(log.lines, std::vector<std::string>{"UI localization key failed: missing.nested_key"});
}

TEST_F(UiCatalogFailureTest, StrictFailuresSurfaceWhereTheTextIsShown) {
    struct Label : ILocalizedTextTarget {
        void SetText(std::string_view text) override { shown = text; }
        std::string shown;
    } label;
    // Set throws, yet the label must already have its binding and the binding its text, since
    // Refresh below is called on it and shows the fallback for the same key.
    EXPECT_THROW(L::Set(label, L::T("missing.label_key")), UiKeyNotFoundError);
    UseReleaseChecks();
    label.Localized()->Refresh();
    EXPECT_EQ(label.shown, "Text unavailable");
}

TEST_F(UiCatalogFailureTest, ReportFailureRaisesInvalidKeyOncePerKey) {
    std::vector<std::string> seen;
    // The handler reports the key it is being told about. This ends only because a key is marked
    // as reported before the handlers run; otherwise it would call itself without end.
    const auto id = UiCatalog::SubscribeInvalidKey([&](const std::string& key) {
        seen.push_back(key);
        UiCatalog::ReportFailure(key);  // re-entrant under the report lock
    });
    UiCatalog::ReportFailure("missing.reported_a");
    UiCatalog::ReportFailure("missing.reported_b");
    UiCatalog::ReportFailure("missing.reported_a");
    // The handler captures seen by reference, so it has to be removed before the test returns. The
    // report of missing.reported_c then shows that it is no longer called.
    EXPECT_TRUE(UiCatalog::UnsubscribeInvalidKey(id));
    UiCatalog::ReportFailure("missing.reported_c");
    EXPECT_EQ(seen, (std::vector<std::string>{"missing.reported_a", "missing.reported_b"}));
}

TEST(UiCatalogEntry, BlankPartsAreRefused) {
    // The no-break space U+00A0 and the em space U+2003 count as blank too, so a check for ASCII
    // spaces alone would let the last two through.
    const char* blanks[] = {"", " ", "\t\n", "\u00A0", "\u2003 "};
    for (const char* blank : blanks) {
        EXPECT_THROW(UiCatalogEntry(blank, "ру", "en"), ArgumentError);
        EXPECT_THROW(UiCatalogEntry("a.b", blank, "en"), ArgumentError);
        try {
            UiCatalogEntry("a.b", "ру", blank);
            FAIL();
        } catch (const ArgumentError& error) {
            EXPECT_STREQ(error.what(), "Every UI entry requires a stable key and both language values.");
        }
    }
    // Only a text that is blank throughout is refused; leading spaces before other characters are
    // kept as they are.
    const UiCatalogEntry entry("a.b", "  · вы", "  · you");
    EXPECT_EQ(entry.Text(UiLanguage::English), "  · you");
    // A value outside the named languages gives the Russian text instead of failing.
    EXPECT_EQ(entry.Text(static_cast<UiLanguage>(5)), "  · вы");
}

TEST(UiCatalogTable, RepeatedKeysFailTheBuild) {
    std::vector<UiCatalogRecord> records;
    records.push_back({UiCatalogSection::Common, false, UiCatalogEntry("common.back", "Назад", "Back")});
    records.push_back({UiCatalogSection::PlayText, true, UiCatalogEntry("lesson.x.title", "Т", "T")});
    // Repeats the first key from another section, with other texts and another flag: a key must be
    // unique across the whole table, not just within its section.
    records.push_back({UiCatalogSection::Cosmetics, true, UiCatalogEntry("common.back", "Ещё", "Again")});
    try {
        UiCatalog::Table table(std::move(records));
        FAIL();
    } catch (const InvalidOperationError& error) {
        EXPECT_STREQ(error.what(), "Duplicate UI localization key: common.back");
    }
    // Keys are compared exactly.
    std::vector<UiCatalogRecord> distinct;
    // The two keys differ only in the case of one letter and must stay separate entries.
    distinct.push_back({UiCatalogSection::Common, false, UiCatalogEntry("common.back", "Назад", "Back")});
    distinct.push_back({UiCatalogSection::Common, false, UiCatalogEntry("Common.back", "Назад", "Back")});
    const UiCatalog::Table table(std::move(distinct));
    EXPECT_NE(table.Find("common.back"), table.Find("Common.back"));
    // A key that is one letter short finds nothing, so a prefix does not match.
    EXPECT_EQ(table.Find("common.bac"), nullptr);
}

}  // namespace
}  // namespace velmo
