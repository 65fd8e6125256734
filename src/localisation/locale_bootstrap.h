#pragma once
// LocaleBootstrap: the start-up step that chooses the interface language before the first screen.
// The stored "ui-language" wins, then the older "learning-language", then the device language;
// a stored value other than "ru" or "en" falls back to the device language.

#include <string>
#include <string_view>

#include "localisation/ui_language.h"

namespace velmo {

class IPreferenceStore;

class LocaleBootstrap {
public:
    static constexpr std::string_view LanguageKey = "ui-language";
    static constexpr std::string_view LegacyLanguageKey = "learning-language";

    // Chooses the language, installs the persistence callback (it writes "ui-language" = "ru"/"en"
    // to `store` and saves at once; `store` must outlive the process's use of GameLocale), sets
    // strict checks as the build says (development builds raise), builds the catalogue and logs
    // every failing key once as "UI localization key failed: <key>". `deviceLanguage` is the
    // device's language code or locale name ("ru", "ru_RU.UTF-8", "en-US").
    static void Run(IPreferenceStore& store, std::string_view deviceLanguage);
    // The same with the strictness given (tests run both modes in one build).
    static void Run(IPreferenceStore& store, std::string_view deviceLanguage, bool strictCatalogChecks);

    // The language the stored preferences and the device language select.
    static UiLanguage Choose(const IPreferenceStore& store, std::string_view deviceLanguage);

    // Whether a language code or locale name ("ru", "RU-ru", "ru_RU.UTF-8") names Russian.
    static bool IsRussian(std::string_view deviceLanguage) noexcept;

    // The desktop stand-in for the device language: LC_ALL, LC_MESSAGES or LANG, else "en".
    static std::string DeviceLanguageFromEnvironment();

    // Whether this build raises on text failures (development builds).
    static constexpr bool DevelopmentBuild() noexcept {
#ifdef VELMO_DEVELOPMENT_BUILD
        return true;
#else
        return false;
#endif
    }
};

}  // namespace velmo
