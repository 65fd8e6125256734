// The settings that follow the account: the device's copy for the account preference sync, adopting
// the account's copy, and the synced switches of the settings screen.
#include "board/board_view.h"
#include "common/preference_store.h"
#include "localisation/l.h"
#include "platform/core/component_host.h"
#include "screens/stored_look.h"
#include "screens/synced_settings.h"
#include "services/account_preference_sync.h"
#include "shell/velmo_app.h"
#include "sound/velmo_audio.h"
#include "ui/game_preferences.h"

namespace velmo {

CosmeticLook VelmoApp::PreferenceLook(const MetaPreferences& preferences) {
    return SyncedSettings::Look(preferences);
}

// The look held in memory wins; the stored one is read only while savedLook is unset.
// InitializeSettingsSync hands this method to the account sync as its way to read the device's
// copy.
MetaPreferences VelmoApp::ReadDevicePreferences() {
    const CosmeticLook look = savedLook ? *savedLook : ReadSavedLook();
    if (!platform.Preferences) return SyncedSettings::Read(look, MemoryPreferenceStore());
    return SyncedSettings::Read(look, *platform.Preferences);
}

// The guard runs before the first write, so an adoption that is no longer current, or that came
// without a guard, changes nothing and never calls completed.
void VelmoApp::ApplyAccountPreferences(const MetaPreferences& value, bool, std::function<bool()> current,
                                       std::function<void(UiText)> completed) {
    if (!current || !current()) return;
    // The switches go into the store before ApplySettings, which is passed no values of its own.
    if (platform.Preferences) SyncedSettings::StoreSwitches(*platform.Preferences, value);
    if (audioFeedback) audioFeedback->ApplySettings();
    // An empty result leaves the saved look as it is; whether a preview is showing is part of that
    // decision.
    if (auto look = SyncedSettings::LookToSave(value, savedLook.get(), previewLook != nullptr))
        SaveLook(*look, false);
    if (completed) completed(L::T("settings.applied"));
}

void VelmoApp::SetAudioPreference(const char* key, bool enabled) {
    if (platform.Preferences) {
        platform.Preferences->SetInt(key, enabled ? 1 : 0);
        platform.Preferences->Save();
    }
    if (audioFeedback) audioFeedback->ApplySettings();
    // The sync reads the device's copy through ReadDevicePreferences, so the new value must be in
    // the store before this call.
    if (settingsCloud) settingsCloud->NotifyLocalChange();
    RequestFullRate(0.35f);
}

void VelmoApp::InitializeSettingsSync() {
    if (Board) Board->SetPanelOnLeft(GamePreferences::PanelLeft());
    RestoreOwnerArtForIdentity();
    // Without a store or a host settingsCloud stays unset, which SetAudioPreference allows for;
    // the panel side and the owner art are already done by then.
    if (!platform.Preferences || !platform.Host) return;
    settingsCloud = platform.Host->AddComponent<AccountPreferenceSync>(*platform.Preferences);
    settingsCloud->Initialize(
        api.Get(), [this] { return ReadDevicePreferences(); },
        [this](const MetaPreferences& value, bool fromPending, std::function<bool()> current,
               std::function<void(UiText)> completed) {
            ApplyAccountPreferences(value, fromPending, std::move(current), std::move(completed));
        });
    settingsCloud->Changed.Subscribe([this] { RefreshSettingsControls(); });
}

}  // namespace velmo
