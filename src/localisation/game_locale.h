#pragma once
// GameLocale: the process-wide interface language, its display culture, whether text failures raise
// (development builds) or degrade to the unavailable text (release builds), the persistence of the
// player's choice and the Changed event. Main thread only.

#include <functional>

#include "common/event.h"
#include "localisation/ui_language.h"

namespace velmo {

class UiCulture;

class GameLocale {
public:
    using PersistCallback = std::function<void(UiLanguage)>;

    // English until Initialize chooses.
    static UiLanguage Language() noexcept;
    static bool IsEnglish() noexcept { return Language() == UiLanguage::English; }
    // "en-US" when English, else "ru-RU".
    static const UiCulture& Culture() noexcept;
    // True until Initialize says otherwise.
    static bool StrictCatalogChecks() noexcept;

    // Raised after Language has taken a new value, on the thread that changed it.
    static Event<>& Changed();

    // Installs the persistence callback and the strictness, then switches to `language` (raising
    // Changed) when it differs from the current one. Never calls `save`. The start-up step calls it
    // once; tests call it to choose a mode.
    static void Initialize(UiLanguage language, PersistCallback save, bool strictCatalogChecks);

    // The player's choice: stores it through the persistence callback (always, also when it is the
    // current language), then switches and raises Changed if it differs. A value other than Russian
    // or English raises ArgumentOutOfRangeError("language") and changes nothing.
    static void SetLanguage(UiLanguage language);
};

}  // namespace velmo
