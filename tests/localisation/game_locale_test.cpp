/*
 * Pins the side effects of setting the language that the whole program shares. Initialize sets the
 * language, the function that saves it and the strictness, without saving; SetLanguage then saves
 * on each valid call but notifies subscribers only when the value differs. The tests that count
 * what SetLanguage does subscribe after Initialize, so that a switch made there is not counted.
 */
#include "localisation/game_locale.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/errors.h"
#include "localisation/locale_fixture.h"
#include "localisation/ui_culture.h"

namespace velmo {
namespace {

using GameLocaleTest = testing::LocaleTest;

TEST_F(GameLocaleTest, SetLanguagePersistsAlwaysAndRaisesOnlyOnChange) {
    std::vector<UiLanguage> saved;
    std::vector<UiLanguage> seenInHandler;
    GameLocale::Initialize(
        UiLanguage::Russian, [&](UiLanguage l) { saved.push_back(l); }, true);
    EXPECT_TRUE(saved.empty()) << "Initialize never persists";
    ScopedSubscription<> changed(GameLocale::Changed(),
                                 [&] { seenInHandler.push_back(GameLocale::Language()); });

    // Choosing the language already in use still saves it, so a language that was only assumed at
    // the start becomes a stored choice.
    GameLocale::SetLanguage(UiLanguage::Russian);
    EXPECT_EQ(saved, std::vector<UiLanguage>{UiLanguage::Russian});
    EXPECT_TRUE(seenInHandler.empty());

    GameLocale::SetLanguage(UiLanguage::English);
    EXPECT_EQ(saved, (std::vector<UiLanguage>{UiLanguage::Russian, UiLanguage::English}));
    EXPECT_EQ(seenInHandler, std::vector<UiLanguage>{UiLanguage::English})
        << "raised after the value changed";
    EXPECT_TRUE(GameLocale::IsEnglish());
    EXPECT_EQ(GameLocale::Culture().Name(), "en-US");
}

TEST_F(GameLocaleTest, OutOfRangeLanguageChangesNothing) {
    int saves = 0, changes = 0;
    GameLocale::Initialize(
        UiLanguage::English, [&](UiLanguage) { ++saves; }, true);
    ScopedSubscription<> changed(GameLocale::Changed(), [&] { ++changes; });
    try {
        // Values on both sides of the range are refused, and before anything is saved or notified,
        // or the zero counts below would not hold.
        GameLocale::SetLanguage(static_cast<UiLanguage>(2));
        FAIL();
    } catch (const ArgumentOutOfRangeError& error) {
        EXPECT_EQ(error.ParamName(), "language");
    }
    EXPECT_THROW(GameLocale::SetLanguage(static_cast<UiLanguage>(-1)), ArgumentOutOfRangeError);
    EXPECT_EQ(saves, 0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(GameLocale::Language(), UiLanguage::English);
}

TEST_F(GameLocaleTest, InitializeSwitchesAndSetsStrictness) {
    int changes = 0;
    // Subscribed before Initialize this time: the first call keeps the English already set and
    // raises nothing, the second switches to Russian and raises once.
    ScopedSubscription<> changed(GameLocale::Changed(), [&] { ++changes; });
    GameLocale::Initialize(UiLanguage::English, nullptr, false);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(GameLocale::StrictCatalogChecks());
    GameLocale::Initialize(UiLanguage::Russian, nullptr, true);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(GameLocale::StrictCatalogChecks());
    EXPECT_EQ(GameLocale::Culture().Name(), "ru-RU");
    // Any value other than English counts as Russian wherever a text is chosen.
    EXPECT_EQ(UiCulture::For(static_cast<UiLanguage>(7)).Name(), "ru-RU");
}

}  // namespace
}  // namespace velmo
