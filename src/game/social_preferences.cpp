/*
 * Keeps one on/off switch as an integer in the shared store, looked up on each call, with a
 * process-wide event raised after saving.
 */
#include "game/social_preferences.h"

#include "common/preference_store.h"
#include "ui/game_preferences.h"

namespace velmo {

bool SocialPreferences::ReactionsEnabled() {
    const IPreferenceStore* store = GamePreferences::Store();
    if (!store || !store->HasKey(ReactionsEnabledKey)) return true;
    return store->GetInt(ReactionsEnabledKey, 1) == 1;
}

void SocialPreferences::SetReactionsEnabled(bool value) {
    // Without a store the switch reads true, so setting true ends here.
    if (ReactionsEnabled() == value) return;
    IPreferenceStore* store = GamePreferences::Store();
    if (!store) return;
    store->SetInt(ReactionsEnabledKey, value ? 1 : 0);
    store->Save();
    Changed().Raise();
}

Event<>& SocialPreferences::Changed() {
    static Event<> changed;
    return changed;
}

}  // namespace velmo
