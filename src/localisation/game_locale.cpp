/*
 * Keeps one shared locale state for the process and routes language changes through Switch, which
 * stores the value before raising the event, so listeners already read the new language.
 * SetLanguage persists first and switches second; Initialize only switches.
 */
#include "localisation/game_locale.h"

#include <atomic>

#include "common/errors.h"
#include "localisation/ui_culture.h"

namespace velmo {

namespace {

struct LocaleState {
    std::atomic<UiLanguage> language{UiLanguage::English};
    std::atomic<bool> strict{true};
    GameLocale::PersistCallback persist;
    Event<> changed;
};

// The local static is built on first use, so callers do not depend on the initialisation order of
// other globals.
LocaleState& State() {
    static LocaleState state;
    return state;
}

void Switch(UiLanguage language) {
    auto& state = State();
    if (state.language.load() == language) return;
    state.language.store(language);
    state.changed.Raise();
}

}  // namespace

UiLanguage GameLocale::Language() noexcept {
    return State().language.load(std::memory_order_relaxed);
}

const UiCulture& GameLocale::Culture() noexcept {
    return UiCulture::For(Language());
}

bool GameLocale::StrictCatalogChecks() noexcept {
    return State().strict.load(std::memory_order_relaxed);
}

Event<>& GameLocale::Changed() {
    return State().changed;
}

void GameLocale::Initialize(UiLanguage language, PersistCallback save, bool strictCatalogChecks) {
    auto& state = State();
    state.persist = std::move(save);
    state.strict.store(strictCatalogChecks);
    // Any value other than English becomes Russian here, whereas SetLanguage rejects unknown
    // values before the callback can store them.
    Switch(language == UiLanguage::English ? UiLanguage::English : UiLanguage::Russian);
}

void GameLocale::SetLanguage(UiLanguage language) {
    if (language != UiLanguage::Russian && language != UiLanguage::English)
        throw ArgumentOutOfRangeError("language");
    // Copy: the callback may re-initialise the locale while it runs.
    if (auto persist = State().persist) persist(language);
    Switch(language);
}

}  // namespace velmo
