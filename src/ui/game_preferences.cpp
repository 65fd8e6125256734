/*
 * Routes the switches through one Read and one Write over a store pointer that is null until
 * UseStore sets it, raising Changed after the save so that listeners read the new value.
 */
#include "ui/game_preferences.h"

#include "common/preference_store.h"

namespace velmo {

namespace {
IPreferenceStore*& CurrentStore() {
    static IPreferenceStore* store = nullptr;
    return store;
}
}  // namespace

void GamePreferences::UseStore(IPreferenceStore* store) {
    CurrentStore() = store;
}
IPreferenceStore* GamePreferences::Store() {
    return CurrentStore();
}

Event<>& GamePreferences::Changed() {
    static Event<> changed;
    return changed;
}

bool GamePreferences::Read(std::string_view key, bool fallback) {
    const IPreferenceStore* store = Store();
    if (!store) return fallback;
    return store->GetInt(key, fallback ? 1 : 0) == 1;
}

void GamePreferences::Write(std::string_view key, bool value) {
    IPreferenceStore* store = Store();
    if (!store) return;
    // HasKey comes first so that a value equal to the default is still stored explicitly. A stored
    // 5 reads as off, so writing false leaves the 5 in place.
    if (store->HasKey(key) && (store->GetInt(key, 0) == 1) == value) return;
    store->SetInt(key, value ? 1 : 0);
    store->Save();
    Changed().Raise();
}

void GamePreferences::Migrate() {
    IPreferenceStore* store = Store();
    if (!store || !store->HasKey(RetiredHudKey)) return;
    store->DeleteKey(RetiredHudKey);
    store->Save();
}

}  // namespace velmo
