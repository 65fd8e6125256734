/*
 * Settles the interface language at start-up and prepares the texts. Run chooses from the stored
 * keys and the device language, hands the result to GameLocale with a callback that saves later
 * choices, then subscribes the error log and builds the catalogue.
 */
#include "localisation/locale_bootstrap.h"

#include <cstdlib>
#include <mutex>

#include "common/log.h"
#include "common/preference_store.h"
#include "localisation/game_locale.h"
#include "localisation/ui_catalog.h"

namespace velmo {

bool LocaleBootstrap::IsRussian(std::string_view deviceLanguage) noexcept {
    if (deviceLanguage.size() < 2) return false;
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(deviceLanguage[0]) != 'r' || lower(deviceLanguage[1]) != 'u') return false;
    if (deviceLanguage.size() == 2) return true;
    const char next = lower(deviceLanguage[2]);
    return !(next >= 'a' && next <= 'z');  // "ru-RU", "ru_RU.UTF-8", but not "rus..." words
}

std::string LocaleBootstrap::DeviceLanguageFromEnvironment() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // A variable set to the empty string counts as unset, so the next name is tried.
        if (value != nullptr && *value != '\0') return value;
    }
    return "en";
}

UiLanguage LocaleBootstrap::Choose(const IPreferenceStore& store, std::string_view deviceLanguage) {
    const bool russianDevice = IsRussian(deviceLanguage);
    std::string stored;
    // The presence of a key decides, not its value: with "fr" under the newer key, the older key
    // is not consulted and the device language wins.
    if (store.HasKey(LanguageKey)) {
        stored = store.GetString(LanguageKey);
    } else if (store.HasKey(LegacyLanguageKey)) {
        stored = store.GetString(LegacyLanguageKey);
    } else {
        stored = russianDevice ? "ru" : "en";
    }
    if (stored == "ru") return UiLanguage::Russian;
    if (stored == "en") return UiLanguage::English;
    return russianDevice ? UiLanguage::Russian : UiLanguage::English;
}

void LocaleBootstrap::Run(IPreferenceStore& store, std::string_view deviceLanguage) {
    Run(store, deviceLanguage, DevelopmentBuild());
}

void LocaleBootstrap::Run(IPreferenceStore& store, std::string_view deviceLanguage,
                          bool strictCatalogChecks) {
    const auto language = Choose(store, deviceLanguage);
    GameLocale::Initialize(
        language,
        [&store](UiLanguage chosen) {
            store.SetString(LanguageKey, chosen == UiLanguage::English ? "en" : "ru");
            // A failed save is only logged; the callback returns normally, so GameLocale still
            // switches for this session.
            if (!store.Save()) Log::Warning("The interface language could not be saved.");
        },
        strictCatalogChecks);

    // One log subscription per process, however often start-up runs (tests run it many times).
    static std::once_flag subscribed;
    std::call_once(subscribed, [] {
        UiCatalog::SubscribeInvalidKey(
            [](const std::string& key) { Log::Error("UI localization key failed: " + key); });
    });
    // Comes last, so the language, the strictness and the log subscription are in place when the
    // catalogue is built.
    UiCatalog::EnsureBuilt();
}

}  // namespace velmo
