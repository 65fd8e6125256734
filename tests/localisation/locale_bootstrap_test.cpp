/*
 * Checks which language the game starts in and what is stored when it is changed later. A stored
 * ui-language is looked at first and the older learning-language only if that key is missing; the
 * device decides when the value found is not exactly ru or en, or when there is none. Run itself
 * writes nothing, but it leaves GameLocale set up so that later SetLanguage calls write
 * ui-language and save. An in-memory store counts those saves.
 */
#include "localisation/locale_bootstrap.h"

#include <gtest/gtest.h>

#include <optional>

#include "common/preference_store.h"
#include "localisation/locale_fixture.h"

namespace velmo {
namespace {

struct StartCase {
    std::optional<std::string> uiLanguage;
    std::optional<std::string> learningLanguage;
    const char* device;
    UiLanguage expected;
};

void PrintTo(const StartCase& c, std::ostream* out) {
    *out << "ui-language=" << c.uiLanguage.value_or("(none)")
         << " learning-language=" << c.learningLanguage.value_or("(none)") << " device=" << c.device;
}

// WithParamInterface adds the parameter without a second Test base, which TestWithParam would
// bring beside the one in LocaleTest. The leading :: picks GoogleTest's namespace over
// velmo::testing.
class LocaleBootstrapCases : public testing::LocaleTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(LocaleBootstrapCases, ChoosesTheStartLanguage) {
    const auto& c = GetParam();
    MemoryPreferenceStore store;
    // An empty optional leaves the key missing, which is not the same as storing an empty text.
    if (c.uiLanguage) store.SetString("ui-language", *c.uiLanguage);
    if (c.learningLanguage) store.SetString("learning-language", *c.learningLanguage);
    LocaleBootstrap::Run(store, c.device, true);
    EXPECT_EQ(GameLocale::Language(), c.expected);
    EXPECT_EQ(store.SaveCount(), 0) << "start-up writes nothing";
    if (c.learningLanguage) {
        EXPECT_EQ(store.GetString("learning-language"), *c.learningLanguage);
    }
    EXPECT_EQ(store.HasKey("ui-language"), c.uiLanguage.has_value());
}

// Stored values must match to the letter: RU is not taken as ru, so the device en-GB decides and
// gives English.
INSTANTIATE_TEST_SUITE_P(
    Table, LocaleBootstrapCases,
    ::testing::Values(StartCase{"ru", std::nullopt, "en-US", UiLanguage::Russian},
                      StartCase{"en", "ru", "ru-RU", UiLanguage::English},
                      StartCase{std::nullopt, "ru", "en", UiLanguage::Russian},
                      StartCase{std::nullopt, "en", "ru", UiLanguage::English},
                      StartCase{std::nullopt, std::nullopt, "ru_RU.UTF-8", UiLanguage::Russian},
                      StartCase{std::nullopt, std::nullopt, "de-DE", UiLanguage::English},
                      StartCase{std::nullopt, std::nullopt, "", UiLanguage::English},
                      // Anything else stored falls back to the device, not to the older preference.
                      StartCase{"fr", "en", "ru", UiLanguage::Russian},
                      StartCase{"RU", "ru", "en-GB", UiLanguage::English},
                      StartCase{"", std::nullopt, "ru", UiLanguage::Russian},
                      StartCase{std::nullopt, "Russian", "en", UiLanguage::English}));

// The part before a hyphen or underscore must be ru in full, in either case, so rus and uk_UA do
// not count.
TEST(LocaleBootstrap, RecognisesRussianDeviceLanguages) {
    for (const char* yes : {"ru", "RU", "ru-RU", "ru_RU.UTF-8", "ru_UA"})
        EXPECT_TRUE(LocaleBootstrap::IsRussian(yes)) << yes;
    for (const char* no : {"", "r", "en", "uk_UA", "rus", "C", "POSIX"})
        EXPECT_FALSE(LocaleBootstrap::IsRussian(no)) << no;
}

using LocaleBootstrapTest = testing::LocaleTest;

TEST_F(LocaleBootstrapTest, PersistenceWritesTheChoiceAndSaves) {
    MemoryPreferenceStore store;
    store.SetString("learning-language", "ru");
    LocaleBootstrap::Run(store, "en", false);
    EXPECT_FALSE(GameLocale::StrictCatalogChecks());
    EXPECT_EQ(GameLocale::Language(), UiLanguage::Russian);
    // Start-up took Russian from the older preference. Choosing it again switches nothing but
    // still writes ui-language.
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(store.GetString("ui-language"), "ru");
    EXPECT_EQ(store.SaveCount(), 1);
    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_EQ(store.GetString("ui-language"), "en");
    EXPECT_EQ(store.SaveCount(), 2);
    EXPECT_EQ(store.GetString("learning-language"), "ru") << "the older preference is never written";
    // The stored en now outranks both the older ru and the device's ru.
    EXPECT_EQ(LocaleBootstrap::Choose(store, "ru"), UiLanguage::English);
}

TEST_F(LocaleBootstrapTest, DefaultStrictnessIsTheBuilds) {
    MemoryPreferenceStore store;
    // Strictness is first set to the opposite of the build's, so the final check passes only if
    // Run itself set it from its default.
    GameLocale::Initialize(UiLanguage::English, nullptr, !LocaleBootstrap::DevelopmentBuild());
    LocaleBootstrap::Run(store, "en");
    EXPECT_EQ(GameLocale::StrictCatalogChecks(), LocaleBootstrap::DevelopmentBuild());
}

}  // namespace
}  // namespace velmo
